/*
 * Runs the text comment and background bitmap dialogs from code, with no event loop and no user. A
 * test sets members or widgets, calls OnInitDialog to fill the widgets, then calls accept or a
 * handler and reads the result back. Refusals are checked through scripted messages, which are
 * announced before the call that raises them. The message texts come from the words the fixture
 * puts into the settings.
 */
#include "layout/ui/BackgroundBitmapDlg.h"
#include "layout/ui/TextCommentDlg.h"

#include "document/ModelTestSupport.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class LayoutDialogsTest : public ::testing::Test
{
protected:
    LayoutDialogsTest()
    {
        // The tests match parts of these texts after the placeholders are filled in: "%s is longer
        // than %d characters" is expected as "is longer than 255". Rewording one here means
        // changing the expectations too.
        settings.SetWord(CBackgroundBitmapDlg::kWordError, "Error");
        settings.SetWord(CBackgroundBitmapDlg::kWordNotAPercentage,
                         "%s is not a valid percentage. Enter a number greater than 0 and not above %d");
        settings.SetWord(CBackgroundBitmapDlg::kWordNoSuchFile, "%s does not exist");
        settings.SetWord(CBackgroundBitmapDlg::kWordPathTooLong, "%s is longer than %d characters");
        settings.SetWord(CTextCommentDlg::kWordTextRefused,
                         "The text is longer than %d characters or holds characters that cannot be saved.");
    }

    tw::test::ScopedModelSettings settings;
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder;
};

TEST_F(LayoutDialogsTest, OrientationListOffersNamedTurnsBeforeTheAngles)
{
    settings.SetWord(475, "Vertical");
    // Rows 0 to 2 are the named turns, then come the angles in steps of 5 from row 3: 45 is at 3 +
    // 45 / 5 = 12, 355 at 3 + 71 = 74. 90 is found at row 1, before its plain angle. 7 is no step
    // of 5, so nothing is selected.
    const struct { int orientation; int index; } rows[] = {{0, 0}, {90, 1}, {270, 2}, {45, 12}, {355, 74}, {7, -1}};
    for (const auto& row : rows) {
        CTextCommentDlg dialog;
        dialog.m_orientation = row.orientation;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.OrientationList()->count(), 75);
        EXPECT_EQ(dialog.OrientationList()->currentIndex(), row.index) << row.orientation;
    }
    CTextCommentDlg dialog;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.OrientationList()->itemText(1), QStringLiteral("Vertical (90\u00b0)"));
    // Choosing a row writes m_orientation at once, without accept.
    dialog.OrientationList()->setCurrentIndex(2);
    EXPECT_EQ(dialog.m_orientation, 270);
}

TEST_F(LayoutDialogsTest, CommentTextIsKeptAsTheJobKeepsIt)
{
    QByteArray bytes;
    ASSERT_TRUE(CTextCommentDlg::EncodeCommentText(QStringLiteral("Valve \u00e9\nchamber"), bytes));
    // The accented letter takes one byte and the line feed becomes a CR LF pair, which is why
    // length is measured on the encoded bytes.
    EXPECT_EQ(bytes, QByteArray("Valve \xe9\r\nchamber"));
    EXPECT_TRUE(CTextCommentDlg::EncodeCommentText(QString(1024, QLatin1Char('x')), bytes));
    EXPECT_FALSE(CTextCommentDlg::EncodeCommentText(QString(1025, QLatin1Char('x')), bytes));
    // 513 line breaks become 1026 bytes.
    EXPECT_FALSE(CTextCommentDlg::EncodeCommentText(QString(513, QLatin1Char('\n')), bytes));
    // A character the job's encoding has not got is refused, not saved as '?'.
    EXPECT_FALSE(CTextCommentDlg::EncodeCommentText(QStringLiteral("Pipe \u2192 valve"), bytes));
    // A question mark that was really typed must pass, so the check cannot simply look for '?' in
    // the encoded text.
    EXPECT_TRUE(CTextCommentDlg::EncodeCommentText(QStringLiteral("Why?"), bytes));
}

TEST_F(LayoutDialogsTest, CommentOkRefusesWhatCannotBeSaved)
{
    CTextCommentDlg dialog;
    dialog.m_text = "Old\r\ntext";
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.TextEdit()->toPlainText(), QStringLiteral("Old\ntext"));
    dialog.TextEdit()->setPlainText(QStringLiteral("\u4e2d"));
    messages.expectMessage(QStringLiteral("cannot be saved"));
    dialog.accept();
    // Rejected is also the result a new QDialog starts with, so the unchanged m_text below is the
    // stronger proof that nothing was taken over.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.m_text, "Old\r\ntext");
    dialog.TextEdit()->setPlainText(QStringLiteral("New\ntext"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_text, "New\r\ntext");
}

TEST_F(LayoutDialogsTest, PercentTexts)
{
    // Parsing judges the form of the number and not its range: "0" and "-5" parse here, while the
    // dialog refuses 0 itself. Outer blanks and a sign are accepted, inner blanks and a trailing %
    // are not.
    const struct { const char* text; bool valid; long value; } rows[] = {
        {"150", true, 150}, {"  +75 ", true, 75}, {"-5", true, -5}, {"0", true, 0},
        {"50%", false, 0},  {"1 0", false, 0},    {"+", false, 0},  {"", false, 0}, {"abc", false, 0},
    };
    for (const auto& row : rows) {
        long value = -1;
        EXPECT_EQ(CBackgroundBitmapDlg::ParsePercentText(QString::fromLatin1(row.text), value), row.valid) << row.text;
        if (row.valid)
            EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST_F(LayoutDialogsTest, BackgroundOkChecksPercentagesFileAndPathLength)
{
    const QString map = folder.filePath("map.bmp");
    // Two bytes are enough for the last accept below to succeed, so the dialog does not insist on
    // a complete picture.
    folder.write("map.bmp", "BM");
    CBackgroundBitmapDlg dialog(false, 100, 100, QByteArray(), nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.HorizontalEdit()->text(), QStringLiteral("100"));

    // Zero and an oversized scale are refused and the last good value put back.
    dialog.HorizontalEdit()->setText(QStringLiteral("0"));
    messages.expectMessage(QStringLiteral("0 is not a valid percentage"));
    dialog.accept();
    EXPECT_EQ(dialog.HorizontalEdit()->text(), QStringLiteral("100"));
    dialog.VerticalEdit()->setText(QStringLiteral("5000"));
    messages.expectMessage(QStringLiteral("5000 is not a valid percentage"));
    // Checks a single field without accept; the member passed along supplies the value to put
    // back.
    dialog.OnPercentEditDone(dialog.VerticalEdit(), dialog.m_verticalPercent);
    EXPECT_EQ(dialog.VerticalEdit()->text(), QStringLiteral("100"));

    // A missing picture is fine while it is not shown, refused when it is.
    dialog.PathEdit()->setText(folder.filePath("missing.bmp"));
    dialog.HorizontalEdit()->setText(QStringLiteral(" +150 "));
    dialog.ShowCheck()->setChecked(true);
    messages.expectMessage(QStringLiteral("does not exist"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The percentages are handled before the file: " +150 " is already tidied to "150" although
    // accept then fails on the missing picture.
    EXPECT_EQ(dialog.HorizontalEdit()->text(), QStringLiteral("150"));

    // 301 characters against a limit of 255. The box is cleared below so that the missing file
    // cannot be the reason, which shows the length is checked even for a hidden picture.
    dialog.PathEdit()->setText(QLatin1Char('/') + QString(300, QLatin1Char('a')));
    dialog.ShowCheck()->setChecked(false);
    messages.expectMessage(QStringLiteral("is longer than 255"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.PathEdit()->setText(map);
    dialog.ShowCheck()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_show);
    // The 150 typed before the two refusals is still in the field and is taken over now.
    EXPECT_EQ(dialog.m_horizontalPercent, 150);
    EXPECT_EQ(dialog.m_verticalPercent, 100);
    EXPECT_EQ(dialog.m_path, QFile::encodeName(map));
}

}
