/*
 * Runs the two suitcase dialogs modally, answers each from inside its own event loop, and checks
 * the result code it reports. The first dialog tells yes, no and cancel apart. The second takes a
 * flag that decides whether Escape cancels or confirms. Both are also shown without a modal loop
 * to check their buttons and save a picture.
 */
#include "comms/ui/SuitcaseConnection1Dialog.h"
#include "comms/ui/SuitcaseConnection2Dialog.h"
#include "fixtures/Picture.h"

#include "LoggerJobFixture.h"
#include "platform/ui/MessageService.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the dialog modally and lets `act` answer it once it shows.
template <typename Dialog>
int runAnswered(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    // Queued before exec because exec blocks; the timer fires once the dialog's loop runs. The
    // action must close the dialog, or exec does not return.
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    dialog.exec();
    // Takes the dialog's own ID code, such as IDYES, rather than the return value of exec.
    return dialog.GetResult();
}

// Hidden buttons remain children, so they are filtered out. The dialog must be showing, or the
// list comes back empty.
QList<QPushButton*> visibleButtons(QDialog& dialog)
{
    QList<QPushButton*> visible;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible())
            visible.append(button);
    }
    return visible;
}

}

TEST(SuitcaseConnection1Dialog, AnswersYesNoOrCancel)
{
    tw::test::EnglishWordsInUse words;
    using Dialog = CSuitcaseConnection1Dialog;
    struct Row { const char* name; std::function<void(Dialog&)> act; int result; };
    const Row rows[] = {
        {"yes", [](Dialog& d) { d.OnYes(); }, tw::ui::IDYES},
        {"no", [](Dialog& d) { d.OnNo(); }, tw::ui::IDNO},
        {"escape", [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, tw::ui::IDCANCEL},
    };
    for (const Row& row : rows) {
        // A new dialog for each row, so no result carries over from the previous answer.
        Dialog dialog(QStringLiteral("3 connected suitcases have been found.\n\nRead every connected suitcase in turn?"));
        EXPECT_EQ(runAnswered<Dialog>(dialog, row.act), row.result) << row.name;
    }
    Dialog shown(QStringLiteral("3 connected suitcases have been found.\n\nRead every connected suitcase in turn?"));
    shown.show();
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Multiple Suitcases"));
    QStringList captions;
    // The ampersand marks the keyboard mnemonic and is removed before comparing captions.
    for (QPushButton* button : visibleButtons(shown))
        captions << button->text().remove(QLatin1Char('&'));
    EXPECT_EQ(captions, (QStringList{"Yes", "No", "Cancel"}));
    tw::test::SavePicture(shown, QStringLiteral("suitcase-connection1"));
}

TEST(SuitcaseConnection2Dialog, WithoutCancelTheOneButtonConfirms)
{
    tw::test::EnglishWordsInUse words;
    using Dialog = CSuitcaseConnection2Dialog;
    const QString text = QStringLiteral("Move the USB connector to the next suitcase, then press OK.");
    {
        // With false there is nothing to cancel: one button labelled OK shows, and clicking
        // CancelButton or pressing Escape both give IDOK.
        Dialog dialog(text, false);
        dialog.show();
        const QList<QPushButton*> buttons = visibleButtons(dialog);
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
        tw::test::SavePicture(dialog, QStringLiteral("suitcase-connection2"));
        // Qt applies a change of modality only to a hidden window, so the dialog is hidden before
        // exec shows it again.
        dialog.hide();
        EXPECT_EQ(runAnswered<Dialog>(dialog, [](Dialog& d) { d.CancelButton()->click(); }), tw::ui::IDOK);
    }
    {
        Dialog dialog(text, false);
        EXPECT_EQ(runAnswered<Dialog>(dialog, [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
                  tw::ui::IDOK);
    }
    {
        // With true, Escape means cancel and only the OK button confirms.
        Dialog dialog(text, true);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Move USB Connector"));
        EXPECT_EQ(runAnswered<Dialog>(dialog, [](Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
                  tw::ui::IDCANCEL);
    }
    {
        Dialog dialog(text, true);
        EXPECT_EQ(runAnswered<Dialog>(dialog, [](Dialog& d) { d.OkButton()->click(); }), tw::ui::IDOK);
    }
}
