#include "document/TextFileWriter.h"

#include "document/Recording.h"

#include <utility>

CTextFileWriter::CTextFileWriter(const QString& path)
{
    Create(path);
}

CTextFileWriter::CTextFileWriter(tw::text::WriteTarget target)
{
    CTextFile::Create(std::move(target), shareDenyNone | typeText);
}

bool CTextFileWriter::Create(const QString& path)
{
    Close();
    return Open(path, modeCreate | modeWrite | shareDenyNone | typeText);
}

bool CTextFileWriter::WriteKeyValue(const QByteArray& key, qint16 value)
{
    return WriteLine(tw::document::FormatC("%s=%d\n", key.constData(), int {value}));
}

bool CTextFileWriter::WriteKeyValue(const QByteArray& key, quint16 value)
{
    return WriteLine(tw::document::FormatC("%s=%u\n", key.constData(), unsigned {value}));
}

bool CTextFileWriter::WriteKeyValue(const QByteArray& key, quint32 value)
{
    return WriteLine(tw::document::FormatC("%s=%u\n", key.constData(), value));
}

bool CTextFileWriter::WriteKeyValue(const QByteArray& key, const QByteArray& value)
{
    return WriteLine(key + '=' + value + '\n');
}

namespace {

// A time the date format cannot show (one never set, or out of the
// calendar's range) is written as a word, never as nothing: an empty value
// would let the reader take the next line for it and shift every field
// after it. The word reads back as a time that is not set.
QByteArray TimeText(const QDateTime& time)
{
    const QByteArray text = CDataConvert::FormatDateText(time);
    return text.isEmpty() ? QByteArray("Not set") : text;
}

}

void CTextFileWriter::WriteRecordingHeader(const CRecording& recording)
{
    if (!IsOpen())
        return;
    const CRecordingParams& params = recording.params;
    const CClockSyncRecord& stamps = recording.stamps;
    WriteKeyValue("Recording Number", qint16 {params.recordingNumber});
    WriteKeyValue("Count Value", params.countValue);
    WriteKeyValue("Software Clock Start Record Time", TimeText(params.softwareClockStart));
    WriteKeyValue("RTC Start Recording Time", TimeText(params.rtcStart));
    WriteKeyValue("Recording Samples", params.recordingSamples);
    WriteKeyValue("Notch Filter", qint16 {params.notchFilter});
    WriteKeyValue("Low Pass Filter", qint16 {params.lowPassFilter});
    WriteKeyValue("Sample Frequency", params.sampleFrequency);
    WriteKeyValue("First Stage Gain", qint16 {params.firstStageGain});
    WriteKeyValue("Second Stage Gain", qint16 {params.secondStageGain});
    WriteKeyValue("Logger Sync Counter", stamps.syncCounter);
    WriteKeyValue("Logger Sync Time", TimeText(stamps.syncTime));
    WriteKeyValue("Logger Read Sync Counter", stamps.readSyncCounter);
    WriteKeyValue("Logger Read Sync Time", TimeText(stamps.readSyncTime));
}
