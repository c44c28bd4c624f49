/*
 * Runs logger jobs from request to result against simulated loggers and checks both ends: what the
 * job leaves in the logger map, slot map and address table, and what the loggers hold or were
 * sent. A test shapes its suitcases, starts the simulator, queues requests on a job and runs it;
 * requests take effect in the order queued, so a read behind a write shows what was written. Boxes
 * are answered by the fixture's script, or by AnsweringMessages where the answer must also move
 * the cable or close the port. Tests that loop over sensor types share one fixture, so each pass
 * empties the logger map first and closes the terminal at its end.
 */
#include "LoggerJobFixture.h"

#include "document/TemperatureLog.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using tw::test::LoggerJobTest;

namespace {

// Answers every box through `answer` (the user's hand in a test that must
// also act when a box shows), for as long as it lives.
class AnsweringMessages : public tw::ui::MessageService
{
public:
    // Installing the service hands back the one in use, which is kept for the destructor. In the
    // tests that is the fixture's scripted service, so its script is out of play while this object
    // lives.
    explicit AnsweringMessages(std::function<int(const tw::ui::Message&)> answer)
        : m_answer(std::move(answer))
        , m_previous(tw::ui::setMessageService(this))
    {
    }
    // Puts the earlier service back, so objects of this class must end in the reverse order of
    // their making. The tests create it before the job, which therefore ends first and never
    // outlives its answers.
    ~AnsweringMessages() override { tw::ui::setMessageService(m_previous); }

    // The job waits in this call, so whatever the answer does to the simulator or terminal has
    // happened before the job goes on.
    int message(const tw::ui::Message& message, QWidget*) override
    {
        // Recorded before the answer runs, so the list has the boxes in the order shown, the one
        // being answered included.
        texts.append(message.text);
        return m_answer(message);
    }
    QString chooseFile(const tw::ui::FileRequest&, QWidget*) override { return {}; }

    // Public so that a test can check afterwards which boxes came, how many and in what order.
    QStringList texts;

private:
    // Must stay declared ahead of m_previous: members are initialised in this order, and setting
    // m_previous already installs the service, which needs its answer by then.
    std::function<int(const tw::ui::Message&)> m_answer;
    tw::ui::MessageService* m_previous;
};

// Sensor types 1 and 2 both reach their loggers through chained suitcases; they differ in the
// header layout that layoutOf picks.
LinkMode modeOf(int sensorType)
{
    return sensorType == 0 ? LinkMode::Bus : sensorType == 3 ? LinkMode::Usb : LinkMode::Chained;
}

// Types 0 and 1 share the device layout, so a bus logger and a type 1 logger are simulated with
// the same header form. Type 2 gets StoredLong and type 3 falls through to StoredV3.
HeaderLayout layoutOf(int sensorType)
{
    return sensorType <= 1 ? HeaderLayout::Device : sensorType == 2 ? HeaderLayout::StoredLong : HeaderLayout::StoredV3;
}

}

// The standard identification fills the tables and the job's headers the
// way each sensor type reaches its loggers.
TEST_F(LoggerJobTest, IdentificationFillsTheTablesAndHeadersOfEachSensorType)
{
    // One fixture serves all four passes, so each pass has to undo what the one before left in the
    // tables and on the terminal.
    for (int sensorType = 0; sensorType <= 3; ++sensorType) {
        SCOPED_TRACE(sensorType);
        // Without this, loggers from the pass before could satisfy the count and the lookups below
        // even if this pass identified nothing.
        for (const QByteArray& id : m_loggers.GetStoredIds())
            m_loggers.RemoveLogger(id);
        m_slots.Clear();
        // A bus plays its loggers as suitcase 0, their positions the addresses.
        const std::uint8_t suitcase = sensorType == 0 ? 0 : 1;
        StartSimulator(modeOf(sensorType), {SimSuitcase::Example(suitcase, 3, layoutOf(sensorType))});
        {
            // The inner block ends the job before the simulator is stopped and the terminal closed
            // further down, so the job never outlives the port it was given.
            auto job = MakeJob(sensorType);
            job->QueueModeRequests();
            // The arguments after the kind are the position and then the suitcase, which is 0 on
            // the bus. The USB pass goes without this request, and its checks end early below.
            if (sensorType != 3)
                job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestParams, 1, suitcase));
            ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
        }
        ASSERT_EQ(m_loggers.GetCount(), 3);
        for (int position = 1; position <= 3; ++position) {
            // A copy of the simulated logger, taken after the run, serves as the expected state.
            // Positions count from 1, on the bus as in a suitcase.
            const SimLogger sim = *m_simulator->Logger(suitcase, position);
            const QByteArray id = sim.header.loggerId;
            const CLoggerData* logger = m_loggers.FindLogger(id);
            ASSERT_NE(logger, nullptr) << id.toStdString();
            EXPECT_EQ(logger->jobFlag0, 1);
            EXPECT_EQ(logger->headerLayout, sensorType);
            // Where a logger's id is filed depends on the link: the bus has it in the address
            // table under the address, the suitcases in the slot map under suitcase and position.
            QByteArray slotName;
            if (sensorType == 0)
                m_addresses.GetUsedName(slotName, qint16(position));
            else
                m_slots.GetSlotName(suitcase, position, slotName);
            EXPECT_EQ(slotName, id);
            if (sensorType == 3) {
                // The USB identification carries serial, version and whether
                // the logger holds a recording.
                EXPECT_EQ(logger->header.headerWordA, sim.header.headerWordA);
                EXPECT_EQ(logger->header.versionDigits, sim.header.versionDigits);
                EXPECT_EQ(logger->header.recordingsHeld, 1);
                continue;
            }
            EXPECT_EQ(logger->header.siteText, sim.header.siteText);
            EXPECT_EQ(logger->header.headerTime, sim.header.headerTime);
            EXPECT_EQ(logger->jobFlag1, 1);
            EXPECT_EQ(logger->header.directory[1].countValue, sim.header.directory[1].countValue);
            EXPECT_EQ(logger->header.directory[1].recordingSamples, sim.header.directory[1].recordingSamples);
        }
        // Bus loggers are looked up in the address table above, so the slot count is checked just
        // for the suitcase types.
        if (sensorType != 0) {
            EXPECT_EQ(m_slots.CountOccupied(), 3);
        }
        // The simulator works on the terminal's master descriptor and so stops before that is
        // closed. The next pass opens the same terminal object again, and Settings() then maps
        // port 1 to the path it has at that time.
        m_simulator->Stop();
        m_terminal.Close();
    }
}

TEST_F(LoggerJobTest, TheTemperatureLogEndsWithTheSampleBeforeTheWriteAddress)
{
    // Position 1 will fail and position 2 succeed, which shows that one unreadable log does not
    // keep the job from reading the next.
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    constexpr int kNextWrite = 100;
    m_simulator->ChangeLogger(1, 2, [](SimLogger& logger) {
        // Counts are two bytes wide, so this address points at index 100 as the next to be written
        // and index 99 holds the newest count. The counts run from 300 to 899 and repeat;
        // neighbours differ, so a ring turned one place too far or too short shows up as a
        // mismatch.
        logger.header.temperatureWriteAddress = SimLogger::kTemperatureRingAddress + 2 * kNextWrite;
        for (int i = 0; i < SimLogger::kTemperatureCounts; ++i)
            logger.temperatureRing[std::size_t(i)] = std::uint16_t(300 + i % 600);
    });
    // The first logger's ring is one sample short: its log is not read.
    m_simulator->ChangeLogger(1, 1, [](SimLogger& logger) { logger.temperatureRing.resize(6000); });
    m_boxes.expectMessage(QStringLiteral("The temperatures of suitcase 1, position 1, logger 10017 could not be read"));
    auto job = MakeJob(2);
    job->QueueModeRequests();
    // One request starting at position 1 covers the suitcase's loggers: position 1 brings up the
    // expected box, and position 2 gets its log.
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestTemperature, 1, 1));
    // A log that was not read must not pass for read.
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed) << Log(*job);

    const SimLogger sim = *m_simulator->Logger(1, 2);
    std::vector<qint16> oldestFirst;
    // Starts at the next write index, which holds the oldest count, and wraps at the ring's end.
    // The first value is index 100 with count 400; the last is (100 + N - 1) % N = 99 with count
    // 399, for a ring of N counts.
    for (int i = 0; i < SimLogger::kTemperatureCounts; ++i)
        oldestFirst.push_back(qint16(sim.temperatureRing[std::size_t((kNextWrite + i) % SimLogger::kTemperatureCounts)]));
    EXPECT_EQ(oldestFirst.back(), qint16(300 + (kNextWrite - 1)));
    const CLoggerData* logger = m_loggers.FindLogger(sim.header.loggerId);
    ASSERT_NE(logger, nullptr);
    // The expected log is built by the same class the job fills, so this test proves the order of
    // the samples and the inputs to the conversion. The degrees themselves are checked against
    // known values in TemperaturesOfEverySensorTypeAreConvertedWithTheLoggersFirmware.
    const CTemperatureLog expected(std::span<const qint16, CTemperatureLog::kSamples>(oldestFirst.data(),
                                                                                    CTemperatureLog::kSamples),
                                   sim.header.temperatureInterval, sim.header.headerTime, 2,
                                   1.06f);  // the example loggers' firmware
    EXPECT_EQ(logger->header.versionDigits, sim.header.versionDigits);
    // Must be fatal: std::mismatch below is given no end for the second range and would read past
    // a shorter one.
    ASSERT_EQ(logger->temperatureLog.samples.size(), expected.samples.size());
    const auto mismatch = std::mismatch(expected.samples.begin(), expected.samples.end(),
                                        logger->temperatureLog.samples.begin());
    EXPECT_EQ(mismatch.first, expected.samples.end())
        << "first difference at " << (mismatch.first - expected.samples.begin());
    // The logger whose read failed is still in the map, with the samples of a blank log and no
    // partly filled ones.
    EXPECT_EQ(m_loggers.FindLogger("10017")->temperatureLog.samples, CTemperatureLog().samples);
}

// The write pointer gives the ring's newest count (the last count keeps the
// stored order). A memory image and a temperature reply part at the ring's
// edges.
TEST(TemperatureRing, EachDownloadTurnsTheRingByItsOwnRule)
{
    // With the newest count at the last index the ring already runs from oldest to newest, so this
    // value means that nothing is turned. It is also the answer for pointers that make no sense.
    constexpr int kStoredOrder = CTemperatureLog::kSamples - 1;
    struct Row {
        quint32 pointer;
        int image;
        int reply;
    };
    // Inside the ring the index is (pointer - 0x6200) / 2 - 1: 0x6400 lies 512 bytes in, so 256
    // counts precede it and the newest is 255. At 0x6200 and 0x6201 no whole count precedes the
    // pointer, and there the two rules part. 0x9202 is one count beyond the last valid pointer and
    // falls back to the stored order.
    const Row rows[] = {
        {0x61FE, kStoredOrder, kStoredOrder},  // below the ring
        {0x6200, 0, kStoredOrder},             // at its start: the image takes the first count
        {0x6201, 0, kStoredOrder},
        {0x6202, 0, 0},                        // the first count is the newest
        {0x6400, 255, 255},
        {0x9200, kStoredOrder, kStoredOrder},  // the last count is the newest: no turn
        {0x9202, kStoredOrder, kStoredOrder},  // past the ring
        {0, kStoredOrder, kStoredOrder},
        {0xFFFFFFFF, kStoredOrder, kStoredOrder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pointer);
        EXPECT_EQ(CLoggerJobEngine::ImageRingNewest(row.pointer), row.image);
        EXPECT_EQ(CLoggerJobEngine::ReplyRingNewest(row.pointer), row.reply);
    }
}

// Loggers with firmware 2.0 on a bus and in chained suitcases count in
// quarter steps; their header layout decodes no version, the raw block holds
// it. USB suitcase loggers never quarter. Each sensor type's loggers, with a
// write pointer at the ring's start, get their known temperatures.
TEST_F(LoggerJobTest, TemperaturesOfEverySensorTypeAreConvertedWithTheLoggersFirmware)
{
    struct Row {
        int sensorType;
        // A higher count is a colder temperature. The quartered loggers need four times the count
        // for the same degrees: 2048 / 4 = 512 and 3200 / 4 = 800, the pair in the USB row.
        qint16 warm, cold;  // counts for 24.94 and -1.81 degrees Celsius
        int newest;         // the ring's count that comes last
    };
    constexpr int kStoredOrder = CTemperatureLog::kSamples - 1;
    // The last column follows from the write pointer at the ring's start, where the two rules of
    // the table above differ: the bus and chained rows use the reply rule and keep the stored
    // order, the USB row uses the image rule and takes index 0 as the newest.
    for (const Row& row : {Row {0, 2048, 3200, kStoredOrder}, Row {1, 2048, 3200, kStoredOrder}, Row {3, 512, 800, 0}}) {
        SCOPED_TRACE(row.sensorType);
        for (const QByteArray& id : m_loggers.GetStoredIds())
            m_loggers.RemoveLogger(id);
        // Three loggers: every address of the bus answers.
        const std::uint8_t suitcase = row.sensorType == 0 ? 0 : 1;
        SimSuitcase example = SimSuitcase::Example(suitcase, 3, layoutOf(row.sensorType));
        for (auto& [position, logger] : example.loggers) {
            logger.header.versionDigits = {0, 0, 2, 0};  // 2.00
            logger.header.temperatureWriteAddress = SimLogger::kTemperatureRingAddress;
            // One cold count in an otherwise warm ring marks the newest sample. After the right
            // turn it must come last; any other turn leaves it elsewhere and puts a warm value at
            // the end.
            std::fill(logger.temperatureRing.begin(), logger.temperatureRing.end(), std::uint16_t(row.warm));
            logger.temperatureRing[std::size_t(row.newest)] = std::uint16_t(row.cold);
        }
        StartSimulator(modeOf(row.sensorType), {example});
        {
            auto job = MakeJob(row.sensorType);
            job->QueueModeRequests();
            // Over USB the temperatures arrive with the download of the whole logger, so no
            // temperature request is queued in this pass.
            if (row.sensorType == 3) {
                job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDirectory, 0, 1));
                job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadAll));
            } else {
                job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestTemperature, 1, suitcase));
            }
            ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
        }
        for (int position = 1; position <= 3; ++position) {
            const CLoggerData* logger = m_loggers.FindLogger(m_simulator->Logger(suitcase, position)->header.loggerId);
            ASSERT_NE(logger, nullptr);
            const std::vector<float>& samples = logger->temperatureLog.samples;
            // Checked separately because a NaN compares false with 0 and would slip through the
            // count of negative samples below.
            EXPECT_EQ(std::count_if(samples.begin(), samples.end(), [](float t) { return std::isnan(t); }), 0);
            EXPECT_NEAR(samples.back(), -1.81f, 0.01f);
            EXPECT_NEAR(samples.front(), 24.94f, 0.01f);
            // Together with the check of the last sample this shows that the cold count appears
            // once and was not duplicated at the seam of the turned ring.
            EXPECT_EQ(std::count_if(samples.begin(), samples.end(), [](float t) { return t < 0; }), 1);
        }
        m_simulator->Stop();
        m_terminal.Close();
    }
}

TEST_F(LoggerJobTest, AnIdAndSiteTextWrittenAreReadBackFromTheLogger)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    // Addresses position 2 of suitcase 1. As the checks below show, text1 carries the new id and
    // text3 the site text.
    CLoggerRequest identity(CLoggerJobEngine::kRequestIdentity, 2, 1);
    identity.text1 = "4711";
    identity.text3 = "Main street, valve 3";
    auto job = MakeJob(2);
    job->AddRequest(identity);
    // Queued after the write on purpose: the identification then reads the new id back, and the
    // logger map gets an entry for "4711" within the same job.
    job->QueueModeRequests();
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_EQ(m_simulator->Logger(1, 2)->header.loggerId, "4711");
    EXPECT_EQ(m_simulator->Logger(1, 2)->header.siteText, "Main street, valve 3");
    // Read back by the header read that followed.
    ASSERT_NE(m_loggers.FindLogger("4711"), nullptr);
    EXPECT_EQ(m_loggers.FindLogger("4711")->header.siteText, "Main street, valve 3");
}

TEST_F(LoggerJobTest, AProgrammedScheduleChangesOnlyTheEntriesSent)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    {
        // This first job fills the logger map, so that the second has a held logger whose schedule
        // it must update.
        auto job = MakeJob(2);
        job->QueueModeRequests();
        ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    }
    const QDateTime start = CDataConvert::MakeLocalTime(2026, 6, 1, 9, 30, 0);
    // The list names the entries to send, here 0 and 2. The header filled below also has an entry
    // 1, which must stay behind.
    CLoggerRequest schedule(CLoggerJobEngine::kRequestSchedule, QList<qint16>{0, 2});
    schedule.header.schedule[0] = {60000, 2, 3, 768, start};
    // Values unlike the neighbouring entries, so that the held logger would visibly change if this
    // entry were taken over too.
    schedule.header.schedule[1] = {1, 1, 1, 1, start.addDays(9)};
    schedule.header.schedule[2] = {120000, 2, 3, 384, start.addSecs(3600)};
    // This pointer is used again after the second job, so the checks at the end rely on the job
    // updating the held logger in place.
    CLoggerData* held = m_loggers.FindLogger("10017");
    ASSERT_NE(held, nullptr);
    // A copy, not a reference: the job writes to the held header, and a reference would compare
    // the entry with itself.
    const ScheduleEntry entryOneBefore = held->header.schedule[1];

    auto job = MakeJob(2);
    // The job moves the schedule on by the time from the reference to the
    // programming, in whole 4 seconds: 10 or 11 s become 12.
    job->SetStartTime(QDateTime::currentSecsSinceEpoch() - 10);
    job->AddRequest(schedule);
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);

    // The request names no position or suitcase, and both loggers of the suitcase must have
    // received the entries.
    for (int position = 1; position <= 2; ++position) {
        const SimLogger sim = *m_simulator->Logger(1, position);
        EXPECT_EQ(sim.header.schedule[0].samples, 60000u);
        EXPECT_EQ(sim.header.schedule[0].divisor, 768);
        EXPECT_EQ(sim.header.schedule[0].startTime, start.addSecs(12));
        // The same shift applies to each entry sent: 3600 s of its own offset plus 12 s give 3612.
        EXPECT_EQ(sim.header.schedule[2].startTime, start.addSecs(3612));
        EXPECT_NE(sim.header.schedule[1].startTime, start.addDays(9)) << "entry 1 was not sent";
    }
    EXPECT_EQ(held->header.schedule[0].startTime, start.addSecs(12));
    EXPECT_EQ(held->header.schedule[2].samples, 120000u);
    EXPECT_EQ(held->header.schedule[1].startTime, entryOneBefore.startTime);
    EXPECT_EQ(held->header.schedule[1].samples, entryOneBefore.samples);
}

TEST_F(LoggerJobTest, ScheduleEntriesTheLoggersDoNotHaveAreRefused)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    {
        auto job = MakeJob(2);
        job->QueueModeRequests();
        ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    }
    // Three ways to be out of range: an index one past the last beside a valid one, a negative
    // index, and 33 entries where 32 exist. The parentheses in the last matter, as braces would
    // make a list of the two numbers 33 and 1.
    const QList<QList<qint16>> refused = {{0, 32}, {-1}, QList<qint16>(33, 1)};
    for (const QList<qint16>& entries : refused) {
        m_boxes.expectMessage(QStringLiteral("0 to 31"));
        auto job = MakeJob(2);
        job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSchedule, entries));
        EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
    }
    const std::vector<SimCommand> commands = m_simulator->Commands();
    // The list covers the jobs since the simulator started, the identification among them, so a
    // single W command from any of the refused requests would fail this.
    EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [](const SimCommand& c) { return c.letter == 'W'; }));
}

TEST_F(LoggerJobTest, AUsbRefreshKeepsWhatTheReplyDoesNotCarry)
{
    // The one suitcase on the cable is number 4.
    StartSimulator(LinkMode::Usb, {SimSuitcase::Example(4, 2, HeaderLayout::StoredV3)});
    const QByteArray id = m_simulator->Logger(4, 1)->header.loggerId;
    CLoggerData* logger = nullptr;
    // The logger is put in the map before the job runs, under the id the simulator will report, so
    // the job meets it as a known logger. The values set next are ones the USB reply has no room
    // for.
    m_loggers.GetOrAddLogger(id, logger);
    logger->header.siteText = "Kept site";
    logger->header.t0Code = 77;
    logger->header.directory[3].countValue = 4242;
    logger->header.schedule[5].samples = 999;

    auto job = MakeJob(3);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestInit, 1, 1));
    // Both requests name suitcase 1 although number 4 is on the cable; the slot checks below
    // expect the loggers under 4 and nothing under 1.
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcasesKeepSchedules, 0, 1));
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);

    EXPECT_EQ(logger->header.siteText, "Kept site");
    EXPECT_EQ(logger->header.t0Code, 77);
    EXPECT_EQ(logger->header.directory[3].countValue, 4242u);
    EXPECT_EQ(logger->header.schedule[5].samples, 999u);
    // Proves that the refresh took place. Without it the checks above would also pass for a job
    // that left the logger alone.
    EXPECT_EQ(logger->header.headerWordA, m_simulator->Logger(4, 1)->header.headerWordA);
    // The suitcase's own number is the one followed.
    QByteArray slotName;
    ASSERT_TRUE(m_slots.GetSlotName(4, 1, slotName));
    EXPECT_EQ(slotName, id);
    EXPECT_EQ(m_slots.Find(1), nullptr);
    // A new logger starts blank, its directory numbered.
    const CLoggerData* fresh = m_loggers.FindLogger(m_simulator->Logger(4, 2)->header.loggerId);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->header.directory[7].recordingNumber, 7);
    EXPECT_TRUE(fresh->header.siteText.isEmpty());
}

TEST_F(LoggerJobTest, SeveralUsbSuitcasesAreReadOneAfterAnother)
{
    StartSimulator(LinkMode::Usb, {SimSuitcase::Example(1, 2, HeaderLayout::StoredV3),
                                   SimSuitcase::Example(2, 3, HeaderLayout::StoredV3)});
    // Plays a user who agrees to read several suitcases and moves the plug when asked. The cable
    // is switched before OK is returned, so the job finds suitcase 2 on its next question.
    AnsweringMessages user([this](const tw::ui::Message& message) {
        if (message.text.contains(QStringLiteral("Move the USB connector"))) {
            m_simulator->ConnectSuitcase(2);
            return int(tw::ui::IDOK);
        }
        return int(tw::ui::IDYES);
    });
    auto job = MakeJob(3);
    job->QueueModeRequests();
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    // Must be fatal because the next line indexes the list. The two boxes are the question about
    // the suitcases found and one request to move the connector; a third would mean the job did
    // not notice that both were read.
    ASSERT_EQ(user.texts.size(), 2);
    EXPECT_TRUE(user.texts[0].startsWith(QStringLiteral("2 connected suitcases have been found.")));
    // Two loggers of suitcase 1 and three of suitcase 2 make five, in the slot map and in the
    // logger map alike.
    EXPECT_EQ(m_slots.CountOccupied(), 5);
    EXPECT_EQ(m_loggers.GetCount(), 5);
}

TEST_F(LoggerJobTest, AUsbSuitcaseConnectedTwiceIsRefusedAndCanBeCancelled)
{
    StartSimulator(LinkMode::Usb, {SimSuitcase::Example(1, 2, HeaderLayout::StoredV3),
                                   SimSuitcase::Example(2, 3, HeaderLayout::StoredV3)});
    int moves = 0;
    AnsweringMessages user([&moves](const tw::ui::Message& message) {
        // On the first request the user presses OK without moving the plug, so suitcase 1 answers
        // again and is refused. The job then asks once more, and this second request is cancelled,
        // which ends the run.
        if (message.text.contains(QStringLiteral("Move the USB connector")))
            return int(++moves == 1 ? tw::ui::IDOK : tw::ui::IDCANCEL);
        // A box with just an OK button, such as the refusal, gets OK; the remaining questions get
        // Yes.
        return int(message.buttons == tw::ui::MessageButtons::Ok ? tw::ui::IDOK : tw::ui::IDYES);
    });
    auto job = MakeJob(3);
    job->QueueModeRequests();
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobCancelled) << Log(*job);
    EXPECT_TRUE(user.texts.contains(QStringLiteral("Suitcase 1 has already been read. Connect the next suitcase.")));
}

TEST_F(LoggerJobTest, AChainWhoseSuitcaseAnswersTwiceFailsTheIdentification)
{
    SimSuitcase faulty = SimSuitcase::Example(2, 1, HeaderLayout::StoredLong);
    // It sits second in the chain and is asked for as number 2, but gives its number as 1, which
    // the job has already seen.
    faulty.reportedNumber = 1;
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong), std::move(faulty),
                                       SimSuitcase::Example(3, 1, HeaderLayout::StoredLong)});
    m_boxes.expectMessage(QStringLiteral("The suitcase did not answer: suitcase 1 answered twice."));
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 1));
    // Queued to show that a failed identification also drops the requests behind it.
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestHeader, 1, 1));
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
    // Suitcase 3 was never asked for, and no header was read.
    EXPECT_EQ(m_simulator->Commands().size(), 2u);
}

TEST_F(LoggerJobTest, AChainThatNeverEndsStopsAfterTheLastSuitcaseNumber)
{
    std::vector<SimSuitcase> chain;
    // The counter is an int because a byte could never exceed 255 and the loop would not end.
    for (int number = 250; number <= 255; ++number)
        chain.push_back(SimSuitcase::Example(std::uint8_t(number), 1, HeaderLayout::StoredLong));
    // The last suitcase normally marks the end of the chain; with the mark hidden, the job has to
    // stop by itself at the highest number a byte can hold.
    chain.back().hidesChainEnd = true;
    StartSimulator(LinkMode::Chained, std::move(chain));
    m_boxes.expectMessage(QStringLiteral("The suitcase did not answer: no suitcase reported the end of the chain."));
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 250));
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
    const std::vector<SimCommand> commands = m_simulator->Commands();
    // One question for each number from 250 to 255. A seventh command would mean that the job went
    // on past 255.
    ASSERT_EQ(commands.size(), 6u);
    // The first parameter byte is the suitcase number asked for. The cast is needed where char is
    // signed, as 255 would read as -1 there.
    EXPECT_EQ(std::uint8_t(commands.back().parameters.at(0)), 255);
    // Suitcases that answered before the failure stay in the slot map.
    EXPECT_NE(m_slots.Find(255), nullptr);
}

TEST_F(LoggerJobTest, AnUnreadableChainedReplyFailsTheIdentification)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong),
                                       SimSuitcase::Example(2, 1, HeaderLayout::StoredLong)});
    m_simulator->InjectFault(SimFault::ShortReply);
    m_boxes.expectMessage(QStringLiteral("The suitcase did not answer: its reply could not be read."));
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 1));
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestHeader, 1, 1));
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
    // One command in all: the spoilt reply is not asked for again, suitcase 2 is not tried and the
    // header request is dropped.
    EXPECT_EQ(m_simulator->Commands().size(), 1u);
    EXPECT_EQ(m_slots.Find(1), nullptr);
}

// The job closes the port while a USB suitcase question is shown; a port that
// is gone when the user answers ends the run before anything more is sent.
TEST_F(LoggerJobTest, APortThatCannotBeReopenedAfterASuitcaseQuestionEndsTheRun)
{
    const QString portFailed = QStringLiteral("The communications port could not be opened.");
    // Each pass takes the port away at a different box. In the second pass the first question is
    // answered Yes with the port still there, and the loss comes at the move request.
    for (const QString& question : {QStringLiteral("connected suitcases have been found"),
                                   QStringLiteral("Move the USB connector")}) {
        SCOPED_TRACE(question.toStdString());
        StartSimulator(LinkMode::Usb, {SimSuitcase::Example(1, 1, HeaderLayout::StoredV3),
                                       SimSuitcase::Example(2, 1, HeaderLayout::StoredV3)});
        AnsweringMessages user([&](const tw::ui::Message& message) {
            if (message.text.contains(question)) {
                // Done while the box shows, when the job has its port closed. No cleanup follows
                // at the end of the pass, since the answer has already stopped the simulator and
                // closed the terminal.
                m_simulator->Stop();
                m_terminal.Close();
            }
            return int(message.buttons == tw::ui::MessageButtons::Ok ? tw::ui::IDOK : tw::ui::IDYES);
        });
        auto job = MakeJob(3);
        job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 1));
        EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
        EXPECT_NE(Log(*job).find(portFailed.toStdString()), std::string::npos) << Log(*job);
        EXPECT_TRUE(std::any_of(user.texts.begin(), user.texts.end(),
                                [&](const QString& text) { return text.startsWith(portFailed); }));
        // The single command is the one that found the suitcases. Each pass starts a new
        // simulator, so the count does not carry over.
        EXPECT_EQ(m_simulator->Commands().size(), 1u);
    }
}

TEST_F(LoggerJobTest, ProductionDetailsReachTheLoggerByteForByte)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    const SimLogger untouched = *m_simulator->Logger(1, 1);
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestProduction, 2, 1, 0xBEEF));
    // The job stamps the record with the day of its run, so the day is taken on both sides of it.
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    const QDateTime after = QDateTime::currentDateTime();

    // Tag, eight reserved bytes, the serial number low byte first, the date,
    // and the frame's one filler byte.
    const auto expected = [](const QDateTime& day) {
        // The lengths are 1 + 8 + 2 + 3 = 14 bytes, which puts the date at offset 11; 0xBEEF low
        // byte first is EF BE. The filler added on return makes 15.
        QByteArray record = QByteArray("C") + QByteArray(8, '\0') + QByteArray("\xEF\xBE", 2) + QByteArray(3, '\0');
        CDataConvert::PackLoggerDate(day, reinterpret_cast<uchar*>(record.data()) + 11);
        return record + '_';
    };
    const std::vector<QByteArray> uploads = m_simulator->Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // A run across midnight may carry either day.
    EXPECT_TRUE(uploads[0] == expected(before) || uploads[0] == expected(after)) << uploads[0].toHex().toStdString();
    const SimLogger programmed = *m_simulator->Logger(1, 2);
    EXPECT_EQ(programmed.header.headerWordA, 0xBEEF);
    // The date is compared with the bytes sent rather than with today, so this holds for either
    // side of midnight.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(programmed.productionDate.data()), 3), uploads[0].mid(11, 3));
    // The request named position 2, so its neighbour in the same suitcase must keep its serial
    // number and date.
    EXPECT_EQ(m_simulator->Logger(1, 1)->header.headerWordA, untouched.header.headerWordA);
    EXPECT_EQ(m_simulator->Logger(1, 1)->productionDate, untouched.productionDate);
}
