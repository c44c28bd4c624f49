/*
 * Runs the layout commands in a real frame and view, as a choice from the context menu would.
 * Run() sets the menu point and then gives the view the command, which works on the item found
 * there; the tests then check the job's network, the modified flag, the side list and the
 * settings. Questions and error reports go to ScriptedMessages, which must be told the expected
 * text and the answer before the command runs. Other tests build the menu itself, paste a
 * background picture and write the sound file of a recording.
 */
#include "layout/ui/PipeLayoutFrame.h"

#include "common/AppSettings.h"
#include "document/ClockSyncRecord.h"
#include "document/LoggerData.h"
#include "document/ModelTestSupport.h"
#include "document/Recording.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "platform/ui/ClipboardFormats.h"
#include "layout/ui/PipeLayoutView.h"
#include "layout/ui/TextCommentDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Logger "3" at (100, 100) piped to join 0 at (300, 100), join 0 piped to
// logger "12" at (500, 100), a comment at (100, 300) and one leak result on
// the second pipe.
class LayoutCommandsWindowTest : public ::testing::Test
{
protected:
    LayoutCommandsWindowTest()
        : job(new CBellvaneDoc)
    {
        // The application settings are shared by the process and the tests below switch some of
        // them, so the defaults are loaded anew for every test.
        GetAppSettings()->LoadDefaultsAndConfig();
        // Captions and messages are taken from the word table by number. The tests compare with
        // the texts set here, so they do not depend on the words of any language file.
        settings.SetWord(30, "Disable Pipe");
        settings.SetWord(29, "Enable Pipe");
        settings.SetWord(63, "Clear the layout?");
        settings.SetWord(637, "Cross-check");
        settings.SetWord(247, "m");
        settings.SetWord(670, "The clipboard holds no picture.");
        settings.SetWord(672, "Replace the background picture?");
        settings.SetWord(62, "Rebuild the layout as a survey sweep?");
        settings.SetWord(CPipeLayoutView::kWordTopographyDropsComments,
                         "Loading a topography file removes the text comments of the layout. Go on?");
        settings.SetWord(CPipeLayoutView::kWordNotWritten, "The file %s could not be written.");
        // This form also gives the cause of the failure. It is the one the tests for an unwritable
        // picture and an unwritable sound file expect.
        settings.SetWord(CPipeLayoutView::kWordNotWrittenBecause, "The file %s could not be written: %s.");
        CPipeNetwork& network = job->GetPipeNetwork();
        network.joins[0] = CLayoutPoint{300, 100};
        Place("3", {100, 100});
        Place("12", {500, 100});
        network.AddPipe(Pipe(PipeEnd(QByteArray("3")), PipeEnd(qint16(0))));
        network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(QByteArray("12"))));
        TextComment comment;
        comment.x = 100;
        comment.y = 300;
        comment.text = "Valve";
        network.textComments.append(comment);
        LeakResult leak;
        leak.pipe = network.pipes[1];
        // The offset counts along the leak's own pipe, and distanceFromA along the whole path from
        // logger "3": 200 for the first pipe and 100 on the second make 300. The mark is drawn at
        // (400, 100).
        leak.offset = 100;
        leak.confidence = 90;
        leak.shown = 1;
        leak.pathLength = 400;
        leak.distanceFromA = 300;
        network.leakResults.append(leak);
        frame = CPipeLayoutFrame::Open(*job, nullptr);
        frame->resize(700, 600);
        view = frame->GetView();
        view->RenderClient();
        // Cleared as the last step, so that IsModified() tells what the tested command did and not
        // what was built above.
        job->SetModifiedFlag(false);
    }
    ~LayoutCommandsWindowTest() override
    {
        // Skipped when the document is already gone, as the QPointer is null then.
        if (job)
            job->OnCloseDocument();
    }

    void Place(const QByteArray& id, QPoint point)
    {
        CLoggerData* logger = nullptr;
        job->GetLoggerMap().GetOrAddLogger(id, logger);
        logger->onLayout = 1;
        logger->x = point.x();
        logger->y = point.y();
    }

    static PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b)
    {
        PipeRecord pipe;
        pipe.endA = a;
        pipe.endB = b;
        pipe.length = 200;
        return pipe;
    }

    void Run(int command, QPoint at)
    {
        // The point has to be set first, because commands on an item look for it there. Tests pass
        // {0, 0}, where nothing lies, for commands that need no item.
        view->SetMenuPoint(at);
        view->OnLayoutCommand(command);
    }

    // Settings, messages and folder are declared before job, so they are still in place when the
    // destructor body closes the document.
    tw::test::ScopedModelSettings settings;
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder;
    QPointer<CBellvaneDoc> job;
    CPipeLayoutFrame* frame = nullptr;
    CPipeLayoutView* view = nullptr;
};

TEST_F(LayoutCommandsWindowTest, MenuOffersWhatLiesUnderThePoint)
{
    // Four pixels below the first pipe, which runs along y 100, and well away from its ends: the
    // pipe is hit and no logger.
    const LayoutMenuState atPipe = view->MenuStateAt({200, 104});
    EXPECT_EQ(atPipe.pipe, 0);
    EXPECT_TRUE(atPipe.logger.isEmpty());
    std::unique_ptr<QMenu> menu = view->BuildContextMenu(atPipe);
    // Actions are found by their object name, which is the command number. The lambda refers to
    // the variable menu and not to the menu of this moment, so after each rebuild below it
    // searches the new one.
    auto action = [&menu](int command) { return menu->findChild<QAction*>(QString::number(command)); };
    EXPECT_TRUE(action(kCommandTogglePipe)->isEnabled());
    EXPECT_EQ(action(kCommandTogglePipe)->text(), QStringLiteral("Disable Pipe"));
    EXPECT_FALSE(action(kCommandRemoveLogger)->isEnabled());
    EXPECT_TRUE(action(kCommandClearLeakResults)->isEnabled());
    EXPECT_FALSE(action(kCommandClearLeakMarks)->isEnabled());
    EXPECT_EQ(action(kCommandCrossCheck)->text(), QStringLiteral("Cross-check (%1 m)")
                                                       .arg(QString::number(GetAppSettings()->optimiseLeakMarkersDistance, 'f', 2)));
    // The leak lies halfway along the second pipe, at (400, 100).
    EXPECT_EQ(view->MenuStateAt({405, 95}).leak, 0);
    EXPECT_EQ(view->MenuStateAt({100, 100}).logger, "3");
    // The cross-check item carries the switch as its check mark.
    EXPECT_FALSE(action(kCommandCrossCheck)->isChecked());
    // The menu takes the switch and the unit from the settings while it is built, so the changes
    // show after it is built again. Word 248 is the unit's name for imperial jobs, and word 247
    // the one for metric.
    GetAppSettings()->optimiseLeakMarkers = 1;
    GetAppSettings()->jobMeasurementUnits = CAppSettings::kUnitsImperial;
    settings.SetWord(248, "ft");
    menu = view->BuildContextMenu(view->MenuStateAt({200, 104}));
    EXPECT_TRUE(action(kCommandCrossCheck)->isChecked());
    EXPECT_TRUE(action(kCommandCrossCheck)->text().endsWith(QStringLiteral(" ft)")));
    // Away from every item only the general commands are offered.
    menu = view->BuildContextMenu(view->MenuStateAt({650, 450}));
    EXPECT_FALSE(action(kCommandProperties)->isEnabled());
    EXPECT_FALSE(action(kCommandTogglePipe)->isEnabled());
    // With no pipe under the point the caption falls back to "Enable Pipe", here on a disabled
    // item.
    EXPECT_EQ(action(kCommandTogglePipe)->text(), QStringLiteral("Enable Pipe"));
    EXPECT_TRUE(action(kCommandLoggerIdentities)->isEnabled());
    EXPECT_TRUE(action(kCommandClearLayout)->isEnabled());
}

TEST_F(LayoutCommandsWindowTest, RemovingAPipeACommentAndAJoin)
{
    Run(kCommandRemovePipe, {200, 100});
    ASSERT_EQ(job->GetPipeNetwork().pipes.size(), 1);
    // The first pipe is gone and the one from join 0 to logger "12" has moved up to index 0.
    EXPECT_EQ(job->GetPipeNetwork().pipes[0].endB, PipeEnd(QByteArray("12")));
    EXPECT_TRUE(job->IsModified());
    Run(kCommandRemoveTextComment, {105, 305});
    EXPECT_TRUE(job->GetPipeNetwork().textComments.isEmpty());
    // The join goes with the pipe that ends at it; the loggers stay placed.
    Run(kCommandRemoveJoin, {300, 100});
    // Join 0 was still the start of the remaining pipe, so removing it empties the list of pipes
    // too.
    EXPECT_TRUE(job->GetPipeNetwork().joins.IsEmpty());
    EXPECT_TRUE(job->GetPipeNetwork().pipes.isEmpty());
    EXPECT_TRUE(job->GetLoggerMap().FindLogger("12")->onLayout);
}

TEST_F(LayoutCommandsWindowTest, MarksResultsAndTheCrossCheckLeaveTheJobUnmodified)
{
    CPipeNetwork& network = job->GetPipeNetwork();
    // Set directly in the network, as the clear command does nothing unless a result is marked.
    network.leakResults[0].marked = 1;
    Run(kCommandClearLeakMarks, {0, 0});
    EXPECT_EQ(network.leakResults[0].marked, 0);
    // Given a known start, because the command flips the switch: 0 becomes 1.
    GetAppSettings()->optimiseLeakMarkers = 0;
    Run(kCommandCrossCheck, {0, 0});
    EXPECT_EQ(GetAppSettings()->optimiseLeakMarkers, 1);
    Run(kCommandClearLeakResults, {0, 0});
    EXPECT_TRUE(network.leakResults.isEmpty());
    // With no result left the cross-check is not offered any more.
    Run(kCommandCrossCheck, {0, 0});
    EXPECT_EQ(GetAppSettings()->optimiseLeakMarkers, 1);
    // Marks, leak results and the cross-check switch do not count as changes to the job, so none
    // of the four commands run here sets its modified flag.
    EXPECT_FALSE(job->IsModified());
}

TEST_F(LayoutCommandsWindowTest, RebuildingMakesASurveySweepOfTheLoggers)
{
    // The second argument is the answer given to the question. After Cancel the leak result must
    // still be there; the same command answered with Yes then does the work.
    messages.expectMessage(QStringLiteral("Rebuild the layout as a survey sweep?"), tw::ui::IDCANCEL);
    Run(kCommandRebuildLayout, {0, 0});
    EXPECT_EQ(job->GetPipeNetwork().leakResults.size(), 1);
    messages.expectMessage(QStringLiteral("Rebuild the layout as a survey sweep?"), tw::ui::IDYES);
    Run(kCommandRebuildLayout, {0, 0});
    const CPipeNetwork& network = job->GetPipeNetwork();
    EXPECT_TRUE(network.leakResults.isEmpty());
    // The two pipes through join 0 have become one that runs straight from logger to logger.
    ASSERT_EQ(network.pipes.size(), 1);
    EXPECT_TRUE(network.pipes[0].endA.type == PipeEnd::kLogger && network.pipes[0].endB.type == PipeEnd::kLogger);
    // The flag is asked of the class and not of this job. Rebuilding turns it off, while removing
    // a logger by hand, tested below, turns it on.
    EXPECT_FALSE(CBellvaneDoc::IsHandDrawnLayout());
    EXPECT_TRUE(job->IsModified());
}

TEST_F(LayoutCommandsWindowTest, TheViewRegistersTheLoggerInfoClipboardFormat)
{
    // The format's number is handed out at registration, so the test looks at the name registered
    // for it, which is what another program would have to use to find the same format.
    EXPECT_EQ(tw::ui::RegisteredClipboardFormatName(view->GetLoggerInfoFormat()), QByteArray("Tidewhirl:LoggerInfo"));
}

TEST_F(LayoutCommandsWindowTest, RemovingALoggerTakesItsPipesAndListsItAgain)
{
    // Two pixels off the logger's centre at (100, 100), which still counts as a hit.
    Run(kCommandRemoveLogger, {102, 98});
    EXPECT_FALSE(job->GetLoggerMap().FindLogger("3")->onLayout);
    ASSERT_EQ(job->GetPipeNetwork().pipes.size(), 1);
    // Loggers that are not on the layout stand in the side list. Exactly one entry is wanted: none
    // would mean the list was not refreshed, and two that the logger was added twice.
    EXPECT_EQ(frame->GetSideList()->findItems(QStringLiteral("3"), Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(job->IsModified());
    EXPECT_TRUE(CBellvaneDoc::IsHandDrawnLayout());
}

TEST_F(LayoutCommandsWindowTest, ResultsAndPipeFlagsChangeWithoutModifyingTheJob)
{
    Run(kCommandTogglePipe, {200, 100});
    EXPECT_EQ(job->GetPipeNetwork().pipes[0].enabled, 0);
    Run(kCommandEnableAllPipes, {0, 0});
    EXPECT_EQ(job->GetPipeNetwork().pipes[0].enabled, 1);
    Run(kCommandDeleteLeakResult, {400, 100});
    EXPECT_TRUE(job->GetPipeNetwork().leakResults.isEmpty());
    // The enabled flag of a pipe and the leak results are changed above, yet the job stays
    // unmodified; removing a pipe, as another test shows, does modify it.
    EXPECT_FALSE(job->IsModified());
    // A command whose item has gone does nothing.
    Run(kCommandRemovePipe, {200, 200});
    EXPECT_EQ(job->GetPipeNetwork().pipes.size(), 2);
}

TEST_F(LayoutCommandsWindowTest, ClearLayoutOnlyOnYes)
{
    // The answer No must leave both pipes in place; the second run, with Yes, clears them.
    messages.expectMessage(QStringLiteral("Clear the layout?"), tw::ui::IDNO);
    Run(kCommandClearLayout, {0, 0});
    EXPECT_EQ(job->GetPipeNetwork().pipes.size(), 2);
    messages.expectMessage(QStringLiteral("Clear the layout?"), tw::ui::IDYES);
    Run(kCommandClearLayout, {0, 0});
    EXPECT_TRUE(job->GetPipeNetwork().pipes.isEmpty());
    EXPECT_TRUE(job->GetPipeNetwork().textComments.isEmpty());
    EXPECT_FALSE(job->GetLoggerMap().FindLogger("12")->onLayout);
    EXPECT_EQ(frame->GetSideList()->count(), 5);
}

TEST_F(LayoutCommandsWindowTest, CommentPropertiesEditTheComment)
{
    view->RenderClient();
    // The command opens a modal dialog and does not return until it closes. The timer is therefore
    // started beforehand: it fires inside the dialog's own event loop, where the callback checks
    // the text, changes it and accepts.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CTextCommentDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->TextEdit()->toPlainText(), QStringLiteral("Valve"));
        dialog->TextEdit()->setPlainText(QStringLiteral("Gate valve"));
        dialog->accept();
    });
    Run(kCommandProperties, {105, 305});
    EXPECT_EQ(job->GetPipeNetwork().textComments[0].text, "Gate valve");
    EXPECT_TRUE(job->IsModified());
}

TEST_F(LayoutCommandsWindowTest, APastedPictureIsSavedBesideTheJobAndBecomesTheBackground)
{
    // Emptied first, since the clipboard is shared with the rest of the desktop and could hold a
    // picture that would make this paste succeed.
    QApplication::clipboard()->clear();
    // The framework's Paste (Ctrl+V) is the same command.
    messages.expectMessage(QStringLiteral("The clipboard holds no picture."));
    EXPECT_TRUE(view->handleCommand(CPipeLayoutView::kCommandEditPaste));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(qRgb(20, 160, 90));
    QApplication::clipboard()->setImage(picture);
    // The job needs a path before the paste, as the picture's file is named after it: site1.twd
    // gives site1.bmp in the same folder.
    job->SetPathName(folder.filePath(QStringLiteral("site1.twd")));
    Run(kCommandPastePicture, {0, 0});
    const QString bitmap = folder.filePath(QStringLiteral("site1.bmp"));
    ASSERT_TRUE(QFile::exists(bitmap));
    const CPipeNetwork& network = job->GetPipeNetwork();
    EXPECT_EQ(network.backgroundShown, 1);
    // The network keeps the path as bytes in the file system's encoding, so the expected value
    // goes through encodeName() too.
    EXPECT_EQ(network.backgroundPath, QFile::encodeName(bitmap));
    EXPECT_EQ(network.backgroundHorizontalScale, 100);
    EXPECT_TRUE(view->IsBackgroundLoaded());
    EXPECT_EQ(view->GetBackgroundPicture().GetSizeInPixels(), QSize(120, 80));
    // A second paste asks before it replaces the picture shown.
    messages.expectMessage(QStringLiteral("Replace the background picture?"), tw::ui::IDCANCEL);
    // The clipboard still holds the picture, so the question comes up again; Cancel leaves the
    // stored path as it was.
    Run(kCommandPastePicture, {0, 0});
    EXPECT_EQ(network.backgroundPath, QFile::encodeName(bitmap));
}

TEST_F(LayoutCommandsWindowTest, APictureThatCannotBeWrittenIsReportedAndChangesNothing)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The folder in this path does not exist, so the write fails with ENOENT. The path is handed
    // over directly here, in place of one derived from the job. The expected reason comes from
    // qt_error_string(), so it matches the system's own wording in whatever language that is.
    const QString path = folder.filePath(QStringLiteral("no such folder/site1.bmp"));
    messages.expectMessage(QStringLiteral("%1 could not be written: %2.").arg(path, qt_error_string(ENOENT)));
    EXPECT_FALSE(view->PasteBackgroundFromClipboard(picture, path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(job->GetPipeNetwork().backgroundPath.isEmpty());
    EXPECT_FALSE(job->IsModified());
}

TEST_F(LayoutCommandsWindowTest, PlayWritesTheSoundToTheViewsOwnFile)
{
    CRecordingParams params;
    params.recordingSamples = 3;
    params.sampleFrequency = 4800;
    // One sample for each case of the conversion: the middle value, one far below it and one whose
    // result is too large for 16 bits.
    const std::vector<std::int16_t> raw{2047, 0, 4095};
    job->GetLoggerMap().FindLogger("12")->SetRecording(
        "Mar 05 2026, 02:00:00AM", std::make_shared<CRecording>(raw, params, CClockSyncRecord()));
    // The path stays empty until something has been played, so a view that never plays leaves no
    // folder behind.
    EXPECT_EQ(view->SoundFilePath(), QString()) << "no folder made before a playback";
    view->PlayRecording("12", "Mar 05 2026, 02:00:00AM");
    QFile wave(view->SoundFilePath());
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    const QByteArray bytes = wave.readAll();
    // The data chunk ends the file: 2047, -30705 and 32767 (held, not wrapped).
    ASSERT_GE(bytes.size(), 6);
    // Three samples of two bytes each, low byte first: 2047 is 0x07ff, -30705 is 0x880f and 32767
    // is 0x7fff.
    const QByteArray data = bytes.right(6);
    EXPECT_EQ(data, QByteArray::fromHex("ff070f88ff7f"));
    // An unknown recording key just gives false; no message is scripted for it.
    EXPECT_FALSE(view->PlayRecording("12", "no such key"));
    // A sound file that cannot be written is reported, and no older one plays.
    wave.close();
    // Taking the folder away makes the next write to the same path fail. The test's own handle is
    // closed first, because on Windows a file that is open cannot be removed.
    ASSERT_TRUE(QFileInfo(view->SoundFilePath()).dir().removeRecursively());
    messages.expectMessage(QStringLiteral("%1 could not be written: %2.")
                               .arg(view->SoundFilePath(), qt_error_string(ENOENT)));
    EXPECT_FALSE(view->PlayRecording("12", "Mar 05 2026, 02:00:00AM"));
}

TEST_F(LayoutCommandsWindowTest, LoadingATopographyAsksBeforeItDropsTheComments)
{
    // The fixture's comment is what makes the view ask. Answered with No, the command ends there
    // and the comment is kept.
    messages.expectMessage(QStringLiteral("removes the text comments"), tw::ui::IDNO);
    Run(kCommandLoadTopography, {0, 0});
    EXPECT_EQ(job->GetPipeNetwork().textComments.size(), 1);
}

}
