#include "document/RecordingTextFile.h"

#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/StringTokenizer.h"
#include "document/TextFileReader.h"
#include "document/TextFileWriter.h"
#include "document/TextFormatSupport.h"
#include "document/WaveReader.h"

#include <memory>
#include <vector>

namespace tw::document {

namespace {

struct HeldRecording
{
    QByteArray loggerId;
    std::shared_ptr<const CRecording> recording;
};

// The loggers holding the key, in the order every file presents loggers.
std::vector<HeldRecording> CollectHolders(const CLoggerMap& loggers, const QByteArray& key)
{
    std::vector<HeldRecording> holders;
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        if (std::shared_ptr<const CRecording> recording = logger->GetRecording(key))
            holders.push_back({id, std::move(recording)});
    }
    return holders;
}

void WriteHeaders(CTextFileWriter& file, const std::vector<HeldRecording>& holders)
{
    file.WriteLine("[FileType]\n");
    file.WriteLine(QByteArray(kRecordingFileType) + "\n\n");
    file.WriteLine("[Version]\n");
    file.WriteLine(FormatVersionText(kRecordingFileVersion) + "\n\n");
    file.WriteLine("[Logger Headers]\n");
    for (const HeldRecording& holder : holders) {
        file.WriteKeyValue("Logger ID", holder.loggerId);
        file.WriteRecordingHeader(*holder.recording);
        file.WriteLine("\n\n");
    }
}

// One line per sample index of the first recording; a shorter recording
// gives 0 where it has no sample, so every line has a value per logger.
void WriteSamples(CTextFileWriter& file, const std::vector<HeldRecording>& holders)
{
    const quint32 count = holders.front().recording->params.recordingSamples;
    for (quint32 index = 0; index < count; ++index) {
        QByteArray line;
        for (const HeldRecording& holder : holders) {
            const std::vector<qint16>& samples = holder.recording->GetSamples();
            line += QByteArray::number(index < samples.size() ? samples[index] : 0) + '\t';
        }
        file.WriteLine(line + '\n');
    }
}

// A recording of the file with the samples its header promises.
struct ReadRecording
{
    std::shared_ptr<CRecording> recording = std::make_shared<CRecording>();
    std::vector<qint16> samples;
};

bool ReadHeading(CTextFileReader& file, const char* fileType, double version, const char* firstSection)
{
    if (!file.ExpectText("[FileType]") || !file.ExpectText(fileType) || !file.ExpectText("[Version]"))
        return false;
    float read = 0;
    file.ReadFloat(read);
    file.SkipBlankLines();
    return read == static_cast<float>(version) && file.ExpectText(firstSection);
}

// The header blocks up to "[Parameters]"; false when that line never came.
bool ReadHeaderBlocks(CTextFileReader& file, std::vector<ReadRecording>& recordings)
{
    QByteArray line;
    file.ReadLine(line);  // the first "Logger ID=" line; the data line names the loggers
    for (;;) {
        ReadRecording block;
        file.ReadRecordingHeader(*block.recording);
        recordings.push_back(std::move(block));
        file.SkipBlankLines();
        file.ReadLine(line);
        line.truncate(12);
        if (line == "[Parameters]")
            return true;
        if (file.IsEndOfFile())
            return false;
    }
}

// Sample lines, one value per header block on each; a recording keeps no
// more samples than its own header counts, and the file's end ends them.
void ReadSampleLines(CTextFileReader& file, quint32 lineCount, std::vector<ReadRecording>& recordings)
{
    for (quint32 index = 0; index < lineCount && !file.IsEndOfFile(); ++index) {
        for (ReadRecording& block : recordings) {
            qint16 sample = 0;
            if (!file.ReadShort(sample))
                break;
            if (index < block.recording->params.recordingSamples)
                block.samples.push_back(sample);
        }
    }
}

QList<QByteArray> SplitNames(const QByteArray& line)
{
    QList<QByteArray> names;
    QByteArray text = line;
    QByteArray head;
    QByteArray tail;
    // Blanks after a comma ("1001, 1002") belong to no name: the line's own
    // leading blanks are skipped when it is read, so a name kept with them
    // would not be the name its export reads back. The same holds for blanks
    // that follow a name's leading zeros ("0 10"), which the logger list
    // drops from every name.
    while (CStringTokenizer(text).SplitFirst(head, tail, ',')) {
        names.append(CLoggerMap::NormaliseId(head.trimmed()).trimmed());
        text = tail;
    }
    return names;
}

// The names beyond the header blocks have no recording to receive; an empty
// name (a comma at the end of the line) names no logger.
void StoreRecordings(CLoggerMap& loggers, const QByteArray& key, const QList<QByteArray>& names,
                     std::vector<ReadRecording>& recordings)
{
    const qsizetype count = std::min<qsizetype>(names.size(), static_cast<qsizetype>(recordings.size()));
    for (qsizetype i = 0; i < count; ++i) {
        if (names[i].isEmpty())
            continue;
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(names[i], logger);
        ReadRecording& block = recordings[static_cast<size_t>(i)];
        block.recording->SetSamples(std::move(block.samples));
        logger->RemoveRecording(key);
        logger->SetRecording(key, block.recording);
    }
}

bool StoreWaveChannel(CLoggerMap& loggers, const QByteArray& loggerId, const QByteArray& key,
                      const std::vector<qint16>& samples, const CRecordingParams& params)
{
    if (loggers.FindLogger(loggerId))
        return false;
    CLoggerData* logger = nullptr;
    loggers.GetOrAddLogger(loggerId, logger);
    logger->SetRecording(key, std::make_shared<CRecording>(samples, params, CClockSyncRecord()));
    return true;
}

}

bool WriteRecordingFile(const CLoggerMap& loggers, const QByteArray& key, const QString& path)
{
    const std::vector<HeldRecording> holders = CollectHolders(loggers, key);
    // A key of blanks would be written as an empty value, and the reader
    // would take the next line for it.
    if (holders.empty() || key.trimmed().isEmpty())
        return false;
    CTextFileWriter file(path);
    if (!file.IsOpen()) {
        ShowFileErrorBox(kWordFileCannotBeWritten, path, file.ErrorString());
        return false;
    }
    WriteHeaders(file, holders);
    file.WriteLine("[Parameters]\n");
    file.WriteKeyValue("Recording time", key);
    file.WriteKeyValue("Number of samples", holders.front().recording->params.recordingSamples);
    file.WriteKeyValue("Sample Frequency", holders.front().recording->params.sampleFrequency);
    file.WriteLine("\n[Data]\n");
    QList<QByteArray> ids;
    for (const HeldRecording& holder : holders)
        ids.append(holder.loggerId);
    file.WriteLine(ids.join(',') + '\n');
    WriteSamples(file, holders);
    if (!file.Close()) {
        ShowFileErrorBox(kWordFileCannotBeWritten, path, file.ErrorString());
        return false;
    }
    return true;
}

RecordingImport ReadRecordingFile(CLoggerMap& loggers, const QString& path)
{
    CTextFileReader file(path);
    if (!file.IsOpen()) {
        ShowFileErrorBox(kWordFileCannotBeOpened);
        return RecordingImport::NotOpened;
    }
    std::vector<ReadRecording> recordings;
    QByteArray key;
    quint32 lineCount = 0;
    quint16 sampleFrequency = 0;
    const bool wellFormed = ReadHeading(file, kRecordingFileType, kRecordingFileVersion, "[Logger Headers]")
        && ReadHeaderBlocks(file, recordings) && file.ExpectText("Recording time=") && file.ReadLine(key, 256)
        && file.ExpectText("Number of samples=") && file.ReadULong(lineCount)
        && file.ExpectText("Sample Frequency=") && file.ReadUShort(sampleFrequency) && file.ExpectText("[Data]");
    if (!wellFormed) {
        ShowFileErrorBox(kWordBadRecordingFile);
        return RecordingImport::FormatError;
    }
    QByteArray names;
    file.ReadWholeLine(names);
    ReadSampleLines(file, lineCount, recordings);
    StoreRecordings(loggers, key, SplitNames(names), recordings);
    loggers.SynchroniseRecordings(key);
    return RecordingImport::Imported;
}

bool ImportWaveFile(CLoggerMap& loggers, const QString& path, const QDateTime& now)
{
    CWaveReader reader;
    if (!reader.Read(path)) {
        ShowFileErrorBox(kWordFileCannotBeOpened);
        return false;
    }
    const QByteArray key = CDataConvert::FormatDateText(now);
    CRecordingParams params;
    params.recordingSamples = reader.samplesPerChannel;
    params.sampleFrequency = static_cast<quint16>(reader.samplesPerSecond);
    bool stored = StoreWaveChannel(loggers, "WavLog1", key, reader.channel1, params);
    if (reader.twoChannels)
        stored = StoreWaveChannel(loggers, "WavLog2", key, reader.channel2, params) || stored;
    if (stored)
        loggers.SynchroniseRecordings(key);
    return stored;
}

}
