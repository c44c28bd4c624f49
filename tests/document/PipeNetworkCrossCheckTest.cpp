/*
 * Checks how CPipeNetwork cross-checks leak results: which stay shown once nearby ones are
 * grouped, and which count as weak because too few recordings confirm them. The tests fill
 * leakResults by hand with results on one pipe of length 50, take settings with a grouping
 * distance of 1 and a confidence range of 50 to 100, and run CrossCheckResults or, for the
 * confirmation alone, ConfirmByRecordings. Both calls write into the results in place, so the
 * expectations read the flags back in the order in which the results were listed.
 */
#include "document/PipeNetwork.h"

#include <gtest/gtest.h>

namespace {

PipeEnd L(const char* name) { return PipeEnd(QByteArray(name)); }

// A result on the pipe between loggers 1 and 2 (length 50), found by the
// pair (1, 2) in the recording `label`.
LeakResult Result(float offset, float confidence, const char* label = "k1", bool reversed = false)
{
    LeakResult result;
    result.pipe.endA = reversed ? L("2") : L("1");
    result.pipe.endB = reversed ? L("1") : L("2");
    result.pipe.length = 50;
    result.offset = offset;
    // The offset runs from end A of the pipe, the distance from logger 1 of the pair. On a
    // reversed pipe end A is logger 2, so an offset of 39.6 lies 50 - 39.6 = 10.4 from logger 1.
    result.distanceFromA = reversed ? 50 - offset : offset;
    result.pair.loggerA = "1";
    result.pair.loggerB = "2";
    result.confidence = confidence;
    result.label = label;
    // Starts as shown, so an expected 0 proves that the check hid the result.
    result.shown = 1;
    return result;
}

LeakCheckSettings Optimised()
{
    LeakCheckSettings settings;
    settings.optimiseLeakMarkers = true;
    settings.optimiseLeakMarkersDistance = 1.0f;
    settings.leakLocationRangeEnable = true;
    // The range is one of confidences, not of places: a result with confidence 40 falls outside
    // it, one with 80 inside.
    settings.leakLocationRangeFrom = 50;
    settings.leakLocationRangeTo = 100;
    return settings;
}

QList<int> Shown(const CPipeNetwork& network)
{
    QList<int> shown;
    for (const LeakResult& result : network.leakResults)
        shown.append(result.shown);
    return shown;
}

QList<int> Weak(const CPipeNetwork& network)
{
    QList<int> weak;
    for (const LeakResult& result : network.leakResults)
        weak.append(result.weak);
    return weak;
}

TEST(LeakCrossCheck, SettingOffShowsEverythingAndLeavesCounts)
{
    CPipeNetwork network;
    network.leakResults = {Result(10, 90), Result(10.2f, 80)};
    // The flags start out opposite to what is expected, so the test fails if the call returns
    // without resetting them. At 0.2 apart the two results would form one group if the setting
    // were on.
    network.leakResults[0].shown = 0;
    network.leakResults[0].recordingCount = 5;
    network.leakResults[1].weak = 1;
    LeakCheckSettings settings = Optimised();
    settings.optimiseLeakMarkers = false;
    network.CrossCheckResults({"k1", "k2"}, settings);
    EXPECT_EQ(Shown(network), QList<int>({1, 1}));
    EXPECT_EQ(Weak(network), QList<int>({0, 0}));
    // Two keys were passed, yet the count stays at 5: with the setting off the confirmation does
    // not run.
    EXPECT_EQ(network.leakResults[0].recordingCount, 5);
}

TEST(LeakCrossCheck, GroupingOnOnePipe)
{
    // The one key k1 keeps confirmation out of play here, and the rows differ in distance,
    // confidence and range. In the chain of three, 10 and 11.6 lie 1.6 apart but both within 1 of
    // 10.8, whose confidence of 90 is the highest, so it alone remains.
    struct Row {
        const char* name;
        QList<LeakResult> results;
        bool rangeEnabled;
        QList<int> shown;
    } rows[] = {
        {"0.6 apart: one group, the more confident shown", {Result(10, 70), Result(10.6f, 90)}, true, {0, 1}},
        {"1.5 apart: both shown", {Result(10, 70), Result(11.5f, 90)}, true, {1, 1}},
        {"opposite directions: one group", {Result(10, 90), Result(50 - 10.4f, 70, "k1", true)}, true, {1, 0}},
        {"equal confidences: the first added stays", {Result(10, 80), Result(10.5f, 80)}, true, {1, 0}},
        {"range disabled: nothing in range, nothing shown", {Result(10, 80), Result(30, 80)}, false, {0, 0}},
        {"out of range results are not shown", {Result(10, 40), Result(30, 80)}, true, {0, 1}},
        {"a chain of three thins out pass by pass", {Result(10, 60), Result(10.8f, 90), Result(11.6f, 70)}, true,
         {0, 1, 0}},
    };
    for (const Row& row : rows) {
        CPipeNetwork network;
        network.leakResults = row.results;
        LeakCheckSettings settings = Optimised();
        settings.leakLocationRangeEnable = row.rangeEnabled;
        network.CrossCheckResults({"k1"}, settings);
        EXPECT_EQ(Shown(network), row.shown) << row.name;
    }
}

TEST(LeakCrossCheck, ConfirmationByMoreThanHalfOfTheRecordings)
{
    // More than half means 2 of 3 and 2 of 2, so exactly half is not enough: with two keys, one
    // confirmation leaves a result weak. A result also counts for its own recording, provided its
    // confidence is in range; at confidence 20 it does not confirm even itself.
    struct Row {
        const char* name;
        QList<QByteArray> keys;
        QList<LeakResult> results;
        QList<int> confirming;
        QList<int> weak;
    } rows[] = {
        {"3 keys: 2 confirm, not weak", {"k1", "k2", "k3"},
         {Result(10, 80, "k1"), Result(10.3f, 80, "k2"), Result(30, 80, "k3")}, {2, 2, 1}, {0, 0, 1}},
        {"2 keys: both needed", {"k1", "k2"}, {Result(10, 80, "k1"), Result(30, 80, "k2")}, {1, 1}, {1, 1}},
        {"1 key: its own recording suffices", {"k1"}, {Result(10, 80, "k1")}, {1}, {0}},
        {"no key: nothing is weak", {}, {Result(10, 80, "k1")}, {0}, {0}},
        {"out of range: no confirmation, weak", {"k1"}, {Result(10, 20, "k1")}, {0}, {1}},
    };
    for (const Row& row : rows) {
        CPipeNetwork network;
        network.leakResults = row.results;
        network.ConfirmByRecordings(row.keys, Optimised());
        for (qsizetype i = 0; i < row.results.size(); ++i) {
            // The count is the number of keys passed in, whether or not a result carries that key.
            EXPECT_EQ(network.leakResults[i].recordingCount, row.keys.size()) << row.name;
            EXPECT_EQ(network.leakResults[i].confirmingRecordings, row.confirming[i]) << row.name << " " << i;
            EXPECT_EQ(network.leakResults[i].weak, row.weak[i]) << row.name << " " << i;
        }
    }
}

TEST(LeakCrossCheck, ResultsOfTheReversedPairConfirmAtTheSamePlace)
{
    CPipeNetwork network;
    LeakResult fromOne = Result(10, 80, "k1");
    // The path length is what allows distances from either logger to be compared: 90 from logger 2
    // on a path of 100 is 10 from logger 1.
    fromOne.pathLength = 100;
    // The same two loggers correlated the other way round: distances from 2.
    LeakResult samePlace = fromOne;
    samePlace.pair = CLoggerPair{"2", "1", {}};
    samePlace.distanceFromA = 90;
    samePlace.label = "k2";
    // Has the same number as the first result, 10, but measured from the other logger, so a
    // comparison of the bare distances would wrongly let it confirm.
    LeakResult otherEnd = samePlace;
    otherEnd.distanceFromA = 10;
    otherEnd.label = "k3";
    network.leakResults = {fromOne, samePlace, otherEnd};
    network.ConfirmByRecordings({"k1", "k2", "k3"}, Optimised());
    QList<int> confirming;
    for (const LeakResult& result : network.leakResults)
        confirming.append(result.confirmingRecordings);
    EXPECT_EQ(confirming, QList<int>({2, 2, 1}));
    EXPECT_EQ(Weak(network), QList<int>({0, 0, 1})) << "10 from logger 2 is 90 from logger 1";
}

TEST(LeakCrossCheck, GroupOfWeakResultsShowsItsMostConfident)
{
    CPipeNetwork network;
    // Three recordings, each result confirmed only by its own: all weak.
    network.leakResults = {Result(10, 70, "k1"), Result(10.2f, 85, "k2"), Result(40, 95, "k3")};
    network.leakResults[2].pair.loggerB = "9"; // another pair: does not confirm the first two
    network.CrossCheckResults({"k1", "k2", "k3"}, Optimised());
    // The first two lie 0.2 apart and come from k1 and k2, so each has 2 of 3 recordings and is
    // not weak. The third has 1 of 3.
    EXPECT_EQ(Weak(network), QList<int>({0, 0, 1}));
    // Being weak does not hide a result: the third is in a group of its own and stays shown.
    EXPECT_EQ(Shown(network), QList<int>({0, 1, 1}));

    CPipeNetwork weakOnly;
    // Both results come from k1, which counts once however many results it has at the place: 1 of
    // 3, so both are weak. The group still shows its more confident member, 85.
    weakOnly.leakResults = {Result(10, 70, "k1"), Result(10.2f, 85, "k1")};
    weakOnly.CrossCheckResults({"k1", "k2", "k3"}, Optimised());
    EXPECT_EQ(Weak(weakOnly), QList<int>({1, 1}));
    EXPECT_EQ(Shown(weakOnly), QList<int>({0, 1}));
}

}
