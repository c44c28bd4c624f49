#pragma once

#include "common/TextFile.h"

#include <QByteArray>
#include <QString>

class CRecording;

// Writes the job document's text files: key=value lines, the recording
// header block and whole lines. Lines end with CR LF on disk.
//
// A created file replaces any file of that name only when it is closed with
// every write done (Close() answers false otherwise and the old file stays).
class CTextFileWriter : public CTextFile
{
public:
    // A new file (an existing one is replaced). IsOpen() tells whether it
    // opened.
    explicit CTextFileWriter(const QString& path);
    // A new file in place of the one `target` found.
    explicit CTextFileWriter(tw::text::WriteTarget target);

    // Closes the file when it is open and creates it anew; true when open.
    bool Create(const QString& path);

    bool WriteKeyValue(const QByteArray& key, qint16 value);
    bool WriteKeyValue(const QByteArray& key, quint16 value);
    bool WriteKeyValue(const QByteArray& key, quint32 value);
    bool WriteKeyValue(const QByteArray& key, const QByteArray& value);

    // The recording's 14 header lines; nothing when the file is not open.
    void WriteRecordingHeader(const CRecording& recording);
};
