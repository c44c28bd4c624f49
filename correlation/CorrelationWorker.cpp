#include "correlation/CorrelationWorker.h"

#include "correlation/CorrelationSizing.h"

#include <algorithm>
#include <span>
#include <system_error>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Linux gives each thread a nice value of its own: five steps above the
// program's keeps a long correlation from making the windows sluggish.
constexpr int kBelowNormalNiceSteps = 5;

void LowerThisThreadsPriority()
{
    const auto threadId = id_t(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, threadId);
    if (errno == 0)
        setpriority(PRIO_PROCESS, threadId, std::min(nice + kBelowNormalNiceSteps, 19));
}

std::span<const std::int16_t> FirstSamples(const CCorrelationWorker::Samples& samples, int count)
{
    if (!samples)
        return {};
    return std::span<const std::int16_t>(*samples).first(
        std::min(samples->size(), std::size_t(std::max(count, 0))));
}

}

CCorrelationWorker::CCorrelationWorker(int mode, int overlap, int windowType, int weighting,
                                       bool midPeakSuppression)
{
    m_job.mode = mode;
    m_job.parameters.overlap = overlap;
    m_job.parameters.windowType = windowType;
    m_job.parameters.weighting = weighting;
    m_job.parameters.midPeakSuppression = midPeakSuppression;
    StartThread(true);
}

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
    StartThread(false);
}

CCorrelationWorker::~CCorrelationWorker()
{
    StopThread();
}

void CCorrelationWorker::StopThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_quitting = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CCorrelationWorker::StartThread(bool belowNormalPriority)
{
    try {
        m_thread = std::thread([this, belowNormalPriority] { ThreadProcedure(belowNormalPriority); });
    } catch (const std::system_error&) {
        // No thread: StartWork refuses every run, so nobody waits for one.
    }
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

std::uint64_t CCorrelationWorker::StartWork()
{
    if (!m_thread.joinable())
        return 0;
    std::uint64_t runId = 0;
    {
        std::lock_guard lock(m_mutex);
        runId = ++m_lastRunId;
        m_pendingRunId = runId;
    }
    m_wake.notify_all();
    return runId;
}

void CCorrelationWorker::Cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelledRunId = m_lastRunId;
}

int CCorrelationWorker::BestBand(const std::vector<float>& confidences)
{
    int best = 0;
    float bestConfidence = 0.0f;
    for (std::size_t i = 0; i < confidences.size(); ++i) {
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
    m_progress = std::clamp(percent, 0, 100);
    ProgressNotice notice;
    {
        std::lock_guard lock(m_mutex);
        notice = m_progressNotice;
    }
    if (notice)
        notice(m_currentRunId.load(), m_progress.load());
}

bool CCorrelationWorker::IsStopRequested()
{
    return m_quitting.load() || m_cancelledRunId.load() == m_currentRunId.load();
}

// A stopped run ends with its end notice (258) like any other run, so no
// separate stop notice is needed.
void CCorrelationWorker::SignalDone() {}

void CCorrelationWorker::ThreadProcedure(bool belowNormalPriority)
{
    if (belowNormalPriority)
        LowerThisThreadsPriority();
    for (;;) {
        Job job;
        EndNotice notice;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_pendingRunId != 0; });
            if (m_quit)
                return;
            m_currentRunId = m_pendingRunId;
            m_pendingRunId = 0;
            job = m_job;
            notice = m_endNotice;
        }
        CorrelationRunEnd end;
        end.runId = m_currentRunId.load();
        try {
            end.result = Run(job);
        } catch (const std::exception&) {
            // Out of memory for the spectra of a long recording, above all.
            end.result = kCorrelationFailed;
        }
        if (end.result == kCorrelationDone)
            end.correlator = GetResult();
        if (notice)
            notice(end);
    }
}

CorrelationRunResult CCorrelationWorker::Run(const Job& job)
{
    SetProgress(0);
    if (job.fftHalfLength == 0)
        return kCorrelationFailed;

    CCrossCorrelator scratch(job.parameters, this);
    if (!scratch.PrepareSegments(FirstSamples(job.recording1, job.sampleCount),
                                 FirstSamples(job.recording2, job.sampleCount)))
        return scratch.GetError() == CorrelationError::Stopped ? kCorrelationCancelled : kCorrelationFailed;
    if (IsStopRequested())
        return kCorrelationCancelled;

    const int bandCount = job.bands.GetSize();
    if (bandCount == 0)
        return kCorrelationFailed;
    std::vector<CCrossCorrelator> correlators(std::size_t(bandCount), scratch);
    for (int i = 0; i < bandCount; ++i) {
        correlators[std::size_t(i)].SetBand(job.bands[i]);
        correlators[std::size_t(i)].SetBandPosition(i, bandCount);
    }
    for (CCrossCorrelator& correlator : correlators) {
        if (IsStopRequested())
            return kCorrelationCancelled;
        if (!correlator.ComputeSpectra())
            return kCorrelationFailed;
    }
    std::vector<float> confidences;
    for (CCrossCorrelator& correlator : correlators) {
        if (IsStopRequested())
            return kCorrelationCancelled;
        if (!correlator.FindPeaks(job.peakSettings))
            return kCorrelationFailed;
        confidences.push_back(correlator.GetPeakConfidence(0));
    }

    auto best = std::make_shared<const CCrossCorrelator>(correlators[std::size_t(BestBand(confidences))]);
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(best);
    }
    SetProgress(100);
    return kCorrelationDone;
}
