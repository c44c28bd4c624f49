/*
 * Keeps two groups of settings as tuples and compares them later with the settings passed in. The
 * constructor has to run before the settings are edited, because its copies are the only record of
 * the old values. Both sides of a comparison come from the same helper, which keeps their fields
 * in the same order.
 */
#include "app/OptionsChanges.h"

#include "common/AppSettings.h"

COptionsChanges::COptionsChanges(const CAppSettings& before)
    : m_peak(PeakSettingsOf(before)), m_markers(MarkerSettingsOf(before))
{
}

bool COptionsChanges::PeakSettingsChanged(const CAppSettings& after) const
{
    return PeakSettingsOf(after) != m_peak;
}

bool COptionsChanges::MarkerSettingsChanged(const CAppSettings& after) const
{
    return MarkerSettingsOf(after) != m_markers;
}

COptionsChanges::PeakSettings COptionsChanges::PeakSettingsOf(const CAppSettings& settings)
{
    // Values go in by place, so a field added here needs its place in PeakSettings too.
    return {settings.peakDetectionMethod, settings.peakDetectionThreshold, settings.peakDetectionNumberOfPeaks,
            settings.midPeakSuppression,  settings.midpeakWidthSecs,       settings.normalPeakWidthSecs};
}

COptionsChanges::MarkerSettings COptionsChanges::MarkerSettingsOf(const CAppSettings& settings)
{
    return {settings.leakLocationRangeEnable, settings.leakLocationRangeFrom, settings.leakLocationRangeTo,
            settings.leakLocationRangeRgb,    settings.outOfBracketsEnable,   settings.outOfBracketsPercent,
            settings.outOfBracketsRgb,        settings.displayThresholdOnGraph};
}
