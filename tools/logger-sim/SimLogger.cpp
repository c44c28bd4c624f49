/*
 * Builds the state of a simulated logger and turns it into the byte forms a program reads: header,
 * parameters, temperature ring, single recordings or one whole memory image. Each form is packed
 * afresh from the header, ring and recordings when asked for, so a change made by ApplyUpload() or
 * SetClock() shows in the next read. Example() fills these members from a seed, and PackSamples()
 * gives the 12-bit sample format shared by single recordings and the memory image.
 */
#include "tools/logger-sim/SimLogger.h"

#include <QtEndian>
#include <algorithm>

namespace {

// Memory map of a USB suitcase logger, as its memory image carries it.
constexpr int kRecordingTableAddress = 0x4000;
// An entry holds the short parameters and, right behind them, the 32-bit address of the
// recording's samples.
constexpr int kRecordingTableStride = 32;
constexpr int kImageHeaderAddress = 0x5000;
constexpr int kImageDataEndAddress = 0x52CC;
constexpr int kSampleDataAddress = 0x9200;
// The device layout has no field for the firmware digits; the loggers keep
// them where the stored layouts do.
constexpr int kDeviceVersionOffset = 536;

// Upload record tags and sizes.
constexpr char kScheduleTag = 'F';
constexpr int kScheduleRecordSize = 16;
constexpr char kSiteTag = 0x0D;
constexpr int kSiteRecordSize = 1 + CLoggerHeader::kSiteTextLength;
constexpr char kIdTag = 0x12;
constexpr int kIdRecordSize = 1 + CLoggerHeader::kIdLength;
constexpr char kProductionTag = 'C';
constexpr int kProductionRecordSize = 14;
constexpr char kFiller = '_';

// Text ends at the first NUL; a field filled to its last byte has none and is returned whole.
QByteArray textField(const QByteArray& bytes, int offset, int field)
{
    const QByteArray raw = bytes.mid(offset, field);
    const int end = raw.indexOf('\0');
    return end < 0 ? raw : raw.left(end);
}

std::vector<std::uint16_t> exampleSamples(int count, int seed)
{
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(count));
    // With a seed of 0 or more the values run from 2048 to 3547, within 12 bits: seed 8 and i = 2
    // give 2048 + (74 + 808) % 1500 = 2930.
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((2048 + (i * 37 + seed * 101) % 1500) & 0x0FFF);
    return samples;
}

// The header with its directory in the layout's image form.
QByteArray imageIn(const CLoggerHeader& header, HeaderLayout layout)
{
    QByteArray image;
    if (layout == HeaderLayout::Device) {
        // The device image needs its full size before packing, because the digits are copied
        // straight to a fixed offset; the stored forms start from an empty array.
        image = QByteArray(CLoggerHeader::kDeviceImageSize, '\0');
        std::copy(header.versionDigits.begin(), header.versionDigits.end(), image.begin() + kDeviceVersionOffset);
        header.PackDeviceImage(image);
    } else if (layout == HeaderLayout::StoredLong) {
        header.PackStoredImage(image);
    } else {
        header.PackStoredImageV3(image);
    }
    return image;
}

int headerSize(HeaderLayout layout)
{
    return layout == HeaderLayout::Device ? CLoggerHeader::kDeviceHeaderSize : CLoggerHeader::kStoredHeaderSize;
}

}

// The same arguments give the same logger, so a caller can build a second one to compare with what
// was read.
SimLogger SimLogger::Example(const QByteArray& id, HeaderLayout layout, int seed, int recordingCount,
                             int samplesPerRecording)
{
    SimLogger logger;
    logger.layout = layout;
    CLoggerHeader& header = logger.header;
    header.loggerId = id.left(CLoggerHeader::kIdLength);
    header.siteText = "Hydrant " + QByteArray::number(seed);
    header.versionDigits = {6, 0, 1, 0};  // 1.06
    const QDateTime start = CDataConvert::MakeLocalTime(2026, 3, 5, 2, 0, 0);
    header.headerTime = start.addSecs(12 * 3600 + seed * 60);
    header.stamps.syncCounter = 100000u + static_cast<std::uint32_t>(seed);
    header.stamps.syncTime = start.addSecs(-3600);
    // Counter and time are set as pairs; seed 1 gives a sync count of 100001 and a read count of
    // 64001.
    header.stamps.readSyncCounter = header.stamps.syncCounter - 36000u;
    header.stamps.readSyncTime = header.headerTime;
    header.temperatureInterval = 15;
    header.t0Code = 50;
    header.alphaCode = 20;
    header.f0Code = -1200;
    // Calibration number and vibration gains and ranges: only the stored
    // layouts carry them.
    header.headerLongE = 0x20260000u + static_cast<quint32>(seed);
    header.headerByteF = 2;
    header.headerByteG = 4;
    header.headerWordH = 500;
    header.headerWordI = 1000;
    // The write position wraps within the ring, and each count takes two bytes, hence the factor
    // 2.
    header.temperatureWriteAddress
        = kTemperatureRingAddress + 2u * static_cast<std::uint32_t>((seed * 100) % kTemperatureCounts);
    header.headerWordA = static_cast<quint16>(1000 + seed);
    logger.productionDate = {1, 2, 125};
    for (int i = 0; i < kTemperatureCounts; ++i)
        logger.temperatureRing[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(1000 + (i + seed) % 200);

    // A negative count becomes 0 and a large one stops at the directory's size, so recordingsHeld
    // matches the number of recordings stored.
    const int count = std::clamp(recordingCount, 0, CLoggerHeader::kDirectoryEntries);
    header.recordingsHeld = static_cast<quint8>(count);
    // Entries without a recording are numbered too.
    for (int r = 0; r < CLoggerHeader::kDirectoryEntries; ++r)
        header.directory[static_cast<std::size_t>(r)].recordingNumber = static_cast<quint8>(r);
    for (int r = 0; r < count; ++r) {
        CRecordingParams& params = header.directory[static_cast<std::size_t>(r)];
        params.countValue = 5000u * static_cast<quint32>(r + 1) + static_cast<quint32>(seed);
        params.softwareClockStart = start.addSecs(3600 * r);
        params.rtcStart = start.addSecs(3600 * r);
        params.recordingSamples = static_cast<quint32>(samplesPerRecording);
        params.notchFilter = 252;
        params.lowPassFilter = 9;
        params.sampleFrequency = 384;  // 4800 Hz from the 1843200 Hz clock
        params.firstStageGain = 128;
        params.secondStageGain = 64;
        // Mixing r into the seed gives neighbouring recordings different samples, so a mix-up
        // between them shows.
        logger.recordings.push_back(exampleSamples(samplesPerRecording, seed * 7 + r));
        header.schedule[static_cast<std::size_t>(r)]
            = {static_cast<quint32>(samplesPerRecording), 252, 9, 384, start.addSecs(3600 * r)};
    }
    return logger;
}

// HeaderBytes() and ParamsBytes() cut the same image at the same place, so joined they give it
// back whole.
QByteArray SimLogger::HeaderBytes() const
{
    return imageIn(header, layout).left(headerSize(layout));
}

QByteArray SimLogger::ParamsBytes() const
{
    return imageIn(header, layout).mid(headerSize(layout));
}

QByteArray SimLogger::TemperatureBytes() const
{
    QByteArray bytes(static_cast<qsizetype>(temperatureRing.size()) * 2, '\0');
    for (std::size_t i = 0; i < temperatureRing.size(); ++i)
        qToLittleEndian<std::uint16_t>(temperatureRing[i], bytes.data() + 2 * i);
    return bytes;
}

// An index outside the recordings, negative ones included, makes at() throw std::out_of_range. For
// an even count the cut removes nothing: 4 samples are 6 bytes.
QByteArray SimLogger::RecordingBytes(int k) const
{
    const std::vector<std::uint16_t>& samples = recordings.at(static_cast<std::size_t>(k));
    return PackSamples(samples).left(static_cast<int>(samples.size()) * 3 / 2);
}

// Starts with zeros up to the sample area and appends the recordings behind it. The directory must
// have an entry for each recording.
QByteArray SimLogger::MemoryImage() const
{
    QByteArray image(kSampleDataAddress, '\0');
    for (std::size_t r = 0; r < recordings.size(); ++r) {
        const int entry = kRecordingTableAddress + static_cast<int>(r) * kRecordingTableStride;
        header.directory[r].PackShort(reinterpret_cast<uchar*>(image.data()) + entry);
        // The size before the append is this recording's start address: with 4 samples in the
        // first at 0x9200, the second starts at 0x9206. The data pointer is fetched anew each
        // time, as an append may move the buffer.
        qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(image.size()),
                                       image.data() + entry + CRecordingParams::kShortSize);
        image.append(PackSamples(recordings[r]));
    }
    QByteArray headerV3;
    header.PackStoredHeaderV3(headerV3);
    // This and the next replacement put in as many bytes as they take out, so the sample addresses
    // already written stay right.
    image.replace(kImageHeaderAddress, headerV3.size(), headerV3);
    image.replace(static_cast<int>(kTemperatureRingAddress), kTemperatureCounts * 2,
                  TemperatureBytes().leftJustified(kTemperatureCounts * 2, '\0', true));
    // Written after the header and the ring, so neither can overwrite it; the value is the address
    // just past the last sample.
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(image.size()), image.data() + kImageDataEndAddress);
    // Runs last, on the finished image; a change of length here is not carried into the end
    // address.
    if (imageFault)
        imageFault(image);
    return image;
}

// Applies records one after another, so those before a bad one stay applied when the result is
// false. Empty input is accepted.
bool SimLogger::ApplyUpload(const QByteArray& records)
{
    int position = 0;
    while (position < records.size()) {
        const char tag = records[position];
        const QByteArray rest = records.mid(position);
        const auto* record = reinterpret_cast<const uchar*>(rest.constData());
        // Filler may only end the upload: from the first '_' in tag position every remaining byte
        // must be '_'.
        if (tag == kFiller)
            return rest.count(kFiller) == rest.size();
        // A known tag with too few bytes left fails its size test and falls through to the final
        // refusal, so no record is read past its end.
        if (tag == kScheduleTag && rest.size() >= kScheduleRecordSize) {
            // The slot number comes from the upload and is checked before it indexes the schedule.
            if (record[1] >= CLoggerHeader::kScheduleEntries)
                return false;
            header.schedule[record[1]] = {qFromLittleEndian<quint32>(record + 2), record[6], record[7],
                                          qFromLittleEndian<quint16>(record + 8),
                                          CDataConvert::UnpackLoggerTime(record + 10)};
            position += kScheduleRecordSize;
        } else if (tag == kSiteTag && rest.size() >= kSiteRecordSize) {
            header.siteText = textField(rest, 1, CLoggerHeader::kSiteTextLength);
            position += kSiteRecordSize;
        } else if (tag == kIdTag && rest.size() >= kIdRecordSize) {
            header.loggerId = textField(rest, 1, CLoggerHeader::kIdLength);
            position += kIdRecordSize;
        } else if (tag == kProductionTag && rest.size() >= kProductionRecordSize) {
            // Bytes 1 to 8 are passed over; the word at 9 and the three date bytes from 11 fill
            // the record's 14 bytes.
            header.headerWordA = qFromLittleEndian<quint16>(record + 9);
            std::copy(record + 11, record + 14, productionDate.begin());
            position += kProductionRecordSize;
        } else {
            return false;
        }
    }
    return true;
}

// Fewer than 6 bytes leave the clock and stamps untouched.
void SimLogger::SetClock(const QByteArray& clockBytes)
{
    if (clockBytes.size() < 6)
        return;
    const QDateTime time = CDataConvert::UnpackLoggerTime(reinterpret_cast<const uchar*>(clockBytes.constData()));
    header.headerTime = time;
    // The logger's counter runs on; a fresh sync restarts the pair of stamps.
    header.stamps.syncCounter += 1000;
    header.stamps.syncTime = time;
    // Copied after the counter was advanced, so sync and read stamps are equal right after a clock
    // set.
    header.stamps.readSyncCounter = header.stamps.syncCounter;
    header.stamps.readSyncTime = time;
}

// Two samples share three bytes: low byte of the first, both high nibbles, low byte of the second,
// so 0x123 and 0x456 become 23 14 56. An odd last sample is paired with 0: 0xABC alone becomes BC
// A0 00.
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
