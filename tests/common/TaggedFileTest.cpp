/*
 * Checks the reading and writing of files made of typed records, largely against images built byte
 * by byte. A file starts with a four-byte sum of the bytes after it, followed by a header record
 * with the total length and then the data records. Callers list their variables in a
 * TaggedFieldList, which serves WriteRecords and ReadRecords alike; its fields refer to the
 * variables, so these must outlive it. Whatever changes an image has to renew length and sum
 * afterwards, or a verified read refuses it. A scan ends at the first record length it cannot
 * follow.
 */
#include "common/TaggedFile.h"

#include "fixtures/TempFolder.h"

#include <QtEndian>
#include <gtest/gtest.h>

using tw::test::TempFolder;

namespace {

quint32 storedValue(const QByteArray& image, qsizetype offset)
{
    return qFromLittleEndian<quint32>(image.constData() + offset);
}

// The first four bytes hold the sum itself and are left out. The cast makes bytes from 0x80 up
// count as 128 to 255 even where char is signed.
quint32 sumFromOffset4(const QByteArray& image)
{
    quint32 sum = 0;
    for (qsizetype i = 4; i < image.size(); ++i)
        sum += quint8(image[i]);
    return sum;
}

// The stored length includes the four-byte head, so "abcd" gives 8. It has 16 bits, which limits a
// payload to 65535 - 4 = 65531 bytes.
QByteArray record(quint8 type, quint8 subtype, const QByteArray& payload)
{
    return TaggedRecord{type, subtype, quint16(payload.size() + 4)}.head() + payload;
}

// A sound file image holding the given records.
QByteArray imageWith(const QByteArray& records)
{
    // Length and sum go in last, since both depend on the finished records.
    QByteArray image = CTaggedFile::HeaderImage() + records;
    CTaggedFile::UpdateSumAndLength(image);
    return image;
}

struct Settings
{
    qint32 number = 0;
    double ratio = 0;
    char name[8] = {};
};

// A member becomes a record of its own, so padding inside the struct does not reach the file.
// Writing and reading must use the same pairs of type and subtype, because records are found by
// them.
void addSettingsFields(TaggedFieldList& fields, Settings& settings)
{
    fields.add(0, 1, settings.number);
    fields.add(0, 2, settings.ratio);
    fields.add(71, 3, settings.name);
}

}

TEST(TaggedFile, NewFileIsOnlyTheHeaderRecord)
{
    TempFolder folder;
    ASSERT_TRUE(CTaggedFile::CreateWithHeader(folder.filePath("new.cfg")));
    const QByteArray image = folder.read("new.cfg");
    ASSERT_EQ(image.size(), 35);
    // Type 0x81, subtype 0, then the length 0x001f = 31 with the low byte first: the 35 bytes of
    // the file less the four of the sum. The size must be given because the literal contains zero
    // bytes.
    EXPECT_EQ(image.mid(4, 4), QByteArray("\x81\x00\x1f\x00", 4));
    EXPECT_EQ(storedValue(image, 8), 35u);
    EXPECT_EQ(image.mid(12), QByteArray("BRISCA FOR WINDOWS V1.0"));
    EXPECT_EQ(storedValue(image, 0), sumFromOffset4(image));
    EXPECT_EQ(CTaggedFile::CheckSum(image), CTaggedFile::checkSound);
}

TEST(TaggedFile, WrittenFieldsReadBackWithTheirSums)
{
    TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.cfg");
    Settings written{42, 2.5, "pipe"};
    TaggedFieldList out;
    addSettingsFields(out, written);
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, out, true));

    const QByteArray image = folder.read("Tidewhirl.cfg");
    EXPECT_EQ(image.size(), 35 + (4 + 4) + (4 + 8) + (4 + 8));
    // Type 0, subtype 1, length 8, then 42 = 0x2a in four bytes, low byte first.
    EXPECT_EQ(image.mid(35, 8), QByteArray("\x00\x01\x08\x00\x2a\x00\x00\x00", 8));
    EXPECT_EQ(storedValue(image, 8), quint32(image.size()));
    EXPECT_EQ(storedValue(image, 0), sumFromOffset4(image));

    Settings read;
    TaggedFieldList in;
    addSettingsFields(in, read);
    ASSERT_EQ(CTaggedFile::ReadRecords(path, in), 0);
    EXPECT_EQ(read.number, 42);
    EXPECT_EQ(read.ratio, 2.5);
    EXPECT_STREQ(read.name, "pipe");
    EXPECT_EQ(in.head()->bytesRead, 4);

    double ratio = 0;
    // The buffer is described by element size and count, here 8 times 1. The result is in bytes,
    // and 0 means that no record was found.
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 0, 2, &ratio, sizeof ratio, 1, true), 8);
    EXPECT_EQ(ratio, 2.5);
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 0, 9, &ratio, sizeof ratio, 1, true), 0);
}

TEST(TaggedFile, SameSizeIsRewrittenInPlaceOtherSizeIsAppended)
{
    TempFolder folder;
    const QString path = folder.filePath("t.cfg");
    qint32 number = 1;
    TaggedFieldList first;
    first.add(0, 1, number);
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, first, true));
    const qsizetype lengthAfterFirst = folder.read("t.cfg").size();

    // The list refers to the variable, so the second write picks up the 2 without a new add.
    number = 2;
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, first, true));
    QByteArray image = folder.read("t.cfg");
    EXPECT_EQ(image.size(), lengthAfterFirst);
    EXPECT_EQ(image.mid(35), record(0, 1, QByteArray("\x02\x00\x00\x00", 4)));

    // Eight bytes cannot take the place of four. The old record stays where it was, marked as
    // deleted, and a new one of 4 + 8 = 12 bytes goes to the end, at offset 35 + 8 = 43.
    qint64 wider = 3;
    TaggedFieldList second;
    second.add(0, 1, wider);
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, second, true));
    image = folder.read("t.cfg");
    EXPECT_EQ(image.size(), lengthAfterFirst + 12);
    EXPECT_EQ(quint8(image[35]), TaggedRecord::deletedType);
    EXPECT_EQ(image.mid(43), record(0, 1, QByteArray("\x03\x00\x00\x00\x00\x00\x00\x00", 8)));
    EXPECT_EQ(CTaggedFile::CheckSum(image), CTaggedFile::checkSound);

    // The deleted 4-byte copy would fit an 8-byte buffer; only the live one counts.
    qint64 read = 0;
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 0, 1, &read, sizeof read, 1, true), 8);
    EXPECT_EQ(read, 3);

    // Without the update flag the record is appended whatever exists.
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, second, false));
    EXPECT_EQ(folder.read("t.cfg").size(), lengthAfterFirst + 24);
}

TEST(TaggedFile, EveryKindOfDamageIsDetected)
{
    const QByteArray sound = imageWith(record(0, 1, "abcd"));
    // Renews the sum after a deliberate change. Without this the image would be damaged in two
    // ways, and its row could not show which check gave the code.
    auto withSum = [](QByteArray image) {
        qToLittleEndian<quint32>(sumFromOffset4(image), image.data());
        return image;
    };
    // The payload starts at 35 + 4 = 39, so byte 40 is the 'b' of "abcd". Byte 8 is the low byte
    // of the total length, 43 here, and byte 4 is the type of the first record.
    QByteArray changedByte = sound;
    changedByte[40] = 'X';
    QByteArray changedLength = sound;
    changedLength[8] = char(changedLength[8] + 1);
    QByteArray noHeader = sound;
    noHeader[4] = 0x01;

    struct Row { const char* name; QByteArray image; int check; };
    // Code 2 also covers files too short to check: four zero bytes hold a sum that agrees with an
    // empty rest and are refused all the same. The ten-byte image ends inside the length field at
    // offsets 8 to 11 and gives 1.
    const Row rows[] = {
        {"sound", sound, 0},
        {"a byte changed without its sum", changedByte, 2},
        {"stored length wrong, sum right", withSum(changedLength), 1},
        {"first record not the header, sum right", withSum(noHeader), 3},
        {"empty file", QByteArray(), 2},
        {"four bytes", QByteArray(4, '\0'), 2},
        {"header cut short", withSum(sound.left(10)), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CTaggedFile::CheckSum(row.image), row.check);
        TempFolder folder;
        folder.write("d.cfg", row.image);
        char payload[4] = {'-', '-', '-', '-'};
        TaggedFieldList fields;
        TaggedField& field = fields.add(0, 1, payload);
        // Neither 99 nor the dashes can come from this record, so they show that a refused file
        // leaves both bytesRead and the buffer alone.
        field.bytesRead = 99;
        EXPECT_EQ(CTaggedFile::ReadRecords(folder.filePath("d.cfg"), fields), row.check == 0 ? 0 : -1);
        EXPECT_EQ(QByteArray(payload, 4), row.check == 0 ? QByteArray("abcd") : QByteArray("----"));
        EXPECT_EQ(field.bytesRead, row.check == 0 ? 4 : 99);
        // ReadRecord answers 0 for a damaged file, the same as for a record not found, whereas
        // ReadRecords has -1 for it.
        EXPECT_EQ(CTaggedFile::ReadRecord(folder.filePath("d.cfg"), 0, 1, payload, 1, 4, true), row.check == 0 ? 4 : 0);
    }
}

TEST(TaggedFile, ReadRecordWithoutVerifyReadsADamagedSum)
{
    TempFolder folder;
    QByteArray image = imageWith(record(5, 6, "xy"));
    // This alters the stored sum and leaves the records intact, so the two results differ by the
    // last argument alone.
    image[0] = char(image[0] + 1);
    folder.write("d.cfg", image);
    char buffer[2] = {};
    EXPECT_EQ(CTaggedFile::ReadRecord(folder.filePath("d.cfg"), 5, 6, buffer, 1, 2, false), 2);
    EXPECT_EQ(CTaggedFile::ReadRecord(folder.filePath("d.cfg"), 5, 6, buffer, 1, 2, true), 0);
}

TEST(TaggedFile, FieldsTakeTheFirstLiveRecordThatFits)
{
    TempFolder folder;
    // A field takes the first record of its type and subtype that no earlier field has taken and
    // that fits its buffer. So b gets "second", and c with its four bytes passes over the nine of
    // "too large".
    const QByteArray records = record(7, 1, "first") + record(7, 1, "second") + record(8, 1, "too large")
        + record(8, 1, "fits") + record(9, 9, "unused");
    folder.write("f.cfg", imageWith(records));
    const QString path = folder.filePath("f.cfg");

    char a[8] = {}, b[8] = {}, c[4] = {}, missing[4] = {'m', 'm', 'm', 'm'};
    TaggedFieldList fields;
    // These references are used after further adds, so the list must not move its fields as it
    // grows.
    TaggedField& fieldA = fields.add(7, 1, a);
    TaggedField& fieldB = fields.add(7, 1, b);
    TaggedField& fieldC = fields.add(8, 1, c);
    TaggedField& fieldMissing = fields.add(3, 3, missing);
    ASSERT_EQ(CTaggedFile::ReadRecords(path, fields), 0);
    EXPECT_EQ(QByteArray(a, fieldA.bytesRead), "first");
    EXPECT_EQ(QByteArray(b, fieldB.bytesRead), "second");
    EXPECT_EQ(QByteArray(c, fieldC.bytesRead), "fits");
    EXPECT_EQ(fieldMissing.bytesRead, 0);
    EXPECT_EQ(QByteArray(missing, 4), "mmmm");

    char one[4] = {};
    // Two elements of two bytes make room for four; the result counts bytes, not elements.
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 8, 1, one, 2, 2, true), 4);
    EXPECT_EQ(QByteArray(one, 4), "fits");
}

TEST(TaggedFile, DamagedRecordLengthEndsTheScan)
{
    // The second record claims to run 200 bytes past the end of the file.
    QByteArray records = record(1, 1, "ok") + record(2, 2, "lost");
    // The first record takes 4 + 2 = 6 bytes, so this is the low byte of the second one's length,
    // which was 8. That record starts at 41 and would now end at 241, in a file of 49 bytes. The
    // sum is computed afterwards and therefore agrees.
    records[6 + 2] = char(200);
    TempFolder folder;
    folder.write("d.cfg", imageWith(records));
    const QString path = folder.filePath("d.cfg");

    QByteArray buffer(300, '\0');
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 2, 2, buffer.data(), 1, 300, false), 0);
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 1, 1, buffer.data(), 1, 300, false), 2);

    // New records go where the scans stop, so readers can reach them.
    char value[3] = {'n', 'e', 'w'};
    TaggedFieldList fields;
    fields.add(3, 3, value);
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, fields, true));
    // The new record lands over the damaged one; its last byte stays.
    EXPECT_EQ(folder.read("d.cfg").mid(35), record(1, 1, "ok") + record(3, 3, "new") + "t");
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 3, 3, buffer.data(), 1, 3, true), 3);
}

TEST(TaggedFile, AFileWithoutHeaderRecordOrWithBytesAfterItsRecordsIsWrittenIntoAsItStands)
{
    TempFolder folder;
    const QByteArray headerless("\x00\x00\x00\x00\x22garbage", 12);
    folder.write("h.cfg", headerless);
    char value[2] = {'o', 'k'};
    TaggedFieldList fields;
    fields.add(1, 2, value);
    ASSERT_TRUE(CTaggedFile::WriteRecords(folder.filePath("h.cfg"), fields, false));
    QByteArray expected = headerless + record(1, 2, "ok");
    // The expected image goes through the same update as the file, so the comparison turns on
    // where the record was put.
    CTaggedFile::UpdateSumAndLength(expected);
    EXPECT_EQ(folder.read("h.cfg"), expected) << "appended, nothing restarted";

    // A record of length 0 ends every scan; what follows it is kept.
    const QByteArray tail = record(1, 1, "ok") + QByteArray("\x07\x07\x00\x00tail", 8);
    folder.write("t.cfg", imageWith(tail));
    ASSERT_TRUE(CTaggedFile::WriteRecords(folder.filePath("t.cfg"), fields, false));
    EXPECT_EQ(folder.read("t.cfg").mid(35), tail + record(1, 2, "ok"));
    // Updating writes where the scan stops, over the record of length 0.
    ASSERT_TRUE(CTaggedFile::WriteRecords(folder.filePath("t.cfg"), fields, true));
    // The six new bytes cover the four of the empty record and "ta", which leaves "il". The copy
    // appended earlier lies beyond the point where the scan stopped, so the update did not find it
    // and it stays at the end.
    EXPECT_EQ(folder.read("t.cfg").mid(35), record(1, 1, "ok") + record(1, 2, "ok") + "il" + record(1, 2, "ok"));
}

TEST(TaggedFile, PayloadsOutsideOneRecordAreRefused)
{
    TempFolder folder;
    const QString path = folder.filePath("big.cfg");
    QByteArray largest(TaggedRecord::maxPayload, 'L');
    QByteArray tooLarge(TaggedRecord::maxPayload + 1, 'T');
    char small = 's';
    TaggedFieldList fields;
    // One byte too many and an empty payload are both refused, which makes the call return false.
    // The other two fields are written all the same, so false does not mean an unchanged file.
    fields.add(1, 1, tooLarge.data(), 1, int(tooLarge.size()));
    fields.add(1, 2, &small, 1, 0);
    fields.add(1, 3, largest.data(), 1, int(largest.size()));
    fields.add(1, 4, small);
    EXPECT_FALSE(CTaggedFile::WriteRecords(path, fields, true));

    const QByteArray image = folder.read("big.cfg");
    // The largest record is 65531 + 4 = 65535 bytes long, the small one 4 + 1 = 5.
    EXPECT_EQ(image.size(), 35 + 65535 + 5);
    EXPECT_EQ(CTaggedFile::CheckSum(image), CTaggedFile::checkSound);
    QByteArray buffer(70000, '\0');
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 1, 1, buffer.data(), 1, 70000, true), 0);
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 1, 3, buffer.data(), 1, 70000, true), TaggedRecord::maxPayload);
    EXPECT_EQ(CTaggedFile::ReadRecord(path, 1, 4, buffer.data(), 1, 1, true), 1);
}

TEST(TaggedFile, FileIsFoundWhateverTheCaseOfItsName)
{
    TempFolder folder;
    folder.write("TIDEWHIRL.CFG", imageWith(record(0, 1, "v")));
    char value = 0;
    EXPECT_EQ(CTaggedFile::ReadRecord(folder.filePath("Tidewhirl.cfg"), 0, 1, &value, 1, 1, true), 1);
    TaggedFieldList fields;
    fields.add(0, 2, value);
    ASSERT_TRUE(CTaggedFile::WriteRecords(folder.filePath("Tidewhirl.cfg"), fields, true));
    EXPECT_TRUE(folder.read("Tidewhirl.cfg").isEmpty());
    // The new record joined the file already there: 35 bytes of header, then two records of 4 + 1
    // bytes.
    EXPECT_EQ(folder.read("TIDEWHIRL.CFG").size(), 35 + 5 + 5);
    EXPECT_EQ(CTaggedFile::ReadRecords(folder.filePath("missing.cfg"), fields), -1);
}
