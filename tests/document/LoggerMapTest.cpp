/*
 * These tests cover the set of loggers in a job: the order in which they are walked, how IDs are
 * matched, where loggers land on the layout, and how recordings are filed and aligned. Recordings
 * hang under a logger by a text key made from their start time, and loggers that share a key are
 * synchronised with each other. Synchronising picks a reference logger, gives each recording a
 * start offset from its clock stamps, and sets one common usable length. The helpers build loggers
 * whose stamps give chosen clock differences, so the expected offsets can be worked out by hand.
 */
#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using tw::test::CapturedMessages;
using tw::test::ScopedModelSettings;

namespace {

const QByteArray kKey = "Apr 03 2012, 02:30:05PM";

// GetFirst and GetNext write the ID of the logger they return into the variable passed in, and a
// null pointer ends the walk. An empty map yields an empty list.
QList<QByteArray> IdsInOrder(const CLoggerMap& map)
{
    CLoggerIterator iterator(map);
    QList<QByteArray> ids;
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id))
        ids.append(id);
    return ids;
}

CLoggerMap& AddLoggers(CLoggerMap& map, const QList<QByteArray>& ids)
{
    for (const QByteArray& id : ids) {
        CLoggerData* logger = nullptr;
        map.GetOrAddLogger(id, logger);
    }
    return map;
}

// The defaulted comparison is what lets whole lists of positions be compared in one check.
struct Position { int x; int y; bool operator==(const Position&) const = default; };

// Positions come in the iterator's ascending ID order, not the order of adding, so the expected
// lists can be read as logger 1, logger 2 and so on.
QList<Position> Positions(const CLoggerMap& map)
{
    CLoggerIterator iterator(map);
    QList<Position> positions;
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        EXPECT_TRUE(logger->onLayout);
        positions.append({logger->x, logger->y});
    }
    return positions;
}

// A logger holding a recording of `samples` samples under `key` whose
// clock stamps give the synchronisation deltas `syncRead` and `third`.
CLoggerData* AddSynchronisable(CLoggerMap& map, const QByteArray& id, std::array<uchar, 4> versionDigits,
                               quint32 syncRead, quint32 third, quint32 samples = 10000)
{
    CLoggerData* logger = nullptr;
    map.GetOrAddLogger(id, logger);
    logger->header.versionDigits = versionDigits;
    const QDateTime synced = CDataConvert::MakeLocalTime(2012, 4, 1, 8, 0, 0);
    // The counter runs down as time passes, so later stamps are smaller and a delta is the sync
    // counter minus the later one. The high start keeps these subtractions from wrapping below
    // zero. The third stamp is taken at 30 minutes, halfway to the read-back after an hour, so an
    // even clock would show half of syncRead there.
    const quint32 start = 0xF0000000;
    const CClockSyncRecord stamps(start, synced, start - syncRead, synced.addSecs(3600), start - third,
                                  synced.addSecs(1800));
    CRecordingParams params;
    params.recordingSamples = samples;
    params.softwareClockStart = CDataConvert::ParseDateText(kKey);
    logger->SetRecording(kKey, std::make_shared<CRecording>(std::vector<qint16>(samples, 1), params, stamps));
    return logger;
}

// The lowest version digit comes first: {5, 0, 1, 0} is the firmware the test rows call 1.05.
constexpr std::array<uchar, 4> kFirmware104 {4, 0, 1, 0};
constexpr std::array<uchar, 4> kFirmware105 {5, 0, 1, 0};
constexpr std::array<uchar, 4> kFirmware106 {6, 0, 1, 0};

}

TEST(LoggerIterator, AscendingNumericIdsWithLettersFirst)
{
    struct Row { QList<QByteArray> added; QList<QByteArray> order; };
    // IDs are ordered by the number they start with, so 9 comes before 10, and one that starts
    // with a letter comes before the numbers. An ID too large for 32 bits must still sort last
    // instead of wrapping. The map drops leading zeros, which is why 0012 comes back as 12.
    const Row rows[] = {
        {{"10", "9", "100"}, {"9", "10", "100"}},
        {{"12", "ABC", "3"}, {"ABC", "3", "12"}},
        // numerically equal IDs come out in the reverse of the order met
        {{"7", "7A", "0012", "3", "ABC"}, {"ABC", "3", "7A", "7", "12"}},
        {{"99999999999", "5"}, {"5", "99999999999"}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        CLoggerMap map;
        EXPECT_EQ(IdsInOrder(AddLoggers(map, row.added)), row.order) << row.added.join(',').constData();
    }
}

TEST(LoggerIterator, PassesOverLoggersRemovedMeanwhile)
{
    CLoggerMap map;
    AddLoggers(map, {"1", "2", "3"});
    // The iterator exists before logger 2 is removed, so it must not hand out a pointer to a
    // logger that is gone. The walk gives 1, then 3, then null.
    CLoggerIterator iterator(map);
    map.RemoveLogger("2");
    QByteArray id;
    ASSERT_TRUE(iterator.GetFirst(id));
    EXPECT_EQ(id, "1");
    ASSERT_TRUE(iterator.GetNext(id));
    EXPECT_EQ(id, "3");
    EXPECT_EQ(iterator.GetNext(id), nullptr);
}

TEST(LoggerMap, IdsAreComparedWithoutLeadingZeros)
{
    struct Row { QByteArray id; QByteArray normalised; };
    // Only leading zeros go, so A0 stays whole. An ID of nothing but zeros keeps one of them, and
    // an empty ID stays empty.
    const Row rows[] = {{"000123", "123"}, {"123", "123"}, {"A0", "A0"}, {"0A", "A"}, {"000", "0"}, {"", ""}};
    for (const Row& row : rows)
        EXPECT_EQ(CLoggerMap::NormaliseId(row.id), row.normalised);

    CLoggerMap map;
    CLoggerData* first = nullptr;
    CLoggerData* second = nullptr;
    map.GetOrAddLogger("0042", first);
    map.GetOrAddLogger("42", second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.FindLogger("00042"), first);

    // Renaming moves the same logger object to the new ID, so pointers to it stay good. The new ID
    // is stripped of zeros too: 0043 is found as 43.
    EXPECT_TRUE(map.RenameLogger("42", "0043"));
    EXPECT_EQ(map.FindLogger("43"), first);
    EXPECT_EQ(map.FindLogger("42"), nullptr);
    AddLoggers(map, {"44"});
    // A rename is refused when the new ID is taken, and in the next check when no logger has the
    // old one.
    EXPECT_FALSE(map.RenameLogger("43", "44"));
    EXPECT_FALSE(map.RenameLogger("45", "46"));
}

TEST(LoggerMap, FlagsAndLayoutPositions)
{
    CLoggerMap map;
    AddLoggers(map, {"1", "2"});
    for (const QByteArray& id : {QByteArray("1"), QByteArray("2")}) {
        map.FindLogger(id)->jobFlag0 = 1;
        map.FindLogger(id)->jobFlag1 = 1;
    }
    // The argument picks the flag, 0 or 1, and clears it on each logger. Another number, such as
    // 2, must leave jobFlag0 as it was.
    map.ResetLoggerFlag(2);
    EXPECT_EQ(map.FindLogger("1")->jobFlag0, 1);
    map.ResetLoggerFlag(0);
    EXPECT_EQ(map.FindLogger("1")->jobFlag0, 0);
    EXPECT_EQ(map.FindLogger("2")->jobFlag1, 1);
    map.ResetLoggerFlag(1);
    EXPECT_EQ(map.FindLogger("2")->jobFlag1, 0);

    EXPECT_FALSE(map.AnyLoggerOnLayout());
    map.PlaceLoggersForSurveySweep();
    EXPECT_TRUE(map.AnyLoggerOnLayout());
    EXPECT_TRUE(map.ClearLayoutPositions());
    EXPECT_FALSE(map.AnyLoggerOnLayout());
    EXPECT_EQ(map.FindLogger("2")->x, 0);
}

TEST(LoggerMap, ChainPlacementSnakesInRowsOfSix)
{
    CLoggerMap map;
    AddLoggers(map, {"1", "2", "3", "4", "5", "6", "7", "8"});
    // Loggers stand 120 apart from (40, 20). The second row runs from right to left, so logger 7
    // sits at (640, 140), straight below logger 6, and neighbours in the chain stay next to each
    // other.
    map.PlaceLoggersForSurveySweep();
    EXPECT_EQ(Positions(map), (QList<Position> {{40, 20}, {160, 20}, {280, 20}, {400, 20}, {520, 20}, {640, 20},
                                                {640, 140}, {520, 140}}));
}

TEST(LoggerMap, StarPlacementCirclesTheCentre)
{
    tw::test::ModelSettingValues star;
    star.surveySweepStarLayout = 1;
    // The star setting holds while this object lives, so it has to be in place before the loggers
    // are positioned.
    ScopedModelSettings settings(star);
    CLoggerMap map;
    AddLoggers(map, {"1", "2", "3", "4"});
    map.PlaceLoggersForSurveySweep();
    // Four loggers are a quarter turn apart around (200, 175). The first is to the right at x 350,
    // and the next has the smaller y. The other three lie 149 from the centre rather than 150, so
    // the rounding to whole positions is pinned as well.
    EXPECT_EQ(Positions(map), (QList<Position> {{350, 175}, {200, 26}, {51, 175}, {200, 324}}));
}

TEST(LoggerData, RecordingsByKeyTime)
{
    CLoggerData logger;
    std::shared_ptr<CRecording> recording;
    QByteArray key;
    EXPECT_FALSE(logger.FindEarliestRecording(key, recording));
    // Two keys differ only in AM and PM, so the order depends on reading the half of the day
    // correctly. They are added as afternoon, January, morning and must come out as January,
    // morning, afternoon.
    const QByteArray keys[] = {"Mar 05 2009, 02:15:00PM", "Jan 10 2009, 11:00:00AM", "Mar 05 2009, 02:15:00AM"};
    for (const QByteArray& each : keys)
        logger.GetOrAddRecording(each, recording);
    EXPECT_EQ(logger.GetRecordingCount(), 3);
    EXPECT_EQ(logger.GetRecordingKeys(), (QList<QByteArray> {keys[1], keys[2], keys[0]}));

    ASSERT_TRUE(logger.FindEarliestRecording(key, recording));
    EXPECT_EQ(key, keys[1]);
    EXPECT_EQ(recording, logger.FindRecording(keys[1]));
    // The key is both input and output: the search goes on from the time it holds and writes the
    // key it finds there.
    ASSERT_TRUE(logger.FindNextRecording(key, recording));
    EXPECT_EQ(key, keys[2]);
    ASSERT_TRUE(logger.FindNextRecording(key, recording));
    EXPECT_EQ(key, keys[0]);
    EXPECT_FALSE(logger.FindNextRecording(key, recording));
}

TEST(LoggerData, RemovedRecordingLivesOnForItsReaders)
{
    CLoggerData logger;
    std::shared_ptr<CRecording> recording;
    logger.GetOrAddRecording(kKey, recording);
    recording->SetSamples({1, 2, 3});
    // The shared pointer keeps the recording alive for a reader after the logger has let go of it.
    // Its three samples must still be there, although the logger no longer finds the key.
    const std::shared_ptr<const CRecording> shown = logger.GetRecording(kKey);
    EXPECT_TRUE(logger.RemoveRecording(kKey));
    EXPECT_FALSE(logger.RemoveRecording(kKey));
    EXPECT_EQ(logger.GetRecording(kKey), nullptr);
    EXPECT_EQ(shown->GetSamples().size(), 3u);
}

TEST(LoggerData, GainFactorFollowsTheHeaderLayout)
{
    CLoggerData logger;
    std::shared_ptr<CRecording> recording;
    logger.GetOrAddRecording(kKey, recording);
    recording->params.firstStageGain = 255;
    recording->params.secondStageGain = 255;
    quint16 factor = 0;
    EXPECT_TRUE(logger.GetGainFactor(kKey, factor));
    EXPECT_EQ(factor, 2);
    // The same two gain bytes of 255 give a factor of 2 under the default header layout and 30
    // under layout 0, so the layout has to be known before gains are read.
    logger.headerLayout = 0;
    logger.GetGainFactor(kKey, factor);
    EXPECT_EQ(factor, 30);
    // Asking for the gain of an unknown key gives 1 and also adds an empty recording under that
    // key, which is why the count below is 2.
    logger.GetGainFactor("Jan 01 2010, 01:00:00AM", factor);
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(logger.GetRecordingCount(), 2);
}

TEST(LoggerMap, CollectRecordingKeysOnce)
{
    CLoggerMap map;
    CLoggerData* first = nullptr;
    CLoggerData* second = nullptr;
    map.GetOrAddLogger("1", first);
    map.GetOrAddLogger("2", second);
    std::shared_ptr<CRecording> recording;
    first->GetOrAddRecording("Jan 01 2010, 01:00:00AM", recording);
    second->GetOrAddRecording("Jan 02 2010, 01:00:00AM", recording);
    EXPECT_EQ(map.CollectRecordingKeys().size(), 2);
    // Both loggers now hold the same single key, which must be listed once and not once per
    // logger.
    second->GetOrAddRecording("Jan 01 2010, 01:00:00AM", recording);
    second->RemoveRecording("Jan 02 2010, 01:00:00AM");
    EXPECT_EQ(map.CollectRecordingKeys(), QList<QByteArray> {"Jan 01 2010, 01:00:00AM"});
}

TEST(LoggerMap, SynchronisingAgainstTheLoggerReadBackSoonest)
{
    struct Row {
        const char* name;
        std::array<uchar, 4> referenceFirmware, otherFirmware;
        quint32 referenceOffset, otherOffset;
    };
    // Reference: delta 1000 ticks, third stamp 500; the other logger's clock
    // runs twice as fast (delta 2000) and its third stamp is 400 where 1000
    // is expected: 600 ticks, 703 samples.
    const Row rows[] = {
        {"current firmware", kFirmware106, kFirmware106, 0, 703},
        {"other logger on 1.05", kFirmware106, kFirmware105, 0, 703 + 860},
        {"other logger on 1.04", kFirmware106, kFirmware104, 0, 703 + 1143},
        {"reference on 1.04", kFirmware104, kFirmware106, 1143, 703},
    };
    for (const Row& row : rows) {
        CLoggerMap map;
        // Logger 2 becomes the reference because its read-back delta of 1000 is smaller than 2000,
        // even though logger 1 comes first in ID order.
        CLoggerData* other = AddSynchronisable(map, "1", row.otherFirmware, 2000, 400);
        CLoggerData* reference = AddSynchronisable(map, "2", row.referenceFirmware, 1000, 500);
        CLoggerData* found = nullptr;
        QByteArray referenceId;
        ASSERT_TRUE(map.FindReferenceLogger(kKey, found, &referenceId));
        EXPECT_EQ(found, reference);
        EXPECT_EQ(referenceId, "2");

        QList<QByteArray> messages;
        ASSERT_TRUE(map.SynchroniseRecordings(kKey, &messages)) << row.name;
        EXPECT_TRUE(messages.isEmpty());
        const auto referenceRecording = reference->GetRecording(kKey);
        const auto otherRecording = other->GetRecording(kKey);
        EXPECT_EQ(referenceRecording->syncStartOffset, row.referenceOffset) << row.name;
        EXPECT_EQ(otherRecording->syncStartOffset, row.otherOffset) << row.name;
        // The longest offset limits all the recordings. With the other logger on 1.05 it is 703 +
        // 860 = 1563, which leaves 8437 of the 10000 samples in common.
        const quint32 common = 10000 - std::max(row.referenceOffset, row.otherOffset);
        EXPECT_EQ(referenceRecording->commonUsableLength, common) << row.name;
        EXPECT_EQ(otherRecording->commonUsableLength, common) << row.name;
    }
}

TEST(LoggerMap, SingleLoggerSynchronisesAgainstItself)
{
    CLoggerMap map;
    CLoggerData* logger = AddSynchronisable(map, "5", kFirmware105, 1234, 777);
    ASSERT_TRUE(map.SynchroniseRecordings(kKey));
    // Measured against itself the logger has no clock difference, whatever its stamps say. What
    // remains is the 860 samples that firmware 1.05 adds.
    EXPECT_EQ(logger->GetRecording(kKey)->syncStartOffset, 860u);
    EXPECT_EQ(logger->GetRecording(kKey)->commonUsableLength, 10000u - 860);
    EXPECT_FALSE(map.SynchroniseRecordings("Jan 01 2010, 01:00:00AM"));
}

TEST(LoggerMap, ImportedRecordingsWithoutStampsSynchroniseWithoutFault)
{
    CLoggerMap map;
    // Stamps with zero deltas give no clock rate to scale by. Synchronising must still succeed,
    // with no offset and the whole length usable.
    CLoggerData* first = AddSynchronisable(map, "1", kFirmware106, 0, 0);
    CLoggerData* second = AddSynchronisable(map, "2", kFirmware106, 0, 0);
    ASSERT_TRUE(map.SynchroniseRecordings(kKey));
    EXPECT_EQ(first->GetRecording(kKey)->syncStartOffset, 0u);
    EXPECT_EQ(second->GetRecording(kKey)->commonUsableLength, 10000u);
}

TEST(LoggerMap, OffsetsPastTheEndAreReportedOnceEach)
{
    ScopedModelSettings settings;
    // Setting the text here fixes the wording the test expects. The first placeholder takes the
    // recording key, the second the logger ID.
    settings.SetWord(360, "Recording %s lies outside logger %s");
    CLoggerMap map;
    // Firmware 1.04 adds 1143 samples, more than the 1000 these two recordings hold. Logger 2
    // overruns just as logger 1 does, yet one message for the recording is expected.
    AddSynchronisable(map, "1", kFirmware104, 1000, 500, 1000);
    AddSynchronisable(map, "2", kFirmware104, 1000, 500, 1000);
    AddSynchronisable(map, "3", kFirmware106, 1000, 500, 5000);
    QList<QByteArray> messages;
    ASSERT_TRUE(map.SynchroniseRecordings(kKey, &messages));
    EXPECT_EQ(messages, QList<QByteArray> {"Recording " + kKey + " lies outside logger 1"});
    // The common length is 1000, the full length of the shorter recordings, and not 1000 - 1143,
    // which would fall below zero.
    EXPECT_EQ(map.FindLogger("3")->GetRecording(kKey)->commonUsableLength, 1000u);

    CapturedMessages shown;
    // No list is passed here, so the same message has to reach the user, where CapturedMessages
    // picks it up.
    map.SynchroniseAllRecordings();
    EXPECT_EQ(shown.texts, messages);
}

TEST(LoggerMap, DownloadedRecordingIsFiledByItsStartAndSynchronised)
{
    CLoggerMap map;
    CLoggerData* logger = nullptr;
    map.GetOrAddLogger("0031", logger);
    logger->header.versionDigits = kFirmware106;
    // The header supplies the sync and read-back stamps, 5000 at 8:00 and 4000 at 9:00. The third
    // pair is left empty because it comes from the directory entry of the recording: 4500 at 8:30.
    logger->header.stamps = CClockSyncRecord(5000, CDataConvert::MakeLocalTime(2012, 4, 1, 8, 0, 0), 4000,
                                             CDataConvert::MakeLocalTime(2012, 4, 1, 9, 0, 0), 0, QDateTime());
    CRecordingParams entry;
    entry.softwareClockStart = CDataConvert::ParseDateText(kKey);
    entry.rtcStart = CDataConvert::MakeLocalTime(2012, 4, 1, 8, 30, 0);
    entry.countValue = 4500;
    entry.recordingSamples = 4;
    entry.sampleFrequency = 384;
    const std::vector<qint16> samples {5, -5, 7, 0};
    // This recording already sits under the key the download will use. Storing must put a new
    // object in its place and leave this one untouched, since a reader may still hold it.
    const std::shared_ptr<const CRecording> earlier = [&] {
        std::shared_ptr<CRecording> recording;
        logger->GetOrAddRecording(kKey, recording);
        return recording;
    }();

    EXPECT_EQ(map.StoreDownloadedRecording("31", samples, entry), kKey);
    const auto stored = logger->GetRecording(kKey);
    ASSERT_NE(stored, earlier);
    // The entry says 384, but the stored recording must carry 4800.
    EXPECT_EQ(stored->params.sampleFrequency, 4800);
    EXPECT_EQ(stored->GetSamples(), samples);
    EXPECT_EQ(stored->stamps.syncCounter, 5000u);
    EXPECT_EQ(stored->stamps.thirdCounter, 4500u);
    EXPECT_EQ(stored->stamps.thirdTime, entry.rtcStart);
    EXPECT_EQ(stored->commonUsableLength, 4u);
    EXPECT_EQ(earlier->GetSamples().size(), 0u);
}
