#pragma once

// The decisions of the velocity wizard. Three loggers A, B and C lie in a row
// along one pipe. A leak between A and B reaches C only through B, so the
// pair B-C hears the noise arrive from beyond one of its ends: the delay of
// its correlation peak is the whole travel time from B to C, and the sound
// velocity is the B-C distance over that delay. The same holds for A-B when
// the leak lies between B and C. A pair's correlation curve only covers the
// lags the pipe allows at the largest velocity of the material, so such a
// peak shows at one end of the curve: in an "end zone" (the first or last
// "Out of Brackets Percent" of the pair's distance).
//
// The calculation asks its host to run the correlations and the questions;
// it decides which pair gives the velocity and which pairs are correlated
// with it afterwards.
class CVelocityWizardCalculation
{
public:
    enum Mode {
        kModeAutomatic = 0,  // A, B, C: B-C's end-zone peak, else A-B's
        kModeFromBC = 1,     // A, B, C: the velocity from B-C
        kModeFromAB = 2,     // A, B, C: the velocity from A-B
        kModeOnlyAB = 3,     // A and B only
        kModeOnlyBC = 4,     // B and C only
    };
    enum Pair { kPairAB = 0, kPairBC = 1, kPairAC = 2 };

    // What the calculation needs of the wizard's window.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Correlates the pair (a new correlation each time) over the distance
        // at the velocity; false, after telling the user why (nothing when
        // cancelled), when it gave no result.
        virtual bool CorrelatePair(Pair pair, float distance, float velocity) = 0;
        // The position along the pair's pipe of its result's first peak;
        // false when the pair has no result or the result no peak.
        virtual bool GetFirstPeakPosition(Pair pair, float& position) const = 0;
        // Drops the pair's correlation: it is not the one in use.
        virtual void DiscardPair(Pair pair) = 0;
        // The velocity the pair's strongest lag implies over its distance.
        virtual float GetMeasuredVelocity(Pair pair) const = 0;
        virtual void PlotCorrelation(Pair pair) = 0;
        // "The peak lies at `position` from logger `letter`, outside the end
        // zones of `endZone`: use it?"; true for Yes.
        virtual bool ConfirmOutsidePeak(float position, char letter, float endZone) = 0;
        // Neither pair's peak lies in an end zone: both are described, with
        // the letters of the loggers they are measured from, and the
        // calculation stops.
        virtual void ReportBothPeaksOutside(float positionAB, char letterAB, float endZoneAB, float positionBC,
                                            char letterBC, float endZoneBC) = 0;
        // The correlation found no peak to take the velocity from.
        virtual void ReportNoPeak() = 0;
        // The measured velocity lies outside the material's range: use it
        // anyway? true for Yes.
        virtual bool ConfirmVelocityOutsideRange(float velocity, float minimum, float maximum) = 0;
    };

    struct Inputs
    {
        int mode = kModeAutomatic;
        float distanceAB = 0.0f;
        float distanceBC = 0.0f;
        // "Out of Brackets Percent".
        float endZonePercent = 0.0f;
        // The material's velocity range; the pairs are first correlated at
        // its maximum, so that the curve holds every lag the pipe allows.
        float minimumVelocity = 0.0f;
        float maximumVelocity = 0.0f;
    };

    // A peak position measured from the nearer logger of its pair: from the
    // first logger when it lies in the first half, else from the second.
    struct NearerLogger
    {
        float position = 0.0f;
        char letter = ' ';
    };
    static NearerLogger FromNearerLogger(float position, float distance, char first, char second);

    // "Out of Brackets Percent" of the distance.
    static float EndZone(float percent, float distance) { return percent * distance * 0.01f; }
    // Whether a peak position lies in either end zone of the distance.
    static bool IsInEndZone(float position, float distance, float endZone)
    {
        return position < endZone || position > distance - endZone;
    }

    CVelocityWizardCalculation(const Inputs& inputs, Host& host);

    // Runs the whole calculation: true when a velocity was measured (and
    // accepted) and every further pair the mode asks for was correlated.
    bool Calculate();

    // 1 when the velocity came from B-C, 0 when from A-B.
    bool IsVelocityFromBC() const { return m_velocityFromBC; }
    float GetVelocity() const { return m_velocity; }
    bool HasVelocity() const { return m_hasVelocity; }

private:
    enum class Step { Done, TryAB, Stop };

    float Distance(Pair pair) const;
    // Whether the pair's first peak lies in an end zone; its position (0
    // without a peak) and the end zone are returned.
    bool CheckEndZone(Pair pair, float& position, float& endZone) const;
    Step VelocityFromBC();
    bool VelocityFromAB();
    bool AskAboutPeak(Pair pair, float position, float endZone);
    bool AcceptVelocity();
    bool CorrelateTheOthers();

    Inputs m_inputs;
    Host& m_host;
    bool m_velocityFromBC = false;
    float m_velocity = 0.0f;
    bool m_hasVelocity = false;
    // The B-C result kept for the questions of automatic mode.
    bool m_haveBC = false;
    float m_positionBC = 0.0f;
    float m_endZoneBC = 0.0f;
};
