/*
 * Runs the recording chooser on small job files and checks what it lists, selects and hands back.
 * Each test starts the program on a job and builds the dialog from the current document. DoModal
 * blocks, so the user's action is queued on a zero timer first and fires inside the dialog's own
 * event loop.
 */
#include "app/ui/SelectRecordingDlg.h"

#include "ShellFixture.h"
#include "document/ui/BellvaneDoc.h"

#include "fixtures/ScriptedMessages.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace tw::test {
namespace {

// As text these would sort February, June, March, while by time March comes first, so a list
// sorted by its letters fails the test.
const QByteArray kMarch2004 = "Mar 01 2004, 09:00:00AM";
const QByteArray kFebruary2005 = "Feb 01 2005, 09:00:00AM";
const QByteArray kJune2005 = "Jun 10 2005, 11:30:00PM";

class SelectRecording : public ShellTest
{
protected:
    QStringList Items(const CSelectRecordingDlg& dialog)
    {
        QStringList texts;
        for (int row = 0; row < dialog.List()->count(); ++row)
            texts << dialog.List()->item(row)->text();
        return texts;
    }
};

TEST_F(SelectRecording, ListsEveryRecordingTimeOnceOldestFirst)
{
    // June stands under both loggers and must be listed once. Neither logger's keys are given
    // oldest first as a whole list, so the order has to come from the dialog.
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kJune2005, kFebruary2005}}, {"12", {kMarch2004, kJune2005}}})}));
    CSelectRecordingDlg dialog(GetCurrentDocument());
    EXPECT_EQ(dialog.windowTitle(), "Select Recording");
    EXPECT_EQ(dialog.Prompt()->text(), "Select Recording") << "said in the dialog too, where a caption may not show";
    EXPECT_EQ(dialog.OkButton()->text(), "OK");
    EXPECT_EQ(Items(dialog), (QStringList{kMarch2004, kFebruary2005, kJune2005}));
    // The first new time of the last logger is the one selected.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OkButton()->click(); });
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDOK);
    EXPECT_EQ(dialog.GetRecordingKey(), kMarch2004);
}

TEST_F(SelectRecording, DoubleClickChoosesTheItem)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kJune2005, kFebruary2005}}})}));
    CSelectRecordingDlg dialog(GetCurrentDocument());
    QTimer::singleShot(0, &dialog, [&dialog] {
        QListWidget* list = dialog.List();
        // Emitting the signal by hand does not move the current row as a real double click would,
        // so the row is set first. Row 1 is June, after February.
        list->setCurrentItem(list->item(1));
        emit list->itemDoubleClicked(list->item(1));
    });
    // A dialog the click missed is not left waiting.
    QTimer::singleShot(2000, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDOK);
    EXPECT_EQ(dialog.GetRecordingKey(), kJune2005);
}

TEST_F(SelectRecording, JobWithoutRecordingsOpensNoDialog)
{
    ASSERT_TRUE(Start());
    CSelectRecordingDlg dialog(GetCurrentDocument());
    ScriptedMessages messages;
    messages.expectMessage("There are no recordings in this job.");
    // HasRecordings shows the box itself, so the message has to be expected before this call.
    EXPECT_FALSE(dialog.HasRecordings());
    EXPECT_EQ(messages.shown().value(0).caption, "No Recordings");
    EXPECT_EQ(messages.shown().value(0).icon, tw::ui::MessageIcon::Error);
    // OK on an empty list is a cancel.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnOK(); });
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDCANCEL);
    EXPECT_TRUE(dialog.GetRecordingKey().isEmpty());
}

}
}
