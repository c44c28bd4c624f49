/*
 * Drives the recording details dialog through its own modal loop and checks what it shows, refuses
 * and returns. Each test builds a dialog and hands Run a callback, which fills the fields and
 * clicks OK while DoModal is still blocking. Run then gives back the modal result, and the getters
 * are read from the dialog, which outlives the loop.
 */
#include "app/ui/RecordingDetailsDlg.h"
#include "fixtures/Picture.h"

#include "ShellFixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

namespace tw::test {
namespace {

class RecordingDetails : public ShellTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    // Runs the dialog: `act` once it shows, then a cancel if it is still open.
    int Run(CRecordingDetailsDlg& dialog, const std::function<void()>& act)
    {
        // The timer has to be queued before DoModal, which does not return until the dialog
        // closes; the callback then runs inside the modal loop. With the dialog as context, Qt
        // drops the callback if the dialog is gone.
        QTimer::singleShot(0, &dialog, [&dialog, act] {
            act();
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.DoModal();
    }
};

QStringList LabelTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST_F(RecordingDetails, ShowsItsWordsNowAndAFrequencyOfZero)
{
    CRecordingDetailsDlg dialog;
    Run(dialog, [&dialog] {
        tw::test::SavePicture(dialog, QStringLiteral("dlg-recording-details"));
        EXPECT_EQ(dialog.windowTitle(), "Recording Details");
        EXPECT_EQ(LabelTexts(dialog), (QStringList{"Recording Time", "Sample frequency (Hz)"}));
        EXPECT_EQ(dialog.OkButton()->text(), "OK");
        EXPECT_EQ(dialog.FrequencyEdit()->text(), "0");
        EXPECT_EQ(dialog.DateEdit()->date(), QDate::currentDate());
        EXPECT_LE(qAbs(dialog.TimeEdit()->time().secsTo(QTime::currentTime())), 2);
        EXPECT_EQ(dialog.objectName(), "143");
    });
    EXPECT_FALSE(dialog.GetStartTime().isValid()) << "no result without OK";
}

TEST_F(RecordingDetails, RefusesFrequenciesNoRecordingCanCarryAndStaysOpen)
{
    struct Row {
        const char* typed;
        const char* message;
    };
    // The first two texts do not parse as integers. The others do, and miss the range on either
    // side: 65536 is one more than 16 bits hold.
    const Row rows[] = {
        {"", "Please enter an integer."},
        {"48x", "Please enter an integer."},
        {"0", "Please enter an integer between 1 and 65535."},
        {"-4800", "Please enter an integer between 1 and 65535."},
        {"65536", "Please enter an integer between 1 and 65535."},
    };
    for (const Row& row : rows) {
        CRecordingDetailsDlg dialog;
        ScriptedMessages messages;
        messages.expectMessage(row.message);
        // Read inside the callback, because Run cancels a dialog that is still open, so after it
        // returns every refused dialog is closed.
        bool stayedOpen = false;
        EXPECT_EQ(Run(dialog,
                      [&] {
                          dialog.FrequencyEdit()->setText(row.typed);
                          dialog.OkButton()->click();
                          stayedOpen = dialog.isVisible();
                      }),
                  tw::ui::IDCANCEL)
            << row.typed;
        EXPECT_TRUE(stayedOpen) << row.typed;
        EXPECT_EQ(messages.shown().value(0).icon, tw::ui::MessageIcon::Warning) << row.typed;
    }
}

TEST_F(RecordingDetails, KeepsTheSecondsAsEnteredInLocalTime)
{
    // Both ends of the accepted range and a usual value between them; 57 seconds leaves 1 when
    // divided by 4, so rounding to such a grid would show.
    for (int frequency : {1, 4800, 65535}) {
        CRecordingDetailsDlg dialog;
        EXPECT_EQ(Run(dialog,
                      [&] {
                          dialog.DateEdit()->setDate(QDate(2009, 3, 8));
                          // Not on any 4-second grid.
                          dialog.TimeEdit()->setTime(QTime(10, 15, 57));
                          dialog.FrequencyEdit()->setText(QString::number(frequency));
                          dialog.OkButton()->click();
                      }),
                  tw::ui::IDOK);
        EXPECT_EQ(dialog.GetStartTime(), QDateTime(QDate(2009, 3, 8), QTime(10, 15, 57), Qt::LocalTime));
        EXPECT_EQ(dialog.GetStartTime().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(dialog.GetSampleFrequency(), frequency);
    }
}

}
}
