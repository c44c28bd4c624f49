/*
 * Runs logger jobs through their dialog against a simulator on a pseudo-terminal, then checks the
 * result code, the error log and the command letters the simulator received. The usual path is to
 * start the simulator, create the job, which opens the port, queue requests and call RunJob, which
 * returns once the job has ended. RunJob runs an event loop, so timers set beforehand can press
 * keys or look at the window in the middle of a job. A message box has to be announced before the
 * call that raises it. The simulator works on its own thread, so its command list can lag behind a
 * job whose last request has no answer. The final two tests call static engine functions and need
 * no device.
 */
#include "comms/ui/LoggerJobDlg.h"
#include "fixtures/Picture.h"
#include "fixtures/WindowChecks.h"

#include "LoggerJobFixture.h"
#include "comms/SlotMap.h"
#include "comms/ui/TransferAnimationDlg.h"
#include "document/LoggerMap.h"
#include "platform/settings/MemoryRegistry.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using tw::test::LoggerJobTest;

namespace {
// A reset has no answer: its job is done once it is sent, and the simulator
// reads it on its own thread. Only a command that never comes takes this.
constexpr std::chrono::minutes kCommandBound{1};
}

TEST_F(LoggerJobTest, AJobOfSeveralRequestsEndsDone)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 3, HeaderLayout::StoredLong),
                                       SimSuitcase::Example(2, 2, HeaderLayout::StoredLong)});
    auto job = MakeJob(2);
    ASSERT_TRUE(job->IsPortOpen());
    // Queued ahead of the mode requests, so 'R' must be the first letter, before the 'I' and 'P'
    // that those requests send.
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
    ASSERT_TRUE(job->QueueModeRequests());
    EXPECT_EQ(job->RunJob(1), CLoggerJob::kJobDone) << Log(*job);
    EXPECT_TRUE(job->Engine().GetErrorLog().isEmpty());
    const std::vector<SimCommand> commands = m_simulator->Commands();
    // Only the first three letters are pinned down. The minimum also keeps the indexing below
    // inside the vector, which is why this is an assertion that stops the test.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0].letter, 'R');
    EXPECT_EQ(commands[1].letter, 'I');
    EXPECT_EQ(commands[2].letter, 'P');
    // Three loggers in suitcase 1 and two in suitcase 2 make five, both in the slot map and in the
    // logger map.
    EXPECT_EQ(m_slots.CountOccupied(), 5);
    EXPECT_EQ(m_loggers.GetCount(), 5);
}

TEST_F(LoggerJobTest, APortThatCannotBeOpenedFailsWithItsMessage)
{
    // Announced before the job exists, because the port is already tried in the dialog's
    // constructor.
    m_boxes.expectMessage(QStringLiteral("The communications port could not be opened"));
    CommsSettings settings = Settings(2);
    settings.portMap = CPortMap({{1, m_folder.filePath("no-such-port")}});
    CLoggerJobDlg job(settings, Context());
    EXPECT_FALSE(job.IsPortOpen());
    job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
    // After the run the job's log says why, under the reading heading.
    m_boxes.expectMessage(QStringLiteral("These errors occurred while talking to the loggers"));
    // A job without a port may still be run: it fails and puts one line in the log, with the same
    // text as the first box.
    EXPECT_EQ(job.RunJob(1), CLoggerJob::kJobFailed);
    ASSERT_EQ(job.Engine().GetErrorLog().size(), 1);
    EXPECT_TRUE(job.Engine().GetErrorLog()[0].startsWith("The communications port could not be opened"));
    // Log lines end with line feed and then carriage return, the reverse of the usual order. Code
    // that splits or compares the log has to use this order.
    EXPECT_TRUE(job.Engine().GetErrorLog()[0].endsWith("\n\r"));
}

TEST_F(LoggerJobTest, ThePortMappedInTheSettingsIsTheOneOpened)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    tw::settings::MemoryRegistry registry;
    auto key = registry.openKey(QStringLiteral("Tarvek Technologies"), QStringLiteral("Tidewhirl"), false);
    ASSERT_TRUE(key);
    // The value is named after the port and holds the device path as bytes in the file-name
    // encoding. It must be in place before ReadPortMap runs below, as the settings take the
    // finished map.
    key->setValue(QStringLiteral("Comms Port Map"), QStringLiteral("COM7"),
                  tw::settings::RegistryValue::string(QFile::encodeName(m_terminal.SlavePath())));
    CommsSettings settings = Settings(2);
    settings.portNumber = 7;
    settings.portMap = ReadPortMap(registry);
    EXPECT_EQ(settings.portMap.GetDevicePath(7), m_terminal.SlavePath());
    // Port 1 has no value in the registry and so keeps its default path: one entry changes one
    // port, not the whole map.
    EXPECT_EQ(settings.portMap.GetDevicePath(1), CPortMap::GetDefaultDevicePath(1));

    CLoggerJobDlg job(settings, Context());
    ASSERT_TRUE(job.IsPortOpen());
    job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
    EXPECT_EQ(job.RunJob(0), CLoggerJob::kJobDone);
    ASSERT_TRUE(m_simulator->WaitForCommands(1, kCommandBound));
    ASSERT_EQ(m_simulator->Commands().size(), 1u);
    EXPECT_EQ(m_simulator->Commands()[0].letter, 'R');
}

TEST_F(LoggerJobTest, CancelEndsTheRunWhenTheRunningTransactionEnds)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    // With the simulator silent, the suitcases request is still waiting for its reply when the
    // timer fires at 300 ms, so the cancel lands inside a running transaction.
    m_simulator->InjectFault(SimFault::Silence);
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 1));
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
    bool stillUpAfterCancel = false;
    // Passing the job as context drops the timer if the job is destroyed first, so the lambda
    // cannot run on a dead dialog. The local variables it captures by reference outlive RunJob,
    // which is where it fires.
    QTimer::singleShot(300, job.get(), [&] {
        job->CancelButton()->click();
        // Taken straight after the click: cancelling only asks the job to stop, and the window
        // must remain until the transaction has ended.
        stillUpAfterCancel = job->isVisible();
        EXPECT_EQ(job->GetStatusText(), QStringLiteral("Cancelling, please wait..."));
    });
    EXPECT_EQ(job->RunJob(1), CLoggerJob::kJobCancelled);
    EXPECT_TRUE(stillUpAfterCancel);
    // The queued reset never ran.
    ASSERT_EQ(m_simulator->Commands().size(), 1u);
    EXPECT_EQ(m_simulator->Commands()[0].letter, 'P');
}

TEST_F(LoggerJobTest, EscapeCancelsAsCancelDoesAndReleasesThePort)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    m_simulator->InjectFault(SimFault::Silence);
    {
        // The enclosing scope destroys this job before the next one is created on the same port.
        auto job = MakeJob(2);
        job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 1));
        job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
        bool stillUpAfterEscape = false;
        QTimer::singleShot(300, job.get(), [&] {
            // Through the window, as a user's key comes: to the focused Cancel button first.
            ASSERT_EQ(QApplication::focusWidget(), job->CancelButton());
            QTest::keyClick(job->windowHandle(), Qt::Key_Escape);
            // A plain QDialog answers Escape by rejecting and hiding itself at once. This one has
            // to stay visible while the transaction runs, exactly as after a click on Cancel.
            stillUpAfterEscape = job->isVisible();
            EXPECT_EQ(job->GetStatusText(), QStringLiteral("Cancelling, please wait..."));
        });
        EXPECT_EQ(job->RunJob(1), CLoggerJob::kJobCancelled);
        EXPECT_TRUE(stillUpAfterEscape) << "the running transaction ends first";
    }
    ASSERT_EQ(m_simulator->Commands().size(), 1u);
    EXPECT_EQ(m_simulator->Commands()[0].letter, 'P');

    // The port is free again: the next job opens it and talks.
    auto next = MakeJob(2);
    ASSERT_TRUE(next->IsPortOpen());
    next->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
    EXPECT_EQ(next->RunJob(0), CLoggerJob::kJobDone) << Log(*next);
    // The simulator's list carries over from the first job: its 'P' is command one, so this job's
    // reset is command two.
    ASSERT_TRUE(m_simulator->WaitForCommands(2, kCommandBound));
    EXPECT_EQ(m_simulator->Commands().back().letter, 'R');
}

TEST_F(LoggerJobTest, EscapeBeforeTheFirstRequestStartsSendsNothing)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset, 1, 1));
    // Delivered as soon as the window's loop runs, while the engine is idle.
    QCoreApplication::postEvent(job.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(job->RunJob(1), CLoggerJob::kJobCancelled);
    // Gives the simulator's thread time to record a command that was sent in spite of the cancel.
    // Checked at once, the list could be empty merely because nothing had been read yet.
    QTest::qWait(200);
    EXPECT_TRUE(m_simulator->Commands().empty());
}

TEST_F(LoggerJobTest, LoggersWhoseClocksDisagreeAfterASynchronisationEndTheRun)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 3, HeaderLayout::StoredLong)});
    // Only the logger at position 2 of suitcase 1 misses the new time, so the disagreement first
    // appears at the second header.
    m_simulator->ChangeLogger(1, 2, [](SimLogger& logger) { logger.missesClockSync = true; });
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestClock, 1, 1));
    job->QueueModeRequests();
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobClockMismatch) << Log(*job);
    // The second logger's header told; the third was never read.
    const std::vector<SimCommand> commands = m_simulator->Commands();
    // Only 'H' is counted, because the other requests add letters of their own. A run that went on
    // to the last logger would give 3.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const SimCommand& c) { return c.letter == 'H'; }),
              2);
}

TEST_F(LoggerJobTest, AClockMismatchCanBeAcceptedWhenTheJobAsks)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    m_simulator->ChangeLogger(1, 2, [](SimLogger& logger) { logger.missesClockSync = true; });
    // The same fault ends the job in the test above with kJobClockMismatch. Here the job puts the
    // question in a box, and the answer IDYES lets it go on to kJobDone.
    m_boxes.expectMessage(QStringLiteral("The logger clocks do not agree"), tw::ui::IDYES);
    CLoggerJobDlg job(Settings(2), Context(), false, 2);
    job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestClock, 1, 1));
    job.QueueModeRequests();
    EXPECT_EQ(job.RunJob(0), CLoggerJob::kJobDone) << Log(job);
}

// Requests that ask the loggers for nothing under a sensor type end at once,
// without a transaction.
TEST_F(LoggerJobTest, RequestsWithNothingToDoEndAtOnce)
{
    // One case: the sensor type for the settings, the request types to queue in order, the
    // expected result, and whether the run leaves a line in the error log.
    struct Row { const char* name; int sensorType; QList<int> types; int result; bool logged; };
    const Row rows[] = {
        {"suitcase identification on a bus", 0, {12}, CLoggerJob::kJobDone, false},
        {"suitcase refresh on a bus", 0, {20}, CLoggerJob::kJobDone, false},
        {"header read of USB suitcases", 3, {1}, CLoggerJob::kJobFailed, true},
        {"parameter read of USB suitcases", 3, {2}, CLoggerJob::kJobFailed, true},
        {"temperature read of USB suitcases", 3, {9}, CLoggerJob::kJobFailed, true},
        {"request type 0", 2, {0}, CLoggerJob::kJobFailed, true},
        {"request type 13", 2, {13}, CLoggerJob::kJobFailed, true},
        {"request type 16", 1, {16}, CLoggerJob::kJobFailed, true},
        {"an empty queue", 2, {}, CLoggerJob::kJobFailed, true},
    };
    // One simulator serves the whole table, so the check after the loop that no command arrived
    // covers every row at once.
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    // A box is expected only when a line is logged and its type has a heading: type 1 has heading
    // 1 and shows one, type 13 has -1 and shows none. For the empty queue, value(0) returns 0
    // instead of failing, so that row is treated like request type 0.
    for (const Row& row : rows) {
        // Types 13 to 16 keep their log line without a box.
        if (row.logged && CLoggerJobEngine::ErrorLogHeading(row.types.value(0)) >= 0)
            m_boxes.expectMessage(QStringLiteral("These errors occurred"));
        // Made anew in each pass and destroyed at its end, so the error log starts empty and the
        // port is not held by the row before.
        CLoggerJobDlg job(Settings(row.sensorType), Context());
        for (int type : row.types)
            job.AddRequest(CLoggerRequest(type, 1, 1));
        EXPECT_EQ(job.RunJob(0), row.result) << row.name;
        EXPECT_EQ(job.Engine().GetErrorLog().isEmpty(), !row.logged) << row.name;
    }
    EXPECT_TRUE(m_simulator->Commands().empty());
}

TEST_F(LoggerJobTest, ARecordFileThatCannotBeWrittenFailsTheTransaction)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    // A folder stands where the record file of COM1 goes.
    ASSERT_TRUE(QDir().mkdir(QDir::current().filePath(QStringLiteral("coma0000.tmp"))))
        << QDir::currentPath().toStdString();
    // A directory cannot be opened for writing as a file, whatever rights the user has, so the
    // failure also comes when the tests run as an administrator.
    m_boxes.expectMessage(QStringLiteral("Record File Error"));
    auto job = MakeJob(2);
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestSuitcases, 0, 1));
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobFailed);
    ASSERT_EQ(job->Engine().GetErrorLog().size(), 1);
    EXPECT_TRUE(job->Engine().GetErrorLog()[0].contains("Record File Error")) << Log(*job);
    // Nothing went to the loggers for a reply that could not be kept.
    EXPECT_TRUE(m_simulator->Commands().empty());
    // A failed request must leave no half-filled slots behind for later jobs to rely on.
    EXPECT_TRUE(m_slots.IsEmpty());
}

TEST_F(LoggerJobTest, TheWindowShowsWhatTheJobDoes)
{
    StartSimulator(LinkMode::Chained, {SimSuitcase::Example(1, 3, HeaderLayout::StoredLong)});
    auto job = MakeJob(2);
    job->QueueModeRequests();
    job->AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestTemperature, 1, 1));
    QString status;
    bool animating = false;
    QRect animation;
    QRect statusLine;
    QString strips;
    // The window is sampled 400 ms into the run and the values are checked after RunJob, when the
    // job is over and the animation need no longer be playing. The job must last longer than that,
    // or nothing is sampled.
    QTimer::singleShot(400, job.get(), [&] {
        status = job->GetStatusText();
        animating = job->TransferAnimation()->isVisible() && job->TransferAnimation()->IsPlaying();
        animation = job->TransferAnimation()->geometry();
        // The label is looked up by object name, which is its control number written as text.
        statusLine = job->findChild<QLabel*>(QString::number(CCommsProgressDlg::kStatusId))->geometry();
        strips = tw::test::EdgeStrips(*job).join("; ");
        tw::test::SavePicture(*job, QStringLiteral("comms-progress"));
    });
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobDone) << Log(*job);
    // The variable starts empty, so this also fails if the job ended before the timer fired.
    EXPECT_FALSE(status.isEmpty());
    EXPECT_TRUE(animating) << "the transfer animation plays while the job runs";
    EXPECT_EQ(animation.topLeft(), QPoint(CCommsProgressDlg::kAnimationX, CCommsProgressDlg::kAnimationY));
    // QRect::bottom() is the last pixel row inside the rectangle, so strictly less means no shared
    // row: an animation at y 10 with height 20 has bottom 29 and clears a status line starting at
    // 30.
    EXPECT_LT(animation.bottom(), statusLine.top()) << "the strip covers none of the status line";
    EXPECT_EQ(strips.toStdString(), "") << "no widget shows a thin strip along the window's edge";
    EXPECT_TRUE(job->GetTimeRemainingText().startsWith(QStringLiteral("Time remaining:")));
    EXPECT_EQ(job->CancelButton()->text(), QStringLiteral("Cancel"));
}

TEST(CommsProgress, TimeRemainingCountsWholeHoursInTheMinutes)
{
    tw::test::EnglishWordsInUse words;
    struct Row { qint64 seconds; const char* text; };
    // Minutes are not split into hours: 3725 s is 62 times 60 with 5 left over, and the seconds
    // are padded to two digits. A negative remainder, as when a job overruns its estimate, is
    // shown as zero.
    const Row rows[] = {
        {3725, "Time remaining: 62 min 05 s"},
        {59, "Time remaining: 0 min 59 s"},
        {0, "Time remaining: 0 min 00 s"},
        {-4, "Time remaining: 0 min 00 s"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CLoggerJobEngine::FormatTimeRemaining(row.seconds), QLatin1String(row.text)) << row.seconds;
}

TEST(CommsProgress, ErrorLogHeadingFollowsTheLastRequest)
{
    struct Row { int type; int heading; };
    // Types map to heading 1, heading 0 or -1, where -1 means that the log is kept without showing
    // a box. The table test of requests with nothing to do relies on this to know when to expect
    // one.
    const Row rows[] = {{1, 1}, {3, 1}, {9, 1}, {12, 1}, {20, 1}, {4, 0}, {5, 0}, {6, 0},
                        {13, -1}, {17, -1}, {19, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(CLoggerJobEngine::ErrorLogHeading(row.type), row.heading) << row.type;
}
