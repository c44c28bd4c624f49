#pragma once

#include "correlation/CorrelationHost.h"
#include "correlation/CorrelationLookAhead.h"
#include "correlation/CorrelationRunEnd.h"
#include "correlation/CorrelationSamples.h"
#include "correlation/CrossCorrelator.h"
#include "correlation/PeakSettings.h"
#include "document/FrequencyBandArray.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// One background correlation job. It correlates the two recordings once per
// band and keeps the band whose first peak has the highest confidence.
//
// Its runs go to the program's correlation threads (CCorrelationThreadPool),
// one run of a worker at a time, in the order they were asked for; each run
// spreads its segments and bands over every free thread of the pool.
//
// A run never touches windows or the document: progress and the end of each
// run go out through the notification functions, called on a pool thread,
// whose owners forward them to their own thread (queued calls). Samples are
// held by shared ownership, so the job's owner may drop or replace its
// recordings while a run is in progress.
class CCorrelationWorker : public CCorrelationHost
{
public:
    using Samples = CorrelationSamples;
    using ProgressNotice = std::function<void(std::uint64_t runId, int percent)>;
    using EndNotice = std::function<void(const CorrelationRunEnd&)>;

    CCorrelationWorker(int mode, int overlap, int windowType, int weighting, bool midPeakSuppression);
    // Copies every parameter, the bands and the result of another worker.
    CCorrelationWorker(const CCorrelationWorker& other);
    CCorrelationWorker& operator=(const CCorrelationWorker&) = delete;
    // Cancels a run in progress and returns once it ended; runs asked for
    // and not yet begun never begin.
    ~CCorrelationWorker() override;

    // Called on a pool thread, or within StartWork for a run that a
    // look-ahead has already made. Set them while no run is in progress.
    void SetNotifications(ProgressNotice progress, EndNotice end);

    // Both recordings are read for sampleCount samples, never more than
    // either holds (from its offset).
    void SetRecordings(Samples recording1, Samples recording2, int sampleCount, float sampleRate);
    // Length in the job's length unit, velocity in that unit per second.
    // useLayoutPath and material tell the caller where the pipe came from
    // (material -1 stands for material 2).
    void SetPipe(float pipeLength, float soundVelocity, bool useLayoutPath, int material);
    // 1 high resolution (every segment), anything else low.
    void SetMode(int mode);
    // The settings a correlation window's bar hands over between runs:
    // overlap percent, window type and weighting.
    void SetSegmentSettings(int overlap, int windowType, int weighting);
    // Replaces the bands by one, its upper limit clamped to half the rate.
    void SetBand(FrequencyBand band);
    // Replaces the bands by the list, upper limits clamped to half the rate
    // in the given list itself.
    void SetBands(CFrequencyBandArray& bands);
    void SetMidPeakSuppression(bool on);
    void SetAttenuationCount(int count);
    void SetPeakSettings(const PeakSettings& settings);

    // The runs asked for from now on take their result from the look-ahead
    // run of the ticket (worked out there or here, see
    // CCorrelationLookAhead::Obtain) while this worker's settings are the
    // ones that run was queued with; a null ticket for none.
    void SetLookAhead(CCorrelationLookAhead::Ticket ticket);
    // Whether a run of the other worker's present settings is a run of this
    // worker's: the same samples, parameters, bands and peak settings.
    bool HasSameRunAs(const CCorrelationWorker& other) const;

    // Asks for one run. Returns the run's identity, which its notices carry,
    // or 0 when there is no thread to run it.
    std::uint64_t StartWork();
    // Makes a run of the present settings on the calling thread and returns
    // its end; the end notice is not sent. Cancel stops it.
    CorrelationRunEnd RunNow();
    // Stops the run in progress or waiting (if any). Later runs are not
    // affected.
    void Cancel();

    // The index of the best of the confidences of the bands' first peaks: the
    // highest wins, a later band winning a tie, and band 0 when none is above 0.
    static int BestBand(const std::vector<float>& confidences);

    // The last successful run's correlator, null before one.
    std::shared_ptr<const CCrossCorrelator> GetResult() const;
    bool GetDelay(int index, int kind, float& seconds) const;
    bool GetFrequency(int bin, std::int16_t& hertz) const;
    float GetVelocity() const;

    int GetProgress() const { return m_progress.load(); }
    int GetFftHalfLength() const;
    int GetSegmentCount() const;
    float GetPipeLength() const;
    float GetSoundVelocity() const;
    bool GetUseLayoutPath() const;
    int GetMaterial() const;
    int GetMode() const;
    int GetOverlap() const;
    int GetWindowType() const;
    int GetWeighting() const;
    // Whether runs can be made: the program has correlation threads, or
    // makes them now.
    bool HasThread() const;
    // Why the program has no correlation thread.
    static CorrelationShortage WhyNoThread();

    // CCorrelationHost, for the correlators of a run.
    void SetProgress(int percent) override;
    bool IsStopRequested() override;
    void SignalDone() override;

protected:
    // Cancels a run in progress, waits for its end and lets no further run
    // begin. A class that overrides the host operations calls it first in its
    // destructor, so no run calls into a part already destroyed.
    void StopThread();

private:
    // Everything a run reads, copied at its start so the owner's later
    // changes cannot reach a run in progress.
    struct Job
    {
        Samples recording1;
        Samples recording2;
        int sampleCount = 0;
        CorrelationParameters parameters;
        int mode = 0;
        CFrequencyBandArray bands;
        PeakSettings peakSettings;
        int fftHalfLength = 0;
        CCorrelationLookAhead::Ticket lookAhead;

        // The same run, wherever it is taken from.
        bool SameRun(const Job& other) const;
    };

    // Whether runs posted to the pool may still touch the worker, and how
    // many are doing so; shared with the posted runs, which may outlive it.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable idle;
        bool open = true;
        int active = 0;
    };

    // Runs every run asked for until none is waiting; a second call while
    // one is running leaves the waiting runs to it.
    void RunPending();
    // The end of the current run of the job, its result kept as the
    // worker's; the look-ahead's run when the job has one.
    CorrelationRunEnd RunJob(const Job& job);
    CorrelationRunEnd RunOwn(const Job& job);
    CorrelationRunResult Run(const Job& job);
    CorrelationRunResult RunBands(const Job& job, std::vector<CCrossCorrelator>& correlators,
                                  std::vector<float>& confidences);
    void Recompute();
    int ClampedHigh(int high) const;

    mutable std::mutex m_mutex;
    bool m_running = false;                // a pool thread is taking this worker's runs
    std::uint64_t m_lastRunId = 0;         // the latest run asked for
    std::uint64_t m_pendingRunId = 0;      // a run asked for and not yet begun
    std::atomic<std::uint64_t> m_cancelledRunId{0};
    std::atomic<std::uint64_t> m_currentRunId{0};
    std::atomic<bool> m_quitting{false};

    Job m_job;
    bool m_useLayoutPath = true;
    int m_material = 0;
    std::shared_ptr<const CCrossCorrelator> m_result;
    ProgressNotice m_progressNotice;
    EndNotice m_endNotice;
    std::atomic<int> m_progress{0};
    // The last percentage told in the current run: a notice goes out only
    // when it changes.
    int m_toldProgress = -1;

    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};
