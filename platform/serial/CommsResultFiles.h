#pragma once

#include <QFile>
#include <QString>

// The two scratch files of a port's data transfers, in the current folder:
// the record file "coma<pp>00.tmp" that keeps every block received and is read
// back once the transfer is over, and the raw text file "comn<pp>00.tmp" made
// empty beside it, <pp> being the two-digit port index (COM1 gives
// coma0000.tmp and comn0000.tmp).
class CCommsResultFiles
{
public:
    // Names the files for the port; the folder is the current one at the time
    // of the call.
    void SetPortIndex(int portIndex);

    QString GetRecordFilePath() const { return m_recordFilePath; }
    QString GetRawTextFilePath() const { return m_rawTextFilePath; }

    // Deletes both files and creates them anew, empty, for reading and
    // writing. On failure both are left closed and `error` (may be null) names
    // the file and the reason.
    bool Recreate(QString* error = nullptr);

    void Close();

    // The record file and the reason its last write failed.
    QString RecordWriteError() const;

    // Closes the record file so that a reader can open it; returns its path.
    QString CloseRecordFile();

    QFile& GetRecordFile() { return m_recordFile; }
    QFile& GetRawTextFile() { return m_rawTextFile; }

private:
    QString m_recordFilePath;
    QString m_rawTextFilePath;
    QFile m_recordFile;
    QFile m_rawTextFile;
};
