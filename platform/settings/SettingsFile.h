#pragma once

#include "platform/settings/IniSettings.h"
#include "platform/settings/SteadyText.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tw::settings {

class FileLock;

// A settings file in the toolkit's INI text, read and written by the suite
// itself and held in memory in between, so that nothing of it lies anywhere
// but in the file. The toolkit's own store would open the file by name: it
// would wait for ever on a FIFO, read /dev/zero until memory ran out, and
// write through a link onto whatever the link names, the open job included.
// Here the file is read as a regular file of at most kMaxSize bytes, and
// written through a replacement of the file, which never takes the place of
// a guarded file (see tw::text::GuardedFile). Reading, merging and writing
// happen under the lock every program of the suite takes (see FileLock), so
// that two programs saving one file keep each other's values.
class SettingsFile
{
public:
    // The suite's settings files hold a few kilobytes of names and numbers.
    static constexpr qint64 kMaxSize = 4 * 1024 * 1024;

    // Reads `path` now, once it holds still (see readSteadyText); no path
    // is an empty store that is never saved. A missing
    // file is an empty store; so is one that cannot be read (not a regular
    // file, larger than kMaxSize, no right to read it, rewritten without
    // end), which ReadError() then names and Save() never writes over. A
    // damaged file gives the values it holds, and is never written over
    // either.
    explicit SettingsFile(const QString& path);

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    IniSettings& Settings() { return m_settings; }
    const QString& FileName() const { return m_path; }

    // Puts what was changed through Settings() into the file, together with
    // what another program wrote there since it was read. The file is read
    // again under the lock, taken as readSteadyText takes it (never while
    // another program rewrites it in place), merged again when such a
    // program changed it before the new file takes its name (see
    // saveMergedText), and written only when the text stays within kMaxSize,
    // so that the next reader takes it too. True when the file holds it, or
    // nothing had changed; false, the file left as it was, with the reason in
    // ErrorString(). Reasons do not repeat the file's name.
    bool Save();
    QString ErrorString() const { return m_error; }
    QString ReadError() const { return m_readError; }

    // Where the toolkit keeps this user's settings of `application` (the
    // organization's own when empty) with the extension given ("ini",
    // "conf"), found without opening the file; empty where the home folder
    // or the configuration folder cannot be named (see
    // SettingsFolderIsNamed), as nothing is kept then.
    static QString UserFileName(const QString& organization, const QString& application, const QString& extension);

    // The text of a settings file of the suite or of another program kept
    // the same way: empty for a file still to be made, nothing (with the
    // reason in `error`) for one that cannot be read as a settings file.
    static std::optional<QByteArray> ReadText(const QString& path, QString* error);

    // Why a save of the settings file `path` must not go on, or empty when
    // it may: it would take the open job's place (a write the run refused,
    // counted by tw::text::GuardedFile), or the user may not write it, as
    // the system would tell a write to it, or its folder lets no name in it
    // go (see tw::text::ReplacementFile::FolderRefusal). A file kept from its
    // user is their choice, not a write the run refused, and is not counted.
    static QString SaveRefusal(const QString& path);

private:
    // Why a text read is damaged, its settings taken into `settings`.
    static TextDamage damageInto(IniSettings& settings);
    bool writeMerged(const FileLock& lock);
    bool fail(const QString& why);

    QString m_path;
    IniSettings m_settings;
    // The size of the text last read or written.
    qint64 m_knownSize = 0;
    QString m_readError;
    QString m_error;
};

}
