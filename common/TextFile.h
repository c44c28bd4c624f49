#pragma once

#include <QFile>
#include <QString>
#include <memory>

#include "platform/text/ReplacementFile.h"

// The file class under every reader and writer of the suite's own files.
// Opening never throws: it answers false, and the caller turns that into its
// own result code.
//
// Text mode keeps the stored text formats' CR LF line ends out of the
// callers' way: a LF written becomes CR LF on disk, and CR LF read comes back
// as LF. Binary mode passes bytes through untouched.
//
// A file is opened either to be read or, with modeCreate | modeWrite, to be
// written whole as a new file: it is written beside the target from start
// to end (it cannot be read or sought), and Close() puts it in the target's
// place only when every byte reached the disk, so a failed or abandoned
// write never leaves a half-written file in place of a good one. No file is
// changed where it is.
class CTextFile
{
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CTextFile() = default;
    virtual ~CTextFile();

    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // `error` (may be null) receives the reason when the open fails; a
    // write mode without modeCreate is refused.
    virtual bool Open(const QString& fileName, unsigned openFlags, QString* error = nullptr);
    // Opens a file that replaces the one `target` found, as modeCreate |
    // modeWrite does; `typeFlags` chooses text or binary.
    bool Create(tw::text::WriteTarget target, unsigned typeFlags, QString* error = nullptr);

    // Closes an open file; a second call does nothing. Returns false when
    // any write failed, and then keeps the old file of one being replaced.
    virtual bool Close();

    // Writes the text; a text ending in CR LF is written with a single LF in
    // their place, so that a text-mode file receives exactly one CR LF.
    virtual bool WriteLine(const QByteArray& text);

    // Drops everything written since a replacing open; the old file stays.
    void Abandon();

    bool IsOpen() const;
    QString GetFilePath() const { return m_path; }
    // The system's reason for the first failure since the file was opened
    // (the open itself, a write or the close), empty while there is none.
    QString ErrorString() const { return m_error; }

    qint64 Read(char* buffer, qint64 count);
    bool Write(const char* data, qint64 count);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

    // Reads one line of at most count - 1 bytes into `buffer`, keeping its LF,
    // and terminates it; false at the end of the file.
    bool ReadString(char* buffer, qint64 count);
    // Reads one whole line without its line end; false at the end of the file.
    bool ReadString(QByteArray& line);

    qint64 Seek(qint64 offset, SeekPosition from);
    qint64 GetPosition() const;
    qint64 GetLength() const;

private:
    bool openReplacement(tw::text::WriteTarget target, QString* error);
    bool isTextMode() const { return (m_flags & typeBinary) == 0; }
    // Keeps the first reason; always false.
    bool fail(const QString& reason);
    // An open refused: the reason kept and handed to `error` (may be null).
    bool refuse(const QString& reason, QString* error);

    QString m_path;
    unsigned m_flags = 0;
    std::unique_ptr<QFile> m_file; // read only
    std::unique_ptr<tw::text::ReplacementFile> m_replacement;
    bool m_writeFailed = false;
    QString m_error;
};
