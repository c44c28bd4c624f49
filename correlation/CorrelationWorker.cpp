/*
 * Runs cross-correlations in the background for an owner that changes settings meanwhile. Setters
 * edit m_job under m_mutex; StartWork numbers a run and posts it to the shared pool, where
 * RunPending copies the job and passes it through RunJob, RunOwn and Run. Run prepares the
 * segments once, works out the bands in parallel and publishes the best correlator in m_result.
 * Stops are seen by comparing run ids, and the gate keeps posted runs from touching a destroyed
 * worker.
 */
#include "correlation/CorrelationWorker.h"

#include "correlation/CorrelationSizing.h"
#include "correlation/CorrelationThreadPool.h"

#include <algorithm>
#include <new>

// N is not worked out here: it stays 0, at which Run fails, until a setter calls Recompute.
CCorrelationWorker::CCorrelationWorker(int mode, int overlap, int windowType, int weighting,
                                       bool midPeakSuppression)
{
    m_job.mode = mode;
    m_job.parameters.overlap = overlap;
    m_job.parameters.windowType = windowType;
    m_job.parameters.weighting = weighting;
    m_job.parameters.midPeakSuppression = midPeakSuppression;
}

// Run ids, notifications and the gate are not copied: the copy starts with no run waiting and
// tells nobody until SetNotifications is called on it. A look-ahead ticket does come along, as
// part of the job.
CCorrelationWorker::CCorrelationWorker(const CCorrelationWorker& other)
    : CCorrelationHost()
{
    {
        std::lock_guard lock(other.m_mutex);
        m_job = other.m_job;
        m_useLayoutPath = other.m_useLayoutPath;
        m_material = other.m_material;
        m_result = other.m_result;
    }
    m_progress = other.m_progress.load();
}

CCorrelationWorker::~CCorrelationWorker()
{
    StopThread();
}

void CCorrelationWorker::StopThread()
{
    // Set before the wait, so that a run in progress sees it through IsStopRequested and ends
    // early. Closing the gate then turns away posted runs that have not begun. The wait covers
    // runs begun by the pool, not a RunNow on another thread. Calling this from a notice on a pool
    // thread would wait for itself. A second call finds nothing active and returns.
    m_quitting = true;
    std::unique_lock lock(m_gate->mutex);
    m_gate->open = false;
    m_gate->idle.wait(lock, [this] { return m_gate->active == 0; });
}

bool CCorrelationWorker::HasThread() const
{
    return CCorrelationThreadPool::Shared().StartMissingThreads();
}

CorrelationShortage CCorrelationWorker::WhyNoThread()
{
    return CCorrelationThreadPool::Shared().GetLastRefusal() == tw::memory::ThreadRefusal::ProcessLimit
               ? CorrelationShortage::NoThreadProcessLimit
               : CorrelationShortage::NoThreadMemory;
}

void CCorrelationWorker::SetNotifications(ProgressNotice progress, EndNotice end)
{
    std::lock_guard lock(m_mutex);
    m_progressNotice = std::move(progress);
    m_endNotice = std::move(end);
}

void CCorrelationWorker::SetRecordings(Samples recording1, Samples recording2, int sampleCount,
                                       float sampleRate)
{
    std::lock_guard lock(m_mutex);
    m_job.recording1 = std::move(recording1);
    m_job.recording2 = std::move(recording2);
    m_job.sampleCount = sampleCount;
    m_job.parameters.sampleRate = sampleRate;
    // Every setter that changes a value N or the segment count depends on ends with this call,
    // made while m_mutex is still held, so that a job copied by a run never has sizes that do not
    // match its settings.
    Recompute();
}

void CCorrelationWorker::SetPipe(float pipeLength, float soundVelocity, bool useLayoutPath, int material)
{
    std::lock_guard lock(m_mutex);
    m_job.parameters.pipeLength = pipeLength;
    m_job.parameters.soundVelocity = soundVelocity;
    m_useLayoutPath = useLayoutPath;
    m_material = material;
    Recompute();
}

void CCorrelationWorker::SetMode(int mode)
{
    std::lock_guard lock(m_mutex);
    m_job.mode = mode;
    Recompute();
}

void CCorrelationWorker::SetSegmentSettings(int overlap, int windowType, int weighting)
{
    std::lock_guard lock(m_mutex);
    m_job.parameters.overlap = overlap;
    m_job.parameters.windowType = windowType;
    m_job.parameters.weighting = weighting;
    Recompute();
}

// N from the pipe and the rate; the segments that fit the recordings at N,
// reduced by the resolution rule.
void CCorrelationWorker::Recompute()
{
    // 100 m at 1250 m/s and 4800 Hz give 384 lags and N = 2048. With 96000 samples at 50% overlap,
    // 192000 / 2048 - 1 = 92 segments fit; mode 1 keeps them all, other modes 2, or 3 with
    // weighting 5. The caller holds m_mutex.
    CorrelationParameters& parameters = m_job.parameters;
    m_job.fftHalfLength = CorrelationSizing::FftHalfLength(parameters.pipeLength, parameters.soundVelocity,
                                                           parameters.sampleRate);
    parameters.fftHalfLength = m_job.fftHalfLength;
    const int segments =
        CorrelationSizing::SegmentCount(m_job.sampleCount, m_job.fftHalfLength, parameters.overlap);
    parameters.segmentCount = CorrelationSizing::ResolvedSegmentCount(segments, m_job.mode, parameters.weighting);
}

// A band cannot reach above half the sample rate (whole hertz).
int CCorrelationWorker::ClampedHigh(int high) const
{
    // 4801 Hz gives 2400. The rate is the one stored now, and SetRecordings does not clamp the
    // bands again, so the recordings have to be set before the bands.
    const int limit = int(m_job.parameters.sampleRate) / 2;
    return high > limit ? limit : high;
}

void CCorrelationWorker::SetBand(FrequencyBand band)
{
    std::lock_guard lock(m_mutex);
    band.high = ClampedHigh(band.high);
    m_job.bands.RemoveAll();
    m_job.bands.Add(band);
}

void CCorrelationWorker::SetBands(CFrequencyBandArray& bands)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < bands.GetSize(); ++i)
        bands[i].high = ClampedHigh(bands[i].high);
    m_job.bands = bands;
}

void CCorrelationWorker::SetMidPeakSuppression(bool on)
{
    std::lock_guard lock(m_mutex);
    // Neither N nor the segment count depends on this, nor on the attenuation count or the peak
    // settings, so these setters need no Recompute.
    m_job.parameters.midPeakSuppression = on;
}

void CCorrelationWorker::SetAttenuationCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_job.parameters.attenuationCount = count;
}

void CCorrelationWorker::SetPeakSettings(const PeakSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_job.peakSettings = settings;
}

void CCorrelationWorker::SetLookAhead(CCorrelationLookAhead::Ticket ticket)
{
    std::lock_guard lock(m_mutex);
    m_job.lookAhead = std::move(ticket);
}

bool CCorrelationWorker::Job::SameRun(const Job& other) const
{
    // The look-ahead ticket is left out: it says where a result may be taken from, not what is
    // computed.
    return recording1 == other.recording1 && recording2 == other.recording2 && sampleCount == other.sampleCount
           && parameters == other.parameters && mode == other.mode && bands == other.bands
           && peakSettings == other.peakSettings && fftHalfLength == other.fftHalfLength;
}

bool CCorrelationWorker::HasSameRunAs(const CCorrelationWorker& other) const
{
    // Needed before the lock below, which would otherwise take the same mutex twice.
    if (this == &other)
        return true;
    // Takes both mutexes without deadlock, even when two threads compare the same two workers in
    // opposite order.
    std::scoped_lock lock(m_mutex, other.m_mutex);
    return m_job.SameRun(other.m_job);
}

std::uint64_t CCorrelationWorker::StartWork()
{
    if (m_quitting || !HasThread())
        return 0;
    std::uint64_t runId = 0;
    CCorrelationLookAhead::Ticket ticket;
    {
        std::lock_guard lock(m_mutex);
        runId = ++m_lastRunId;
        // There is one slot, not a queue: if runs 5 and 6 are asked for before either begins, only
        // 6 is run, and the second posted call finds nothing pending. Ids start at 1, which leaves
        // 0 free to mean none.
        m_pendingRunId = runId;
        // Copied so that IsMadeFor is called without m_mutex: it is handed this worker, and the
        // mutex is not recursive.
        ticket = m_job.lookAhead;
    }
    // A run the look-ahead has made is only taken over: no thread need come
    // free for that. A run of this worker in progress takes it instead.
    if (ticket && ticket.lookAhead->IsMadeFor(*ticket.run, *this)) {
        // Runs on the caller's thread, so the notices may arrive before StartWork has returned the
        // id they carry.
        RunPending();
        return runId;
    }
    // The gate is captured by shared ownership because the posted call may outlive the worker; it
    // may use this only after finding the gate open. Checking and counting under one lock means
    // StopThread either sees the run as active or the run sees the gate closed.
    const bool posted = CCorrelationThreadPool::Shared().Post([gate = m_gate, this] {
        {
            std::lock_guard lock(gate->mutex);
            if (!gate->open)
                return;
            ++gate->active;
        }
        RunPending();
        std::lock_guard lock(gate->mutex);
        if (--gate->active == 0)
            gate->idle.notify_all();
    });
    return posted ? runId : 0;
}

void CCorrelationWorker::Cancel()
{
    std::lock_guard lock(m_mutex);
    // Stores an id instead of raising a flag, so nothing has to be reset: a run asked for later
    // has a higher id and does not match.
    m_cancelledRunId = m_lastRunId;
}

int CCorrelationWorker::BestBand(const std::vector<float>& confidences)
{
    int best = 0;
    float bestConfidence = 0.0f;
    for (std::size_t i = 0; i < confidences.size(); ++i) {
        // With 0.4, 0.7 and 0.7 the result is 2. A NaN or negative confidence fails the comparison
        // and is passed over.
        if (confidences[i] >= bestConfidence) {
            bestConfidence = confidences[i];
            best = int(i);
        }
    }
    return best;
}

std::shared_ptr<const CCrossCorrelator> CCorrelationWorker::GetResult() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

bool CCorrelationWorker::GetDelay(int index, int kind, float& seconds) const
{
    // The local pointer keeps the correlator alive while it is read, even if a run replaces
    // m_result meanwhile.
    const auto result = GetResult();
    return result && result->GetDelay(index, kind, seconds);
}

bool CCorrelationWorker::GetFrequency(int bin, std::int16_t& hertz) const
{
    const auto result = GetResult();
    return result && result->GetFrequency(bin, hertz);
}

float CCorrelationWorker::GetVelocity() const
{
    const auto result = GetResult();
    return result ? result->GetVelocity() : 0.0f;
}

int CCorrelationWorker::GetFftHalfLength() const
{
    std::lock_guard lock(m_mutex);
    return m_job.fftHalfLength;
}

int CCorrelationWorker::GetSegmentCount() const
{
    std::lock_guard lock(m_mutex);
    return m_job.parameters.segmentCount;
}

int CCorrelationWorker::GetMode() const
{
    std::lock_guard lock(m_mutex);
    return m_job.mode;
}

int CCorrelationWorker::GetOverlap() const
{
    std::lock_guard lock(m_mutex);
    return m_job.parameters.overlap;
}

int CCorrelationWorker::GetWindowType() const
{
    std::lock_guard lock(m_mutex);
    return m_job.parameters.windowType;
}

int CCorrelationWorker::GetWeighting() const
{
    std::lock_guard lock(m_mutex);
    return m_job.parameters.weighting;
}

float CCorrelationWorker::GetPipeLength() const
{
    std::lock_guard lock(m_mutex);
    return m_job.parameters.pipeLength;
}

float CCorrelationWorker::GetSoundVelocity() const
{
    std::lock_guard lock(m_mutex);
    return m_job.parameters.soundVelocity;
}

bool CCorrelationWorker::GetUseLayoutPath() const
{
    std::lock_guard lock(m_mutex);
    return m_useLayoutPath;
}

int CCorrelationWorker::GetMaterial() const
{
    std::lock_guard lock(m_mutex);
    return m_material;
}

void CCorrelationWorker::SetProgress(int percent)
{
    const int clamped = std::clamp(percent, 0, 100);
    m_progress = clamped;
    ProgressNotice notice;
    {
        std::lock_guard lock(m_mutex);
        // m_toldProgress is -1 at the start of a run, so its first 0 is told, while the second 0,
        // which Run sends after RunJob, is not.
        if (clamped == m_toldProgress)
            return;
        m_toldProgress = clamped;
        notice = m_progressNotice;
    }
    // Called without m_mutex, so the notice may use the worker's getters and setters.
    if (notice)
        notice(m_currentRunId.load(), clamped);
}

bool CCorrelationWorker::IsStopRequested()
{
    return m_quitting.load() || m_cancelledRunId.load() == m_currentRunId.load();
}

// A stopped run ends with its end notice (258) like any other run, so no
// separate stop notice is needed.
void CCorrelationWorker::SignalDone() {}

void CCorrelationWorker::RunPending()
{
    {
        std::lock_guard lock(m_mutex);
        // The caller has stored its pending id before this check, so the thread already in the
        // loop picks that run up.
        if (m_running)
            return;
        m_running = true;
    }
    for (;;) {
        Job job;
        EndNotice notice;
        {
            std::lock_guard lock(m_mutex);
            if (m_quitting || m_pendingRunId == 0) {
                // Cleared under the same lock that found nothing pending. Otherwise a run asked
                // for in between would be left to a loop that is about to end.
                m_running = false;
                return;
            }
            m_currentRunId = m_pendingRunId;
            m_pendingRunId = 0;
            m_toldProgress = -1;
            // The settings are those at the moment the run begins, not those at the time of
            // StartWork.
            job = m_job;
            notice = m_endNotice;
        }
        const CorrelationRunEnd end = RunJob(job);
        if (notice)
            notice(end);
    }
}

CorrelationRunEnd CCorrelationWorker::RunNow()
{
    Job job;
    {
        std::lock_guard lock(m_mutex);
        // The run shares m_currentRunId and m_toldProgress with the runs of the pool and does not
        // claim m_running, so it must not overlap one of them.
        m_currentRunId = ++m_lastRunId;
        m_toldProgress = -1;
        job = m_job;
    }
    return RunJob(job);
}

CorrelationRunEnd CCorrelationWorker::RunJob(const Job& job)
{
    const CCorrelationLookAhead::Ticket& ticket = job.lookAhead;
    if (!ticket)
        return RunOwn(job);
    SetProgress(0);
    Job own = job;
    own.lookAhead = {};
    bool ranHere = false;
    // Obtain either calls the function given, and the run is made here, or returns an end made
    // elsewhere. After a run made here, RunOwn and Run have already set the id, m_result and the
    // progress.
    CorrelationRunEnd end = ticket.lookAhead->Obtain(*ticket.run, *this, [&] {
        ranHere = true;
        return RunOwn(own);
    });
    if (ranHere)
        return end;
    // Made elsewhere: a stop asked for meanwhile counts as a stop noticed at
    // the end of the run.
    end.runId = m_currentRunId.load();
    if (IsStopRequested())
        end.result = kCorrelationCancelled;
    // m_result is left alone, so the last successful result stays readable after a failed or
    // stopped run.
    if (end.result != kCorrelationDone) {
        end.correlator.reset();
        return end;
    }
    {
        std::lock_guard lock(m_mutex);
        m_result = end.correlator;
    }
    SetProgress(100);
    return end;
}

CorrelationRunEnd CCorrelationWorker::RunOwn(const Job& job)
{
    CorrelationRunEnd end;
    end.runId = m_currentRunId.load();
    // An exception thrown while a band is computed on a pool thread arrives here too, since
    // ParallelFor throws it on to its caller. bad_alloc has to be caught first, being a
    // std::exception itself, or the shortage would not be reported.
    try {
        end.result = Run(job);
    } catch (const std::bad_alloc&) {
        // Out of memory for the spectra of a long recording, above all.
        end.result = kCorrelationFailed;
        end.shortage = CorrelationShortage::Memory;
    } catch (const std::exception&) {
        end.result = kCorrelationFailed;
    }
    if (end.result == kCorrelationDone)
        end.correlator = GetResult();
    return end;
}

CorrelationRunResult CCorrelationWorker::Run(const Job& job)
{
    SetProgress(0);
    if (job.fftHalfLength == 0)
        return kCorrelationFailed;

    const std::size_t sampleCount = std::size_t(std::max(job.sampleCount, 0));
    CCrossCorrelator scratch(job.parameters, this);
    // This work does not depend on the band, so it is done once; each band then starts from a copy
    // of scratch. Memory therefore grows with the number of bands.
    if (!scratch.PrepareSegments(job.recording1.First(sampleCount), job.recording2.First(sampleCount)))
        return scratch.GetError() == CorrelationError::Stopped ? kCorrelationCancelled : kCorrelationFailed;
    if (IsStopRequested())
        return kCorrelationCancelled;

    const int bandCount = job.bands.GetSize();
    // Without a band there would be no correlator for the index 0 that BestBand returns for an
    // empty list.
    if (bandCount == 0)
        return kCorrelationFailed;
    std::vector<CCrossCorrelator> correlators(std::size_t(bandCount), scratch);
    for (int i = 0; i < bandCount; ++i) {
        correlators[std::size_t(i)].SetBand(job.bands[i]);
        correlators[std::size_t(i)].SetBandPosition(i, bandCount);
    }
    std::vector<float> confidences;
    const CorrelationRunResult bands = RunBands(job, correlators, confidences);
    if (bands != kCorrelationDone)
        return bands;

    // The winner is moved out and the other correlators are freed on return. It is published as
    // const because readers on other threads may hold it while later runs replace m_result.
    auto best = std::make_shared<const CCrossCorrelator>(std::move(correlators[std::size_t(BestBand(confidences))]));
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(best);
    }
    SetProgress(100);
    return kCorrelationDone;
}

// The bands are independent of each other: each takes a thread of the pool.
// Their progress is told afterwards, band by band, as in a run of one band
// after the other; a stop is noticed before a band begins.
CorrelationRunResult CCorrelationWorker::RunBands(const Job& job, std::vector<CCrossCorrelator>& correlators,
                                                  std::vector<float>& confidences)
{
    const int bandCount = int(correlators.size());
    std::vector<CorrelationRunResult> results(correlators.size(), kCorrelationDone);
    confidences.assign(correlators.size(), 0.0f);
    CCorrelationThreadPool::Shared().ParallelFor(bandCount, [&](int i) {
        CCrossCorrelator& correlator = correlators[std::size_t(i)];
        // Without a host the correlator cannot report progress or ask for a stop from several
        // threads at once. If a band throws, the host is not put back, but the correlators are
        // then discarded with the run.
        correlator.SetHost(nullptr);
        if (IsStopRequested())
            results[std::size_t(i)] = kCorrelationCancelled;
        else if (!correlator.ComputeSpectra() || !correlator.FindPeaks(job.peakSettings))
            results[std::size_t(i)] = kCorrelationFailed;
        else
            confidences[std::size_t(i)] = correlator.GetPeakConfidence(0);
        correlator.SetHost(this);
    });
    for (const CorrelationRunResult result : results) {
        // The first band in order that is not done decides the result. Once a stop was asked for,
        // even a failure counts as cancelled.
        if (result != kCorrelationDone)
            return IsStopRequested() ? kCorrelationCancelled : result;
    }
    for (const CCrossCorrelator& correlator : correlators)
        SetProgress(correlator.SpectraProgress());
    return kCorrelationDone;
}
