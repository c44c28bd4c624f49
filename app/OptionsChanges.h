#pragma once

#include <QtGlobal>

#include <tuple>

class CAppSettings;

// What the open job's windows must hear of after the Options sheet was
// confirmed: the settings are remembered before the sheet opens and compared
// with what it left. Peak settings change the correlation curves themselves;
// marker settings only how leak positions are marked on graphs and layouts.
// The marker background colours are drawn from the settings at every paint,
// so they are not compared.
class COptionsChanges
{
public:
    explicit COptionsChanges(const CAppSettings& before);

    // Method, threshold, number of peaks, mid-peak suppression and the two
    // widths, compared as exact floating-point values.
    bool PeakSettingsChanged(const CAppSettings& after) const;
    // The leak location range and out-of-brackets markers, and whether the
    // threshold is drawn on correlation graphs.
    bool MarkerSettingsChanged(const CAppSettings& after) const;

private:
    using PeakSettings = std::tuple<qint32, qint32, qint32, qint32, float, float>;
    using MarkerSettings = std::tuple<qint32, qint32, qint32, qint32, qint32, qint32, qint32, qint32>;
    static PeakSettings PeakSettingsOf(const CAppSettings& settings);
    static MarkerSettings MarkerSettingsOf(const CAppSettings& settings);

    PeakSettings m_peak;
    MarkerSettings m_markers;
};
