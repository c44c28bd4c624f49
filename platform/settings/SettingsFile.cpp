#include "platform/settings/SettingsFile.h"

#include "platform/text/GuardedFile.h"
#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tw::settings {

namespace {

// The copy keeps the file's name, so that QSettings' messages name it too.
QString copyName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("settings") : name;
}

}

SettingsFile::SettingsFile(const QString& path) : m_path(path), m_copy(m_folder.filePath(copyName(path)))
{
    if (!m_folder.isValid()) {
        m_readError = QStringLiteral("no private folder for its working copy: %1").arg(m_folder.errorString());
    } else if (const auto bytes = readFile(m_path, &m_readError)) {
        m_known = *bytes;
        if (!putIntoCopy(m_known))
            m_readError = m_error;
    }
    m_settings = std::make_unique<QSettings>(m_copy, QSettings::IniFormat);
}

SettingsFile::~SettingsFile() = default;

std::optional<QByteArray> SettingsFile::readFile(const QString& path, QString* error)
{
    QString why;
    if (auto bytes = tw::text::readRegularFile(path, kMaxSize, &why))
        return bytes;
    // A link that leads nowhere yet is a file still to be made.
    if (!QFileInfo::exists(path))
        return QByteArray();
    if (error)
        *error = why;
    return std::nullopt;
}

bool SettingsFile::putIntoCopy(const QByteArray& bytes)
{
    QString why;
    return tw::text::saveFileAtomically(m_copy, bytes, &why) || fail(why);
}

bool SettingsFile::Save()
{
    m_error.clear();
    // Asked before anything else: a settings file that leads onto the open
    // job is refused as such, whatever reading it found.
    const QString refusal = tw::text::GuardedFile::RefusalFor(tw::text::WriteTarget(m_path));
    if (!refusal.isEmpty())
        return fail(refusal);
    if (!m_readError.isEmpty())
        return fail(m_readError);
    QString why;
    const std::optional<QByteArray> current = readFile(m_path, &why);
    if (!current)
        return fail(why);
    // Changed by another program since: QSettings sees the copy change and
    // merges the changes made here into what it now holds.
    if (*current != m_known && !putIntoCopy(*current))
        return false;
    m_known = *current;
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return fail(QStringLiteral("its working copy could not be written"));
    const std::optional<QByteArray> written = tw::text::readRegularFile(m_copy, kMaxSize, &why);
    if (!written)
        return fail(why);
    if (*written == m_known)
        return true;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    if (!tw::text::saveFileAtomically(m_path, *written, &why))
        return fail(why);
    m_known = *written;
    return true;
}

bool SettingsFile::fail(const QString& why)
{
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

QString SettingsFile::UserFileName(const QString& organization, const QString& application,
                                   const QString& extension)
{
    const QString base = application.isEmpty() ? organization : organization + u'/' + application;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + base + u'.' + extension;
}

}
