/*
 * Converts a logger's header and recording directory between fields and the little-endian bytes of
 * the device and job-file layouts. One packer and one unpacker serve all three header layouts,
 * steered by a table of offsets, and the public methods choose the table and size or clear the
 * buffer first. Directory records follow the header in an image but are unpacked by separate
 * calls. Unpacking a header also keeps its raw bytes, which BuildDeviceImage later lays under the
 * packed fields.
 */
#include "document/LoggerHeader.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

// Where each layout keeps the fields that move between layouts; -1 where a
// layout has no such field (reading gives 0). Fields not listed here lie at
// the same offset in every layout.
struct CLoggerHeader::Layout {
    int size;
    int versionDigits;
    bool versionReversed;   // stored layout 3 keeps the digits as the logger reports them
    int headerLongE;
    int t0;
    int alpha;
    int calibrationWidth;   // bytes of the T0 and Alpha codes
    int writeAddress;
    int writeAddressWidth;
    int f0;
    int carriedTail;        // header bytes F and G, words H and I
    bool zeroesWords570;    // the device layout clears the four words at 570
    // The three schedule offsets count from the start of a 16-byte schedule entry, not from the
    // start of the header.
    int scheduleLowPass;
    int scheduleDivisor;
    int scheduleStart;
};

namespace {

using Layout = CLoggerHeader::Layout;

constexpr Layout kDeviceLayout {710, -1, false, -1, 580, 581, 1, 578, 2, -1, -1, true, 6, 8, 10};
// The moved fields fill the space before the site text without gaps: four bytes at 570, then two
// each at 574, 576, 578 and 580. The text runs from 582 to 709, and the carried tail starts at
// 710.
constexpr Layout kStoredLayout {768, 536, false, 570, 574, 576, 2, 578, 2, 580, 710, false, 6, 8, 10};
constexpr Layout kStoredLayoutV3 {768, 536, true, -1, -1, -1, 0, 720, 4, -1, 710, false, 5, 6, 8};

constexpr int kIdOffset = 4;
constexpr int kHeaderWordA = 12;
constexpr int kHeaderTime = 14;
constexpr int kRecordingsHeld = 20;
constexpr int kHeaderByteB = 22;
constexpr int kHeaderByteC = 23;
constexpr int kSchedule = 24;
constexpr int kScheduleEntrySize = 16;
constexpr int kHeaderWordD = 540;
constexpr int kFirstDate = 542;
constexpr int kSecondDate = 545;
constexpr int kSyncCounter = 548;
constexpr int kSyncTime = 552;
constexpr int kReadSyncCounter = 558;
constexpr int kReadSyncTime = 562;
constexpr int kTemperatureInterval = 568;
constexpr int kSiteText = 582;
constexpr int kDeviceDirectoryStride = CRecordingParams::kShortSize;
constexpr int kStoredDirectoryStride = CRecordingParams::kLongSize;

// A text shorter than its field is written with a terminating zero (and the
// rest of the field zero); a text that fills the field has no terminator.
void WriteText(uchar* field, const QByteArray& text, int width)
{
    // Clearing first matters for device buffers, which may still hold an older, longer text. Text
    // beyond the width is cut off.
    std::memset(field, 0, static_cast<size_t>(width));
    std::memcpy(field, text.constData(), static_cast<size_t>(std::min<qsizetype>(text.size(), width)));
}

QByteArray ReadText(const uchar* field, int width)
{
    const auto* begin = reinterpret_cast<const char*>(field);
    // The length search stops at the field's width, so a full field without a terminator does not
    // run into the next one.
    return QByteArray(begin, static_cast<qsizetype>(qstrnlen(begin, static_cast<size_t>(width))));
}

// Lowest byte first: 0x6200 in two bytes becomes 00 62. Bits above the given width are dropped.
void WriteNumber(uchar* bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[i] = static_cast<uchar>(value >> (8 * i));
}

quint32 ReadNumber(const uchar* bytes, int width)
{
    quint32 value = 0;
    // The byte is widened to unsigned 32 bits before shifting; as a plain int, a top byte of 0x80
    // or more would be shifted into the sign bit.
    for (int i = 0; i < width; ++i)
        value |= quint32 {bytes[i]} << (8 * i);
    return value;
}

// Only ever lengthens: a longer buffer keeps its size and its tail. The returned pointer is valid
// until the buffer is next resized.
uchar* GrownTo(QByteArray& buffer, int size)
{
    if (buffer.size() < size)
        buffer.append(QByteArray(size - buffer.size(), '\0'));
    return reinterpret_cast<uchar*>(buffer.data());
}

uchar* ZeroedTo(QByteArray& buffer, int size)
{
    uchar* bytes = GrownTo(buffer, size);
    std::memset(bytes, 0, static_cast<size_t>(size));
    return bytes;
}

const uchar* Bytes(QByteArrayView view)
{
    return reinterpret_cast<const uchar*>(view.data());
}

}

// firstDate and secondDate copy headerTime, which works because the class declares headerTime
// ahead of them and members are initialised in declaration order.
CLoggerHeader::CLoggerHeader()
    : headerTime(MakeLocalTime(2000, 1, 1, 0, 0, 0))
    , firstDate(headerTime)
    , secondDate(headerTime)
{
    for (ScheduleEntry& entry : schedule)
        entry.startTime = headerTime;
}

// Fields are listed by hand so that the third stamp pair can be left out; a new field must be
// added here too. The defaulted copy constructor, in contrast, copies that pair as well.
CLoggerHeader& CLoggerHeader::operator=(const CLoggerHeader& other)
{
    rawHeader = other.rawHeader;
    stamps.syncCounter = other.stamps.syncCounter;
    stamps.syncTime = other.stamps.syncTime;
    stamps.readSyncCounter = other.stamps.readSyncCounter;
    stamps.readSyncTime = other.stamps.readSyncTime;
    loggerId = other.loggerId;
    headerWordA = other.headerWordA;
    versionDigits = other.versionDigits;
    headerTime = other.headerTime;
    recordingsHeld = other.recordingsHeld;
    headerByteB = other.headerByteB;
    headerByteC = other.headerByteC;
    schedule = other.schedule;
    headerWordD = other.headerWordD;
    firstDate = other.firstDate;
    secondDate = other.secondDate;
    temperatureInterval = other.temperatureInterval;
    headerLongE = other.headerLongE;
    t0Code = other.t0Code;
    alphaCode = other.alphaCode;
    temperatureWriteAddress = other.temperatureWriteAddress;
    f0Code = other.f0Code;
    siteText = other.siteText;
    headerByteF = other.headerByteF;
    headerByteG = other.headerByteG;
    headerWordH = other.headerWordH;
    headerWordI = other.headerWordI;
    directory = other.directory;
    return *this;
}

// A code of 200 gives 2.0.
float CLoggerHeader::GetT0() const
{
    return static_cast<float>(t0Code) * 0.01f;
}

float CLoggerHeader::GetAlpha() const
{
    return static_cast<float>(alphaCode) * 1e-11f;
}

// The signed code is a fraction around 32768: code 0 gives 32768, 16384 gives 32768.5 and -32768
// gives 32767.
float CLoggerHeader::GetF0() const
{
    return static_cast<float>(f0Code) / 32768 + 32768;
}

// Writes only the bytes that belong to fields, and does not check the buffer: the caller must
// supply at least layout.size bytes, already zeroed or holding what the gaps should keep.
void CLoggerHeader::PackLayout(uchar* bytes, const Layout& layout) const
{
    WriteText(bytes + kIdOffset, loggerId, kIdLength);
    qToLittleEndian(headerWordA, bytes + kHeaderWordA);
    PackLoggerTime(headerTime, bytes + kHeaderTime);
    bytes[kRecordingsHeld] = recordingsHeld;
    bytes[kHeaderByteB] = headerByteB;
    bytes[kHeaderByteC] = headerByteC;
    for (int i = 0; i < kScheduleEntries; ++i) {
        uchar* entry = bytes + kSchedule + kScheduleEntrySize * i;
        qToLittleEndian(schedule[i].samples, entry);
        entry[4] = schedule[i].notchCode;
        entry[layout.scheduleLowPass] = schedule[i].lowPassCode;
        qToLittleEndian(schedule[i].divisor, entry + layout.scheduleDivisor);
        PackLoggerTime(schedule[i].startTime, entry + layout.scheduleStart);
    }
    if (layout.versionDigits >= 0) {
        // The field holds hundredths first. Version 12.34 is {4, 3, 2, 1}, written in that order
        // by the first stored layout and as 1, 2, 3, 4 by stored layout 3.
        for (int i = 0; i < 4; ++i)
            bytes[layout.versionDigits + i] = versionDigits[layout.versionReversed ? 3 - i : i];
    }
    qToLittleEndian(headerWordD, bytes + kHeaderWordD);
    PackLoggerDate(firstDate, bytes + kFirstDate);
    PackLoggerDate(secondDate, bytes + kSecondDate);
    qToLittleEndian(stamps.syncCounter, bytes + kSyncCounter);
    PackLoggerTime(stamps.syncTime, bytes + kSyncTime);
    qToLittleEndian(stamps.readSyncCounter, bytes + kReadSyncCounter);
    PackLoggerTime(stamps.readSyncTime, bytes + kReadSyncTime);
    bytes[kTemperatureInterval] = temperatureInterval;
    if (layout.zeroesWords570)
        std::memset(bytes + 570, 0, 8);
    if (layout.headerLongE >= 0)
        qToLittleEndian(headerLongE, bytes + layout.headerLongE);
    // The calibration codes are 8-bit values, widened where the layout
    // gives them two bytes.
    if (layout.t0 >= 0) {
        WriteNumber(bytes + layout.t0, t0Code & 0xFFu, layout.calibrationWidth);
        // Alpha has no test of its own, so a layout must give both codes an offset or neither.
        WriteNumber(bytes + layout.alpha, alphaCode & 0xFFu, layout.calibrationWidth);
    }
    // The ring of 6144 two-byte samples from 0x6200 ends at 0x9200, so its addresses fit the
    // two-byte field.
    WriteNumber(bytes + layout.writeAddress, temperatureWriteAddress, layout.writeAddressWidth);
    if (layout.f0 >= 0)
        qToLittleEndian(f0Code, bytes + layout.f0);
    WriteText(bytes + kSiteText, siteText, kSiteTextLength);
    // The device header ends at 710, where its directory begins, so writing the tail there would
    // overwrite the first record.
    if (layout.carriedTail >= 0) {
        bytes[layout.carriedTail] = headerByteF;
        bytes[layout.carriedTail + 1] = headerByteG;
        qToLittleEndian(headerWordH, bytes + layout.carriedTail + 2);
        qToLittleEndian(headerWordI, bytes + layout.carriedTail + 4);
    }
}

bool CLoggerHeader::UnpackLayout(QByteArrayView image, const Layout& layout)
{
    // Checked before any field is touched, so a short image changes nothing. Extra bytes are
    // ignored, which lets a whole image be passed.
    if (image.size() < layout.size)
        return false;
    const uchar* bytes = Bytes(image);
    // A device header fills only the first 710 of the 768 raw bytes; the remaining 58 keep what an
    // earlier read left.
    std::memcpy(rawHeader.data(), bytes, static_cast<size_t>(layout.size));
    loggerId = ReadText(bytes + kIdOffset, kIdLength);
    headerWordA = qFromLittleEndian<quint16>(bytes + kHeaderWordA);
    headerTime = UnpackLoggerTime(bytes + kHeaderTime);
    recordingsHeld = bytes[kRecordingsHeld];
    headerByteB = bytes[kHeaderByteB];
    headerByteC = bytes[kHeaderByteC];
    for (int i = 0; i < kScheduleEntries; ++i) {
        const uchar* entry = bytes + kSchedule + kScheduleEntrySize * i;
        schedule[i].samples = qFromLittleEndian<quint32>(entry);
        schedule[i].notchCode = entry[4];
        schedule[i].lowPassCode = entry[layout.scheduleLowPass];
        schedule[i].divisor = qFromLittleEndian<quint16>(entry + layout.scheduleDivisor);
        schedule[i].startTime = UnpackLoggerTime(entry + layout.scheduleStart);
    }
    // The device layout has no digits, so reading it sets all four to zero; a version obtained
    // separately must be set after the header is unpacked.
    for (int i = 0; i < 4; ++i) {
        versionDigits[layout.versionReversed ? 3 - i : i] =
            layout.versionDigits >= 0 ? bytes[layout.versionDigits + i] : 0;
    }
    headerWordD = qFromLittleEndian<quint16>(bytes + kHeaderWordD);
    firstDate = UnpackLoggerDate(bytes + kFirstDate);
    secondDate = UnpackLoggerDate(bytes + kSecondDate);
    stamps.syncCounter = qFromLittleEndian<quint32>(bytes + kSyncCounter);
    stamps.syncTime = UnpackLoggerTime(bytes + kSyncTime);
    stamps.readSyncCounter = qFromLittleEndian<quint32>(bytes + kReadSyncCounter);
    stamps.readSyncTime = UnpackLoggerTime(bytes + kReadSyncTime);
    temperatureInterval = bytes[kTemperatureInterval];
    headerLongE = layout.headerLongE >= 0 ? qFromLittleEndian<quint32>(bytes + layout.headerLongE) : 0;
    // One byte is enough for either width: the low byte comes first, and the packer writes the
    // second as zero.
    t0Code = layout.t0 >= 0 ? bytes[layout.t0] : 0;
    alphaCode = layout.alpha >= 0 ? bytes[layout.alpha] : 0;
    temperatureWriteAddress = ReadNumber(bytes + layout.writeAddress, layout.writeAddressWidth);
    f0Code = layout.f0 >= 0 ? qFromLittleEndian<qint16>(bytes + layout.f0) : 0;
    siteText = ReadText(bytes + kSiteText, kSiteTextLength);
    const bool carried = layout.carriedTail >= 0;
    headerByteF = carried ? bytes[layout.carriedTail] : 0;
    headerByteG = carried ? bytes[layout.carriedTail + 1] : 0;
    headerWordH = carried ? qFromLittleEndian<quint16>(bytes + layout.carriedTail + 2) : 0;
    headerWordI = carried ? qFromLittleEndian<quint16>(bytes + layout.carriedTail + 4) : 0;
    return true;
}

void CLoggerHeader::PackDeviceHeader(QByteArray& buffer) const
{
    PackLayout(GrownTo(buffer, kDeviceHeaderSize), kDeviceLayout);
}

void CLoggerHeader::PackStoredHeader(QByteArray& buffer) const
{
    PackLayout(ZeroedTo(buffer, kStoredHeaderSize), kStoredLayout);
}

void CLoggerHeader::PackStoredHeaderV3(QByteArray& buffer) const
{
    PackLayout(ZeroedTo(buffer, kStoredHeaderSize), kStoredLayoutV3);
}

// The last of the 32 records starts at 710 + 28 * 31 = 1578 and ends at 1606, the image size.
void CLoggerHeader::PackDeviceImage(QByteArray& buffer) const
{
    uchar* bytes = GrownTo(buffer, kDeviceImageSize);
    PackLayout(bytes, kDeviceLayout);
    for (int i = 0; i < kDirectoryEntries; ++i)
        directory[i].PackShort(bytes + kDeviceHeaderSize + kDeviceDirectoryStride * i);
}

void CLoggerHeader::PackStoredImage(QByteArray& buffer) const
{
    uchar* bytes = ZeroedTo(buffer, kStoredImageSize);
    PackLayout(bytes, kStoredLayout);
    for (int i = 0; i < kDirectoryEntries; ++i)
        directory[i].PackLong(bytes + kStoredHeaderSize + kStoredDirectoryStride * i);
}

// Short records sit at the long record's stride, so the four bytes after each stay zero from the
// initial clearing.
void CLoggerHeader::PackStoredImageV3(QByteArray& buffer) const
{
    uchar* bytes = ZeroedTo(buffer, kStoredImageSize);
    PackLayout(bytes, kStoredLayoutV3);
    for (int i = 0; i < kDirectoryEntries; ++i)
        directory[i].PackShort(bytes + kStoredHeaderSize + kStoredDirectoryStride * i);
}

QByteArray CLoggerHeader::BuildDeviceImage() const
{
    QByteArray image(kDeviceImageSize, '\0');
    // The raw bytes must go in before packing, so that current fields overwrite them and only the
    // gaps survive. Bytes 536 to 539, for example, belong to no device field and go back as read.
    // The directory area starts from zero, as the raw copy covers the header alone.
    std::memcpy(image.data(), rawHeader.data(), kDeviceHeaderSize);
    PackDeviceImage(image);
    return image;
}

bool CLoggerHeader::UnpackDeviceHeader(QByteArrayView bytes)
{
    return UnpackLayout(bytes, kDeviceLayout);
}

bool CLoggerHeader::UnpackStoredHeader(QByteArrayView bytes)
{
    return UnpackLayout(bytes, kStoredLayout);
}

// Both stored layouts need 768 bytes, so the length check cannot tell them apart; the caller must
// know which one it holds.
bool CLoggerHeader::UnpackStoredHeaderV3(QByteArrayView bytes)
{
    return UnpackLayout(bytes, kStoredLayoutV3);
}

namespace {

template <typename Unpack>
bool UnpackDirectory(std::array<CRecordingParams, CLoggerHeader::kDirectoryEntries>& directory,
                     QByteArrayView records, int stride, int recordSize, Unpack unpack)
{
    // The last record needs only its own bytes, not a full stride: short records at stride 32 need
    // 32 * 31 + 28 = 1020 bytes, not 1024. Testing up front keeps the directory whole on failure.
    if (records.size() < stride * (CLoggerHeader::kDirectoryEntries - 1) + recordSize)
        return false;
    for (int i = 0; i < CLoggerHeader::kDirectoryEntries; ++i)
        unpack(directory[i], Bytes(records) + stride * i);
    return true;
}

}

// The view must start at the first record, so a caller holding a whole device image has to skip
// the 710 header bytes.
bool CLoggerHeader::UnpackDeviceParams(QByteArrayView records)
{
    return UnpackDirectory(directory, records, kDeviceDirectoryStride, CRecordingParams::kShortSize,
                           [](CRecordingParams& params, const uchar* packed) { params.UnpackShort(packed); });
}

bool CLoggerHeader::UnpackLongParams(QByteArrayView records)
{
    return UnpackDirectory(directory, records, kStoredDirectoryStride, CRecordingParams::kLongSize,
                           [](CRecordingParams& params, const uchar* packed) { params.UnpackLong(packed); });
}

bool CLoggerHeader::UnpackShortParams(QByteArrayView records)
{
    return UnpackDirectory(directory, records, kStoredDirectoryStride, CRecordingParams::kShortSize,
                           [](CRecordingParams& params, const uchar* packed) { params.UnpackShort(packed); });
}
