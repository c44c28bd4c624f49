/*
 * Checks the settings side of the translator: reading and rewriting the tagged records of
 * "fenmor.cfg", the database version check, the daylight saving rows, date conversion and the port
 * list. The helpers build raw bytes at fixed offsets, so the tests pin the stored layout as well
 * as the results. Most settings tests write a file into a fresh temporary folder, construct
 * CSystemSettings on that folder, call Load and then compare the getters. The time zone is
 * process-wide state, so the tests that depend on it hold a guard object that sets it and puts it
 * back.
 */
#include "translator/ComPortList.h"
#include "translator/DaylightSavingTable.h"
#include "translator/LoggerDate.h"
#include "translator/SystemSettings.h"

#include "comms/UsbPortEntry.h"
#include "common/TaggedFile.h"
#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <gtest/gtest.h>

using tw::test::TempFolder;

namespace {

// Puts the C library into a zone for one test.
class TimeZone
{
public:
    explicit TimeZone(const char* zone)
    {
        // The value is copied before setenv runs, because the pointer getenv returns may stop
        // being valid once the environment changes.
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", zone, 1);
        // The C library keeps its own parsed zone; tzset makes it take up the new TZ before any
        // table is built.
        tzset();
    }
    ~TimeZone()
    {
        if (m_previous.isEmpty())
            unsetenv("TZ");
        else
            setenv("TZ", m_previous.constData(), 1);
        tzset();
    }

private:
    QByteArray m_previous;
};

// Writes one type-64 record of "fenmor.cfg".
void writeConfigRecord(const QString& path, quint8 subtype, QByteArray payload)
{
    TaggedFieldList fields;
    fields.add(64, subtype, payload.data(), int(payload.size()), 1);
    // A failed ASSERT leaves only this helper, so the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(CTaggedFile::WriteRecords(path, fields, true));
}

// Fills the first 8 of 28 bytes with four 16-bit numbers, low byte first, and leaves the rest
// zero. The year 1990 is 0x07C6 and is stored as C6 07.
QByteArray int16Row(int day, int month, int year, int offset)
{
    QByteArray row(28, '\0');
    const int values[] = {day, month, year, offset};
    for (int i = 0; i < 4; ++i) {
        row[2 * i] = char(values[i] & 0xFF);
        row[2 * i + 1] = char((values[i] >> 8) & 0xFF);
    }
    return row;
}

// Builds the 132 bytes the version check needs: the two widths at 122 and 123, then the version as
// a raw float at 124 to 127, in the byte order of the machine running the test.
QByteArray indexHeader(float version, quint8 nameWidth, quint8 suffixWidth)
{
    QByteArray header(132, '\0');
    header[122] = char(nameWidth);
    header[123] = char(suffixWidth);
    std::memcpy(header.data() + 124, &version, 4);
    return header;
}

}

// All samples show 30 October 2011. The day 30 cannot be a month, and 10 and 11 differ, so each
// position gives itself away. A month written as a word gives order 4 wherever it stands.
TEST(SystemSettings, DateOrderFollowsTheShortDateFormat)
{
    const std::pair<const char*, int> cases[] = {
        {"30/10/11", 0},    {"10/30/11", 1},   {"11/10/30", 2},    {"30.10.2011", 3},
        {"10/30/2011", 4}, {"2011-10-30", 5}, {"30 Oct 2011", 4}, {"Oct 30, 2011", 4},
    };
    for (const auto& [formatted, order] : cases)
        EXPECT_EQ(CSystemSettings::DateOrderOf(QString::fromLatin1(formatted)), order) << formatted;

    EXPECT_EQ(CSystemSettings::DateFormatOf(5), "%Y/%m/%d");
    EXPECT_EQ(CSystemSettings::DateFormatOf(0), "%d/%m/%y");
    // 9 is none of the orders above; it falls back to day first with a four-digit year.
    EXPECT_EQ(CSystemSettings::DateFormatOf(9), "%d/%m/%Y");
}

TEST(SystemSettings, WithoutAConfigFileTheDefaultsStay)
{
    TempFolder folder;
    CSystemSettings settings(folder.path());
    EXPECT_FALSE(settings.Load());
    EXPECT_TRUE(settings.IsHelpBarShown());
    EXPECT_EQ(settings.GetDataFolder(), QDir(folder.path()).filePath("DATA"));
    EXPECT_EQ(settings.GetDatabasePath(), QString());
    EXPECT_EQ(settings.GetDaylightOffset(), 0);
    EXPECT_EQ(settings.GetPortNames().size(), 32);
    // Loading alone must not create the file.
    EXPECT_FALSE(QFile::exists(folder.filePath("fenmor.cfg")));
}

TEST(SystemSettings, ReadsTheRecordsItReliesOn)
{
    TempFolder folder;
    const QString config = folder.filePath("FENMOR.CFG");
    writeConfigRecord(config, 98, QByteArray(21, '\0'));
    // The bytes 10 F1 FF FF form 0xFFFFF110, which is 0x0EF0, or 3824, below zero.
    QByteArray fixedOffset(4, '\0');
    fixedOffset[0] = char(0x10);
    fixedOffset[1] = char(0xF1); // -3824 seconds, little-endian
    fixedOffset[2] = fixedOffset[3] = char(0xFF);
    writeConfigRecord(config, 32, fixedOffset);
    QByteArray path(258, '\0');
    // Only the 10 letters are copied; the zero fill behind them ends the string.
    std::memcpy(path.data(), "/srv/logon", 10);
    writeConfigRecord(config, 40, path);
    // A record longer than its stretch is not read.
    writeConfigRecord(config, 0, QByteArray(151, 'x'));

    CSystemSettings settings(folder.path());
    EXPECT_TRUE(settings.Load());
    EXPECT_FALSE(settings.IsHelpBarShown());
    EXPECT_EQ(settings.GetDaylightOffset(), -3824);
    EXPECT_EQ(settings.GetDatabasePath(), "/srv/logon");
    // The oversized record leaves the data folder at its default and does not make Load fail.
    EXPECT_EQ(settings.GetDataFolder(), QDir(folder.path()).filePath("DATA"));
}

TEST(SystemSettings, AutomaticDaylightSavingTakesTheRowInForce)
{
    TempFolder folder;
    const QString config = folder.filePath("fenmor.cfg");
    QByteArray automatic(624, '\0');
    automatic[0] = 1;
    writeConfigRecord(config, 102, automatic);
    // Any clock from 1990 until 2037 falls between these two rows, so the first is in force. Its
    // 60 minutes come back as -3600: the row counts minutes forward, the setting counts seconds
    // with the opposite sign.
    QByteArray rows = int16Row(1, 1, 1990, 60) + int16Row(1, 1, 2037, 0);
    rows.resize(3952, '\0');
    writeConfigRecord(config, 119, rows);

    CSystemSettings settings(folder.path());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetDaylightOffset(), -3600);
}

// The path record has a fixed 258 bytes, so a new path changes no sizes. The record beside it must
// survive, and the checksum over the whole file must hold again after the rewrite.
TEST(SystemSettings, DatabasePathIsRewrittenInPlaceOnlyWhenItDiffers)
{
    TempFolder folder;
    const QString config = folder.filePath("fenmor.cfg");
    writeConfigRecord(config, 40, QByteArray(258, '\0'));
    writeConfigRecord(config, 7, QByteArray("another program's record"));
    CSystemSettings settings(folder.path());
    settings.Load();

    const QByteArray before = folder.read("fenmor.cfg");
    ASSERT_TRUE(settings.SetDatabasePath(folder.path()));
    const QByteArray after = folder.read("fenmor.cfg");
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after.contains(folder.path().toLatin1()));
    EXPECT_TRUE(after.contains("another program's record"));
    EXPECT_EQ(CTaggedFile::CheckSum(after), CTaggedFile::checkSound);

    // The same path again leaves the file alone.
    QFile::remove(config);
    // With the file removed, any write would show as a new "fenmor.cfg". Success without one means
    // the path was compared with the one held in memory.
    ASSERT_TRUE(settings.SetDatabasePath(folder.path()));
    EXPECT_FALSE(QFile::exists(config));
}

TEST(SystemSettings, DatabasePathIsNeverCutNorWrittenIntoADamagedFile)
{
    TempFolder folder;
    const QString config = folder.filePath("fenmor.cfg");
    CSystemSettings settings(folder.path());
    settings.Load();

    // The 258-byte field needs one byte for the closing zero, so 257 characters are the longest
    // path that fits. One more is refused before the file or the path in memory changes.
    EXPECT_FALSE(settings.SetDatabasePath(QString(258, 'p')));
    EXPECT_FALSE(QFile::exists(config));
    EXPECT_EQ(settings.GetDatabasePath(), QString());
    EXPECT_TRUE(settings.SetDatabasePath(QString(257, 'p')));
    EXPECT_EQ(settings.GetDatabasePath(), QString(257, 'p'));

    QByteArray damaged = folder.read("fenmor.cfg");
    // XOR with a nonzero value is certain to change the byte, whatever it was.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x55);
    folder.write("fenmor.cfg", damaged);
    EXPECT_FALSE(settings.SetDatabasePath("/elsewhere"));
    EXPECT_EQ(folder.read("fenmor.cfg"), damaged);
    EXPECT_EQ(settings.GetDatabasePath(), QString(257, 'p'));
}

// The version is reported as a hundredfold integer, and -100 stands for an index that could not be
// read. 3.1f lies slightly below 3.1, so cutting off the fraction could give 309 where 310 is
// expected. The widths are taken from the header for 3.1 and 3.2, while 2.0 is supported but keeps
// 4 and 3.
TEST(SystemSettings, DatabaseVersionCheck)
{
    struct Case
    {
        const char* name;
        QByteArray index;
        int version;
        bool supported;
        int nameWidth;
        int suffixWidth;
    };
    const Case cases[] = {
        {"no index", QByteArray(), -100, false, 4, 3},
        {"a short index", indexHeader(3.1f, 6, 2).left(131), -100, false, 4, 3},
        {"the supported version", indexHeader(3.1f, 6, 2), 310, true, 6, 2},
        {"a newer version", indexHeader(3.2f, 6, 2), 320, false, 6, 2},
        {"an old version keeps the old widths", indexHeader(2.0f, 6, 2), 200, true, 4, 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        QDir(folder.path()).mkdir("DATA");
        // The first case needs the file to be absent, not present and empty.
        if (!test.index.isEmpty())
            folder.write("DATA/LoggerDB.IDX", test.index);
        CSystemSettings settings(folder.path());
        settings.Load();
        EXPECT_EQ(settings.CheckDatabaseVersion(nullptr), test.supported);
        EXPECT_EQ(settings.GetDatabaseVersion(), test.version);
        EXPECT_EQ(settings.GetNameFieldWidth(), test.nameWidth);
        EXPECT_EQ(settings.GetSuffixFieldWidth(), test.suffixWidth);
    }
}

TEST(DaylightSavingTable, AZoneWithoutDaylightSavingKeepsTheBuiltInRows)
{
    const TimeZone utc("UTC0");
    const CDaylightSavingTable table;
    const auto& rows = table.Rows();
    // The Mondays after the last Sundays of March and October 1971.
    EXPECT_EQ(rows[0].day, 29);
    EXPECT_EQ(rows[0].month, 3);
    EXPECT_EQ(rows[0].year, 1971);
    EXPECT_EQ(rows[0].offset, 60);
    // The last Sunday of October 1971 is the 31st, so the Monday after it already belongs to
    // November.
    EXPECT_EQ(rows[1].day, 1);
    EXPECT_EQ(rows[1].month, 11);
    EXPECT_EQ(rows[1].offset, 0);
    // 2037: last Sundays 29 March and 25 October.
    EXPECT_EQ(rows[132].day, 30);
    // Each year from 1971 takes two rows, so 2037 starts at 2 * (2037 - 1971) = 132. Row 134 is
    // the first one past the built-in years and stays zero.
    EXPECT_EQ(rows[132].month, 3);
    EXPECT_EQ(rows[133].day, 26);
    EXPECT_EQ(rows[133].month, 10);
    EXPECT_EQ(rows[133].year, 2037);
    EXPECT_EQ(rows[134].year, 0);
}

TEST(DaylightSavingTable, AZoneWithItsOwnRulesGivesItsChangeDays)
{
    // Summer time from the second Sunday of March to the first of November,
    // both at 02:00: the probe at 01:00 sees each change the next day.
    const TimeZone eastern("EST5EDT,M3.2.0,M11.1.0");
    // The zone must be set before this line, since the table works out its rows on construction.
    const CDaylightSavingTable table;
    const auto& rows = table.Rows();
    // In March 1971 the Sundays fall on the 7th and 14th, so the second gives the 15th. The first
    // Sunday of November is the 7th, which gives the 8th.
    EXPECT_EQ(rows[0].day, 15);
    EXPECT_EQ(rows[0].month, 3);
    EXPECT_EQ(rows[0].year, 1971);
    EXPECT_EQ(rows[0].offset, 60);
    EXPECT_EQ(rows[1].day, 8);
    EXPECT_EQ(rows[1].month, 11);
    EXPECT_EQ(rows[1].offset, 0);

    TempFolder folder;
    CSystemSettings settings(folder.path());
    settings.Load();
    // With no config file loaded, the settings hand out the rows derived from the zone.
    const CSystemSettings::Row first = settings.GetDaylightRow(0);
    EXPECT_EQ(first.day, 15);
    EXPECT_EQ(first.offset, 60);
}

TEST(LoggerDate, ToTimeIgnoresTheSecondsFlag)
{
    // 30 October 2011 03:04:05 with the flag bit set on the seconds.
    const CLoggerDate::Bytes date{0x85, 4, 3, 30, 10, 11};
    // 0x85 is 0x80 plus 5, so 5 seconds count. 1319932800 is midnight UTC of 30 October 2011; the
    // year byte 11 means 2011, while 99 below means 1999.
    EXPECT_EQ(CLoggerDate::ToTime(date), 1319932800 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(CLoggerDate::DateToTime(99, 1, 1), 915148800);
    EXPECT_EQ(CLoggerDate::DateToTime(2011, 10, 30), 1319932800);
}

// Port numbers start at 1. A device only adds its text to the port with its number: 40 lies past
// the 32 ports and does not lengthen the list, and asking for port 33 gives an empty name.
TEST(ComPortList, DevicesNameTheirOwnPortOnly)
{
    const std::vector<UsbPortEntry> devices = {{12, "USB suitcase 1-1.2"}, {40, "beyond the list"}};
    const CComPortList ports(32, devices);
    EXPECT_EQ(ports.GetCount(), 32);
    EXPECT_EQ(ports.GetName(1), "COM1");
    EXPECT_EQ(ports.GetName(12), "COM12: USB suitcase 1-1.2");
    EXPECT_EQ(ports.GetName(32), "COM32");
    EXPECT_EQ(ports.GetName(33), QString());
}
