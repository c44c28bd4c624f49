/*
 * Types into the notes pad of a job and follows the text into the document, the saved file and
 * back. The pad is a window of the job view and does not exist until the command opens it or a job
 * with notes is loaded; after that, hiding and showing work on the same object. Tests that leave
 * typed text behind clear the modified flag at their end, so that closing the job raises no
 * question.
 */
#include "ShellFixture.h"
#include "fixtures/Picture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NotesDlg.h"
#include "document/NotePadText.h"
#include "document/ui/BellvaneDoc.h"

#include "fixtures/ScriptedMessages.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace tw::test {
namespace {

class NotesDlgTest : public ShellTest
{
protected:
    CBellvaneJobView& View() { return *CBellvaneJobView::Of(*GetCurrentDocument()); }
    // Null as long as the job has no pad, so tests that expect one go through OpenPad() or check
    // the pointer first.
    CNotesDlg* Pad() { return View().GetNotePad(); }
    CNotesDlg& OpenPad()
    {
        EXPECT_TRUE(GetCurrentDocument()->OnCommand(CBellvaneDoc::kCommandShowNotePad));
        return *Pad();
    }
};

TEST_F(NotesDlgTest, TheNotePadCommandOpensThePadAndTypingMarksTheJobModified)
{
    const QString job = MakeJob("job.twd", {{"7", {"Mar 01 2004, 09:00:00AM"}}});
    ASSERT_TRUE(Start({job}));
    EXPECT_EQ(Pad(), nullptr) << "a job without notes opens without its pad";
    CNotesDlg& pad = OpenPad();
    EXPECT_TRUE(pad.isVisible());
    EXPECT_EQ(pad.windowTitle(), "Tidewhirl Notes");
    EXPECT_FALSE(GetCurrentDocument()->IsModified());

    QTest::keyClicks(pad.Edit(), "Dig at the hydrant");
    QTest::keyClick(pad.Edit(), Qt::Key_Return);
    pad.Edit()->insertPlainText(QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(pad.isVisible()) << "Enter makes a new line";
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
    // The document holds the text in one byte a character: the é typed as U+00E9 is stored as the
    // byte 0xE9, and Enter as a single line feed.
    EXPECT_EQ(GetCurrentDocument()->GetNotePad()->GetText(), "Dig at the hydrant\ncaf\xe9");
    {
        // The notes are not lost silently: closing the job asks.
        ScriptedMessages messages;
        messages.expectMessage("Save changes", tw::ui::IDCANCEL);
        App().OnFileNew();
        EXPECT_EQ(GetCurrentDocument()->GetPathName(), job);
    }

    // Saving clears the modified flag, so the new job that follows is opened without the question
    // above.
    ASSERT_TRUE(GetCurrentDocument()->OnSaveDocument(job));
    App().OnFileNew();
    EXPECT_EQ(GetCurrentDocument()->GetNotePad(), nullptr);
    ASSERT_NE(App().OpenDocumentFile(job), nullptr);
    ASSERT_NE(Pad(), nullptr) << "a job saved with notes opens with its pad";
    EXPECT_TRUE(Pad()->isVisible());
    EXPECT_EQ(Pad()->Edit()->toPlainText(), "Dig at the hydrant\ncaf\u00e9");
    EXPECT_FALSE(GetCurrentDocument()->IsModified());
    tw::test::SavePicture(*Pad(), QStringLiteral("notepad-pad"));
}

TEST_F(NotesDlgTest, HidingKeepsThePadAndItsTextForTheCommand)
{
    ASSERT_TRUE(Start());
    CNotesDlg& pad = OpenPad();
    QTest::keyClicks(pad.Edit(), "Valve 3");
    QTest::keyClick(pad.Edit(), Qt::Key_Escape);
    EXPECT_FALSE(pad.isVisible());
    // The addresses are compared: the command has to show the hidden pad again, not make a second
    // one that would lack the text.
    EXPECT_EQ(&OpenPad(), &pad);
    EXPECT_TRUE(pad.isVisible());
    EXPECT_TRUE(pad.close() || !pad.isVisible());
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(&OpenPad(), &pad);
    EXPECT_EQ(pad.Edit()->toPlainText(), "Valve 3");
    GetCurrentDocument()->SetModifiedFlag(false);
}

TEST_F(NotesDlgTest, AnUnpinnedPadHidesOnlyWhenItLosesTheActivation)
{
    ASSERT_TRUE(Start());
    CNotesDlg& pad = OpenPad();
    // The buttons are found by object name, which is their id written as a decimal number.
    pad.findChild<QToolButton*>(QString::number(CNotesDlg::kPinId))->click();
    EXPECT_FALSE(pad.IsPinned());
    OpenPad();
    QApplication::processEvents();
    EXPECT_TRUE(pad.isVisible()) << "being shown by the command does not hide it";
    QWidget* main = App().GetMainFrame();
    main->activateWindow();
    // Losing the activation is what hides an unpinned pad, and it arrives through the event loop.
    // Checking at once could find the pad still active and visible.
    ASSERT_TRUE(WaitFor([&] { return !pad.isActiveWindow(); }));
    EXPECT_FALSE(pad.isVisible());
    OpenPad();
    EXPECT_TRUE(pad.isVisible());

    // A pinned pad stays.
    pad.SetPinned(true);
    main->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !pad.isActiveWindow(); }));
    EXPECT_TRUE(pad.isVisible());
}

TEST_F(NotesDlgTest, PasteButtonsDoNothingWithoutACorrelationWindow)
{
    ASSERT_TRUE(Start());
    CNotesDlg& pad = OpenPad();
    QTest::keyClicks(pad.Edit(), "x");
    for (int id : {CNotesDlg::kFirstNameId, CNotesDlg::kSecondNameId, CNotesDlg::kBothNamesId})
        pad.findChild<QToolButton*>(QString::number(id))->click();
    EXPECT_EQ(pad.Edit()->toPlainText(), "x");
    GetCurrentDocument()->SetModifiedFlag(false);
}

}
}
