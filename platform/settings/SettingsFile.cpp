#include "platform/settings/SettingsFile.h"

#include "platform/settings/FileLock.h"
#include "platform/settings/SteadyText.h"
#include "platform/settings/UserHome.h"
#include "platform/text/GuardedFile.h"
#include "platform/text/RegularFile.h"
#include "platform/text/ReplacementFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tw::settings {

SettingsFile::SettingsFile(const QString& path) : m_path(path)
{
    if (m_path.isEmpty())
        m_readError = QStringLiteral("there is no file to keep them in");
    else if (const std::optional<QByteArray> text = readSteadyText(m_path, kMaxSize, 0, damageInto(m_settings), &m_readError))
        m_knownSize = text->size();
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

QString SettingsFile::SaveRefusal(const QString& path)
{
    const tw::text::WriteTarget target(path);
    const QString refusal =
        tw::text::GuardedFile::RefusalFor(target, nullptr, tw::text::GuardedFile::KeptFile::UsersOwn);
    // Asked before the lock file is made: a folder that lets no name go
    // keeps whatever a save makes in it.
    return refusal.isEmpty() ? tw::text::ReplacementFile::FolderRefusal(target) : refusal;
}

TextDamage SettingsFile::damageInto(IniSettings& settings)
{
    // Each text read is taken into `settings`: the last one read is the one
    // they hold, damaged or not.
    return [&settings](const QByteArray& text) {
        const std::optional<IniDamage> found = settings.Read(text);
        return found ? QStringLiteral("it is damaged at line %1: %2").arg(found->line).arg(found->what) : QString();
    };
}

bool SettingsFile::Save()
{
    m_error.clear();
    if (!m_settings.HasChanges())
        return true;
    if (m_path.isEmpty())
        return fail(m_readError);
    // Asked before anything else that is wrong: a settings file that leads
    // onto the open job is refused as such, whatever reading it found.
    const QString refusal = SaveRefusal(m_path);
    if (!refusal.isEmpty())
        return fail(refusal);
    if (!m_readError.isEmpty())
        return fail(m_readError);
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    const FileLock lock(m_path);
    if (!lock.IsLocked())
        return fail(lock.ErrorString());
    return writeMerged(lock);
}

bool SettingsFile::writeMerged(const FileLock& lock)
{
    IniSettings current;
    const auto merged = [this, &current](const QByteArray&) {
        m_settings.ApplyChangesTo(current);
        return current.Text();
    };
    QString why;
    const std::optional<QByteArray> text =
        saveMergedText(m_path, lock, kMaxSize, m_knownSize, damageInto(current), merged, &why);
    if (!text)
        return fail(why);
    m_settings.Read(*text);
    m_knownSize = text->size();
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
    if (!SettingsFolderIsNamed())
        return QString();
    const QString base = application.isEmpty() ? organization : organization + u'/' + application;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + base + u'.' + extension;
}

}
