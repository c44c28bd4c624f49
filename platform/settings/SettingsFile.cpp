#include "platform/settings/SettingsFile.h"

#include "platform/settings/FileLock.h"
#include "platform/text/GuardedFile.h"
#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tw::settings {

SettingsFile::SettingsFile(const QString& path) : m_path(path)
{
    readSettings(m_path, m_settings, &m_readError);
}

std::optional<QByteArray> SettingsFile::ReadText(const QString& path, QString* error)
{
    // A link that leads nowhere yet is a file still to be made. Asked before
    // the file is read: another program may make the file at any moment, and
    // a file that was missing when it was opened but is there when asked
    // after is no reason to refuse it. Once there, the name never goes, as
    // every writer replaces the file in one step.
    if (!QFileInfo::exists(path))
        return QByteArray();
    return tw::text::readRegularFile(path, kMaxSize, error);
}

std::optional<QByteArray> SettingsFile::readSettings(const QString& path, IniSettings& settings, QString* error)
{
    std::optional<QByteArray> text = ReadText(path, error);
    if (!text)
        return std::nullopt;
    if (const std::optional<IniDamage> damage = settings.Read(*text)) {
        *error = QStringLiteral("it is damaged at line %1: %2").arg(damage->line).arg(damage->what);
        return std::nullopt;
    }
    return text;
}

bool SettingsFile::Save()
{
    m_error.clear();
    if (!m_settings.HasChanges())
        return true;
    // Asked before anything else that is wrong: a settings file that leads
    // onto the open job is refused as such, whatever reading it found.
    const QString refusal = tw::text::GuardedFile::RefusalFor(tw::text::WriteTarget(m_path));
    if (!refusal.isEmpty())
        return fail(refusal);
    if (!m_readError.isEmpty())
        return fail(m_readError);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    const FileLock lock(m_path);
    if (!lock.IsLocked())
        return fail(lock.ErrorString());
    return writeMerged();
}

bool SettingsFile::writeMerged()
{
    IniSettings current;
    QString why;
    const std::optional<QByteArray> known = readSettings(m_path, current, &why);
    if (!known)
        return fail(why);
    m_settings.ApplyChangesTo(current);
    const QByteArray text = current.Text();
    if (text != *known && !tw::text::saveFileAtomically(m_path, text, &why))
        return fail(why);
    m_settings.Read(text);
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
