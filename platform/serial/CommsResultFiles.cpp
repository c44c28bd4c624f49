/*
 * Turns a port index into the paths of two scratch files, then recreates, closes and reports on
 * those files. SetPortIndex has to run before Recreate, which opens whatever paths were stored
 * last. Failures come back as ready-made texts built from the file's own error.
 */
#include "platform/serial/CommsResultFiles.h"

#include <QDir>

namespace {

QString resultFilePath(const char* format, int portIndex)
{
    // The second number is fixed at 0, so index 4 gives coma0400.tmp.
    return QDir::current().absoluteFilePath(QString::asprintf(format, portIndex, 0));
}

QString fileError(const char* action, const QFile& file)
{
    return QStringLiteral("Cannot %1 the comms file \"%2\": %3")
        .arg(QLatin1String(action), QDir::toNativeSeparators(file.fileName()), file.errorString());
}

bool createEmpty(QFile& file, const QString& path, QString* error)
{
    file.setFileName(path);
    // NewOnly refuses an existing file, so the old one has to go first. If removal fails, open is
    // skipped and the text below carries the removal's error.
    const bool removed = !file.exists() || file.remove();
    if (removed && file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return true;
    if (error)
        *error = fileError("create", file);
    return false;
}

}

void CCommsResultFiles::SetPortIndex(int portIndex)
{
    Close();
    m_recordFilePath = resultFilePath("coma%02d%02d.tmp", portIndex);
    m_rawTextFilePath = resultFilePath("comn%02d%02d.tmp", portIndex);
}

bool CCommsResultFiles::Recreate(QString* error)
{
    Close();
    if (createEmpty(m_recordFile, m_recordFilePath, error) && createEmpty(m_rawTextFile, m_rawTextFilePath, error))
        return true;
    // The record file may already be open when the raw text file fails.
    Close();
    return false;
}

void CCommsResultFiles::Close()
{
    m_recordFile.close();
    m_rawTextFile.close();
}

QString CCommsResultFiles::RecordWriteError() const
{
    return fileError("write", m_recordFile);
}

QString CCommsResultFiles::CloseRecordFile()
{
    m_recordFile.close();
    return m_recordFilePath;
}
