#include "correlation/ui/CorrelationInputs.h"

#include "common/AppSettings.h"
#include "document/Recording.h"

#include <algorithm>

CCorrelationWorker::Samples AlignedSamples(const CRecording& recording, std::size_t count)
{
    const std::vector<qint16>& samples = recording.GetSamples();
    const std::size_t start = std::min<std::size_t>(recording.syncStartOffset, samples.size());
    const std::size_t end = start + std::min(count, samples.size() - start);
    return std::make_shared<const std::vector<std::int16_t>>(samples.begin() + std::ptrdiff_t(start),
                                                             samples.begin() + std::ptrdiff_t(end));
}

PeakSettings PeakSettingsFromProgram()
{
    PeakSettings peaks;
    if (const CAppSettings* settings = GetAppSettings()) {
        peaks.peakDetectionMethod = settings->peakDetectionMethod;
        peaks.peakDetectionThreshold = settings->peakDetectionThreshold;
        peaks.peakDetectionNumberOfPeaks = settings->peakDetectionNumberOfPeaks;
        peaks.midpeakWidthSecs = settings->midpeakWidthSecs;
        peaks.normalPeakWidthSecs = settings->normalPeakWidthSecs;
    }
    return peaks;
}
