#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace tw::settings {

// The toolkit's settings store (QSettings, its INI format) over a file that
// the suite reads and writes itself. QSettings opens its file by name: it
// would wait for ever on a FIFO, read /dev/zero until memory ran out, and
// write through a link onto whatever the link names, the open job included.
// Here it works on a private copy of the file. The file is read as a regular
// file of at most kMaxSize bytes, and the copy goes back into it through a
// replacement of the file, which never takes the place of a guarded file
// (see tw::text::GuardedFile). The stored text is QSettings' own, so the
// file reads and writes as it always does for anyone else.
class SettingsFile
{
public:
    // The suite's settings files hold a few kilobytes of names and numbers.
    static constexpr qint64 kMaxSize = 4 * 1024 * 1024;

    // Reads `path` now. A missing file is an empty store; so is one that
    // cannot be read (not a regular file, larger than kMaxSize, no right to
    // read it), which ReadError() then names and Save() never writes over.
    explicit SettingsFile(const QString& path);
    ~SettingsFile();

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    QSettings& Settings() { return *m_settings; }
    const QString& FileName() const { return m_path; }

    // Puts what was changed through Settings() into the file, together with
    // what another program wrote there since it was read (QSettings merges
    // the two). True when the file holds it, or nothing had changed; false,
    // the file left as it was, with the reason in ErrorString(). Reasons
    // do not repeat the file's name.
    bool Save();
    QString ErrorString() const { return m_error; }
    QString ReadError() const { return m_readError; }

    // Where the toolkit keeps this user's settings of `application` (the
    // organization's own when empty) with the extension given ("ini",
    // "conf"), found without opening the file.
    static QString UserFileName(const QString& organization, const QString& application, const QString& extension);

private:
    // The file's bytes now; empty for a missing file, nothing (with the
    // reason in `error`) when it cannot be read.
    static std::optional<QByteArray> readFile(const QString& path, QString* error);
    bool putIntoCopy(const QByteArray& bytes);
    bool fail(const QString& why);

    QString m_path;
    // Goes after the store that works in it, with whatever was not saved.
    QTemporaryDir m_folder;
    QString m_copy;
    // The file's bytes as last read or written.
    QByteArray m_known;
    std::unique_ptr<QSettings> m_settings;
    QString m_readError;
    QString m_error;
};

}
