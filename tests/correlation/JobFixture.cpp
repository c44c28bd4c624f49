/*
 * Sets up a job document with synthetic recordings for tests of the correlation windows. The
 * constructor creates the document, sends exports to the temporary folder and loads the words and
 * messages the windows show. AddLogger then enters a calibrated logger with one recording into the
 * job's logger map, using samples such as those from Alternating and Tone.
 */
#include "correlation/JobFixture.h"

#include "common/AppSettings.h"
#include "document/ui/BellvaneDoc.h"

#include <QFile>

#include <cmath>
#include <numbers>
#include <random>

namespace tw::test {

const QByteArray CorrelationJobTest::kKey = "Mar 05 2026, 02:00:00AM";

CorrelationJobTest::CorrelationJobTest()
    : job(new CBellvaneDoc)
{
    GetAppSettings()->exportFolder = QFile::encodeName(folder.path());
    // Tests expect messages by pieces of these texts, so a changed wording here has to be changed
    // there too.
    settings.SetWord(230, "Logger");
    settings.SetWord(55, "Minimum");
    settings.SetWord(663, "The noise energy cannot be calculated.");
    settings.SetWord(664, "The segment is longer than the %u samples of the recording.");
    settings.SetWord(665, "The segment size is 0.");
    settings.SetWord(666, "The overlap must be smaller than the segment.");
    settings.SetWord(667, "The logger is not calibrated.");
    settings.SetWord(802, "Logger %s: no auto-spectrum, its spectrum run failed or was cancelled.");
    settings.SetWord(803, "Logger %s: no spectrum, its correlation failed or was cancelled.");
}

CorrelationJobTest::~CorrelationJobTest()
{
    // The pointer turns null when the document has already deleted itself, and then there is
    // nothing left to close.
    if (job)
        job->OnCloseDocument();
}

void CorrelationJobTest::AddLogger(const QByteArray& id, const std::vector<std::int16_t>& samples,
                                   quint16 calibrationRange, quint8 calibrationGain, quint8 recordingGain,
                                   const QByteArray& key)
{
    CLoggerData* logger = nullptr;
    job->GetLoggerMap().GetOrAddLogger(id, logger);
    logger->header.loggerId = id;
    logger->header.headerWordI = calibrationRange;
    logger->header.headerByteG = calibrationGain;
    CRecordingParams params;
    params.recordingSamples = quint32(samples.size());
    params.sampleFrequency = kSampleRate;
    // The key doubles as the recording's start time, so it must be date text that ParseDateText
    // can read.
    params.softwareClockStart = CDataConvert::ParseDateText(key);
    params.rtcStart = params.softwareClockStart;
    params.firstStageGain = recordingGain;
    auto recording = std::make_shared<CRecording>(samples, params, CClockSyncRecord());
    // The loggers of a generated job started together: every sample is usable.
    recording->commonUsableLength = quint32(samples.size());
    logger->SetRecording(key, recording);
}

std::vector<std::int16_t> CorrelationJobTest::Alternating(int count, std::int16_t amplitude)
{
    // The mean is 0 only for an even count: 3, -3, 3 has mean 1.
    std::vector<std::int16_t> samples(std::size_t(count), amplitude);
    for (std::size_t i = 1; i < samples.size(); i += 2)
        samples[i] = std::int16_t(-amplitude);
    return samples;
}

std::vector<std::int16_t> CorrelationJobTest::Tone(int count, double hertz, double amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    // The noise deviation is one hundredth of the amplitude: 30 for a tone of 3000.
    std::normal_distribution<double> noise(0.0, amplitude / 100.0);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * hertz * i / kSampleRate) + noise(generator);
        // The cast does not clamp, so amplitude plus noise has to stay within 16 bits.
        samples[std::size_t(i)] = std::int16_t(std::lround(value));
    }
    return samples;
}

}
