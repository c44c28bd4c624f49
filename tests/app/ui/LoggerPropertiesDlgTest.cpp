/*
 * Checks the dialog that picks one of the job's loggers by ID, first by itself and then as the
 * pipe layout opens it to place a logger. The tests start the program without simulated loggers
 * and put IDs straight into the job's logger map. What to do with the dialog is registered through
 * WhenShown before the call or click that opens it, because that call returns only when the dialog
 * has closed.
 */
#include "app/ui/LoggerPropertiesDlg.h"
#include "fixtures/Picture.h"

#include "LoggerDialogFixture.h"
#include "app/ui/BellvaneJobView.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/PipeLayoutView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace tw::test {
namespace {

class LoggerProperties : public LoggerDialogTest
{
protected:
    void AddLoggers(const QList<QByteArray>& ids)
    {
        for (const QByteArray& id : ids) {
            CLoggerData* logger = nullptr;
            ASSERT_TRUE(GetCurrentDocument()->GetLoggerMap().GetOrAddLogger(id, logger));
        }
    }

    // Reads the rows from top to bottom as the list shows them, so comparing the result checks the
    // sorting too.
    static QStringList Listed(const CLoggerPropertiesDlg& dialog)
    {
        QStringList ids;
        for (int row = 0; row < dialog.LoggerList()->count(); ++row)
            ids << dialog.LoggerList()->itemText(row);
        return ids;
    }
};

TEST_F(LoggerProperties, AJobWithoutLoggersOffersNoneAndOkGivesAnEmptyId)
{
    ASSERT_TRUE(Start());
    CLoggerPropertiesDlg dialog(GetCurrentDocument());
    EXPECT_EQ(dialog.windowTitle(), "Logger Properties");
    EXPECT_EQ(dialog.Label()->text(), "Logger ID");
    EXPECT_EQ(dialog.OkButton()->text(), "OK");
    EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    // The list is looked at before DoModal, so it must be filled when the dialog is constructed.
    EXPECT_EQ(dialog.LoggerList()->count(), 0);
    WhenShown<CLoggerPropertiesDlg>([](CLoggerPropertiesDlg& shown) {
        QTest::mouseClick(shown.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDOK);
    // OK can come back without a logger, so the result alone does not tell a caller that one was
    // chosen.
    EXPECT_EQ(dialog.GetLoggerId(), "");
}

// The IDs sorted as text whatever order the job keeps them in, none chosen
// at first; the ID showing when the dialog closes comes back, after Cancel
// too.
TEST_F(LoggerProperties, TheJobsIdsAreSortedAsTextAndTheChoiceComesBack)
{
    ASSERT_TRUE(Start());
    AddLoggers({"9", "A1", "10"});
    struct Row {
        bool ok;
        int chosenRow;
        int result;
        QByteArray id;
    };
    // The rows refer to the sorted list 10, 9, A1: row 2 is A1, row 1 is 9, and -1 leaves nothing
    // chosen and gives an empty ID.
    const QList<Row> rows = {{true, 2, tw::ui::IDOK, "A1"}, {false, 1, tw::ui::IDCANCEL, "9"},
                             {false, -1, tw::ui::IDCANCEL, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosenRow);
        CLoggerPropertiesDlg dialog(GetCurrentDocument());
        EXPECT_EQ(Listed(dialog), (QStringList{"10", "9", "A1"}));
        EXPECT_EQ(dialog.LoggerList()->currentIndex(), -1);
        EXPECT_FALSE(dialog.LoggerList()->isEditable()) << "only listed IDs can be chosen";
        // Capturing the row by reference holds because DoModal runs this before the loop moves on.
        WhenShown<CLoggerPropertiesDlg>([&row](CLoggerPropertiesDlg& shown) {
            shown.LoggerList()->setCurrentIndex(row.chosenRow);
            tw::test::SavePicture(shown, QStringLiteral("dlg-logger-properties"));
            QTest::mouseClick(row.ok ? shown.OkButton() : shown.CancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), row.result);
        EXPECT_EQ(dialog.GetLoggerId(), row.id);
    }
    EXPECT_EQ(GetCurrentDocument()->GetLoggerMap().GetStoredIds().size(), 3) << "the job is left as it was";
    EXPECT_FALSE(GetCurrentDocument()->IsModified());
}

// The place-logger tool of the pipe layout with its side list hidden: a
// click asks for the logger with this dialog and places the one chosen;
// Cancel places nothing.
TEST_F(LoggerProperties, ThePipeLayoutPlacesTheLoggerChosenInIt)
{
    ASSERT_TRUE(Start());
    AddLoggers({"20", "31"});
    CBellvaneJobView::Of(*GetCurrentDocument())->ShowLayoutWindow();
    auto* frame = qobject_cast<CPipeLayoutFrame*>(CBellvaneJobView::Of(*GetCurrentDocument())->GetLayoutWindow());
    ASSERT_NE(frame, nullptr);
    QListWidget* list = frame->GetSideList();
    const QList<QListWidgetItem*> row = list->findItems("31", Qt::MatchExactly);
    ASSERT_EQ(row.size(), 1);
    list->setCurrentItem(row.first());
    // Making an item current does not send itemClicked, so the signal is sent by hand; it is what
    // switches the frame to the place-logger tool.
    emit list->itemClicked(row.first());
    ASSERT_EQ(frame->GetToolMode(), ToolPlaceLogger);
    // With the side list hidden, the click in the view has to ask which logger is meant.
    frame->GetCommand(CPipeLayoutFrame::kCommandToggleSideList)->trigger();
    ASSERT_FALSE(frame->IsSideListShown());

    CLoggerData* logger = GetCurrentDocument()->GetLoggerMap().FindLogger("20");
    QWidget* view = frame->GetView();
    // Cancelling must also leave the tool active, since the second click below is expected to ask
    // again.
    WhenShown<CLoggerPropertiesDlg>([](CLoggerPropertiesDlg& shown) { shown.reject(); });
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_FALSE(logger->onLayout);
    EXPECT_FALSE(GetCurrentDocument()->IsModified());

    WhenShown<CLoggerPropertiesDlg>([](CLoggerPropertiesDlg& shown) {
        // 20 is chosen although 31 was clicked in the side list, which shows that the dialog
        // decides what is placed.
        shown.LoggerList()->setCurrentText("20");
        shown.accept();
    });
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_TRUE(logger->onLayout);
    // The logger's position equals the clicked point in the view, with no shift or scaling at this
    // stage.
    EXPECT_EQ(QPoint(logger->x, logger->y), QPoint(100, 120));
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
    EXPECT_TRUE(list->findItems("20", Qt::MatchExactly).isEmpty()) << "a placed logger leaves the side list";
}

}
}
