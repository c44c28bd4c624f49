/*
 * Drives the download warning dialog through its own buttons and checks its texts and the result
 * its modal run returns. Each test starts the shell first, because the dialog is built on the
 * current document. Where the dialog runs modally, the clicks are handed to WhenShown before
 * DoModal, which blocks until one of them closes the dialog.
 */
#include "LoggerDialogFixture.h"
#include "fixtures/Picture.h"

#include "app/ui/DownloadWarningDlg.h"
#include "app/ui/ScheduledRecordingsDlg.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace tw::test {
namespace {

class DownloadWarningTest : public LoggerDialogTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    // Compares the whole label and returns the first match, or null if no button bears it. A
    // caller that clicks the result therefore needs the exact text.
    static QPushButton* Button(CDownloadWarningDlg& dialog, const QString& text)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(DownloadWarningTest, SaysWhatDownloadingDoesAndOffersItsThreeChoices)
{
    CDownloadWarningDlg dialog(GetCurrentDocument());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Download Warning"));
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("1257"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Recordings are scheduled on these loggers. Downloading now may stop them."));
    EXPECT_EQ(dialog.ScheduleButton()->text(), QStringLiteral("Scheduled Recordings..."));
    EXPECT_NE(Button(dialog, QStringLiteral("Download")), nullptr);
    EXPECT_NE(Button(dialog, QStringLiteral("Cancel")), nullptr);
    dialog.show();
    tw::test::SavePicture(dialog, QStringLiteral("download-warning"));
}

TEST_F(DownloadWarningTest, DownloadAnswersOkAndCancelDoesNot)
{
    // With true the Download click must end DoModal with IDOK; with false the Cancel click must
    // give IDCANCEL.
    for (const bool download : {true, false}) {
        CDownloadWarningDlg dialog(GetCurrentDocument());
        WhenShown<CDownloadWarningDlg>([download](CDownloadWarningDlg& shown) {
            Button(shown, download ? QStringLiteral("Download") : QStringLiteral("Cancel"))->click();
        });
        EXPECT_EQ(dialog.DoModal(), download ? tw::ui::IDOK : tw::ui::IDCANCEL) << download;
    }
}

TEST_F(DownloadWarningTest, TheScheduleButtonShowsTheJobsRecordingsAndTheWarningStays)
{
    CDownloadWarningDlg dialog(GetCurrentDocument());
    bool scheduleShown = false;
    bool warningStayed = false;
    WhenShown<CDownloadWarningDlg>([&](CDownloadWarningDlg& shown) {
        // Set up before the click below, so that it is waiting when the schedule opens.
        WhenShown<CScheduledRecordingsDlg>([&](CScheduledRecordingsDlg& schedule) {
            scheduleShown = true;
            schedule.reject();
        });
        shown.ScheduleButton()->click();
        // Read before reject(), which hides the warning and would make this false.
        warningStayed = shown.isVisible();
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDCANCEL);
    EXPECT_TRUE(scheduleShown);
    EXPECT_TRUE(warningStayed);
}

}
}
