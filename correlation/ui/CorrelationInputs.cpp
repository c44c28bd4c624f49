/*
 * Turns a recording and the program's settings into what a correlation worker takes: a sample view
 * that keeps its recording alive, and a filled set of peak-picking options.
 */
#include "correlation/ui/CorrelationInputs.h"

#include "common/AppSettings.h"
#include "document/Recording.h"

CCorrelationWorker::Samples AlignedSamples(const std::shared_ptr<const CRecording>& recording, std::size_t count)
{
    if (!recording)
        return {};
    // The buffer points at the sample array but holds the recording itself, so the array lives as
    // long as any copy of the buffer.
    CorrelationSamples::Buffer samples(recording, &recording->GetSamples());
    return CorrelationSamples(std::move(samples), recording->syncStartOffset, count);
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
