/*
 * Tests the recording model: its packed parameter block, the clock stamps of a logger, the samples
 * with their range, and the figures worked out from them. Clock counters run downwards, so a delta
 * is the earlier reading minus the later one, in unsigned 32-bit arithmetic. StampsWithDeltas
 * builds stamps from the deltas wanted, and RecordingOf joins them to samples; ComputeSyncOffset
 * then compares a recording's stamps with those of a reference and yields the sample at which to
 * start. Most tests walk a table of rows, and the failure text names the row.
 */
#include "document/Recording.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using tw::test::CapturedMessages;

namespace {

QDateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return CDataConvert::MakeLocalTime(year, month, day, hour, minute, second);
}

// Values are chosen to expose layout mistakes: the bytes within the counters differ, the two
// clocks are a second apart, so swapping them shows, and 65536 samples need more than 16 bits.
CRecordingParams SampleParams()
{
    CRecordingParams params;
    params.recordingNumber = 7;
    params.countValue = 0x12345678;
    params.softwareClockStart = Local(2012, 4, 3, 14, 30, 5);
    params.rtcStart = Local(2012, 4, 3, 14, 30, 6);
    params.recordingSamples = 65536;
    params.notchFilter = 252;
    params.lowPassFilter = 9;
    params.sampleFrequency = 384;
    params.firstStageGain = 128;
    params.secondStageGain = 200;
    params.extraValueA = 0xBEEF;
    params.extraValueB = 0x1234;
    return params;
}

// Leaves out the two extra values, which the short layout does not carry.
void ExpectSameCoreParams(const CRecordingParams& actual, const CRecordingParams& expected)
{
    EXPECT_EQ(actual.recordingNumber, expected.recordingNumber);
    EXPECT_EQ(actual.countValue, expected.countValue);
    EXPECT_EQ(actual.softwareClockStart, expected.softwareClockStart);
    EXPECT_EQ(actual.rtcStart, expected.rtcStart);
    EXPECT_EQ(actual.recordingSamples, expected.recordingSamples);
    EXPECT_EQ(actual.notchFilter, expected.notchFilter);
    EXPECT_EQ(actual.lowPassFilter, expected.lowPassFilter);
    EXPECT_EQ(actual.sampleFrequency, expected.sampleFrequency);
    EXPECT_EQ(actual.firstStageGain, expected.firstStageGain);
    EXPECT_EQ(actual.secondStageGain, expected.secondStageGain);
}

// Stamps whose synchronisation-to-read-back delta is `syncRead` ticks and
// synchronisation-to-third-stamp delta `third` ticks.
CClockSyncRecord StampsWithDeltas(quint32 syncRead, quint32 third)
{
    const QDateTime synced = Local(2012, 4, 1, 8);
    // High enough to subtract the largest delta used, 4000000000, without passing below zero. The
    // stamps lie 3600 and 1800 seconds after the synchronisation, well inside the limit for valid
    // deltas.
    const quint32 start = 0xF0000000;
    return CClockSyncRecord(start, synced, start - syncRead, synced.addSecs(3600), start - third,
                            synced.addSecs(1800));
}

CRecording RecordingOf(quint32 samples, const CClockSyncRecord& stamps)
{
    CRecordingParams params;
    params.recordingSamples = samples;
    params.softwareClockStart = Local(2012, 4, 3, 14, 30, 5);
    const std::vector<qint16> data(samples, 100);
    return CRecording(data, params, stamps);
}

}

TEST(RecordingParams, NewRecordIsZeroAtTheTurnOfTheCentury)
{
    const CRecordingParams params;
    EXPECT_EQ(params.recordingSamples, 0u);
    EXPECT_EQ(params.softwareClockStart, Local(2000, 1, 1));
    EXPECT_EQ(params.rtcStart, Local(2000, 1, 1));
}

TEST(RecordingParams, BothLayoutsRoundTripAndLeaveByteOneAlone)
{
    const CRecordingParams params = SampleParams();
    std::array<uchar, CRecordingParams::kLongSize> longBytes;
    // A filler other than zero makes it visible that byte 1 is not written.
    longBytes.fill(0xAB);
    params.PackLong(longBytes.data());
    EXPECT_EQ(longBytes[1], 0xAB);
    EXPECT_EQ(longBytes[0], 7);
    // The counter 0x12345678 lies little-endian in bytes 2 to 5. The frequency 384 splits into
    // 0x80 and 0x01, and the extra values take bytes 28 to 31.
    EXPECT_EQ(longBytes[2], 0x78);
    EXPECT_EQ(longBytes[5], 0x12);
    EXPECT_EQ(longBytes[24], 384 & 0xFF);
    EXPECT_EQ(longBytes[25], 384 >> 8);
    EXPECT_EQ(longBytes[28], 0xEF);
    EXPECT_EQ(longBytes[31], 0x12);

    CRecordingParams fromLong;
    fromLong.UnpackLong(longBytes.data());
    ExpectSameCoreParams(fromLong, params);
    EXPECT_EQ(fromLong.extraValueA, 0xBEEF);
    EXPECT_EQ(fromLong.extraValueB, 0x1234);

    std::array<uchar, CRecordingParams::kShortSize> shortBytes;
    shortBytes.fill(0xCD);
    params.PackShort(shortBytes.data());
    EXPECT_EQ(shortBytes[1], 0xCD);
    // The short layout equals the start of the long one. The comparison begins at byte 2 because
    // byte 1 holds a different filler in each buffer.
    EXPECT_TRUE(std::equal(shortBytes.begin() + 2, shortBytes.end(), longBytes.begin() + 2));
    // Starts from a record with extra values set, so the zeros below prove that UnpackShort clears
    // them.
    CRecordingParams fromShort = fromLong;
    fromShort.UnpackShort(shortBytes.data());
    ExpectSameCoreParams(fromShort, params);
    EXPECT_EQ(fromShort.extraValueA, 0);
    EXPECT_EQ(fromShort.extraValueB, 0);
}

TEST(ClockSyncRecord, DeltasNeedStampsLessThanTwoCounterBlocksApart)
{
    struct Row { qint64 seconds; quint32 syncCounter; quint32 laterCounter; bool ok; quint32 delta; };
    // The limit is exclusive: 2097149 seconds pass, 2097150 do not. A later stamp that lies before
    // the synchronisation is accepted. In the last row 5 - 10 wraps to 4294967291, and one tick
    // less gives 4294967290.
    const Row rows[] = {
        {2097149, 1000, 400, true, 600},
        {2097150, 1000, 400, false, 0},
        {-5000000, 1000, 400, true, 600},
        {10, 1000, 1000, true, 0},
        {10, 5, 10, true, 4294967290u},  // wrapped: one more tick off
    };
    for (const Row& row : rows) {
        const QDateTime synced = Local(2012, 1, 1);
        const CClockSyncRecord stamps(row.syncCounter, synced, row.laterCounter, synced.addSecs(row.seconds),
                                      row.laterCounter, synced.addSecs(row.seconds));
        quint32 delta = 0;
        EXPECT_EQ(stamps.GetSyncReadDelta(delta), row.ok) << row.seconds;
        quint32 thirdDelta = 0;
        EXPECT_EQ(stamps.GetThirdStampDelta(thirdDelta), row.ok) << row.seconds;
        if (row.ok) {
            EXPECT_EQ(delta, row.delta);
            EXPECT_EQ(thirdDelta, row.delta);
        }
    }
}

TEST(Recording, SyncCounterDifferenceForDisplay)
{
    struct Row { quint32 sync; quint32 readSync; quint32 difference; };
    // Equal counters count as a wrap here, so 0 less one tick shows as 4294967295, whereas
    // GetSyncReadDelta gives 0 for them. For 4 and 10 the wrapped 4294967290 becomes 4294967289.
    const Row rows[] = {{10, 4, 6}, {10, 10, 4294967295u}, {4, 10, 4294967289u}};
    for (const Row& row : rows) {
        CRecording recording;
        recording.stamps.syncCounter = row.sync;
        recording.stamps.readSyncCounter = row.readSync;
        EXPECT_EQ(recording.GetSyncCounterDifference(), row.difference);
    }
}

TEST(Recording, SamplesAreCopiedWithTheirRange)
{
    CRecordingParams params;
    params.recordingSamples = 3;
    // The count of 3 leaves out the 99, so the maximum must be 12.
    const std::vector<qint16> data {3, -7, 12, 99};
    CRecording recording(data, params, CClockSyncRecord());
    EXPECT_EQ(recording.GetSamples(), (std::vector<qint16> {3, -7, 12}));
    EXPECT_EQ(recording.GetMinimum(), -7);
    EXPECT_EQ(recording.GetMaximum(), 12);

    // When fewer samples are supplied than the count claims, the count is lowered to what is
    // there.
    params.recordingSamples = 10;
    CRecording shortSupply(std::span<const qint16>(data), params, CClockSyncRecord());
    EXPECT_EQ(shortSupply.GetSamples().size(), 4u);
    EXPECT_EQ(shortSupply.params.recordingSamples, 4u);

    const CRecording empty({}, CRecordingParams(), CClockSyncRecord());
    // Without samples the range stays inverted, minimum above maximum, so callers must not take it
    // for a real span.
    EXPECT_EQ(empty.GetMinimum(), 32767);
    EXPECT_EQ(empty.GetMaximum(), -32768);

    recording.syncStartOffset = 5;
    recording.commonUsableLength = 9;
    CRecording copy;
    copy.Assign(recording);
    EXPECT_EQ(copy.GetSamples(), recording.GetSamples());
    EXPECT_EQ(copy.GetMinimum(), -7);
    EXPECT_EQ(copy.syncStartOffset, 5u);
    EXPECT_EQ(copy.commonUsableLength, 9u);
}

// Samples are ranged as they are taken. The extremes sit in the first whole
// block of 2048 samples, in a later one and in the part after the last whole
// block, which are ranged apart.
TEST(Recording, SamplesAreTakenWithTheirRange)
{
    struct Case {
        const char* name;
        size_t count;
        size_t lowestAt;
        size_t highestAt;
    } cases[] = {
        {"none", 0, 0, 0},
        {"fewer than a block", 5, 4, 0},
        {"extremes in the first block", 4100, 0, 2047},
        {"extremes past the last whole block", 4100, 4099, 4096},
        {"extremes in a later block", 6144, 2048, 6143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qint16> expected(c.count);
        for (size_t i = 0; i < c.count; ++i)
            expected[i] = qint16(int(i % 1000) - 500);
        if (c.count != 0) {
            expected[c.lowestAt] = -32768;
            expected[c.highestAt] = 32767;
        }
        CRecording recording;
        recording.SetSamples(expected);
        EXPECT_EQ(recording.GetSamples(), expected);
        EXPECT_EQ(recording.params.recordingSamples, c.count);
        EXPECT_EQ(recording.GetMinimum(), c.count != 0 ? -32768 : 32767);
        EXPECT_EQ(recording.GetMaximum(), c.count != 0 ? 32767 : -32768);
    }
}

TEST(Recording, GainFactorsFromGainBytes)
{
    struct Row { quint8 first; quint8 second; quint16 single; quint16 twoStage; };
    // A gain byte is read as g percent of 255. One stage gives 100/g + 1; two stages give (180/g +
    // 1)(1000/g + 1), each with its own byte. Fractions are cut, so 30.8 becomes 30, and bytes of
    // 1 would give 460 * 2551, which is held at 65535.
    const Row rows[] = {
        {255, 255, 2, 30},      // g = 100 %: 100/100 + 1; (1.8 + 1)(10 + 1) = 30.8
        {51, 51, 6, 510},       // g = 20 %: 5 + 1 exactly; (9 + 1)(50 + 1)
        {1, 1, 256, 65535},     // two stages at the weakest setting exceed 16 bits
        {0, 100, 1, 1},         // a zero gain byte gives 1, never a division by zero
        {100, 0, 3, 1},
    };
    for (const Row& row : rows) {
        CRecording recording;
        recording.params.firstStageGain = row.first;
        recording.params.secondStageGain = row.second;
        EXPECT_EQ(recording.GetGainFactorSingleStage(), row.single) << int {row.first};
        EXPECT_EQ(recording.GetGainFactorTwoStage(), row.twoStage) << int {row.first} << "/" << int {row.second};
    }
}

TEST(Recording, SyncOffsetScalesTheReferenceDelayAndAddsTheFirmwareCorrection)
{
    struct Row {
        const char* name;
        quint32 ownSyncRead, ownThird, referenceSyncRead, referenceThird;
        float version;
        quint32 offset;
    };
    // The reference's third delta is scaled by the ratio of the two read-back deltas and compared
    // with the recording's own. Equal rates give 500 - 400 = 100 ticks, or 117 samples; a ratio of
    // 2 gives 1000 - 400 = 600 ticks, or 703. The sign is dropped, so 500 - 600 also yields 117.
    // Version 1.05 adds 860 samples, 1.04 and below add 1143.
    const Row rows[] = {
        {"same rate, 100 ticks apart", 1000, 400, 1000, 500, 1.06f, 117},
        {"own clock twice as fast", 2000, 400, 1000, 500, 1.06f, 703},
        {"firmware 1.05", 1000, 400, 1000, 500, 1.05f, 117 + 860},
        {"firmware 1.04", 1000, 400, 1000, 500, 1.04f, 117 + 1143},
        {"firmware 1.00", 1000, 400, 1000, 500, 1.00f, 117 + 1143},
        {"firmware 2.00", 1000, 400, 1000, 500, 2.00f, 117},
        {"reference without synchronisation: ratio 1", 2000, 400, 0, 500, 1.06f, 117},
        {"own start later than expected", 1000, 600, 1000, 500, 1.06f, 117},
    };
    for (const Row& row : rows) {
        CRecording recording = RecordingOf(10000, StampsWithDeltas(row.ownSyncRead, row.ownThird));
        const CClockSyncRecord reference = StampsWithDeltas(row.referenceSyncRead, row.referenceThird);
        QByteArray message;
        // The return value is the number of samples left after the offset.
        EXPECT_EQ(recording.ComputeSyncOffset(reference, 1.06f, row.version, "12", &message), 10000 - row.offset)
            << row.name;
        EXPECT_EQ(recording.syncStartOffset, row.offset) << row.name;
        EXPECT_TRUE(message.isEmpty()) << row.name;
    }
}

TEST(Recording, SyncOffsetPastTheEndIsDroppedWithAMessage)
{
    tw::test::ScopedModelSettings settings;
    settings.SetWord(360, "Recording %s lies outside logger %s");
    CRecording recording = RecordingOf(1000, StampsWithDeltas(1000, 400));
    const CClockSyncRecord reference = StampsWithDeltas(1000, 500);
    QByteArray message;
    // The offset would be 117 + 1143 = 1260, past the 1000 samples. It is reset to 0 and the full
    // length is returned, so the recording stays usable from its start.
    EXPECT_EQ(recording.ComputeSyncOffset(reference, 1.06f, 1.04f, "00042", &message), 1000u);
    EXPECT_EQ(recording.syncStartOffset, 0u);
    EXPECT_EQ(message, "Recording Apr 03 2012, 02:30:05PM lies outside logger 00042");

    // With no buffer for the text, the message is shown to the user instead. The capture must
    // exist before the call to receive it.
    CapturedMessages shown;
    recording.ComputeSyncOffset(reference, 1.06f, 1.04f, "42", nullptr);
    EXPECT_EQ(shown.texts, QList<QByteArray> {"Recording Apr 03 2012, 02:30:05PM lies outside logger 42"});
}

// The ratio is 4000000000 and so is the delta it scales, which goes far beyond 32 bits. A product
// that wrapped round could land inside the recording and pass for a real offset.
TEST(Recording, SyncOffsetOfHugeRatiosStaysInRange)
{
    CRecording recording = RecordingOf(1000, StampsWithDeltas(4000000000u, 0));
    const CClockSyncRecord reference = StampsWithDeltas(1, 4000000000u);
    QByteArray message;
    EXPECT_EQ(recording.ComputeSyncOffset(reference, 2.0f, 2.0f, "1", &message), 1000u);
    EXPECT_EQ(recording.syncStartOffset, 0u);
    EXPECT_FALSE(message.isEmpty());
}

TEST(Recording, ClockDriftOverADay)
{
    CRecording reference;
    reference.stamps.syncCounter = 100000;
    reference.stamps.readSyncCounter = 50000;
    reference.stamps.readSyncTime = reference.stamps.syncTime.addSecs(86400);
    CRecording own;
    own.stamps.syncCounter = 100000;
    // The reference ran 50000 ticks and this clock 54096, hence a drift of 4096 ticks, shown as
    // one second. The sign turns when this clock ran fewer ticks.
    own.stamps.readSyncCounter = 50000 - 4096;
    EXPECT_EQ(own.FormatClockDrift(reference), "4096 - (1.0000 Seconds)");
    own.stamps.readSyncCounter = 50000 + 2048;
    EXPECT_EQ(own.FormatClockDrift(reference), "-2048 - (-0.5000 Seconds)");

    // With no time between the reference's stamps there is no rate to work out; the tick
    // difference is still shown and the seconds read 0.
    reference.stamps.readSyncTime = reference.stamps.syncTime;
    EXPECT_EQ(own.FormatClockDrift(reference), "-2048 - (0.0000 Seconds)");
}
