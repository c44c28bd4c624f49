/*
 * These tests pin the byte layouts in which a logger header travels: the device layout, the long
 * stored layout and stored layout 3. One header with distinct field values is packed, and the
 * bytes are compared with literal offsets, so a moved or swapped field shows up. Further tests
 * read the packed bytes back, pack them again and compare the two images, with and without the
 * recording directory. The rest cover the edges: fields a layout has no room for, texts that are
 * too long, input that is too short, and what assignment leaves alone.
 */
#include "document/LoggerHeader.h"

#include <gtest/gtest.h>

namespace {

QDateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return CDataConvert::MakeLocalTime(year, month, day, hour, minute, second);
}

// A header with a distinct value in every field, each fitting every layout
// except the temperature write address (above 16 bits).
CLoggerHeader FullHeader()
{
    CLoggerHeader header;
    header.loggerId = "ABCDEFGH";
    header.headerWordA = 0x1234;
    header.versionDigits = {6, 0, 1, 0};
    header.headerTime = Local(2012, 4, 3, 14, 30, 5);
    header.recordingsHeld = 3;
    header.headerByteB = 0x22;
    header.headerByteC = 0x33;
    // The index feeds nearly every value so that swapped entries are noticed. The remainders keep
    // the dates valid: entry 31 starts on day 1 + 31 % 28 = 4 at hour 31 % 24 = 7. The sums in
    // byte fields stay below 256, the largest being 200 + 31 = 231.
    for (int i = 0; i < CLoggerHeader::kScheduleEntries; ++i) {
        header.schedule[i] = {quint32(0x10000 + i), quint8(200 + i), quint8(9 + i), quint16(384 + i),
                              Local(2012, 5, 1 + i % 28, i % 24, i, 0)};
        header.directory[i].recordingNumber = quint8(i);
        header.directory[i].countValue = 0xA0000000u + i;
        header.directory[i].softwareClockStart = Local(2012, 6, 1 + i % 28, 10, i, 0);
        header.directory[i].rtcStart = Local(2012, 6, 1 + i % 28, 10, i, 1);
        header.directory[i].recordingSamples = 65536u + i;
        header.directory[i].sampleFrequency = 384;
        header.directory[i].extraValueA = quint16(i);
    }
    header.headerWordD = 0x4444;
    header.firstDate = Local(2011, 5, 6);
    header.secondDate = Local(2013, 7, 8);
    header.stamps.syncCounter = 0x01020304;
    header.stamps.syncTime = Local(2012, 4, 1, 8, 0, 0);
    header.stamps.readSyncCounter = 0x05060708;
    header.stamps.readSyncTime = Local(2012, 4, 2, 9, 10, 11);
    header.temperatureInterval = 15;
    header.headerLongE = 0xA1B2C3D4;
    header.t0Code = 0x55;
    header.alphaCode = 0x66;
    // Stored layout 3 keeps this in four bytes, 10 62 01 00. The device and long layouts keep the
    // low two, 10 62, which read back as 0x6210.
    header.temperatureWriteAddress = 0x16210;
    header.f0Code = -1234;
    header.siteText = "Main St";
    header.headerByteF = 0x77;
    header.headerByteG = 0x88;
    header.headerWordH = 0x99AA;
    header.headerWordI = 0xBBCC;
    return header;
}

// Uses the same converter as the header code, so rows built with it check where a time lies, not
// how it is encoded. The encoding itself is pinned by the literal bytes at offset 14 in
// CommonFields.
QByteArray Packed(const QDateTime& time)
{
    QByteArray bytes(6, '\0');
    CDataConvert::PackLoggerTime(time, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

struct Expected { int offset; QByteArray bytes; };

// QByteArray::mid stops at the end of the array, so an image that is too short fails as a mismatch
// instead of being read past its end. Comparing hex text makes a failure show the differing bytes.
void ExpectBytes(const QByteArray& image, const std::vector<Expected>& expected, const char* layout)
{
    for (const Expected& row : expected)
        EXPECT_EQ(image.mid(row.offset, row.bytes.size()).toHex(' '), row.bytes.toHex(' '))
            << layout << " at " << row.offset;
}

// Offsets every layout shares.
std::vector<Expected> CommonFields(const CLoggerHeader& header)
{
    // Numbers are stored low byte first, so 0x1234 appears as 34 12. The time at 14 runs second,
    // minute, hour, day, month, year: 05 1e 0e 03 04 70 is 14:30:05 on 3 April, with 0x70 = 112
    // years counted from 1900. The dates in the row at 540 have the same day, month, year order.
    // Row 24 is the start of schedule entry 0: four bytes of 0x10000, then 200.
    return {
        {4, "ABCDEFGH"},
        {12, QByteArray::fromHex("3412")},
        {14, QByteArray::fromHex("051e0e030470")},
        {20, QByteArray::fromHex("03")},
        {22, QByteArray::fromHex("2233")},
        {24, QByteArray::fromHex("00000100c8")},
        {540, QByteArray::fromHex("4444" "06056f" "080771" "04030201")},
        {552, Packed(header.stamps.syncTime)},
        {558, QByteArray::fromHex("08070605")},
        {562, Packed(header.stamps.readSyncTime)},
        {568, QByteArray::fromHex("0f")},
        {582, QByteArray("Main St\0", 8)},
    };
}

}

TEST(LoggerHeader, DeviceLayoutPutsEachFieldAtItsOffset)
{
    const CLoggerHeader header = FullHeader();
    // The buffer starts full of 0xEE, a filler that tells bytes the packer wrote, even as zero,
    // from bytes it left alone.
    QByteArray image(CLoggerHeader::kDeviceHeaderSize, '\xEE');
    header.PackDeviceHeader(image);
    ExpectBytes(image, CommonFields(header), "device");
    // In a device schedule entry the low-pass code sits at 6, the 384 at 8 and the start time at
    // 10. At 578 come the low half of the write address and then one byte each for t0Code and
    // alphaCode.
    ExpectBytes(image, {
        {24 + 6, QByteArray::fromHex("09")},
        {24 + 8, QByteArray::fromHex("8001")},
        {24 + 10, Packed(header.schedule[0].startTime)},
        {570, QByteArray(8, '\0')},
        {578, QByteArray::fromHex("1062" "55" "66")},
        // bytes no field covers keep what the buffer held
        {0, QByteArray::fromHex("eeeeeeee")},
        {21, QByteArray::fromHex("ee")},
        {24 + 5, QByteArray::fromHex("ee")},
        {536, QByteArray::fromHex("eeeeeeee")},
    }, "device");
}

TEST(LoggerHeader, StoredLayoutsPutEachFieldAtItsOffset)
{
    const CLoggerHeader header = FullHeader();
    QByteArray longImage(CLoggerHeader::kStoredHeaderSize, '\xEE');
    header.PackStoredHeader(longImage);
    ExpectBytes(longImage, CommonFields(header), "long");
    // Unlike the device layout, this one writes zeros over the filler in its gaps: the first four
    // bytes, bytes 5 and 7 of a schedule entry, and 716 to 767. Both calibration codes take two
    // bytes here, and f0Code, -1234, is stored as 0xFB2E, low byte first.
    ExpectBytes(longImage, {
        {0, QByteArray(4, '\0')},
        {24 + 5, QByteArray::fromHex("00" "09" "00" "8001")},
        {536, QByteArray::fromHex("06000100")},
        {570, QByteArray::fromHex("d4c3b2a1" "5500" "6600" "1062" "2efb")},
        {710, QByteArray::fromHex("7788aa99ccbb")},
        {716, QByteArray(52, '\0')},
    }, "long");

    QByteArray v3Image(CLoggerHeader::kStoredHeaderSize, '\xEE');
    header.PackStoredHeaderV3(v3Image);
    ExpectBytes(v3Image, CommonFields(header), "layout 3");
    // Layout 3 has the version digits in the reverse order, so {6, 0, 1, 0} becomes 00 01 00 06.
    // Its schedule entries are packed tighter, with the start time at 8 instead of 10. The
    // calibration area from 570 to 581 is zero, and the full write address moves to 720.
    ExpectBytes(v3Image, {
        {24 + 5, QByteArray::fromHex("09" "8001")},
        {24 + 8, Packed(header.schedule[0].startTime)},
        {536, QByteArray::fromHex("00010006")},
        {570, QByteArray(8, '\0')},
        {578, QByteArray(4, '\0')},
        {710, QByteArray::fromHex("7788aa99ccbb")},
        {720, QByteArray::fromHex("10620100")},
    }, "layout 3");
}

TEST(LoggerHeader, EveryLayoutRoundTripsByteForByte)
{
    using Pack = void (CLoggerHeader::*)(QByteArray&) const;
    using Unpack = bool (CLoggerHeader::*)(QByteArrayView);
    // Pointers to members let one loop run the same checks on each pair of pack and unpack
    // methods.
    struct Row { const char* name; Pack pack; Unpack unpack; };
    const Row rows[] = {
        {"device", &CLoggerHeader::PackDeviceHeader, &CLoggerHeader::UnpackDeviceHeader},
        {"long", &CLoggerHeader::PackStoredHeader, &CLoggerHeader::UnpackStoredHeader},
        {"layout 3", &CLoggerHeader::PackStoredHeaderV3, &CLoggerHeader::UnpackStoredHeaderV3},
    };
    // Bytes are compared rather than fields because a layout may drop part of the header, as the
    // device layout does with the high part of the write address. The second image comes from a
    // header that began empty, so a field the reader skipped would make it differ from the first.
    for (const Row& row : rows) {
        QByteArray first;
        (FullHeader().*row.pack)(first);
        CLoggerHeader read;
        ASSERT_TRUE((read.*row.unpack)(first)) << row.name;
        // The raw block is read only as far as the packed image reaches, since a device header is
        // shorter than a stored one.
        const QByteArray raw(reinterpret_cast<const char*>(read.rawHeader.data()), first.size());
        EXPECT_EQ(raw, first) << row.name;
        QByteArray second;
        (read.*row.pack)(second);
        EXPECT_EQ(second.toHex(), first.toHex()) << row.name;
    }
}

TEST(LoggerHeader, ImagesCarryTheDirectoryAndRoundTrip)
{
    const CLoggerHeader header = FullHeader();
    QByteArray device;
    header.PackDeviceImage(device);
    ASSERT_EQ(device.size(), CLoggerHeader::kDeviceImageSize);
    QByteArray record(CRecordingParams::kShortSize, '\0');
    // Entry 5 packed on its own is the yardstick for the same entry inside the device image and
    // the layout 3 image. The first two bytes of the entry are left out of both comparisons.
    header.directory[5].PackShort(reinterpret_cast<uchar*>(record.data()));
    EXPECT_EQ(device.mid(710 + 28 * 5 + 2, 26), record.mid(2));

    CLoggerHeader fromDevice;
    ASSERT_TRUE(fromDevice.UnpackDeviceHeader(device));
    // The device directory begins right behind the 710-byte header, with 28 bytes to an entry, so
    // entry 31 starts at 710 + 28 * 31 = 1578.
    ASSERT_TRUE(fromDevice.UnpackDeviceParams(QByteArrayView(device).sliced(710)));
    EXPECT_EQ(fromDevice.directory[31].countValue, 0xA000001Fu);
    // FullHeader gave this entry 31, but the short entry form has no room for the value and it
    // reads as 0. The long form keeps it, as entry 7 of the stored image shows.
    EXPECT_EQ(fromDevice.directory[31].extraValueA, 0);
    EXPECT_EQ(fromDevice.BuildDeviceImage().toHex(), device.toHex());

    QByteArray stored;
    header.PackStoredImage(stored);
    ASSERT_EQ(stored.size(), CLoggerHeader::kStoredImageSize);
    CLoggerHeader fromStored;
    ASSERT_TRUE(fromStored.UnpackStoredHeader(stored));
    ASSERT_TRUE(fromStored.UnpackLongParams(QByteArrayView(stored).sliced(768)));
    EXPECT_EQ(fromStored.directory[7].extraValueA, 7);
    QByteArray storedAgain;
    fromStored.PackStoredImage(storedAgain);
    EXPECT_EQ(storedAgain.toHex(), stored.toHex());

    QByteArray v3;
    header.PackStoredImageV3(v3);
    ASSERT_EQ(v3.size(), CLoggerHeader::kStoredImageSize);
    // Layout 3 puts short entries of 28 bytes into slots of 32. The four bytes left over in a slot
    // have to be zero.
    EXPECT_EQ(v3.mid(768 + 32 * 5 + 2, 26), record.mid(2));
    EXPECT_EQ(v3.mid(768 + 32 * 5 + 28, 4), QByteArray(4, '\0'));
    CLoggerHeader fromV3;
    ASSERT_TRUE(fromV3.UnpackStoredHeaderV3(v3));
    ASSERT_TRUE(fromV3.UnpackShortParams(QByteArrayView(v3).sliced(768)));
    QByteArray v3Again;
    fromV3.PackStoredImageV3(v3Again);
    EXPECT_EQ(v3Again.toHex(), v3.toHex());
}

TEST(LoggerHeader, FieldsALayoutLacksReadAsZero)
{
    QByteArray device;
    FullHeader().PackDeviceHeader(device);
    // Starting from a full header rather than an empty one proves that the reader clears the
    // fields its layout lacks. Otherwise values from an earlier read would pass for those of this
    // logger.
    CLoggerHeader fromDevice = FullHeader();
    ASSERT_TRUE(fromDevice.UnpackDeviceHeader(device));
    EXPECT_EQ(fromDevice.versionDigits, (std::array<uchar, 4> {}));
    EXPECT_EQ(fromDevice.headerLongE, 0u);
    EXPECT_EQ(fromDevice.f0Code, 0);
    EXPECT_EQ(fromDevice.headerByteF, 0);
    EXPECT_EQ(fromDevice.headerWordI, 0);
    EXPECT_EQ(fromDevice.t0Code, 0x55);
    EXPECT_EQ(fromDevice.temperatureWriteAddress, 0x6210u);  // two bytes on the device
    // The cleared fields must also reach a stored image made from a device read, as zeros at 570
    // and 710.
    QByteArray longImage;
    fromDevice.PackStoredHeader(longImage);
    EXPECT_EQ(longImage.mid(570, 4), QByteArray(4, '\0'));
    EXPECT_EQ(longImage.mid(710, 6), QByteArray(6, '\0'));

    QByteArray v3;
    FullHeader().PackStoredHeaderV3(v3);
    CLoggerHeader fromV3;
    ASSERT_TRUE(fromV3.UnpackStoredHeaderV3(v3));
    // Layout 3 carries no calibration codes. They read as zero, which gives zero for T0 and alpha
    // and the bare base of 32768 for F0.
    EXPECT_EQ(fromV3.GetT0(), 0);
    EXPECT_EQ(fromV3.GetAlpha(), 0);
    EXPECT_EQ(fromV3.GetF0(), 32768);
    EXPECT_EQ(fromV3.headerLongE, 0u);
    EXPECT_EQ(fromV3.versionDigits, (std::array<uchar, 4> {6, 0, 1, 0}));
    EXPECT_EQ(fromV3.temperatureWriteAddress, 0x16210u);
    EXPECT_EQ(fromV3.siteText, "Main St");
    EXPECT_EQ(fromV3.schedule[3].lowPassCode, 12);
    EXPECT_EQ(fromV3.schedule[3].startTime, FullHeader().schedule[3].startTime);
}

TEST(LoggerHeader, DeviceReadKeepsTheRestOfTheRawBlock)
{
    CLoggerHeader header;
    // A stored read fills the 768-byte raw block with 0x5A. The device read that follows may
    // replace only its own 710 bytes, so index 709 is the last one changed and 710 the first one
    // kept.
    QByteArray stored(CLoggerHeader::kStoredHeaderSize, '\x5A');
    ASSERT_TRUE(header.UnpackStoredHeader(stored));
    QByteArray device;
    FullHeader().PackDeviceHeader(device);
    ASSERT_TRUE(header.UnpackDeviceHeader(device));
    EXPECT_EQ(header.rawHeader[709], uchar(device[709]));
    EXPECT_EQ(header.rawHeader[710], 0x5A);
    EXPECT_EQ(header.rawHeader[767], 0x5A);
}

TEST(LoggerHeader, TextsFillTheirFieldsWithoutOverrunning)
{
    struct Row { QByteArray id; QByteArray stored; QByteArray read; };
    // An ID of exactly eight characters fills its field with no terminating zero, so the reader
    // has to stop at the field width. A longer one loses its tail, and a shorter one is padded
    // with zeros that are gone again after reading.
    const Row rows[] = {
        {"12345678", "12345678", "12345678"},
        {"123456789", "12345678", "12345678"},
        {"123", QByteArray("123\0\0\0\0\0", 8), "123"},
        {"", QByteArray(8, '\0'), ""},
    };
    for (const Row& row : rows) {
        CLoggerHeader header;
        header.loggerId = row.id;
        header.siteText = QByteArray(200, 'x');
        QByteArray image;
        header.PackStoredHeader(image);
        EXPECT_EQ(image.mid(4, 8), row.stored);
        // The site text ends at 582 + 128 = 710, where headerByteF begins, so a longer text must
        // be cut there.
        EXPECT_EQ(image.mid(582, 128), QByteArray(128, 'x'));
        CLoggerHeader read;
        ASSERT_TRUE(read.UnpackStoredHeader(image));
        EXPECT_EQ(read.loggerId, row.read);
        EXPECT_EQ(read.siteText, QByteArray(128, 'x'));
    }
}

TEST(LoggerHeader, ShortInputIsRefusedAndChangesNothing)
{
    CLoggerHeader header = FullHeader();
    EXPECT_FALSE(header.UnpackDeviceHeader(QByteArray(709, '\0')));
    EXPECT_FALSE(header.UnpackStoredHeader(QByteArray(767, '\0')));
    EXPECT_FALSE(header.UnpackStoredHeaderV3(QByteArray(100, '\0')));
    EXPECT_FALSE(header.UnpackDeviceParams(QByteArray(28 * 32 - 1, '\0')));
    EXPECT_FALSE(header.UnpackLongParams(QByteArray(32 * 32 - 1, '\0')));
    // The last layout 3 entry may lack its four spare bytes: 32 * 31 + 28 = 1020 bytes are enough,
    // although 32 full slots would take 1024.
    EXPECT_TRUE(header.UnpackShortParams(QByteArray(32 * 31 + 28, '\0')));
    EXPECT_EQ(header.loggerId, "ABCDEFGH");
}

TEST(LoggerHeader, CalibrationValuesFromCodes)
{
    CLoggerHeader header;
    EXPECT_EQ(header.GetT0(), 0);
    EXPECT_EQ(header.GetAlpha(), 0);
    EXPECT_EQ(header.GetF0(), 32768);
    // A code of 150 gives 1.5, one of 200 gives 2e-9, and 16384 adds half a unit to the base of
    // 32768.
    header.t0Code = 150;
    header.alphaCode = 200;
    header.f0Code = 16384;
    EXPECT_FLOAT_EQ(header.GetT0(), 1.5f);
    EXPECT_FLOAT_EQ(header.GetAlpha(), 2e-9f);
    EXPECT_FLOAT_EQ(header.GetF0(), 32768.5f);
}

TEST(LoggerHeader, AssignmentKeepsTheThirdStampPair)
{
    CLoggerHeader target;
    // Assignment takes over the header but not the third stamp pair, so the target must still hold
    // 99 and its own date, not the 5 of the source.
    target.stamps.thirdCounter = 99;
    target.stamps.thirdTime = Local(2020, 2, 2);
    CLoggerHeader source = FullHeader();
    source.stamps.thirdCounter = 5;
    target = source;
    EXPECT_EQ(target.loggerId, "ABCDEFGH");
    EXPECT_EQ(target.stamps.syncCounter, 0x01020304u);
    EXPECT_EQ(target.stamps.thirdCounter, 99u);
    EXPECT_EQ(target.stamps.thirdTime, Local(2020, 2, 2));
    EXPECT_EQ(target.directory[9].countValue, source.directory[9].countValue);
}
