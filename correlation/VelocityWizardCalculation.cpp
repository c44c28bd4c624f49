/*
 * Decides which neighbouring pair of the three loggers yields the sound velocity, then correlates
 * the remaining pairs with it. Calculate picks the source pair through VelocityFromBC and
 * VelocityFromAB, reads and plots its result, has the velocity accepted and, in the three-logger
 * modes, hands over to CorrelateTheOthers. The host holds the correlations, so a pair is
 * correlated before its peak or velocity is asked for. m_velocityFromBC carries the choice between
 * the steps, and in automatic mode m_haveBC, with its position and end zone, carries B-C's peak
 * into the A-B step.
 */
#include "correlation/VelocityWizardCalculation.h"

#include <initializer_list>

CVelocityWizardCalculation::CVelocityWizardCalculation(const Inputs& inputs, Host& host)
    : m_inputs(inputs), m_host(host)
{
}

CVelocityWizardCalculation::NearerLogger CVelocityWizardCalculation::FromNearerLogger(float position,
                                                                                       float distance, char first,
                                                                                       char second)
{
    // A peak exactly in the middle is measured from the first logger. Over a distance of 100,
    // position 70 becomes 30 from the second.
    if (position > distance / 2.0f)
        return {distance - position, second};
    return {position, first};
}

float CVelocityWizardCalculation::Distance(Pair pair) const
{
    switch (pair) {
    case kPairAB:
        return m_inputs.distanceAB;
    case kPairBC:
        return m_inputs.distanceBC;
    default:
        return m_inputs.distanceAB + m_inputs.distanceBC;
    }
}

bool CVelocityWizardCalculation::CheckEndZone(Pair pair, float& position, float& endZone) const
{
    const float distance = Distance(pair);
    // Set before the peak is looked up, so the caller has the end zone even without a peak. With
    // 10 percent of 80 it is 8, and positions below 8 or above 72 lie in a zone.
    endZone = EndZone(m_inputs.endZonePercent, distance);
    position = 0.0f;
    if (!m_host.GetFirstPeakPosition(pair, position)) {
        // Whatever a failed lookup wrote is dropped, because the callers take 0 to mean no peak.
        position = 0.0f;
        return false;
    }
    return IsInEndZone(position, distance, endZone);
}

bool CVelocityWizardCalculation::AskAboutPeak(Pair pair, float position, float endZone)
{
    const NearerLogger nearer = pair == kPairAB ? FromNearerLogger(position, Distance(pair), 'A', 'B')
                                                : FromNearerLogger(position, Distance(pair), 'B', 'C');
    return m_host.ConfirmOutsidePeak(nearer.position, nearer.letter, endZone);
}

bool CVelocityWizardCalculation::Calculate()
{
    const int mode = m_inputs.mode;
    m_velocityFromBC = mode == kModeFromBC || mode == kModeOnlyBC;
    m_hasVelocity = false;
    m_haveBC = false;

    bool velocityPairChosen = false;
    // The modes that start from A-B, and any value outside the enum, skip B-C altogether.
    if (mode == kModeAutomatic || mode == kModeFromBC || mode == kModeOnlyBC) {
        const Step step = VelocityFromBC();
        if (step == Step::Stop)
            return false;
        velocityPairChosen = step == Step::Done;
    }
    if (!velocityPairChosen && !VelocityFromAB())
        return false;

    const Pair velocityPair = m_velocityFromBC ? kPairBC : kPairAB;
    m_velocity = m_host.GetMeasuredVelocity(velocityPair);
    // Set once a velocity is measured, so it stays true when the user then turns the velocity down
    // or a later pair fails.
    m_hasVelocity = true;
    m_host.PlotCorrelation(velocityPair);
    if (!AcceptVelocity())
        return false;
    if (mode == kModeOnlyAB || mode == kModeOnlyBC)
        return true;
    return CorrelateTheOthers();
}

// The B-C pair first (automatic mode and the modes that take the velocity
// from it), correlated at the material's largest velocity.
CVelocityWizardCalculation::Step CVelocityWizardCalculation::VelocityFromBC()
{
    const bool automatic = m_inputs.mode == kModeAutomatic;
    // In automatic mode a B-C run without a result does not end the calculation, since A-B may
    // still give the velocity.
    if (!m_host.CorrelatePair(kPairBC, m_inputs.distanceBC, m_inputs.maximumVelocity))
        return automatic ? Step::TryAB : Step::Stop;
    float position = 0.0f;
    float endZone = 0.0f;
    if (CheckEndZone(kPairBC, position, endZone)) {
        m_velocityFromBC = true;
        return Step::Done;
    }
    if (automatic) {
        // Kept for the questions once A-B is known.
        m_haveBC = true;
        m_positionBC = position;
        m_endZoneBC = endZone;
        return Step::TryAB;
    }
    // A position above 0 means a peak outside both end zones, which is used only if the user
    // agrees.
    if (position > 0.0f) {
        if (AskAboutPeak(kPairBC, position, endZone)) {
            m_velocityFromBC = true;
            return Step::Done;
        }
    } else {
        m_host.ReportNoPeak();
    }
    // Reached after a No as well as after a missing peak.
    m_host.DiscardPair(kPairBC);
    return Step::Stop;
}

// The A-B pair: the modes that take the velocity from it, and automatic mode
// when B-C's peak was not in an end zone. Automatic mode may still fall back
// on B-C's peak when the user accepts it.
bool CVelocityWizardCalculation::VelocityFromAB()
{
    const bool automatic = m_inputs.mode == kModeAutomatic;
    m_velocityFromBC = false;
    const bool correlated = m_host.CorrelatePair(kPairAB, m_inputs.distanceAB, m_inputs.maximumVelocity);
    float positionAB = 0.0f;
    float endZoneAB = EndZone(m_inputs.endZonePercent, m_inputs.distanceAB);
    if (correlated && CheckEndZone(kPairAB, positionAB, endZoneAB)) {
        if (automatic)
            m_host.DiscardPair(kPairBC);
        return true;
    }

    // A-B gave no end-zone peak, but B-C left one outside its zones. If A-B has such a peak too,
    // neither is preferred and the run ends without a question. Otherwise B-C's is the only
    // candidate, and the user decides.
    if (automatic && m_haveBC && m_positionBC > 0.0f) {
        if (correlated && positionAB > 0.0f) {
            const NearerLogger ab = FromNearerLogger(positionAB, m_inputs.distanceAB, 'A', 'B');
            const NearerLogger bc = FromNearerLogger(m_positionBC, m_inputs.distanceBC, 'B', 'C');
            m_host.ReportBothPeaksOutside(ab.position, ab.letter, endZoneAB, bc.position, bc.letter, m_endZoneBC);
            m_host.DiscardPair(kPairBC);
            return false;
        }
        if (AskAboutPeak(kPairBC, m_positionBC, m_endZoneBC)) {
            m_velocityFromBC = true;
            return true;
        }
        m_host.DiscardPair(kPairBC);
        return false;
    }

    if (automatic)
        m_host.DiscardPair(kPairBC);
    // A failed correlation was reported already; a cancelled one is silent.
    if (!correlated)
        return false;
    if (positionAB > 0.0f)
        return AskAboutPeak(kPairAB, positionAB, endZoneAB);
    m_host.ReportNoPeak();
    return false;
}

bool CVelocityWizardCalculation::AcceptVelocity()
{
    // Both bounds belong to the range. A NaN fails these comparisons, so it is put to the user as
    // well.
    if (m_velocity >= m_inputs.minimumVelocity && m_velocity <= m_inputs.maximumVelocity)
        return true;
    return m_host.ConfirmVelocityOutsideRange(m_velocity, m_inputs.minimumVelocity, m_inputs.maximumVelocity);
}

// With the velocity known, the pair that holds the leak and the outer pair
// A-C locate it.
bool CVelocityWizardCalculation::CorrelateTheOthers()
{
    // The source pair keeps its first correlation. In automatic mode A-B may already have been
    // tried at the largest velocity; it is correlated again here at the measured one.
    const Pair other = m_velocityFromBC ? kPairAB : kPairBC;
    for (const Pair pair : {other, kPairAC}) {
        if (!m_host.CorrelatePair(pair, Distance(pair), m_velocity))
            return false;
        m_host.PlotCorrelation(pair);
    }
    return true;
}
