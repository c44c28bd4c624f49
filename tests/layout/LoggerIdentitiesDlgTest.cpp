/*
 * Drives the identities dialog and the path warning dialog without showing them: each test calls
 * OnInitDialog to fill the controls, edits them directly, then calls accept. The fixture supplies
 * a document with four loggers, the words used in messages, and a script of expected message
 * boxes. An expected message has to be registered before the accept that raises it. The tests then
 * read the dialog's result, its list of renames or the saved settings.
 */
#include "layout/ui/LoggerIdentitiesDlg.h"
#include "layout/ui/PipeLayoutWarningDlg.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/ModelTestSupport.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QCheckBox>
#include <QPointer>
#include "platform/grid/GridCtrl.h"

#include <gtest/gtest.h>

namespace {

using tw::document::LoggerRenames;

// Members are built in declaration order, so the settings exist before the document is created;
// the destructor body closes the document while they still exist.
class LoggerIdentitiesDlgTest : public ::testing::Test
{
protected:
    LoggerIdentitiesDlgTest()
        : job(new CBellvaneDoc)
    {
        settings.SetWord(406, "Duplicate identity");
        settings.SetWord(407, "Invalid identity");
        settings.SetWord(229, "Error");
        // Added out of order on purpose, so that the sorted rows can't come from insertion order.
        for (const QByteArray id : {"10", "9", "A1", "100"}) {
            CLoggerData* logger = nullptr;
            job->GetLoggerMap().GetOrAddLogger(id, logger);
        }
    }
    ~LoggerIdentitiesDlgTest() override
    {
        if (job)
            job->OnCloseDocument();
    }

    static QStringList Column(const tw::grid::GridCtrl& grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid.getRowCount(); ++row)
            texts << grid.getItemText(row, column);
        return texts;
    }

    tw::test::ScopedModelSettings settings;
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder{true};
    // QPointer doesn't own the document and turns null once it is destroyed, which the destructor
    // checks before closing it.
    QPointer<CBellvaneDoc> job;
};

TEST_F(LoggerIdentitiesDlgTest, ListsShorterIdentitiesFirst)
{
    CLoggerIdentitiesDlg dialog(job);
    dialog.OnInitDialog();
    // Length decides first, then the text: 9, then 10 and A1, then 100. The other tests address
    // rows by this order.
    EXPECT_EQ(Column(*dialog.Grid(), 0), QStringList({"9", "10", "A1", "100"}));
    EXPECT_EQ(Column(*dialog.Grid(), 1), Column(*dialog.Grid(), 0));
    EXPECT_EQ(dialog.Grid()->getFixedColumnCount(), 1);
}

// The expected number is the word to report: 0 accepts, 406 is a duplicate and 407 is invalid. "7"
// is refused because an earlier row already took it as its new name. Eight characters pass and
// nine don't.
TEST_F(LoggerIdentitiesDlgTest, IdentityRules)
{
    const LoggerRenames earlier{{"1", "7"}};
    const struct { const char* identity; int word; } rows[] = {
        {"12", 0},      {"A9", 0},         {"12345678", 0}, {"7", 406},      {"", 407},
        {"-3", 407},    {"0012", 407},     {"123456789", 407}, {"1,2", 407}, {"1\t2", 407},
        {"1 ", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CLoggerIdentitiesDlg::CheckIdentity(row.identity, earlier), row.word) << row.identity;
}

TEST_F(LoggerIdentitiesDlgTest, OkTakesEveryRowOrStopsAtTheFirstBadOne)
{
    // Being placed is what makes 10 hold on to its identity; an unplaced logger could give it up
    // to one other.
    job->GetLoggerMap().FindLogger("10")->onLayout = 1;
    CLoggerIdentitiesDlg dialog(job);
    dialog.OnInitDialog();
    // 9 -> 10 while 10 keeps its identity on the layout: the row of 10 repeats it.
    dialog.Grid()->setItemText(0, 1, QStringLiteral("10"));
    messages.expectMessage(QStringLiteral("Duplicate identity - '10'"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_TRUE(messages.shown()[0].caption.endsWith(QStringLiteral(" Error"))) << messages.shown()[0].caption.toStdString();
    // Swapping two identities passes; a leading blank is dropped.
    dialog.Grid()->setItemText(1, 1, QStringLiteral(" 9"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Unchanged rows are listed too, as a rename to the same identity, in row order.
    const LoggerRenames expected{{"9", "10"}, {"10", "9"}, {"A1", "A1"}, {"100", "100"}};
    ASSERT_EQ(dialog.GetRenames().size(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(dialog.GetRenames()[row].oldName, expected[row].oldName);
        EXPECT_EQ(dialog.GetRenames()[row].newName, expected[row].newName);
    }
}

// An unplaced logger that keeps its identity (as one whose recordings stay
// under it when its place on the layout went to a new identity) lets
// another logger take that identity, one only.
TEST_F(LoggerIdentitiesDlgTest, AnUnplacedLoggersOwnIdentityMayGoToOneOther)
{
    job->GetLoggerMap().FindLogger("A1")->onLayout = 1;
    job->GetLoggerMap().FindLogger("100")->onLayout = 1;
    // Rows 9, 10 (both unplaced), A1, 100 (both placed).
    const struct { QList<QString> typed; QString refused; } cases[] = {
        {{"9", "9", "A1", "100"}, {}},      // 10 -> 9 while 9 keeps it
        {{"10", "10", "A1", "100"}, {}},    // 9 -> 10 while 10 keeps it, the other way round
        {{"9", "10", "9", "100"}, {}},      // placed A1 -> 9
        {{"9", "9", "9", "100"}, "9"},      // two take what 9 leaves
        {{"100", "10", "A1", "100"}, "100"}, // 100 is placed and keeps its identity
    };
    for (const auto& [typed, refused] : cases) {
        // A new dialog for each case starts again from the job's identities, so nothing typed for
        // the previous case carries over.
        CLoggerIdentitiesDlg dialog(job);
        dialog.OnInitDialog();
        for (int row = 0; row < typed.size(); ++row)
            dialog.Grid()->setItemText(row, 1, typed[row]);
        if (!refused.isEmpty())
            messages.expectMessage(QStringLiteral("Duplicate identity - '%1'").arg(refused));
        dialog.accept();
        EXPECT_EQ(dialog.result(), refused.isEmpty() ? QDialog::Accepted : QDialog::Rejected)
            << typed.join(',').toStdString();
    }
}

TEST_F(LoggerIdentitiesDlgTest, AnIdentityWithALeadingZeroOrTooLongIsRefused)
{
    CLoggerIdentitiesDlg dialog(job);
    dialog.OnInitDialog();
    // Row 3 is logger 100. The four characters are within the length limit, so the leading zero
    // alone causes the refusal.
    dialog.Grid()->setItemText(3, 1, QStringLiteral("0100"));
    messages.expectMessage(QStringLiteral("Invalid identity - '0100'"));
    dialog.accept();
    // Nine characters, one over the limit; the dialog still takes edits after a refusal.
    dialog.Grid()->setItemText(3, 1, QStringLiteral("LOGGER100"));
    messages.expectMessage(QStringLiteral("Invalid identity - 'LOGGER100'"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoggerIdentitiesDlgTest, WarningCheckBoxSwitchesTheSetting)
{
    // Set to 1 first so that the box starts checked and the later 0 can only come from accept.
    GetAppSettings()->multiplePathWarnings = 1;
    CPipeLayoutWarningDlg dialog;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.ShowAgainCheck()->isChecked());
    dialog.ShowAgainCheck()->setChecked(false);
    dialog.accept();
    EXPECT_EQ(GetAppSettings()->multiplePathWarnings, 0);
    // Saved to the settings file of the current folder.
    EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromLatin1(CAppSettings::kConfigFileName))));
}

}
