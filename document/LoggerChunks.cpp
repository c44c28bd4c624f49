/*
 * Stores loggers as groups of chunks and reads the groups back in several layouts. Each group
 * opens with an ID chunk whose type tells its kind: 0 for the header, 1 for a recording, 2 for
 * temperatures. ReadLoggerChunk receives that opening chunk from its caller, and the group's
 * reader fetches the rest from the file. Recording and temperature groups add to the logger with
 * their ID, but a header group replaces it, so a logger's header must come first in the file.
 */
#include "document/LoggerChunks.h"

#include "document/ChunkFile.h"
#include "document/LoggerMap.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace tw::document {

namespace {

constexpr int kIdSize = 8;
constexpr int kKeySize = 50;
constexpr int kKeyChunkSize = kKeySize + kIdSize;
constexpr int kNumbersSize = 28; // flags, job value, position and header layout
constexpr int kHeaderChunkSize = 2596;
constexpr int kHeaderChunkSizeNoRaw = 1820;
constexpr int kHeaderChunkSizeDevice = 1634;
// The six marker bytes start at 1820, where a header chunk without the raw block ends, and run up
// to the raw block at 1826.
constexpr int kMarkerOffset = 1820;
constexpr int kRawBlockOffset = 1826;
constexpr char kMarker[] = "ORGDAT";
constexpr int kDeviceDirectoryOffset = 738;
constexpr int kTemperatureChunkSize = 24584;
constexpr int kParamsChunkSize = 68;
constexpr int kOldParamsChunkSize = 62;
constexpr int kOldestParamsChunkSize = 28;
constexpr int kLayoutThree = 3;

// A subtype has a meaning only together with the chunk type: 3 is the samples under type 1 and the
// temperatures under type 2. The repeated value is therefore intended, and code must check the
// type as well.
enum Subtype : qint32 {
    kIdChunk = 1,
    kOldestParams = 2,
    kSamples = 3,
    kOldParams = 4,
    kLongParams = 5,
    kShortParams = 8,
    kTemperature = 3,
    kDeviceHeader = 0,
    kLongHeader = 6,
    kLongHeaderWithRaw = 7,
    kLayoutThreeHeader = 9,
};

uchar* bytesOf(QByteArray& buffer)
{
    // The non-const data() detaches a shared buffer before it is written; the const overload below
    // reads in place without a copy.
    return reinterpret_cast<uchar*>(buffer.data());
}

const uchar* bytesOf(const QByteArray& buffer)
{
    return reinterpret_cast<const uchar*>(buffer.constData());
}

QByteArray idChunk(const QByteArray& id)
{
    QByteArray chunk(kIdSize, '\0');
    CChunkFile::PutTextField(chunk, 0, kIdSize, id);
    return chunk;
}

QByteArray headerChunk(const CLoggerData& logger, bool layoutThree)
{
    QByteArray chunk(kHeaderChunkSize, '\0');
    const qint32 numbers[] = {logger.jobFlag0, logger.jobFlag1, logger.jobValue, logger.onLayout,
                              logger.x,        logger.y,        layoutThree ? kLayoutThree : logger.headerLayout};
    // Seven numbers of four bytes fill bytes 0 to 27, which is kNumbersSize, so the image follows
    // directly. Their order is the one readHeaderGroup assigns them back in.
    for (int i = 0; i < 7; ++i)
        qToLittleEndian<qint32>(numbers[i], bytesOf(chunk) + 4 * i);
    QByteArray image;
    if (layoutThree)
        logger.header.PackStoredImageV3(image);
    else
        logger.header.PackStoredImage(image);
    std::memcpy(chunk.data() + kNumbersSize, image.constData(), CLoggerHeader::kStoredImageSize);
    // Six bytes leave out the terminating zero of the marker, which would otherwise fall on the
    // raw block.
    std::memcpy(chunk.data() + kMarkerOffset, kMarker, 6);
    std::memcpy(chunk.data() + kRawBlockOffset, logger.header.rawHeader.data(), CLoggerHeader::kStoredHeaderSize);
    return chunk;
}

QByteArray temperatureChunk(const CTemperatureLog& log)
{
    QByteArray chunk(kTemperatureChunkSize, '\0');
    // A log with fewer samples leaves zeros in the rest of the area, and one with more is cut.
    // Reading takes the full kSamples back, so a short log returns padded with zeros.
    for (int i = 0; i < CTemperatureLog::kSamples && i < int(log.samples.size()); ++i)
        qToLittleEndian<float>(log.samples[i], bytesOf(chunk) + 4 * i);
    // The interval and end time sit behind the full sample area, however many samples the log has.
    qToLittleEndian<qint16>(log.interval, bytesOf(chunk) + 4 * CTemperatureLog::kSamples);
    CDataConvert::PackLoggerTime(log.endTime, bytesOf(chunk) + 4 * CTemperatureLog::kSamples + 2);
    return chunk;
}

// Counter and packed time of one stamp pair at `offset`.
void putStamp(QByteArray& chunk, int offset, quint32 counter, const QDateTime& time)
{
    qToLittleEndian<quint32>(counter, bytesOf(chunk) + offset);
    CDataConvert::PackLoggerTime(time, bytesOf(chunk) + offset + 4);
}

void readStamp(const QByteArray& chunk, int counterOffset, int timeOffset, quint32& counter, QDateTime& time)
{
    counter = qFromLittleEndian<quint32>(bytesOf(chunk) + counterOffset);
    time = CDataConvert::UnpackLoggerTime(bytesOf(chunk) + timeOffset);
}

QByteArray paramsChunk(const CRecording& recording, bool layoutThree)
{
    QByteArray chunk(kParamsChunkSize, '\0');
    if (layoutThree)
        recording.params.PackShort(bytesOf(chunk));
    else
        recording.params.PackLong(bytesOf(chunk));
    const CClockSyncRecord& stamps = recording.stamps;
    // Stamps start at 32, 44 and 56, each with its time four bytes after the counter. readParams
    // relies on the same places for both 68-byte layouts.
    putStamp(chunk, 32, stamps.syncCounter, stamps.syncTime);
    putStamp(chunk, 44, stamps.readSyncCounter, stamps.readSyncTime);
    putStamp(chunk, 56, stamps.thirdCounter, stamps.thirdTime);
    return chunk;
}

QByteArray samplesChunk(const CRecording& recording)
{
    const std::vector<qint16>& samples = recording.GetSamples();
    QByteArray chunk(qsizetype(samples.size()) * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], bytesOf(chunk) + 2 * i);
    return chunk;
}

// Writes the header group before the others, because reading a header group removes the logger
// filed so far and would drop recordings read earlier. Stops at the first failed write; chunks
// written before it are not taken back.
bool writeLogger(CChunkFile& file, const QByteArray& id, const CLoggerData& logger)
{
    // One choice governs the header and all the recordings: layout three goes with short
    // parameters, the other layouts with long ones.
    const bool layoutThree = logger.headerLayout == kLayoutThree;
    if (!file.WriteChunk(0, kIdChunk, idChunk(id))
        || !file.WriteChunk(0, layoutThree ? kLayoutThreeHeader : kLongHeaderWithRaw, headerChunk(logger, layoutThree))
        || !file.WriteChunk(2, kIdChunk, idChunk(id))
        || !file.WriteChunk(2, kTemperature, temperatureChunk(logger.temperatureLog)))
        return false;
    for (const QByteArray& key : logger.GetRecordingKeys()) {
        const std::shared_ptr<const CRecording> recording = logger.GetRecording(key);
        QByteArray keyChunk(kKeyChunkSize, '\0');
        // The key fills bytes 0 to 49 and the ID bytes 50 to 57, so a recording group names its
        // logger by itself.
        CChunkFile::PutTextField(keyChunk, 0, kKeySize, key);
        CChunkFile::PutTextField(keyChunk, kKeySize, kIdSize, id);
        if (!file.WriteChunk(1, kIdChunk, keyChunk)
            || !file.WriteChunk(1, layoutThree ? kShortParams : kLongParams, paramsChunk(*recording, layoutThree))
            || !file.WriteChunk(1, kSamples, samplesChunk(*recording)))
            return false;
    }
    return true;
}

// Fills the header and the seven numbers from a header chunk of a known
// subtype; false when it is shorter than the subtype's record. Bytes beyond
// the record are left unread.
bool unpackHeaderChunk(const FileChunk& chunk, CLoggerHeader& header, std::array<qint32, 7>& numbers)
{
    // The two subtypes with a raw block need all 2596 bytes, the long header 1820 and the device
    // header 1634. This check comes first because the slices and copies below rely on these sizes.
    const int needed = chunk.subtype == kDeviceHeader ? kHeaderChunkSizeDevice
                     : chunk.subtype == kLongHeader   ? kHeaderChunkSizeNoRaw
                                                      : kHeaderChunkSize;
    if (chunk.data.size() < needed)
        return false;
    const QByteArrayView image = QByteArrayView(chunk.data).sliced(kNumbersSize);
    const QByteArrayView storedHeader = image.first(CLoggerHeader::kStoredHeaderSize);
    const QByteArrayView directory = image.sliced(CLoggerHeader::kStoredHeaderSize);
    bool unpacked = false;
    switch (chunk.subtype) {
    case kDeviceHeader:
        // The device layout has its parameters at 738 from the start of the chunk, not behind the
        // stored header as in the other layouts, so they are sliced from the chunk itself.
        unpacked = header.UnpackDeviceHeader(image.first(CLoggerHeader::kDeviceHeaderSize))
                && header.UnpackDeviceParams(QByteArrayView(chunk.data).sliced(kDeviceDirectoryOffset));
        break;
    case kLongHeader:
    case kLongHeaderWithRaw:
        unpacked = header.UnpackStoredHeader(storedHeader) && header.UnpackLongParams(directory);
        break;
    case kLayoutThreeHeader:
        unpacked = header.UnpackStoredHeaderV3(storedHeader) && header.UnpackShortParams(directory);
        break;
    }
    if (!unpacked)
        return false;
    // The device header and the long header without raw data carry no such block, so nothing is
    // copied for them.
    if (chunk.subtype == kLongHeaderWithRaw || chunk.subtype == kLayoutThreeHeader)
        std::memcpy(header.rawHeader.data(), chunk.data.constData() + kRawBlockOffset, CLoggerHeader::kStoredHeaderSize);
    // Reached only when unpacking succeeded. On failure the header may be partly filled, which is
    // why the caller works on a copy and drops it.
    for (int i = 0; i < 7; ++i)
        numbers[i] = qFromLittleEndian<qint32>(bytesOf(chunk.data) + 4 * i);
    return true;
}

// The header group: the chunk after the ID selects the stored layout; a
// chunk of another type or subtype leaves the header as a new logger's.
bool readHeaderGroup(CChunkFile& file, const FileChunk& idChunk, CLoggerMap& loggers)
{
    FileChunk chunk;
    if (idChunk.data.size() < kIdSize || !file.ReadNextChunk(chunk))
        return false;
    // Supplies the values the logger gets when the next chunk is not a known header; that chunk is
    // used up all the same.
    const CLoggerData fresh;
    CLoggerHeader header = fresh.header;
    std::array<qint32, 7> numbers = {fresh.jobFlag0, fresh.jobFlag1, fresh.jobValue, fresh.onLayout,
                                     fresh.x,        fresh.y,        fresh.headerLayout};
    const bool known = chunk.subtype == kDeviceHeader || chunk.subtype == kLongHeader
                    || chunk.subtype == kLongHeaderWithRaw || chunk.subtype == kLayoutThreeHeader;
    if (chunk.type == 0 && known && !unpackHeaderChunk(chunk, header, numbers))
        return false;
    // The group replaces any logger already filed under the ID.
    const QByteArray id = CLoggerMap::NormaliseId(CChunkFile::ReadTextField(idChunk.data, 0, kIdSize));
    // Comes after the unpacking, so a header that cannot be read leaves the logger already filed
    // untouched. Removing it first makes GetOrAddLogger start a new one, without the old
    // recordings and temperatures.
    loggers.RemoveLogger(id);
    CLoggerData* logger = nullptr;
    if (!loggers.GetOrAddLogger(id, logger))
        return false;
    logger->header = header;
    logger->jobFlag0 = numbers[0];
    logger->jobFlag1 = numbers[1];
    logger->jobValue = numbers[2];
    logger->onLayout = numbers[3];
    logger->x = numbers[4];
    logger->y = numbers[5];
    logger->headerLayout = numbers[6];
    return true;
}

// Accepts the long, short and two older parameter records, and refuses one shorter than its
// subtype needs before unpacking it. The oldest record carries no stamps, so the caller's stamps
// stay as they were.
bool readParams(const FileChunk& chunk, CRecordingParams& params, CClockSyncRecord& stamps)
{
    if (chunk.type != 1)
        return false;
    switch (chunk.subtype) {
    case kLongParams:
    case kShortParams:
        if (chunk.data.size() < kParamsChunkSize)
            return false;
        if (chunk.subtype == kLongParams)
            params.UnpackLong(bytesOf(chunk.data));
        else
            params.UnpackShort(bytesOf(chunk.data));
        readStamp(chunk.data, 32, 36, stamps.syncCounter, stamps.syncTime);
        readStamp(chunk.data, 44, 48, stamps.readSyncCounter, stamps.readSyncTime);
        readStamp(chunk.data, 56, 60, stamps.thirdCounter, stamps.thirdTime);
        return true;
    case kOldParams:
    case kOldestParams:
        // The older 28-byte parameter record has the short layout. Its
        // stamps end at 62 bytes; a record padded to a whole stamp pair is
        // just as good.
        if (chunk.data.size() < (chunk.subtype == kOldParams ? kOldParamsChunkSize : kOldestParamsChunkSize))
            return false;
        params.UnpackShort(bytesOf(chunk.data));
        if (chunk.subtype == kOldParams) {
            // Each stamp lies four bytes earlier than in the 68-byte record: 28, 40 and 52 instead
            // of 32, 44 and 56.
            readStamp(chunk.data, 28, 32, stamps.syncCounter, stamps.syncTime);
            readStamp(chunk.data, 40, 44, stamps.readSyncCounter, stamps.readSyncTime);
            readStamp(chunk.data, 52, 56, stamps.thirdCounter, stamps.thirdTime);
        }
        return true;
    default:
        return false;
    }
}

// Reads the whole group before it touches the map, so a group that breaks off adds neither a
// logger nor half a recording. The parameters must come right behind the key chunk, since they are
// read as the next chunk and not searched for.
bool readRecordingGroup(CChunkFile& file, const FileChunk& keyChunk, CLoggerMap& loggers)
{
    FileChunk paramsChunk;
    FileChunk samplesHead;
    std::vector<qint16> samples;
    auto recording = std::make_shared<CRecording>();
    // The samples, the bulk of a job file, are taken over as the file read them.
    if (keyChunk.data.size() < kKeyChunkSize || !file.ReadNextChunk(paramsChunk)
        || !readParams(paramsChunk, recording->params, recording->stamps)
        || !file.FindChunkValues(1, kSamples, samplesHead, samples))
        return false;
    // The samples chunk holds at least the parameters' sample count.
    if (samples.size() < recording->params.recordingSamples)
        return false;
    // Drops what the chunk holds beyond the count: with 1000 values and a count of 800, the first
    // 800 stay.
    samples.resize(recording->params.recordingSamples);
    recording->SetSamples(std::move(samples));
    CLoggerData* logger = nullptr;
    // The ID is normalised as in the header group, so that both groups reach the same logger;
    // without an earlier header group a logger is added here.
    if (!loggers.GetOrAddLogger(CLoggerMap::NormaliseId(CChunkFile::ReadTextField(keyChunk.data, kKeySize, kIdSize)), logger))
        return false;
    logger->SetRecording(CChunkFile::ReadTextField(keyChunk.data, 0, kKeySize), std::move(recording));
    return true;
}

bool readTemperatureGroup(CChunkFile& file, const FileChunk& idChunk, CLoggerMap& loggers)
{
    FileChunk record;
    // The size is checked before the fixed offsets below are read, and before a logger is looked
    // up or added.
    if (idChunk.data.size() < kIdSize || !file.FindChunk(2, kTemperature, record)
        || record.data.size() < kTemperatureChunkSize)
        return false;
    CTemperatureLog log;
    log.samples.resize(CTemperatureLog::kSamples);
    for (int i = 0; i < CTemperatureLog::kSamples; ++i)
        log.samples[i] = qFromLittleEndian<float>(bytesOf(record.data) + 4 * i);
    log.interval = qFromLittleEndian<qint16>(bytesOf(record.data) + 4 * CTemperatureLog::kSamples);
    log.endTime = CDataConvert::UnpackLoggerTime(bytesOf(record.data) + 4 * CTemperatureLog::kSamples + 2);
    CLoggerData* logger = nullptr;
    if (!loggers.GetOrAddLogger(CLoggerMap::NormaliseId(CChunkFile::ReadTextField(idChunk.data, 0, kIdSize)), logger))
        return false;
    // Replaces the log as a whole and leaves the logger's header and recordings alone.
    logger->temperatureLog = log;
    return true;
}

}

// Writes the loggers in the order GetStoredIds lists them and stops at the first that fails. An
// empty list writes nothing and counts as success.
bool WriteLoggerChunks(CChunkFile& file, const CLoggerMap& loggers)
{
    for (const QByteArray& id : loggers.GetStoredIds()) {
        if (!writeLogger(file, id, *loggers.FindLogger(id)))
            return false;
    }
    return true;
}

// Refuses a chunk that opens no group, or one of another type, without reading further from the
// file. After a failure inside a group, some of its chunks may already be used up.
bool ReadLoggerChunk(CChunkFile& file, const FileChunk& first, CLoggerMap& loggers)
{
    if (first.subtype != kIdChunk)
        return false;
    switch (first.type) {
    case 0: return readHeaderGroup(file, first, loggers);
    case 1: return readRecordingGroup(file, first, loggers);
    case 2: return readTemperatureGroup(file, first, loggers);
    default: return false;
    }
}

}
