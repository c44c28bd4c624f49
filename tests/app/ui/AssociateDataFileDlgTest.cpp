/*
 * Drives the dialog that ties a data file to a logger ID through its real widgets and its own
 * modal loop. Each test builds a dialog and hands Run a script; a zero timer starts the script
 * once DoModal is turning its event loop. The script types, clicks and reads the widgets, and
 * whatever is still open afterwards is cancelled, so DoModal returns with a result to check.
 */
#include "app/ui/AssociateDataFileDlg.h"
#include "fixtures/Picture.h"

#include "ShellFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tw::test {
namespace {

class AssociateDataFile : public ShellTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }

    // Runs the dialog for the file: `act` once it shows, then a cancel if it
    // is still open.
    int Run(CAssociateDataFileDlg& dialog, const std::function<void()>& act)
    {
        dialog.m_fileName = m_folder.filePath("north main/hydrant 4.dat");
        // Queued before DoModal blocks, so it fires inside the dialog's own loop. The dialog is
        // also the timer's context, so nothing runs on it once it is gone.
        QTimer::singleShot(0, &dialog, [&dialog, act] {
            act();
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.DoModal();
    }
};

TEST_F(AssociateDataFile, ShowsItsWordsAndTheFileItCannotChange)
{
    CAssociateDataFileDlg dialog;
    Run(dialog, [&] {
        tw::test::SavePicture(dialog, QStringLiteral("dlg-associate-data-file"));
        EXPECT_EQ(dialog.windowTitle(), "Associate Data File");
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, (QStringList{"Data file:", "Logger ID"}));
        EXPECT_EQ(dialog.OkButton()->text(), "OK");
        EXPECT_EQ(dialog.FileEdit()->text(), m_folder.filePath("north main/hydrant 4.dat"));
        EXPECT_TRUE(dialog.FileEdit()->isReadOnly());
        EXPECT_TRUE(dialog.IdEdit()->text().isEmpty());
        // An ID is at most 8 characters; more cannot be typed.
        dialog.IdEdit()->setFocus();
        dialog.IdEdit()->insert("123456789");
        EXPECT_EQ(dialog.IdEdit()->text(), "12345678");
        EXPECT_EQ(dialog.objectName(), "144");
    });
}

TEST_F(AssociateDataFile, TakesTheIdAsLoggersGiveItAndRefusesNone)
{
    struct Row {
        const char* typed;
        QByteArray id; // empty: refused, the dialog stays open
    };
    // Leading zeros and outer blanks are dropped: "0042" gives "42" and " 7 " gives "7". With
    // "000" nothing is left, so it counts as no ID.
    const Row rows[] = {
        {"42", "42"}, {"0042", "42"}, {" 7 ", "7"}, {"A17", "A17"}, {"", ""}, {"000", ""}, {"   ", ""},
    };
    for (const Row& row : rows) {
        CAssociateDataFileDlg dialog;
        ScriptedMessages messages;
        if (row.id.isEmpty())
            messages.expectMessage("Enter a logger ID.");
        bool stayedOpen = false;
        const int result = Run(dialog, [&] {
            dialog.IdEdit()->setText(row.typed);
            dialog.OkButton()->click();
            // Read inside the script, as after Run the dialog is closed in either case.
            stayedOpen = dialog.isVisible();
        });
        EXPECT_EQ(result, row.id.isEmpty() ? tw::ui::IDCANCEL : tw::ui::IDOK) << row.typed;
        EXPECT_EQ(stayedOpen, row.id.isEmpty()) << row.typed;
        EXPECT_EQ(dialog.GetLoggerId(), row.id) << row.typed;
    }
}

}
}
