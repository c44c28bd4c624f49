/*
 * Runs the velocity wizard's calculation against a scripted host and checks which calls it makes,
 * in which order, and what it returns. A row of kRows gives the outcomes for the pairs and the
 * answers to the questions; FollowTheTable loads them into a ScriptedHost, calls Calculate() once
 * and compares the logs. Since the log is compared whole, an extra, missing or reordered entry
 * fails a row just as a wrong result does. A last test checks the position and end zone helpers
 * directly.
 */
#include "correlation/VelocityWizardCalculation.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace {

using Calculation = CVelocityWizardCalculation;

// A pair's correlation as the scripted host gives it: failed, or done with
// or without a first peak.
struct PairScript
{
    bool correlates = true;
    // Position from the pair's first logger; left empty, the pair has no first peak even if it
    // correlates.
    std::optional<float> peak;
    float velocity = 1250.0f;
};

// Records what the calculation asks, in order, and answers from its script.
class ScriptedHost : public Calculation::Host
{
public:
    // Indexed by Pair. The table sets A-B and B-C only; A-C keeps the defaults, so it correlates
    // but has no peak.
    std::array<PairScript, 3> pairs;
    bool acceptOutsidePeak = true;
    bool acceptOutsideRange = true;
    QStringList log;

    static const char* Name(Calculation::Pair pair)
    {
        return pair == Calculation::kPairAB ? "AB" : pair == Calculation::kPairBC ? "BC" : "AC";
    }

    bool CorrelatePair(Calculation::Pair pair, float distance, float velocity) override
    {
        // %g drops trailing zeros, so 1250.0f is logged as 1250, the form the expected logs are
        // written in.
        log << QString::asprintf("correlate %s %g %g", Name(pair), distance, velocity);
        m_correlated[pair] = pairs[pair].correlates;
        return pairs[pair].correlates;
    }
    bool GetFirstPeakPosition(Calculation::Pair pair, float& position) const override
    {
        // A peak is there only between a successful correlation and a discard of that pair; on
        // false, position is left unchanged.
        if (!m_correlated[pair] || !pairs[pair].peak)
            return false;
        position = *pairs[pair].peak;
        return true;
    }
    void DiscardPair(Calculation::Pair pair) override
    {
        // Logs a discard only when there is a correlation to drop. The log of FromBCFailedStops
        // therefore ends at the failed correlation, whether or not the calculation discards the
        // pair.
        if (m_correlated[pair])
            log << QString("discard ") + Name(pair);
        m_correlated[pair] = false;
    }
    float GetMeasuredVelocity(Calculation::Pair pair) const override { return pairs[pair].velocity; }
    void PlotCorrelation(Calculation::Pair pair) override { log << QString("plot ") + Name(pair); }
    bool ConfirmOutsidePeak(float position, char letter, float endZone) override
    {
        log << QString::asprintf("ask %g from %c zone %g", position, letter, endZone);
        return acceptOutsidePeak;
    }
    void ReportBothPeaksOutside(float positionAB, char letterAB, float endZoneAB, float positionBC, char letterBC,
                                float endZoneBC) override
    {
        log << QString::asprintf("both outside %g %c %g, %g %c %g", positionAB, letterAB, endZoneAB, positionBC,
                                 letterBC, endZoneBC);
    }
    void ReportNoPeak() override { log << "no peak"; }
    bool ConfirmVelocityOutsideRange(float velocity, float minimum, float maximum) override
    {
        log << QString::asprintf("outside range %g (%g - %g)", velocity, minimum, maximum);
        return acceptOutsideRange;
    }

private:
    std::array<bool, 3> m_correlated{};
};

struct Row
{
    const char* name;
    // 0 chooses the pair itself, starting with B-C; 1 and 2 take the velocity from B-C or A-B and
    // go on to the other pairs; 3 and 4 correlate A-B or B-C alone.
    int mode;
    PairScript ab;
    PairScript bc;
    bool acceptPeak;
    bool acceptRange;
    bool result;
    // Compared even where result is false, so a run that stops early needs an expected value too.
    bool fromBC;
    // Until a velocity is found, pairs are correlated with the maximum, 1500; after that with the
    // measured one, 1250. A-C spans 80 + 100 = 180. In AutomaticFallsBackOnABsEndZonePeak, B-C's
    // peak at 50 is in neither end zone, but A-B's at 78 lies past 80 - 4 = 76, so the velocity
    // comes from A-B and B-C is correlated again with it.
    QStringList log;
};

constexpr float kMax = 1500.0f;
const PairScript kFails{false, std::nullopt};
const PairScript kNoPeak{true, std::nullopt};
PairScript Peak(float position, float velocity = 1250.0f) { return {true, position, velocity}; }

// Distances A-B 80 and B-C 100, end zones 5 % (4 and 5), range 1000 ... 1500.
const std::vector<Row> kRows = {
    {"AutomaticTakesBCsEndZonePeakThenLocates", 0, Peak(30), Peak(3), true, true, true, true,
     {"correlate BC 100 1500", "plot BC", "correlate AB 80 1250", "plot AB", "correlate AC 180 1250", "plot AC"}},
    {"AutomaticFallsBackOnABsEndZonePeak", 0, Peak(78), Peak(50), true, true, true, false,
     {"correlate BC 100 1500", "correlate AB 80 1500", "discard BC", "plot AB", "correlate BC 100 1250", "plot BC",
      "correlate AC 180 1250", "plot AC"}},
    {"AutomaticWithBothPeaksOutsideDescribesBothAndStops", 0, Peak(50), Peak(70), true, true, false, false,
     {"correlate BC 100 1500", "correlate AB 80 1500", "both outside 30 B 4, 30 C 5", "discard BC"}},
    {"AutomaticAsksAboutBCWhenABHasNoPeak", 0, kNoPeak, Peak(70), true, true, true, true,
     {"correlate BC 100 1500", "correlate AB 80 1500", "ask 30 from C zone 5", "plot BC", "correlate AB 80 1250",
      "plot AB", "correlate AC 180 1250", "plot AC"}},
    {"AutomaticRefusedBCPeakStops", 0, kNoPeak, Peak(70), false, true, false, false,
     {"correlate BC 100 1500", "correlate AB 80 1500", "ask 30 from C zone 5", "discard BC"}},
    // The velocity comes from A-B; B-C fails again when it is to locate the leak.
    {"AutomaticGoesOnWithABWhenBCFails", 0, Peak(2), kFails, true, true, false, false,
     {"correlate BC 100 1500", "correlate AB 80 1500", "plot AB", "correlate BC 100 1250"}},
    {"AutomaticAsksAboutABWhenBCHasNoPeak", 0, Peak(40), kNoPeak, true, true, true, false,
     {"correlate BC 100 1500", "correlate AB 80 1500", "discard BC", "ask 40 from A zone 4", "plot AB",
      "correlate BC 100 1250", "plot BC", "correlate AC 180 1250", "plot AC"}},
    {"AutomaticWithoutAnyPeakSaysSo", 0, kNoPeak, kNoPeak, true, true, false, false,
     {"correlate BC 100 1500", "correlate AB 80 1500", "discard BC", "no peak"}},
    {"FromBCRefusedOutsidePeakStops", 1, Peak(3), Peak(70), false, true, false, true,
     {"correlate BC 100 1500", "ask 30 from C zone 5", "discard BC"}},
    {"FromBCAcceptedOutsidePeakGivesTheVelocity", 1, Peak(3), Peak(30), true, true, true, true,
     {"correlate BC 100 1500", "ask 30 from B zone 5", "plot BC", "correlate AB 80 1250", "plot AB",
      "correlate AC 180 1250", "plot AC"}},
    {"FromBCWithoutPeakSaysSo", 1, Peak(3), kNoPeak, true, true, false, true,
     {"correlate BC 100 1500", "no peak", "discard BC"}},
    {"FromBCFailedStops", 1, Peak(3), kFails, true, true, false, true, {"correlate BC 100 1500"}},
    {"FromABAsksFromTheNearerLogger", 2, Peak(60), Peak(50), true, true, true, false,
     {"correlate AB 80 1500", "ask 20 from B zone 4", "plot AB", "correlate BC 100 1250", "plot BC",
      "correlate AC 180 1250", "plot AC"}},
    {"OnlyABCorrelatesNothingElse", 3, Peak(79), Peak(50), true, true, true, false,
     {"correlate AB 80 1500", "plot AB"}},
    {"OnlyBCCorrelatesNothingElse", 4, Peak(30), Peak(99), true, true, true, true,
     {"correlate BC 100 1500", "plot BC"}},
    {"VelocityOutsideTheRangeRefused", 3, Peak(1, 2000.0f), kNoPeak, true, false, false, false,
     {"correlate AB 80 1500", "plot AB", "outside range 2000 (1000 - 1500)"}},
    {"VelocityOutsideTheRangeAccepted", 3, Peak(1, 900.0f), kNoPeak, true, true, true, false,
     {"correlate AB 80 1500", "plot AB", "outside range 900 (1000 - 1500)"}},
    {"AFailedFurtherPairEndsTheChain", 0, kFails, Peak(3), true, true, false, true,
     {"correlate BC 100 1500", "plot BC", "correlate AB 80 1250"}},
};

class VelocityWizardDecisions : public ::testing::TestWithParam<Row>
{
};

TEST_P(VelocityWizardDecisions, FollowTheTable)
{
    const Row& row = GetParam();
    ScriptedHost host;
    host.pairs[Calculation::kPairAB] = row.ab;
    host.pairs[Calculation::kPairBC] = row.bc;
    host.acceptOutsidePeak = row.acceptPeak;
    host.acceptOutsideRange = row.acceptRange;
    Calculation::Inputs inputs;
    inputs.mode = row.mode;
    inputs.distanceAB = 80.0f;
    inputs.distanceBC = 100.0f;
    inputs.endZonePercent = 5.0f;
    inputs.minimumVelocity = 1000.0f;
    inputs.maximumVelocity = kMax;
    Calculation calculation(inputs, host);
    EXPECT_EQ(calculation.Calculate(), row.result);
    EXPECT_EQ(host.log, row.log);
    EXPECT_EQ(calculation.IsVelocityFromBC(), row.fromBC);
}

// The row's name becomes part of the test's name, so gtest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, VelocityWizardDecisions, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(VelocityWizardCalculation, PositionsAreMeasuredFromTheNearerLogger)
{
    // 70 of 100 is past the middle, so it is given as 100 - 70 = 30 from C; at exactly 50 the
    // first logger, B, keeps it.
    EXPECT_EQ(Calculation::FromNearerLogger(70.0f, 100.0f, 'B', 'C').letter, 'C');
    EXPECT_FLOAT_EQ(Calculation::FromNearerLogger(70.0f, 100.0f, 'B', 'C').position, 30.0f);
    EXPECT_EQ(Calculation::FromNearerLogger(50.0f, 100.0f, 'B', 'C').letter, 'B');
    // A peak at 3 % of 100 with 5 % end zones lies in the first end zone.
    EXPECT_TRUE(Calculation::IsInEndZone(3.0f, 100.0f, Calculation::EndZone(5.0f, 100.0f)));
    // The border itself is outside: 5 is not in the first zone, while 95.5 is past 100 - 5 = 95
    // and lies in the second.
    EXPECT_FALSE(Calculation::IsInEndZone(5.0f, 100.0f, Calculation::EndZone(5.0f, 100.0f)));
    EXPECT_TRUE(Calculation::IsInEndZone(95.5f, 100.0f, Calculation::EndZone(5.0f, 100.0f)));
}

}
