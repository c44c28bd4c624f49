/*
 * Drives the shared dialogs, bars and small controls with no user present and checks what they
 * show, return and leave set. A modal box is worked from inside its own loop: a zero-delay timer
 * is queued first and fires once the loop runs. Message boxes and file choosers get their answers
 * from ScriptedMessages, whose expectations must be queued before the call that raises them. The
 * word table, the logon store and the link opener are process-wide settings that refer to a test's
 * local objects, so they are set back to null before those objects go away.
 */
#include "common/AppSettings.h"
#include "common/MessageList.h"
#include "common/PasswordFile.h"
#include "common/UserLogon.h"
#include "common/WordTable.h"
#include "common/ui/AppStatusBar.h"
#include "common/ui/CellIndicator.h"
#include "common/ui/FolderDialog.h"
#include "common/ui/HelpBar.h"
#include "common/ui/LinkStatic.h"
#include "common/ui/SplashLogonDlg.h"
#include "common/ui/TechSupportDlg.h"
#include "platform/ui/WindowTimers.h"

#include "common/WordFileFixtures.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/Picture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/WindowChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <QTimerEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using tw::test::ScriptedMessages;
using tw::test::TempFolder;
using namespace tw::ui;

namespace {

// Two topics, each opened by a <T> line that holds its title. "noise" occurs twice, both times in
// the first topic, and "pressure" in neither; the search checks below count on this.
const QByteArray kHelpEnglish = "<TARVEK HELP FILE>\r\n"
                                "<T>Correlation\r\n"
                                "A leak makes noise. The noise reaches both loggers.\r\n"
                                "<T>Loggers\r\n"
                                "Place loggers on valves.\r\n";

// The English word file the build made, as the program's table while a
// test runs; read from the program's folder, the current folder left as it is.
class EnglishWords
{
public:
    EnglishWords()
    {
        m_words.Load({{QStringLiteral("twhlword"), 0, CAppSettings::kWordCount}});
        // Installed once the words are loaded, so code that asks for the table finds it filled.
        SetWordTable(&m_words);
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while m_words still exists.
    ~EnglishWords() { SetWordTable(nullptr); }

private:
    CWordTable m_words{QStringLiteral(TW_PROGRAM_DIR)};
};

// The frame is passed in as the parent and the tests never delete the bar. The last two texts are
// the ones the results list shows before a search and after one without hits.
CHelpBar* makeHelpBar(QWidget* frame)
{
    return new CHelpBar(frame, "Tidewhirl", "Tidewhirl Help", "Contents", "Results", "Search for:",
                        "Type a word and press Search.", "No topics found.");
}

}

TEST(HelpBar, ReadsTheTopicOfTheSelectedLanguageSearchesAndShowsEntries)
{
    TempFolder folder(true);
    folder.write("Tidewhirl Help.eng", kHelpEnglish);
    folder.write("Tidewhirl Help.deu", "<TARVEK HELP FILE>\n<T>Korrelation\nDas Leck rauscht.\n");
    // The lengths are given because each string includes its closing zero byte, 7 + 1 and 3 + 1;
    // built from the bare literal, a QByteArray would stop before it.
    folder.write("default.lan", tw::test::selectorBytes(QByteArray("Deutsch\0", 8), QByteArray("deu\0", 4)));
    CWordTable words(folder.path());
    // Has to come before the bar is built: the contents are checked straight after construction,
    // with no LoadTopic call between.
    SetWordTable(&words);

    QWidget frame;
    CHelpBar* bar = makeHelpBar(&frame);
    ASSERT_EQ(bar->ContentsList()->count(), 1);
    EXPECT_EQ(bar->ContentsList()->item(0)->text(), "Korrelation");
    EXPECT_EQ(bar->ResultsList()->item(0)->text(), "Type a word and press Search.");

    // Without a usable selector the English topic is read.
    folder.write("default.lan", "damaged");
    // The language is chosen anew on this load. The German file is still in the folder but has one
    // topic, so two entries show that the English one was read.
    bar->LoadTopic("Tidewhirl Help");
    // The loaded topic stays in the bar, so the searches below work without a table.
    SetWordTable(nullptr);
    ASSERT_EQ(bar->ContentsList()->count(), 2);
    EXPECT_TRUE(bar->TextPane()->toPlainText().startsWith("Correlation\nA leak makes noise."));

    bar->SearchBox()->setText("noise");
    bar->Search();
    EXPECT_EQ(bar->Tabs()->currentIndex(), 1);
    // Row 0 is not a hit; rows 1 and 2 are the two places where "noise" occurs.
    ASSERT_EQ(bar->ResultsList()->count(), 3);
    EXPECT_EQ(bar->ResultsList()->currentRow(), 1) << "the first hit is shown at once";
    // The item carries the hit's position in the text pane: 12 for "Correlation" and its line
    // break, 13 for "A leak makes ", so 25. The highlight is the half-open range 25 to 30.
    const int firstHit = bar->ResultsList()->item(1)->data(Qt::UserRole).toInt();
    EXPECT_EQ(bar->Highlight(), qMakePair(firstHit, firstHit + 5));
    QTextCursor highlighted(bar->TextPane()->document());
    // QTextCursor reports the format of the character before the cursor, so one past the start
    // reads the hit's first letter.
    highlighted.setPosition(firstHit + 1);
    EXPECT_TRUE(highlighted.charFormat().fontUnderline());
    EXPECT_EQ(highlighted.charFormat().foreground().color(), QColor(255, 0, 0));

    // A contents entry highlights its title; the hit's highlight goes.
    bar->ShowEntry(bar->ContentsList(), 1);
    const int loggers = bar->Topic().Contents()[1].position;
    // 7 is the length of the title "Loggers".
    EXPECT_EQ(bar->Highlight(), qMakePair(loggers, loggers + 7));
    highlighted.setPosition(firstHit + 1);
    EXPECT_FALSE(highlighted.charFormat().fontUnderline());

    bar->SearchBox()->setText("pressure");
    bar->Search();
    // A search without hits leaves one grey line in the list and also takes away the highlight
    // that ShowEntry set, which (-1, -1) stands for.
    ASSERT_EQ(bar->ResultsList()->count(), 1);
    EXPECT_EQ(bar->ResultsList()->item(0)->text(), "No topics found.");
    EXPECT_EQ(bar->ResultsList()->item(0)->foreground().color(), QColor(128, 128, 128));
    EXPECT_EQ(bar->Highlight(), qMakePair(-1, -1));
}

TEST(HelpBar, WidthToggleRestoresThePreviousWidthAndButtonsSendCommands)
{
    TempFolder folder(true);
    QWidget frame;
    CHelpBar* bar = makeHelpBar(&frame);
    EXPECT_EQ(bar->TextPane()->toPlainText(), "") << "no topic file leaves the pane empty";
    std::vector<int> commands;
    QObject::connect(bar, &CHelpBar::commandRequested, [&](int id) { commands.push_back(id); });

    // The frame is not shown, so the size hint is compared rather than a laid-out width.
    // ToggleWidth returns true when the bar has become wide and false when it is back to normal.
    const int normal = bar->sizeHint().width();
    EXPECT_TRUE(bar->ToggleWidth());
    EXPECT_GE(bar->sizeHint().width(), 2 * normal);
    EXPECT_FALSE(bar->ToggleWidth());
    EXPECT_EQ(bar->sizeHint().width(), normal);

    bar->findChild<QToolButton*>("width")->click();
    bar->findChild<QToolButton*>("close")->click();
    bar->SearchBox()->setText("x");
    // Qt's signals are public, so Enter can be signalled without a key event or keyboard focus.
    emit bar->SearchBox()->returnPressed();
    // The ids must arrive in the order of the three actions above, one for each.
    EXPECT_EQ(commands, (std::vector<int>{CHelpBar::kWidthCommand, CHelpBar::kCloseCommand, CHelpBar::kSearchCommand}));
}

TEST(SplashLogonDlg, TimedSplashClosesItselfAndEveryWayOutIsOk)
{
    CSplashLogonDlg splash("Tidewhirl", "Leak Noise Correlation", "V3.6");
    splash.SetNoticeText("This program is protected by copyright law and international treaties.");
    bool timerSeen = false;
    // Queued ahead of ShowSplash, which does not return until the box closes. With the splash as
    // context, the call is dropped if the splash is destroyed first.
    QTimer::singleShot(0, &splash, [&] {
        WindowTimers& timers = splash.Timers();
        timerSeen = timers.isActive(CSplashLogonDlg::kSplashTimer) &&
                    timers.period(CSplashLogonDlg::kSplashTimer) == CSplashLogonDlg::kSplashTimeout;
        // The display time is over: the timer's tick arrives.
        QTimerEvent tick(timers.qtTimerId(CSplashLogonDlg::kSplashTimer));
        // Sent by hand and handled at once, so the test need not wait for the real timeout. The
        // event carries Qt's own timer id, which qtTimerId looks up from the window's id.
        QCoreApplication::sendEvent(&timers, &tick);
    });
    EXPECT_EQ(splash.ShowSplash(), IDOK);
    EXPECT_TRUE(timerSeen);
    EXPECT_FALSE(splash.Timers().isActive(CSplashLogonDlg::kSplashTimer));

    // Cancel leaves the splash with OK too, as start-up needs.
    CSplashLogonDlg cancelled("Tidewhirl", "Leak Noise Correlation", "V3.6");
    QTimer::singleShot(0, &cancelled, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.ShowSplash(), IDOK);

    // The About box has no timer and waits for the user; nothing shows a
    // thin strip along its edges.
    CSplashLogonDlg about("Tidewhirl", "Leak Noise Correlation", "V3.6");
    about.SetNoticeText("This program is protected by copyright law and international treaties.");
    // Starts as true, so the check below fails if the queued call never runs.
    bool aboutTimed = true;
    QString strips;
    QTimer::singleShot(0, &about, [&] {
        aboutTimed = about.Timers().isActive(CSplashLogonDlg::kSplashTimer);
        // The edges are examined after the layouts have settled, since child positions are not
        // final before that.
        tw::test::SettleLayouts();
        strips = tw::test::EdgeStrips(about).join("; ");
        tw::test::SavePicture(about, QStringLiteral("about-box"));
        about.accept();
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_FALSE(aboutTimed);
    EXPECT_EQ(strips.toStdString(), "");
}

// A password file far larger than any is refused at the logon, and the box
// names it and says why.
TEST(SplashLogonDlg, ThePasswordFileThatCannotBeReadIsNamedInTheLogonBox)
{
    TempFolder folder(true);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("fenmor.pwd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A proper header comes first, so that the size is what gets the file refused, at one byte
    // over the limit.
    ASSERT_EQ(file.write(password_file::BuildHeader(true)), password_file::kHeaderSize);
    // Sparse: it takes no room on the disk.
    ASSERT_TRUE(file.resize(password_file::kMaxFileSize + 1));
    file.close();
    CUserLogon store;
    SetUserLogon(&store);
    ScriptedMessages messages;
    // The expected text is the caller's sentence, then the file's full path, then the reason.
    messages.expectMessage("The password file could not be opened. " + path + ": too large");
    CSplashLogonDlg splash("Translator", "", "");
    splash.SetPasswordFileOpenErrorText("The password file could not be opened.");
    QTimer::singleShot(0, &splash, [&] {
        splash.NameEdit()->setText("anna");
        splash.PasswordEdit()->setText("pw");
        // The refused logon raises the message and reject then closes the box. Here cancelling
        // gives IDCANCEL, unlike the plain splash above, where it gives IDOK.
        splash.accept();
        splash.reject();
    });
    EXPECT_EQ(splash.ShowSplash(), IDCANCEL);
    EXPECT_TRUE(messages.allShown());
    SetUserLogon(nullptr);
}

TEST(TechSupportDlg, ReadsTheSupportTextAndLinksTheAddresses)
{
    TempFolder folder(true);
    folder.write("TECHSPRT.TXT", "Call us.\nMonday to Friday\r\n");
    CTechSupportDlg dialog("Technical Support", "Web site:", "Help desk:", "Sales:", "www.tarvek.example",
                           "support@tarvek.example", "sales@tarvek.example");
    // The first line was written with a bare line feed and the second with CR LF; both come out as
    // CR LF, and the existing CR is not doubled.
    EXPECT_EQ(dialog.SupportText(), "Call us.\r\nMonday to Friday\r\n");
    EXPECT_EQ(dialog.WebLink()->GetURL(), "www.tarvek.example");
    // The mail links get "mailto:" in front of the address they open, while the shown text stays
    // the bare address.
    EXPECT_EQ(dialog.HelpLink()->GetURL(), "mailto:support@tarvek.example");
    EXPECT_EQ(dialog.SalesLink()->text(), "sales@tarvek.example");

    TempFolder empty(true);
    // The new folder holds no support file, and a missing file reads as empty text.
    EXPECT_EQ(CTechSupportDlg::ReadSupportText(), "");
}

// The shipped support text holds each paragraph on one line, with blank
// lines between, and the box wraps them to its width: no line of the box ends
// after a word or two because the file broke the paragraph there.
TEST(TechSupportDlg, ShowsTheShippedTextInParagraphsThatTheBoxWraps)
{
    TempFolder folder(true);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_SOURCE_DIR "/resources/tidewhirl/techsprt.txt"),
                            folder.filePath(CTechSupportDlg::kSupportFileName)));
    CTechSupportDlg dialog("Technical Support", "Web site:", "Help desk:", "Sales:", "www.tarvek.example",
                           "support@tarvek.example", "sales@tarvek.example");
    // Line breaks depend on the box's real width, so the dialog is shown and its events handled
    // before the lines are examined.
    dialog.show();
    QCoreApplication::processEvents();
    const auto* box = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QStringList faults;
    int paragraphs = 0;
    bool afterText = false;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        const bool text = !block.text().trimmed().isEmpty();
        // Two text blocks with no blank one between them mean that the file broke a paragraph.
        // Text, blank, text passes, because the blank block sets afterText back to false.
        if (text && afterText)
            faults << QStringLiteral("paragraph broken before \"%1\"").arg(block.text().left(20));
        afterText = text;
        const QTextLayout* layout = block.layout();
        ASSERT_NE(layout, nullptr);
        // Every line but a paragraph's last is full.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A QTextLine's start and length count within its own block, so they index
            // block.text() directly.
            const QString shown = block.text().mid(line.textStart(), line.textLength()).trimmed();
            // Fewer than two spaces means at most two words: "Call us" would be a fault, "Call us
            // today" would not. Blocks of a single line never get here, as the loop leaves out the
            // last line.
            if (shown.count(u' ') < 2)
                faults << QStringLiteral("short line \"%1\"").arg(shown);
        }
        paragraphs += text ? 1 : 0;
    }
    EXPECT_EQ(faults.join("; ").toStdString(), "");
    // Keeps an empty or one-paragraph text from passing merely because it yields no faults.
    EXPECT_GE(paragraphs, 2);
}

TEST(LinkStatic, OpensItsAddressThroughTheDesktopAndReportsFailure)
{
    const EnglishWords words;
    std::vector<QUrl> opened;
    bool succeed = true;
    // Takes the place of the desktop: addresses are recorded and the result comes from succeed.
    // Both are captured by reference, so changing succeed later affects links that already exist.
    CLinkStatic::SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return succeed;
    });

    CLinkStatic mail("support@tarvek.example");
    mail.SetURL("mailto:support@tarvek.example");
    mail.Open();
    EXPECT_TRUE(mail.IsVisited());
    EXPECT_EQ(mail.palette().color(QPalette::WindowText), CLinkStatic::kVisitedColour);

    // An empty address opens the shown text; an empty text shows the address.
    CLinkStatic byText("https://tarvek.example/help");
    byText.Open();
    CLinkStatic byAddress;
    byAddress.SetURL("https://tarvek.example/");
    EXPECT_EQ(byAddress.text(), "https://tarvek.example/");
    // Two and not three: setting an address on byAddress fills in its text but opens nothing.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("mailto:support@tarvek.example"));
    EXPECT_EQ(opened[1], QUrl("https://tarvek.example/help"));

    succeed = false;
    {
        ScriptedMessages script;
        script.expectMessage("Unable to open hyperlink:\n\nThere is no application associated");
        byAddress.Open();
    }
    // A link counts as visited only after the opener has reported success.
    EXPECT_FALSE(byAddress.IsVisited());
    EXPECT_EQ(CLinkStatic::ErrorText(99), "Unknown Error (99) occurred.");
    // The opener refers to this test's locals, so it is removed before they go out of scope.
    CLinkStatic::SetOpener(nullptr);
}

TEST(FolderDialog, ChosenFolderCancelAndInvalidPaths)
{
    const EnglishWords words;
    TempFolder folder;
    const QString missing = folder.filePath("not there");
    struct Row
    {
        const char* name;
        QStringList choices;   // what the chooser returns, in turn
        // Answer i belongs to choice i. A choice with no answer at its index is expected to raise
        // no question.
        QList<int> questions;  // answers to "not valid" questions
        int result;
        QString path;
    };
    // IDNO to "Continue ?" brings the chooser back, so the third row uses up two choices. IDYES
    // gives up with IDCANCEL, which differs from the -1 of a cancelled chooser; {""} is one
    // choice, an empty path.
    const std::vector<Row> rows = {
        {"folder chosen", {folder.path()}, {}, IDOK, folder.path()},
        {"cancelled", {""}, {}, -1, ""},
        {"invalid, try again", {missing, folder.path()}, {IDNO}, IDOK, folder.path()},
        {"invalid, go on", {missing}, {IDYES}, IDCANCEL, ""},
    };
    for (const Row& row : rows) {
        ScriptedMessages script;
        for (int i = 0; i < row.choices.size(); ++i) {
            script.expectFileChoice(FileRequest::Folder, row.choices[i]);
            if (i < row.questions.size())
                script.expectMessage("The path entered is not valid! Continue ?", row.questions[i]);
        }
        CFolderDialog dialog("Default folder", folder.path());
        EXPECT_EQ(dialog.DoModal(), row.result) << row.name;
        // Without a chosen folder the path is empty, not the starting folder given to the
        // constructor.
        EXPECT_EQ(dialog.GetPath(), row.path) << row.name;
    }
}

TEST(CellIndicator, CellsFillUpToTheirCount)
{
    CCellIndicator indicator;
    EXPECT_EQ(indicator.GetCellCount(), 1);
    indicator.Reset(0);
    EXPECT_EQ(indicator.GetCellCount(), 1) << "at least one cell";

    indicator.Reset(5, "Correlating");
    EXPECT_EQ(indicator.GetCellColour(4), CCellIndicator::kEmptyColour);
    // Colours cells 0 to 2 with palette entry 2 and leaves cells 3 and 4 empty, as the second
    // argument is a count and not an index.
    indicator.FillCells(2, 3, false, "Pair 3");
    EXPECT_EQ(indicator.GetFilledCount(), 3);
    EXPECT_EQ(indicator.GetCellColour(2), 2);
    EXPECT_EQ(indicator.GetCellColour(3), CCellIndicator::kEmptyColour);

    // Asks for 9 of 5 cells: cells 3 and 4 both take colour 12, yet the count stops at 4, so the
    // indicator is not full until the next call asks for 5.
    indicator.FillCells(12, 9, true);
    EXPECT_EQ(indicator.GetCellColour(4), 12) << "beyond the cells colours every remaining cell";
    EXPECT_EQ(indicator.GetFilledCount(), 4) << "and stops at the last cell's number";
    indicator.FillCells(12, 5, false, "Done");
    EXPECT_EQ(indicator.GetFilledCount(), 5);
    indicator.FillCells(10, 5, false, "Again");
    EXPECT_EQ(indicator.GetCellColour(4), 12) << "a full indicator changes only its text";
    EXPECT_EQ(indicator.GetText(), "Again");

    indicator.resize(100, 20);
    QImage shot(indicator.size(), QImage::Format_RGB32);
    indicator.render(&shot);
    // At 100 pixels wide, five cells take about 20 each: x = 90 falls in cell 4, filled with
    // colour 12, and x = 50 in cell 2, filled with colour 2.
    EXPECT_EQ(QColor(shot.pixel(90, 3)), QColor(255, 0, 0)) << "cells drawn in their palette colour";
    EXPECT_EQ(QColor(shot.pixel(50, 3)), QColor(0, 128, 0));
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(128, 128, 128)) << "sunken frame";
}

TEST(MessageList, ShowsEachDistinctMessageOnce)
{
    CMessageList messages;
    messages.AddUnique("Logger 123 did not answer.");
    messages.AddUnique("");
    messages.AddUnique("Logger 456 did not answer.");
    messages.AddUnique("Logger 123 did not answer.");
    messages.AddUnique("logger 123 did not answer.");
    // Five calls leave three messages: the empty one and the exact repeat are dropped, while the
    // lower-case "logger" counts as different.
    EXPECT_EQ(messages.Messages().size(), 3);
    {
        ScriptedMessages script;
        // The start of a message is enough to match it. The order is that in which the messages
        // were first added.
        script.expectMessage("Logger 123").expectMessage("Logger 456").expectMessage("logger 123");
        messages.ShowAll();
    }
    messages.RemoveAll();
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(AppStatusBar, PanesShowOnlyWhatTheFrameSets)
{
    QMainWindow frame;
    auto* bar = new CAppStatusBar(&frame);
    // QMainWindow passes a status tip on to its own status bar, so the bar must be installed for
    // the tips below to reach it.
    frame.setStatusBar(bar);
    bar->SetPanes({0, -1, 120});
    EXPECT_TRUE(bar->SetPaneText(2, "Correlating L1 -> L2"));
    // Three panes were set, with indexes 0 to 2, so index 3 is refused.
    EXPECT_FALSE(bar->SetPaneText(3, "no such pane"));

    QStatusTipEvent tip("Open a job file");
    QCoreApplication::sendEvent(&frame, &tip);
    // Suppression is on from the start, as nothing has set it yet; pane texts are not affected by
    // it.
    EXPECT_EQ(bar->currentMessage(), "") << "passing texts are refused";
    EXPECT_EQ(bar->GetPaneText(2), "Correlating L1 -> L2");

    bar->SetSuppressText(false);
    QCoreApplication::sendEvent(&frame, &tip);
    EXPECT_EQ(bar->currentMessage(), "Open a job file");
}
