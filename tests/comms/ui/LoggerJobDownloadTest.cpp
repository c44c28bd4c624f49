#include "LoggerJobFixture.h"

#include "comms/ui/DownloadRecordingSetsDlg.h"
#include "document/TemperatureLog.h"

#include <QApplication>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using tw::test::LoggerJobTest;

namespace {

std::vector<qint16> asStored(const std::vector<std::uint16_t>& samples)
{
    return std::vector<qint16>(samples.begin(), samples.end());
}

// A suitcase of `loggers` loggers, each holding `recordings` recordings of
// `samples` samples.
SimSuitcase suitcaseOf(std::uint8_t number, int loggers, HeaderLayout layout, int recordings, int samples,
                       std::array<std::uint8_t, 4> version = {0, 1, 1, 3})
{
    SimSuitcase suitcase = SimSuitcase::Example(number, loggers, layout, version);
    for (auto& [position, logger] : suitcase.loggers) {
        const QByteArray id = logger.header.loggerId;
        logger = SimLogger::Example(id, layout, number * 16 + position, recordings, samples);
    }
    return suitcase;
}

// Answers the recording sets dialog, when it shows, through `answer`.
class SetsDialogAnswer
{
public:
    explicit SetsDialogAnswer(std::function<void(CDownloadRecordingSetsDlg&)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<CDownloadRecordingSetsDlg*>(QApplication::activeModalWidget())) {
                ++shown;
                m_answer(*dialog);
            }
        });
        m_timer.start(20);
    }

    int shown = 0;

private:
    std::function<void(CDownloadRecordingSetsDlg&)> m_answer;
    QTimer m_timer;
};

}

class LoggerJobDownloadTest : public LoggerJobTest
{
protected:
    // Each set of a several-set download goes into a job of its own here.
    std::unique_ptr<CLoggerJobDlg> MakeSetJob(std::function<bool(const QString&)> save)
    {
        LoggerJobContext context = Context();
        context.saveDocument = [this, save](const QString& path) {
            saved.append(path);
            savedLoggerCounts.append(m_current->GetCount());
            return save(path);
        };
        context.openNewDocument = [this]() {
            m_jobs.push_back(std::make_unique<CLoggerMap>());
            m_current = m_jobs.back().get();
            return m_current;
        };
        return std::make_unique<CLoggerJobDlg>(Settings(3), context);
    }

    static void QueueUsbDownload(CLoggerJobDlg& job)
    {
        job.QueueModeRequests();
        job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDirectory, 0, 1));
        job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadAll));
    }

    static void QueueSerialDownload(CLoggerJobDlg& job)
    {
        job.QueueModeRequests();
        job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestParams));
        job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadAll));
    }

    // The job's recordings of a logger equal the simulator's, sample for sample.
    void ExpectRecordingsOf(const CLoggerMap& loggers, const SimLogger& sim)
    {
        const CLoggerData* logger = loggers.FindLogger(sim.header.loggerId);
        ASSERT_NE(logger, nullptr) << sim.header.loggerId.toStdString();
        ASSERT_EQ(logger->GetRecordingCount(), int(sim.recordings.size()));
        for (std::size_t k = 0; k < sim.recordings.size(); ++k) {
            const CRecordingParams& entry = sim.header.directory[k];
            const auto recording = logger->GetRecording(CDataConvert::FormatDateText(entry.softwareClockStart));
            ASSERT_NE(recording, nullptr);
            EXPECT_EQ(recording->GetSamples(), asStored(sim.recordings[k]));
            EXPECT_EQ(recording->params.sampleFrequency, 4800);  // from the clock divisor 384
            EXPECT_EQ(recording->stamps.thirdCounter, entry.countValue);
            EXPECT_EQ(recording->stamps.syncCounter, sim.header.stamps.syncCounter);
        }
    }

    void ExpectUnusableClockRecordSkipped(int sensorType);

    QStringList saved;
    QList<int> savedLoggerCounts;
    std::vector<std::unique_ptr<CLoggerMap>> m_jobs;
    CLoggerMap* m_current = &m_loggers;
};

TEST(SamplePacking, TwelveBitSamplesUnpackTwoToThreeBytes)
{
    struct Case
    {
        QByteArray packed;
        std::vector<qint16> samples;
    };
    const QList<Case> cases{
        {QByteArray("\x34\x12\x56", 3), {0x134, 0x256}},
        // An odd count takes only the first sample of the last group.
        {QByteArray("\x34\x12\x56\xFF\xA0", 5), {0x134, 0x256, 0xAFF}},
        // Bytes that never came give nothing: the samples stay as they were.
        {QByteArray("\x34\x12", 2), {0x134, 0x200, -1, -1}},
    };
    for (const Case& row : cases) {
        std::vector<qint16> samples(row.samples.size(), -1);
        CLoggerJobEngine::UnpackSamples(row.packed, samples);
        EXPECT_EQ(samples, row.samples) << row.packed.toHex().toStdString();
    }
}

// Chained suitcases: each recording fetched on its own lands in the job
// sample for sample, filed under its start time, with its rate in hertz and
// the clock record that lines it up.
TEST_F(LoggerJobDownloadTest, ChainedLoggersRecordingsArriveSampleForSample)
{
    StartSimulator(LinkMode::Chained, {suitcaseOf(1, 2, HeaderLayout::StoredLong, 2, 2000)});
    auto job = MakeJob(2);
    QueueSerialDownload(*job);
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    for (int position = 1; position <= 2; ++position)
        ExpectRecordingsOf(m_loggers, *m_simulator->Logger(1, position));
    // Both recordings of each logger were asked for, and their keys kept once.
    int requests = 0;
    for (const SimCommand& command : m_simulator->Commands())
        requests += command.letter == 'U' ? 1 : 0;
    EXPECT_EQ(requests, 4);
    EXPECT_EQ(job->Engine().DownloadedKeys().size(), 2);
}

// A download of every recording asks each logger for as many as the fullest
// logger holds; the ones a logger lacks are logged and the run goes on.
TEST_F(LoggerJobDownloadTest, RecordingsALoggerLacksAreLoggedAndTheRunGoesOn)
{
    SimSuitcase suitcase = suitcaseOf(1, 2, HeaderLayout::StoredLong, 3, 600);
    *suitcase.Logger(2) = SimLogger::Example("20002", HeaderLayout::StoredLong, 7, 5, 600);
    StartSimulator(LinkMode::Chained, {suitcase});
    auto job = MakeJob(2);
    QueueSerialDownload(*job);
    m_boxes.expectMessage(QStringLiteral("Recording 4 of logger 10017"));
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_EQ(job->Engine().GetCurrentRequest().parameters, (QList<qint16>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m_loggers.FindLogger(m_simulator->Logger(1, 1)->header.loggerId)->GetRecordingCount(), 3);
    EXPECT_EQ(m_loggers.FindLogger("20002")->GetRecordingCount(), 5);
    const std::string log = Log(*job);
    EXPECT_NE(log.find("Recording 4 of logger 10017 could not be downloaded"), std::string::npos) << log;
    EXPECT_NE(log.find("Recording 5 of logger 10017 could not be downloaded"), std::string::npos) << log;
}

// Replies that do not hold the recording whole, and recordings larger than
// any logger holds, are skipped with a line; the other recordings arrive.
TEST_F(LoggerJobDownloadTest, IncompleteOrImpossibleRecordingsAreSkipped)
{
    SimSuitcase suitcase = suitcaseOf(1, 1, HeaderLayout::StoredLong, 3, 1001);
    SimLogger& logger = *suitcase.Logger(1);
    // Recording 1 sends one sample (a byte and a half) more than its header
    // says; recording 3 claims more samples than a logger can hold.
    logger.recordings[0].push_back(7);
    logger.header.directory[2].recordingSamples = CLoggerJobEngine::kMaxRecordingSamples + 1;
    StartSimulator(LinkMode::Chained, {suitcase});
    auto job = MakeJob(2);
    QueueSerialDownload(*job);
    m_boxes.expectMessage(QStringLiteral("is incomplete"));
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    const CLoggerData* stored = m_loggers.FindLogger(logger.header.loggerId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetRecordingCount(), 1);
    const auto second = stored->GetRecording(CDataConvert::FormatDateText(logger.header.directory[1].softwareClockStart));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSamples().size(), 1001u);
    const std::string log = Log(*job);
    EXPECT_NE(log.find("Recording 1 of logger 10017 is incomplete"), std::string::npos) << log;
    EXPECT_NE(log.find("Recording 3 of logger 10017 is incomplete"), std::string::npos) << log;
}

// A logger whose clock record cannot line its recordings up is named in the
// log and left out; the others are still downloaded.
void LoggerJobDownloadTest::ExpectUnusableClockRecordSkipped(int sensorType)
{
    const HeaderLayout layout = sensorType == 3 ? HeaderLayout::StoredV3 : HeaderLayout::StoredLong;
    SimSuitcase suitcase = suitcaseOf(1, 2, layout, 2, 400);
    CClockSyncRecord& stamps = suitcase.Logger(1)->header.stamps;
    stamps.readSyncTime = stamps.syncTime.addDays(60);
    StartSimulator(sensorType == 3 ? LinkMode::Usb : LinkMode::Chained, {suitcase});
    auto job = MakeJob(sensorType);
    sensorType == 3 ? QueueUsbDownload(*job) : QueueSerialDownload(*job);
    m_boxes.expectMessage(QStringLiteral("cannot be used: 10017"));
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_EQ(m_loggers.FindLogger("10017")->GetRecordingCount(), 0);
    ExpectRecordingsOf(m_loggers, *m_simulator->Logger(1, 2));
    EXPECT_NE(Log(*job).find("cannot be used: 10017"), std::string::npos) << Log(*job);
}

TEST_F(LoggerJobDownloadTest, AChainedLoggerWithAnUnusableClockRecordIsSkipped)
{
    ExpectUnusableClockRecordSkipped(2);
}

TEST_F(LoggerJobDownloadTest, AUsbLoggerWithAnUnusableClockRecordIsSkipped)
{
    ExpectUnusableClockRecordSkipped(3);
}

// A USB suitcase's loggers send their whole memory: header, recording
// parameters, temperature log and recordings all reach the logger the
// image's header names, even when the directory writes its name another way.
TEST_F(LoggerJobDownloadTest, AMemoryImageFillsTheLoggerItsHeaderNames)
{
    SimSuitcase suitcase = suitcaseOf(1, 2, HeaderLayout::StoredV3, 3, 1500);
    suitcase.sets[0].names[0] = "000" + suitcase.sets[0].names[0];
    StartSimulator(LinkMode::Usb, {suitcase});
    auto job = MakeJob(3);
    QueueUsbDownload(*job);
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_EQ(m_loggers.GetCount(), 2);
    for (int position = 1; position <= 2; ++position) {
        const SimLogger sim = *m_simulator->Logger(1, position);
        ExpectRecordingsOf(m_loggers, sim);
        const CLoggerData* logger = m_loggers.FindLogger(sim.header.loggerId);
        EXPECT_EQ(logger->jobFlag0, 1);
        EXPECT_EQ(logger->jobFlag1, 1);
        EXPECT_EQ(logger->header.siteText, sim.header.siteText);
        EXPECT_EQ(logger->header.directory[1].countValue, sim.header.directory[1].countValue);
        // The image's temperature ring, turned so that the count before the
        // write pointer (inside the ring in the example loggers) comes last.
        const std::vector<qint16> ring(sim.temperatureRing.begin(), sim.temperatureRing.end());
        const int newest = int(sim.header.temperatureWriteAddress - SimLogger::kTemperatureRingAddress) / 2 - 1;
        ASSERT_GT(newest, 0);
        const CTemperatureLog expected = CTemperatureLog::FromLoggerRing(
            std::span<const qint16, CTemperatureLog::kSamples>(ring.data(), CTemperatureLog::kSamples), newest,
            logger->header, 3);
        const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        EXPECT_TRUE(std::equal(expected.samples.begin(), expected.samples.end(),
                               logger->temperatureLog.samples.begin(), logger->temperatureLog.samples.end(), same));
        EXPECT_EQ(logger->temperatureLog.endTime, sim.header.headerTime);
    }
    // The suitcase's directory named its loggers, so 'm' read it; the first
    // logger woke the suitcase, the second was asked without the wake text.
    QList<char> letters;
    for (const SimCommand& command : m_simulator->Commands())
        letters.append(command.letter);
    EXPECT_EQ(letters, (QList<char>{'I', 'P', 'm', 'D', 'D'}));
}

// Older suitcases keep a directory without names: every occupied position
// of the suitcase is downloaded.
TEST_F(LoggerJobDownloadTest, AnUnnamedDirectoryDownloadsEveryOccupiedPosition)
{
    SimSuitcase suitcase = suitcaseOf(1, 3, HeaderLayout::StoredV3, 1, 300, {0, 1, 1, 2});
    suitcase.sets[0].names = {};
    StartSimulator(LinkMode::Usb, {suitcase});
    auto job = MakeJob(3);
    QueueUsbDownload(*job);
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_EQ(m_loggers.GetCount(), 3);
    EXPECT_EQ(m_simulator->Commands()[2].letter, 'M');
}

// Offsets in the image are the device's: a range past what arrived is cut
// to it, an impossible one gives an empty recording and a line, and an
// image longer than any logger's memory is refused whole.
TEST_F(LoggerJobDownloadTest, MemoryImageRangesAreKeptToTheBytesReceived)
{
    SimSuitcase suitcase = suitcaseOf(1, 1, HeaderLayout::StoredV3, 3, 1000);
    suitcase.Logger(1)->imageFault = [](QByteArray& image) {
        // Recording 2 starts after recording 3; the data's end lies far out.
        const quint32 third = qFromLittleEndian<quint32>(image.constData() + 0x4000 + 2 * 32 + 28);
        qToLittleEndian<quint32>(third + 10, image.data() + 0x4000 + 32 + 28);
        qToLittleEndian<quint32>(0xFFFFFF00u, image.data() + 0x52CC);
    };
    StartSimulator(LinkMode::Usb, {suitcase});
    {
        auto job = MakeJob(3);
        QueueUsbDownload(*job);
        m_boxes.expectMessage(QStringLiteral("Recording 2 of logger 10017 is incomplete"));
        ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
        const SimLogger sim = *m_simulator->Logger(1, 1);
        const CLoggerData* logger = m_loggers.FindLogger(sim.header.loggerId);
        ASSERT_NE(logger, nullptr);
        const auto keyOf = [&](int r) { return CDataConvert::FormatDateText(sim.header.directory[r].softwareClockStart); };
        EXPECT_EQ(logger->GetRecording(keyOf(0))->GetSamples().size(), 1000u);
        EXPECT_TRUE(logger->GetRecording(keyOf(1))->GetSamples().empty());
        EXPECT_EQ(logger->GetRecording(keyOf(2))->GetSamples(), asStored(sim.recordings[2]));
        EXPECT_NE(Log(*job).find("Recording 2 of logger 10017 is incomplete"), std::string::npos) << Log(*job);
    }

    m_simulator->ChangeLogger(1, 1, [](SimLogger& logger) {
        logger.imageFault = [](QByteArray& image) { image.append(QByteArray(2 * 1024 * 1024, '\0')); };
    });
    for (const QByteArray& id : m_loggers.GetStoredIds())
        m_loggers.RemoveLogger(id);
    auto job = MakeJob(3);
    QueueUsbDownload(*job);
    m_boxes.expectMessage(QStringLiteral("could not be read"));
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
    EXPECT_NE(Log(*job).find("The memory of suitcase 1, position 1 could not be read."), std::string::npos)
        << Log(*job);
    EXPECT_EQ(m_loggers.FindLogger("10017")->GetRecordingCount(), 0);
}

// A suitcase holding several sets asks which to take; each chosen set goes
// into a new job that is saved under the set's file.
TEST_F(LoggerJobDownloadTest, EachChosenSetIsSavedAsAJobOfItsOwn)
{
    SimSuitcase suitcase = suitcaseOf(1, 2, HeaderLayout::StoredV3, 1, 200);
    for (int extra = 1; extra <= 2; ++extra) {
        SimRecordingSet set = suitcase.sets[0];
        set.start = set.start.addDays(extra);
        suitcase.sets.push_back(set);
    }
    StartSimulator(LinkMode::Usb, {suitcase});
    // The second set is left out.
    SetsDialogAnswer answer([](CDownloadRecordingSetsDlg& dialog) {
        dialog.Row(1).download = false;
        dialog.OnOK();
    });
    auto job = MakeSetJob([](const QString&) { return true; });
    QueueUsbDownload(*job);
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_EQ(answer.shown, 1);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved[0].endsWith(QLatin1String("26_03_05_02_00_00.twd"))) << saved[0].toStdString();
    EXPECT_TRUE(saved[1].endsWith(QLatin1String("26_03_07_02_00_00.twd"))) << saved[1].toStdString();
    EXPECT_EQ(savedLoggerCounts, (QList<int>{2, 2}));
    // Two new jobs, the user's own left as it was; the sets were asked for by number.
    ASSERT_EQ(m_jobs.size(), 2u);
    EXPECT_EQ(&job->Engine().Loggers(), m_jobs[1].get());
    EXPECT_EQ(m_loggers.GetCount(), 2);  // the identification's
    QList<int> sets;
    for (const SimCommand& command : m_simulator->Commands()) {
        if (command.letter == 'D')
            sets.append(int(std::uint8_t(command.parameters[1])));
    }
    EXPECT_EQ(sets, (QList<int>{1, 1, 3, 3}));
}

// A set's job that cannot be saved ends the run naming the file, with that
// job still open; a dialog left with Cancel ends the run as cancelled.
TEST_F(LoggerJobDownloadTest, ASetThatCannotBeSavedOrACancelledChoiceEndsTheRun)
{
    SimSuitcase suitcase = suitcaseOf(1, 1, HeaderLayout::StoredV3, 1, 200);
    SimRecordingSet later = suitcase.sets[0];
    later.start = later.start.addDays(1);
    suitcase.sets.push_back(later);
    StartSimulator(LinkMode::Usb, {suitcase});
    {
        SetsDialogAnswer answer([](CDownloadRecordingSetsDlg& dialog) { dialog.OnOK(); });
        auto job = MakeSetJob([](const QString&) { return false; });
        QueueUsbDownload(*job);
        m_boxes.expectMessage(QStringLiteral("could not be saved"));
        EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
        ASSERT_EQ(saved.size(), 1);
        EXPECT_NE(Log(*job).find(saved[0].toStdString() + " could not be saved"), std::string::npos) << Log(*job);
        EXPECT_EQ(m_jobs.size(), 1u);
        EXPECT_EQ(&job->Engine().Loggers(), m_jobs[0].get());
    }
    SetsDialogAnswer answer([](CDownloadRecordingSetsDlg& dialog) { dialog.reject(); });
    auto job = MakeSetJob([](const QString&) { return true; });
    QueueUsbDownload(*job);
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobCancelled);
    EXPECT_EQ(saved.size(), 1);
}
