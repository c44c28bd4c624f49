/*
 * Checks that message boxes and file choosers get their answers from whichever service is current:
 * a script of prepared answers, a headless service writing to standard error, real Qt boxes
 * pressed from a timer, or a layer that holds boxes back. A script or a deferring layer takes over
 * messageService() when it is constructed and gives it back when it is destroyed or released. The
 * inner blocks in the tests therefore mark how long each one is in charge, and anything that must
 * outlive it is declared outside.
 */
#include "platform/ui/DeferredMessages.h"
#include "platform/ui/HeadlessMessageService.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/ScriptedMessageService.h"

#include "fixtures/ScriptedMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tw::ui;

TEST(MessageService, ScriptedBoxesAreAnsweredInOrder)
{
    tw::test::ScriptedMessages script;
    // Each expectation needs only a part of the box's text: "saved" matches "File saved". Boxes
    // and choosers share one queue, so the chooser must come between the two boxes.
    script.expectMessage("Overwrite", IDNO)
        .expectFileChoice(FileRequest::SaveFile, "/tmp/out.txt")
        .expectMessage("saved");
    EXPECT_EQ(&messageService(), &script);

    EXPECT_EQ(messageService().showMessage("Tidewhirl Export", "Overwrite the file?", MessageButtons::YesNo,
                                           MessageIcon::Question),
              IDNO);
    EXPECT_EQ(messageService().chooseSaveFile("Export", ".", "Text files (*.txt)"), "/tmp/out.txt");
    // Two of the three expectations are used up here; "saved" is still waiting.
    EXPECT_FALSE(script.allShown());
    EXPECT_EQ(messageService().showMessage("Tidewhirl", "File saved"), IDOK);
    EXPECT_TRUE(script.allShown());
    // Three requests were answered, but shown() holds the two message boxes only; the chooser is
    // not among them.
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown().first().icon, MessageIcon::Question);
}

TEST(MessageService, SeveralFilesAreChosenInOneChooser)
{
    const FileRequest several {FileRequest::OpenFiles, "Import", "/jobs/*.twr", "Text (*.txt)"};
    {
        tw::test::ScriptedMessages script;
        // An empty list stands for a cancelled chooser. It still takes up one expectation and one
        // recorded request, hence the two requests counted below.
        script.expectFileChoices({"/jobs/a.twr", "/jobs/b.dat"}).expectFileChoices({});
        EXPECT_EQ(messageService().chooseFiles(several, nullptr), (QStringList{"/jobs/a.twr", "/jobs/b.dat"}));
        EXPECT_TRUE(messageService().chooseFiles(several, nullptr).isEmpty()) << "cancelled";
        ASSERT_EQ(script.fileRequests().size(), 2);
        // The folder carries a file pattern, which has to reach the service unchanged.
        EXPECT_EQ(script.fileRequests().first().folder, "/jobs/*.twr");
    }
    // A service that offers one file at a time answers with that one.
    HeadlessMessageService headless;
    EXPECT_TRUE(headless.chooseFiles(several, nullptr).isEmpty());
    QStringList reported;
    {
        ScriptedMessageService script;
        script.setFailureHandler([&](const QString& failure) { reported << failure; });
        // OpenFile is expected but OpenFiles is asked for. The mismatch is reported once, answers
        // with an empty list and leaves the expectation pending.
        script.expectFileChoice(FileRequest::OpenFile, "/jobs/a.twr");
        EXPECT_TRUE(messageService().chooseFiles(several, nullptr).isEmpty());
        EXPECT_EQ(reported.size(), 1) << "the wrong kind of chooser";
        EXPECT_EQ(script.pending(), (QStringList{"open-file chooser"}));
    }
}

TEST(MessageService, ScriptedServiceReportsUnexpectedAndMissingBoxes)
{
    // Declared outside the block because the handler writes to it for as long as the script lives.
    QStringList reported;
    {
        ScriptedMessageService script;
        script.setFailureHandler([&](const QString& failure) { reported << failure; });
        script.expectMessage("first", IDYES).expectMessage("second").expectFileChoice(FileRequest::Folder, "/x");

        // Wrong text: dismissed as the user would close it.
        EXPECT_EQ(messageService().showMessage("c", "other", MessageButtons::YesNoCancel), IDCANCEL);
        // Right text, but Yes cannot answer an OK/Cancel box.
        EXPECT_EQ(messageService().showMessage("c", "first", MessageButtons::OkCancel), IDCANCEL);
        // A file chooser where a box was expected.
        EXPECT_TRUE(messageService().chooseOpenFile("c", ".", "*").isEmpty());
        EXPECT_EQ(script.failures(), reported);
        // "other" leaves "first" in the queue, the OK/Cancel box uses "first" up although its
        // answer is refused, and the chooser leaves "second" in place. That keeps "second" and the
        // folder chooser pending.
        EXPECT_EQ(script.pending().size(), 2);
        EXPECT_FALSE(script.allShown());
    }
    // Counted after the script is gone, so a report made during its destruction would be included
    // in the three.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_NE(dynamic_cast<QtMessageService*>(&messageService()), nullptr);
}

TEST(MessageService, HeadlessWritesToStandardErrorAndNeverWaits)
{
    HeadlessMessageService headless;
    headless.setAnswer(MessageButtons::YesNoCancel, IDNO);
    headless.setAnswer(MessageButtons::YesNo, IDOK);  // not an answer of a Yes/No box: ignored
    struct Row { MessageButtons buttons; int answer; };
    // The first three rows show the answers given without a usable setting, and the last shows the
    // one set above: No instead of Yes or Cancel.
    const Row rows[] = {
        {MessageButtons::Ok, IDOK},
        {MessageButtons::OkCancel, IDOK},
        {MessageButtons::YesNo, IDYES},
        {MessageButtons::YesNoCancel, IDNO},
    };
    for (const Row& row : rows) {
        // Reading the captured text also ends the capture, so each row has to start its own.
        testing::internal::CaptureStderr();
        EXPECT_EQ(headless.showMessage("Tidewhirl Correlation", "No recordings", row.buttons), row.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tidewhirl: Tidewhirl Correlation: No recordings\n");
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(headless.chooseFolder("Job folder", ".").isEmpty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Tidewhirl: Job folder: "), std::string::npos);

    // A box captioned with the program's name, and the toolkit's own notes.
    testing::internal::CaptureStderr();
    // A caption equal to the program's name is not written a second time after the prefix. The
    // exact comparison also proves that the qWarning text stays out of the output.
    headless.showMessage("Tidewhirl", "Unable to setup ODBC Data Source");
    qWarning("This plugin does not support propagateSizeHints()");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tidewhirl: Unable to setup ODBC Data Source\n");

    // A box of several lines, as the logger jobs' error list ends them, is
    // one line of the log.
    testing::internal::CaptureStderr();
    // Each run of line breaks, blank lines and lines of spaces becomes one space, and the breaks
    // at the end leave nothing. The caption stays because it is more than the bare program name.
    headless.showMessage("Tidewhirl Error", "These errors occurred:\n\rLogger 2: Timeout\n\r\n\r  \nLogger 5: Busy\n\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tidewhirl: Tidewhirl Error: These errors occurred: Logger 2: Timeout Logger 5: Busy\n");
}

TEST(MessageService, QtBoxesMapTheirButtonsToResults)
{
    struct Row { MessageButtons buttons; QMessageBox::StandardButton press; int result; };
    const Row rows[] = {
        {MessageButtons::Ok, QMessageBox::Ok, IDOK},
        {MessageButtons::OkCancel, QMessageBox::Cancel, IDCANCEL},
        {MessageButtons::YesNo, QMessageBox::No, IDNO},
        {MessageButtons::YesNoCancel, QMessageBox::Yes, IDYES},
    };
    QtMessageService boxes;
    for (const Row& row : rows) {
        // showMessage blocks in the box's own event loop, so the press must be queued before the
        // call; the timer then fires inside that loop, while row is still valid.
        QTimer::singleShot(0, [&row] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Caption");
            box->button(row.press)->click();
        });
        EXPECT_EQ(boxes.showMessage("Caption", "Text", row.buttons, MessageIcon::Warning), row.result);
    }
}

// The script, noting the window each box stood over.
struct OwnerNotingScript : tw::test::ScriptedMessages
{
    int message(const Message& message, QWidget* owner) override
    {
        // The pointer is only noted and compared, never followed, since its window may be gone by
        // the time of the check. The base class still does the matching and answering.
        owners.append(owner);
        return ScriptedMessages::message(message, owner);
    }
    QList<QWidget*> owners;
};

// Boxes that only tell wait, in order, until the window they stand over is
// on the screen; a question is answered at once, after the boxes that came
// before it, and a box whose window closed meanwhile still shows, over none.
TEST(MessageService, DeferredBoxesWaitForTheirWindowAndQuestionsDoNot)
{
    OwnerNotingScript script;
    // Never shown, so a box over it has to be held.
    QWidget window;
    {
        DeferredMessages deferred;
        EXPECT_EQ(&messageService(), &deferred);
        // The script expects nothing yet, so passing this box on now would be a failure. The
        // caller gets IDOK at once without the box having been shown.
        EXPECT_EQ(messageService().showMessage("Tidewhirl", "first told", MessageButtons::Ok, MessageIcon::Warning,
                                               &window),
                  IDOK);
        script.expectMessage("first told").expectMessage("Replace", IDNO);
        EXPECT_EQ(messageService().showMessage("Tidewhirl", "Replace it?", MessageButtons::YesNo), IDNO);
        EXPECT_EQ(script.shown().size(), 2) << "the box told before, then the question";
        // Deleting the window while its box is held shows that the held box must not keep a
        // dangling owner; it reaches the script with a null one.
        auto* closing = new QWidget;
        messageService().showMessage("Tidewhirl", "second told", MessageButtons::Ok, MessageIcon::None, closing);
        delete closing;
        EXPECT_EQ(script.shown().size(), 2) << "held again after the question";
        script.expectMessage("second told");
        // Release passes on what is held and hands messageService() back to the script. Leaving
        // the block afterwards must not show the box again, which the count of three checks.
        deferred.Release();
        EXPECT_EQ(&messageService(), &script);
    }
    ASSERT_EQ(script.shown().size(), 3) << "released once";
    EXPECT_EQ(script.shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(script.owners, (QList<QWidget*>{&window, nullptr, nullptr}));
}
