#include "tools/logger-sim/SimLogger.h"

#include "document/DataConvert.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Memory map of a USB suitcase logger, as its memory image carries it.
constexpr int kRecordingTableAddress = 0x4000;
constexpr int kRecordingTableStride = 32;
constexpr int kImageHeaderAddress = 0x5000;
constexpr int kImageDataEndAddress = 0x52CC;
constexpr int kSampleDataAddress = 0x9200;

// Header offsets shared by every layout.
constexpr int kIdOffset = 4;
constexpr int kIdSize = 8;
constexpr int kClockOffset = 14;
constexpr int kRecordingsHeldOffset = 20;
constexpr int kScheduleOffset = 24;
constexpr int kVersionOffset = 536;
constexpr int kSyncCounterOffset = 548;
constexpr int kSyncTimeOffset = 552;
constexpr int kReadSyncCounterOffset = 558;
constexpr int kReadSyncTimeOffset = 562;
constexpr int kTemperatureIntervalOffset = 568;
constexpr int kTemperaturePointerOffset = 578;
constexpr int kTemperaturePointerOffsetV3 = 720;
constexpr int kSiteOffset = 582;
constexpr int kSiteSize = 128;

// Upload record tags and sizes.
constexpr char kScheduleTag = 'F';
constexpr int kScheduleRecordSize = 16;
constexpr char kSiteTag = 0x0D;
constexpr int kSiteRecordSize = 1 + kSiteSize;
constexpr char kIdTag = 0x12;
constexpr int kIdRecordSize = 1 + kIdSize;
constexpr char kProductionTag = 'C';
constexpr int kProductionRecordSize = 14;
constexpr char kFiller = '_';

uchar* at(QByteArray& bytes, int offset)
{
    return reinterpret_cast<uchar*>(bytes.data()) + offset;
}

void putBytes(QByteArray& bytes, int offset, const std::uint8_t* source, int count)
{
    std::memcpy(at(bytes, offset), source, static_cast<std::size_t>(count));
}

// Texts end at a zero byte when shorter than their field, else fill it.
void putText(QByteArray& bytes, int offset, const QByteArray& text, int field)
{
    const QByteArray cut = text.left(field);
    std::memcpy(at(bytes, offset), cut.constData(), static_cast<std::size_t>(cut.size()));
}

QByteArray textField(const QByteArray& bytes, int offset, int field)
{
    const QByteArray raw = bytes.mid(offset, field);
    const int end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

// Layout 3 keeps the low-pass code, divisor and time two bytes further forward.
void putScheduleEntry(QByteArray& bytes, int offset, const std::array<std::uint8_t, 16>& entry, HeaderLayout layout)
{
    if (layout != HeaderLayout::StoredV3) {
        putBytes(bytes, offset, entry.data(), 16);
        bytes[offset + 5] = 0;
        bytes[offset + 7] = 0;
        return;
    }
    putBytes(bytes, offset, entry.data(), 5);
    bytes[offset + 5] = static_cast<char>(entry[6]);
    putBytes(bytes, offset + 6, entry.data() + 8, 2);
    putBytes(bytes, offset + 8, entry.data() + 10, 6);
}

QByteArray headerIn(const SimLogger& logger, HeaderLayout layout)
{
    const bool device = layout == HeaderLayout::Device;
    QByteArray bytes(device ? SimLogger::kDeviceHeaderSize : SimLogger::kStoredHeaderSize, '\0');
    putText(bytes, kIdOffset, logger.id, kIdSize);
    putBytes(bytes, kClockOffset, logger.clock.data(), 6);
    bytes[kRecordingsHeldOffset] = static_cast<char>(logger.recordings.size());
    for (int k = 0; k < SimLogger::kScheduleEntries; ++k)
        putScheduleEntry(bytes, kScheduleOffset + k * SimLogger::kScheduleEntrySize, logger.schedule[k], layout);
    for (int i = 0; i < 4; ++i) {
        // Layout 3 reports the digits tens first.
        const int digit = layout == HeaderLayout::StoredV3 ? 3 - i : i;
        bytes[kVersionOffset + i] = static_cast<char>(logger.versionDigits[digit]);
    }
    qToLittleEndian<std::uint32_t>(logger.syncCounter, at(bytes, kSyncCounterOffset));
    putBytes(bytes, kSyncTimeOffset, logger.syncTime.data(), 6);
    qToLittleEndian<std::uint32_t>(logger.readSyncCounter, at(bytes, kReadSyncCounterOffset));
    putBytes(bytes, kReadSyncTimeOffset, logger.readSyncTime.data(), 6);
    bytes[kTemperatureIntervalOffset] = static_cast<char>(logger.temperatureInterval);
    if (layout == HeaderLayout::StoredV3) {
        qToLittleEndian<std::uint32_t>(logger.temperatureWritePointer, at(bytes, kTemperaturePointerOffsetV3));
    } else {
        qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(logger.temperatureWritePointer),
                                       at(bytes, kTemperaturePointerOffset));
    }
    if (device) {
        bytes[580] = static_cast<char>(logger.t0Code);
        bytes[581] = static_cast<char>(logger.alphaCode);
    } else if (layout == HeaderLayout::StoredLong) {
        qToLittleEndian<std::uint16_t>(logger.t0Code, at(bytes, 574));
        qToLittleEndian<std::uint16_t>(logger.alphaCode, at(bytes, 576));
        qToLittleEndian<std::int16_t>(logger.f0Code, at(bytes, 580));
    }
    putText(bytes, kSiteOffset, logger.siteText, kSiteSize);
    return bytes;
}

CRecordingParams directoryEntry(const SimLogger& logger, int k)
{
    if (k < static_cast<int>(logger.recordings.size()))
        return logger.recordings[static_cast<std::size_t>(k)].params;
    CRecordingParams empty;
    empty.recordingNumber = static_cast<quint8>(k);
    return empty;
}

std::vector<std::uint16_t> exampleSamples(int count, int seed)
{
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((2048 + (i * 37 + seed * 101) % 1500) & 0x0FFF);
    return samples;
}

SimLogger::PackedTime packedTime(const QDateTime& time)
{
    SimLogger::PackedTime packed{};
    CDataConvert::PackLoggerTime(time, packed.data());
    return packed;
}

}

SimLogger SimLogger::Example(const QByteArray& id, HeaderLayout layout, int seed, int recordingCount,
                             int samplesPerRecording)
{
    SimLogger logger;
    logger.layout = layout;
    logger.id = id.left(8);
    logger.siteText = "Hydrant " + QByteArray::number(seed);
    logger.serialNumber = static_cast<std::uint16_t>(1000 + seed);
    logger.versionDigits = {6, 0, 1, 0};  // 1.06
    const QDateTime start = CDataConvert::MakeLocalTime(2026, 3, 5, 2, 0, 0);
    logger.clock = packedTime(start.addSecs(12 * 3600 + seed * 60));
    logger.syncCounter = 100000u + static_cast<std::uint32_t>(seed);
    logger.syncTime = packedTime(start.addSecs(-3600));
    logger.readSyncCounter = logger.syncCounter - 36000u;
    logger.readSyncTime = logger.clock;
    logger.productionDate = {1, 2, 125};
    logger.t0Code = 50;
    logger.alphaCode = 20;
    logger.f0Code = -1200;
    for (int i = 0; i < kTemperatureCounts; ++i)
        logger.temperatureRing[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(1000 + (i + seed) % 200);
    logger.temperatureWritePointer = kTemperatureRingAddress + 2u * static_cast<std::uint32_t>((seed * 100) % kTemperatureCounts);
    for (int r = 0; r < std::min(recordingCount, kScheduleEntries); ++r) {
        SimRecording recording;
        recording.params.recordingNumber = static_cast<quint8>(r);
        recording.params.countValue = 5000u * static_cast<quint32>(r + 1) + static_cast<quint32>(seed);
        recording.params.softwareClockStart = start.addSecs(3600 * r);
        recording.params.rtcStart = start.addSecs(3600 * r);
        recording.params.recordingSamples = static_cast<quint32>(samplesPerRecording);
        recording.params.notchFilter = 252;
        recording.params.lowPassFilter = 9;
        recording.params.sampleFrequency = 384;  // 4800 Hz from the 1843200 Hz clock
        recording.params.firstStageGain = 128;
        recording.params.secondStageGain = 64;
        recording.samples = exampleSamples(samplesPerRecording, seed * 7 + r);
        logger.recordings.push_back(recording);

        auto& entry = logger.schedule[static_cast<std::size_t>(r)];
        qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(samplesPerRecording), entry.data());
        entry[4] = 252;
        entry[6] = 9;
        qToLittleEndian<std::uint16_t>(384, entry.data() + 8);
        const PackedTime time = packedTime(start.addSecs(3600 * r));
        std::copy(time.begin(), time.end(), entry.begin() + 10);
    }
    return logger;
}

QByteArray SimLogger::HeaderBytes() const
{
    return headerIn(*this, layout);
}

QByteArray SimLogger::ParamsBytes() const
{
    const bool shortOnly = layout == HeaderLayout::Device;
    const int stride = shortOnly ? CRecordingParams::kShortSize : CRecordingParams::kLongSize;
    QByteArray bytes(kScheduleEntries * stride, '\0');
    for (int k = 0; k < kScheduleEntries; ++k) {
        const CRecordingParams entry = directoryEntry(*this, k);
        if (layout == HeaderLayout::StoredLong)
            entry.PackLong(at(bytes, k * stride));
        else
            entry.PackShort(at(bytes, k * stride));
    }
    return bytes;
}

QByteArray SimLogger::TemperatureBytes() const
{
    QByteArray bytes(kTemperatureCounts * 2, '\0');
    for (int i = 0; i < kTemperatureCounts; ++i)
        qToLittleEndian<std::uint16_t>(temperatureRing[static_cast<std::size_t>(i)], at(bytes, 2 * i));
    return bytes;
}

QByteArray SimLogger::RecordingBytes(int k) const
{
    const SimRecording& recording = recordings.at(static_cast<std::size_t>(k));
    const int count = static_cast<int>(recording.samples.size());
    return PackSamples(recording.samples).left(count * 3 / 2);
}

QByteArray SimLogger::MemoryImage() const
{
    QByteArray sampleData;
    std::vector<std::uint32_t> offsets;
    for (const SimRecording& recording : recordings) {
        offsets.push_back(static_cast<std::uint32_t>(kSampleDataAddress + sampleData.size()));
        sampleData.append(PackSamples(recording.samples));
    }
    QByteArray image(kSampleDataAddress, '\0');
    for (std::size_t r = 0; r < recordings.size(); ++r) {
        const int entry = kRecordingTableAddress + static_cast<int>(r) * kRecordingTableStride;
        recordings[r].params.PackShort(at(image, entry));
        qToLittleEndian<std::uint32_t>(offsets[r], at(image, entry + CRecordingParams::kShortSize));
    }
    image.replace(kImageHeaderAddress, kStoredHeaderSize, headerIn(*this, HeaderLayout::StoredV3));
    image.replace(static_cast<int>(kTemperatureRingAddress), kTemperatureCounts * 2, TemperatureBytes());
    image.append(sampleData);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(image.size()), at(image, kImageDataEndAddress));
    return image;
}

bool SimLogger::ApplyUpload(const QByteArray& records)
{
    int position = 0;
    while (position < records.size()) {
        const char tag = records[position];
        const QByteArray rest = records.mid(position);
        const auto* record = reinterpret_cast<const std::uint8_t*>(rest.constData());
        if (tag == kFiller)
            return rest.count(kFiller) == rest.size();
        if (tag == kScheduleTag && rest.size() >= kScheduleRecordSize) {
            if (record[1] >= kScheduleEntries)
                return false;
            auto& entry = schedule[record[1]];
            std::copy(record + 2, record + 7, entry.begin());
            entry[6] = record[7];
            std::copy(record + 8, record + 16, entry.begin() + 8);
            position += kScheduleRecordSize;
        } else if (tag == kSiteTag && rest.size() >= kSiteRecordSize) {
            siteText = textField(rest, 1, kSiteSize);
            position += kSiteRecordSize;
        } else if (tag == kIdTag && rest.size() >= kIdRecordSize) {
            id = textField(rest, 1, kIdSize);
            position += kIdRecordSize;
        } else if (tag == kProductionTag && rest.size() >= kProductionRecordSize) {
            serialNumber = qFromLittleEndian<std::uint16_t>(record + 9);
            std::copy(record + 11, record + 14, productionDate.begin());
            position += kProductionRecordSize;
        } else {
            return false;
        }
    }
    return true;
}

void SimLogger::SetClock(const QByteArray& clockBytes)
{
    if (clockBytes.size() < 6)
        return;
    std::copy(clockBytes.begin(), clockBytes.begin() + 6, clock.begin());
    syncTime = clock;
    readSyncTime = clock;
    // The logger's counter runs on; a fresh sync restarts the pair of stamps.
    syncCounter += 1000;
    readSyncCounter = syncCounter;
}

QByteArray PackSamples(const std::vector<std::uint16_t>& samples)
{
    QByteArray bytes;
    bytes.reserve(static_cast<int>(samples.size() * 3 / 2 + 3));
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        const std::uint16_t first = samples[i] & 0x0FFF;
        const std::uint16_t second = i + 1 < samples.size() ? samples[i + 1] & 0x0FFF : 0;
        bytes.append(static_cast<char>(first & 0xFF));
        bytes.append(static_cast<char>(((first >> 8) << 4) | (second >> 8)));
        bytes.append(static_cast<char>(second & 0xFF));
    }
    return bytes;
}
