#pragma once

// The settings that peak picking reads, named after the configuration keys
// they come from. The caller reads them when the peaks are picked.
struct PeakSettings
{
    // "Peak Detection Method": 0 percentage threshold, 1 number of peaks,
    // any other value the strongest peak only.
    int peakDetectionMethod = 1;
    // "Peak Detection Threshold": percent of the strongest peak that a further
    // peak must reach (method 0).
    int peakDetectionThreshold = 60;
    // "Peak Detection Number of Peaks" (method 1).
    int peakDetectionNumberOfPeaks = 1;
    // "Midpeak Width (secs)": width of the lag-0 region that mid-peak
    // suppression quarters, seconds.
    float midpeakWidthSecs = 0.01f;
    // "Normal Peak Width (secs)": width of the region around a strong peak
    // that peak attenuation quarters, seconds.
    float normalPeakWidthSecs = 0.01f;

    bool operator==(const PeakSettings&) const = default;
};
