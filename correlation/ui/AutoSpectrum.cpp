/*
 * Gets a recording's spectrum by having the correlation worker correlate the recording with
 * itself. The dialog made by MakeSpectrumDialog already holds the pipe, and RunAutoSpectrum adds
 * the recording and the band before each run, so one dialog can serve several recordings.
 */
#include "correlation/ui/AutoSpectrum.h"

#include "correlation/ui/CorrelationProgressDlg.h"
#include "document/Recording.h"

namespace tw::correlation {

namespace {

constexpr float kPipeLength = 100.0f;
constexpr float kSoundVelocity = 1280.0f;

}

std::unique_ptr<CCorrelationProgressDlg> MakeSpectrumDialog()
{
    // Mode 0, overlap 0, window 0, weighting 0.
    auto dialog = std::make_unique<CCorrelationProgressDlg>(std::make_unique<CCorrelationWorker>(0, 0, 0, 0, false));
    dialog->GetWorker().SetPipe(kPipeLength, kSoundVelocity, true, -1);
    return dialog;
}

int RunAutoSpectrum(CCorrelationProgressDlg& dialog, const std::shared_ptr<const CRecording>& recording,
                    FrequencyBand band, std::vector<float>& spectrum)
{
    // Emptied before the first return, so no early exit leaves old values behind.
    spectrum.clear();
    if (!recording)
        return kCorrelationFailed;
    // The worker shares the recording's samples for as long as it needs them.
    const CCorrelationWorker::Samples samples(recording, &recording->GetSamples());
    CCorrelationWorker& worker = dialog.GetWorker();
    worker.SetRecordings(samples, samples, int(recording->params.recordingSamples),
                         float(recording->params.sampleFrequency));
    worker.SetBand(band);
    const int outcome = dialog.RunCorrelation();
    if (outcome != kCorrelationDone)
        return outcome;
    // A finished run without a result still returns kCorrelationDone, with the spectrum empty.
    if (const auto result = worker.GetResult())
        spectrum = result->GetDisplaySpectrum1();
    return outcome;
}

}
