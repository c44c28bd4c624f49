#pragma once

#include "document/FrequencyBand.h"

#include <memory>
#include <vector>

class CCorrelationProgressDlg;
class CRecording;

// The auto-spectrum of one recording, got from the correlation worker by
// correlating the recording with itself: display spectrum 1 of the result.
namespace tw::correlation {

// The progress dialog of the spectrum windows: low resolution, no overlap, no
// window and no weighting (a weighting would whiten the very spectrum the
// windows show), over a pipe of 100 units at 1280 units per second. At 4800
// samples per second that pipe sizes the transform at 2 x 2048 points, so the
// spectrum holds 2048 values over 0 ... 2400 Hz.
std::unique_ptr<CCorrelationProgressDlg> MakeSpectrumDialog();

// Runs the recording through the dialog's worker as both channels of a pair,
// in the band, while the modal dialog shows. Returns the run's outcome
// (kCorrelationDone, kCorrelationFailed or kCorrelationCancelled); `spectrum`
// receives display spectrum 1 of this run when it is done and is emptied
// otherwise, so that a failed or cancelled run never passes on the spectrum
// of an earlier one.
int RunAutoSpectrum(CCorrelationProgressDlg& dialog, const std::shared_ptr<const CRecording>& recording,
                    FrequencyBand band, std::vector<float>& spectrum);

}
