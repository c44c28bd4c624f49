/*
 * Builds the program's menu bars from word-file texts and compares their popups, items and checks
 * with the expected English. WordText takes no table, so a test hands a loaded CWordTable to
 * SetWordTable before it makes a bar. The EnglishWords tests share the built word file this way;
 * the two plain tests write small files of their own to reach missing texts and odd ampersands.
 * The installed pointer is cleared before its table goes, as the table belongs to the test.
 */
#include "app/ui/MainMenu.h"
#include "app/ui/NoDocMenu.h"
#include "app/ui/WindowMenu.h"
#include "common/WordTable.h"
#include "platform/commands/CommandTable.h"

#include "common/WordFileFixtures.h"
#include "fixtures/TempFolder.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// The English word file the build made, as the program loads it.
class EnglishWords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_words.SetProgramFolder(QStringLiteral(TW_PROGRAM_DIR));
        // A fatal failure in SetUp keeps the test body from running, so no bar is built from a
        // table that did not load.
        ASSERT_EQ(m_words.Load({{"twhlword", 0, 709}}), CWordTable::kNoLanguageSelected);
        SetWordTable(&m_words);
    }
    // Runs before the members are destroyed, so the installed pointer never outlives m_words.
    void TearDown() override { SetWordTable(nullptr); }

    tw::test::TempFolder m_folder{true};
    CWordTable m_words;
    // The bars are locals of the test bodies and are built on this table, which therefore outlives
    // them.
    tw::commands::CommandTable m_commands;
};

// A popup's items as "id text", "-" for a separator and "[text]" for a
// sub-popup.
QStringList itemsOf(const QMenu& menu)
{
    QStringList items;
    for (QAction* item : menu.actions()) {
        // Separators are sorted out first and sub-popups second, because only a plain item is read
        // for its command number. Data 57600 with the text "&New" gives "57600 &New".
        if (item->isSeparator())
            items << "-";
        else if (item->menu())
            items << "[" + item->text() + "]";
        else
            items << QString::number(item->data().toInt()) + " " + item->text();
    }
    return items;
}

QStringList titlesOf(const CRuntimeMenuBar& bar)
{
    QStringList titles;
    for (const auto& popup : bar.Popups())
        titles << popup->ClassName() + ":" + popup->title();
    return titles;
}

}

TEST_F(EnglishWords, DocumentBarIsBuiltFromWordTexts)
{
    CMainMenu bar(m_commands, false);
    // This order fixes the indexes used below: 0 is File, 1 Loggers, 4 Tools and 6 Help.
    EXPECT_EQ(titlesOf(bar), (QStringList{"CFileMenu:&File", "CLoggersMenu:&Loggers", "CAnalysisMenu:&Analysis",
                                          "CViewMenu:&View", "CToolsMenu:&Tools", "CWindowMenu:&Window",
                                          "CHelpMenu:&Help"}));
    EXPECT_EQ(itemsOf(*bar.Popups()[0]),
              (QStringList{"57600 &New", "57601 &Open...", "57602 &Close", "57603 &Save", "57604 Save &As...", "-",
                           "57607 &Print...", "57609 Print Pre&view", "57606 P&rint Setup...", "-",
                           "57616 Recent File", "-", "57665 E&xit"}));
    EXPECT_FALSE(bar.FindCommand(CRuntimeMenu::kRecentFileCommand)->isEnabled()) << "the recent-file place holder";
    EXPECT_EQ(itemsOf(*bar.Popups()[6]),
              (QStringList{"57667 &Help Topics", "-", "32790 Technical Support", "57664 &About Tidewhirl..."}));
    EXPECT_EQ(itemsOf(bar.WindowMenu()), (QStringList{"57650 &Cascade", "57651 &Tile", "57649 &Arrange Icons"}));

    // Sub-popups carry their own items; every command is found in the bar.
    const QStringList loggers = itemsOf(*bar.Popups()[1]);
    // Fatal, because loggers[0] is read next. The six entries are the top level only; FindCommand
    // has to look inside the sub-popups as well.
    ASSERT_EQ(loggers.size(), 6);
    EXPECT_EQ(loggers[0], "[" + CRuntimeMenu::WordText(23) + "]");
    for (int command : {289, 277, 290, 278, 166, 281, 32789, 173, 32801, 32803, 32802, 32810, 32812, 291, 32800,
                        154, 153, 280, 279, 285, 32806, 32805, 146})
        EXPECT_NE(bar.FindCommand(command), nullptr) << command;
    EXPECT_EQ(bar.FindCommand(32812)->text(), CRuntimeMenu::WordText(26));
    // The constructor's second argument was false; the next test passes true and finds both of
    // these commands.
    EXPECT_EQ(bar.FindCommand(32804), nullptr) << "software mode items only in software mode";
    EXPECT_EQ(bar.FindCommand(144), nullptr);
}

TEST_F(EnglishWords, SoftwareModeAddsViewAndToolsItems)
{
    CMainMenu bar(m_commands, true);
    for (int command : {32804, 141, 143, 144, 145})
        EXPECT_NE(bar.FindCommand(command), nullptr) << command;
    const QStringList tools = itemsOf(*bar.Popups()[4]);
    // Only the tail is compared: a separator and the two added items close the popup, whatever
    // stands before them.
    EXPECT_EQ(tools.mid(tools.size() - 3),
              (QStringList{"-", "144 " + CRuntimeMenu::WordText(431), "145 " + CRuntimeMenu::WordText(432)}));
}

TEST_F(EnglishWords, BarsSwapInOneMenuBarAndKeepTheirChecksInStep)
{
    // Both bars live through the whole test and are built on the same command table; only one at a
    // time is installed in the menu bar.
    CMainMenu withJob(m_commands, false);
    CNoDocMenu withoutJob(m_commands);
    EXPECT_EQ(titlesOf(withoutJob), (QStringList{"CNoDocFileMenu:&File", "CNoDocViewMenu:&View",
                                                 "CNoDocToolsMenu:&Tools", "CNoDocHelpMenu:&Help"}));
    EXPECT_EQ(itemsOf(*withoutJob.Popups()[0]),
              (QStringList{"57600 &New", "57601 &Open...", "-", "57606 P&rint Setup...", "-", "57616 Recent File", "-",
                           "57665 E&xit"}));

    QMenuBar menuBar;
    withoutJob.Install(menuBar);
    EXPECT_TRUE(withoutJob.IsInstalledIn(menuBar));
    EXPECT_EQ(menuBar.actions().size(), 4);
    withJob.Install(menuBar);
    EXPECT_TRUE(withJob.IsInstalledIn(menuBar));
    EXPECT_FALSE(withoutJob.IsInstalledIn(menuBar));
    // Seven and not eleven: Install takes the other bar's four popups out before its own go in.
    EXPECT_EQ(menuBar.actions().size(), 7);
    withoutJob.Install(menuBar);
    EXPECT_TRUE(withoutJob.IsInstalledIn(menuBar));
    // Thirteen is the full File list checked in the first test, its three separators counted.
    EXPECT_EQ(withJob.Popups()[0]->actions().size(), 13) << "a swapped-out bar keeps its popups";

    struct Row
    {
        CRuntimeMenuBar* setBy;
        int command;
        bool checked;
    };
    // The order matters: each check is set through one bar and cleared through the other, so a
    // false row proves something only after its true row. withoutJob is the installed bar here, so
    // the swapped-out one must follow too.
    const std::vector<Row> rows = {{&withJob, 153, true}, {&withoutJob, 154, true}, {&withoutJob, 153, false},
                                   {&withJob, 154, false}};
    for (const Row& row : rows) {
        if (row.command == 153)
            row.setBy->SetWizardBarCheck(row.checked);
        else
            row.setBy->SetHelpBarCheck(row.checked);
        // The casts give both pointers one type, without which the braced list has no element type
        // to deduce.
        for (CRuntimeMenuBar* bar : {static_cast<CRuntimeMenuBar*>(&withJob), static_cast<CRuntimeMenuBar*>(&withoutJob)}) {
            QAction* item = bar->FindCommand(row.command);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isCheckable());
            EXPECT_EQ(item->isChecked(), row.checked) << row.command;
        }
    }
}

TEST_F(EnglishWords, WindowListFollowsTheJobsWindows)
{
    CMainMenu bar(m_commands, false);
    // Windows are numbered from 301 in list order. A title's "&" is doubled in the item, or the
    // menu would take it for a mnemonic mark.
    bar.RebuildWindowList({"Pipe Layout Window", "Correlation L1 & L2", "Correlation L1 & L2:2"});
    EXPECT_EQ(itemsOf(bar.WindowMenu()),
              (QStringList{"57650 &Cascade", "57651 &Tile", "57649 &Arrange Icons", "-", "301 Pipe Layout Window",
                           "302 Correlation L1 && L2", "303 Correlation L1 && L2:2"}));
    // The title comes back as it was given, with its single "&", so it can be compared with a
    // window's own title.
    EXPECT_EQ(bar.WindowMenu().WindowTitle(302), "Correlation L1 & L2");
    // Three windows take 301 to 303, so 304 is the first number without one and gives an empty
    // title.
    EXPECT_EQ(bar.WindowMenu().WindowTitle(304), "");

    // A rebuild replaces the earlier list: 302 and 303 are gone, and mid(3) skips the three fixed
    // items.
    bar.RebuildWindowList({"Logger List"});
    EXPECT_EQ(itemsOf(bar.WindowMenu()).mid(3), (QStringList{"-", "301 Logger List"}));
    bar.RebuildWindowList({});
    // With no windows the separator goes too, leaving the three fixed items.
    EXPECT_EQ(bar.WindowMenu().actions().size(), 3);
}

TEST(RuntimeMenu, WordsWithoutTextShowTheMissingMark)
{
    tw::test::TempFolder folder;
    // A word file of four texts: File, Help and nothing else.
    folder.write("tiny.eng", tw::test::wordFileBytes({"&Tools", "&Help", "", "&File"}));
    CWordTable words(folder.path());
    // The range asks for exactly the four words written, numbered 0 to 3. The load is checked
    // before the table is installed, so a failure leaves no pointer behind.
    ASSERT_EQ(words.Load({{"tiny", 0, 4}}), CWordTable::kNoLanguageSelected);
    SetWordTable(&words);
    tw::commands::CommandTable commands;
    CNoDocMenu bar(commands);
    // The bar took its texts while it was built, so the table can be removed before they are
    // checked.
    SetWordTable(nullptr);

    EXPECT_EQ(bar.Popups()[0]->title(), "&File");
    EXPECT_EQ(bar.Popups()[1]->title(), "*****") << "word 16 lies outside the table";
    EXPECT_EQ(bar.FindCommand(57600)->text(), "*****");
    // None of the four words holds this text, so it does not depend on the word file.
    EXPECT_EQ(bar.FindCommand(CRuntimeMenu::kRecentFileCommand)->text(), "Recent File");
}

TEST(RuntimeMenu, TheMarkedLetterIsTheMnemonicAndOtherAmpersandsShow)
{
    struct Row
    {
        QByteArray stored; // as written in the word file
        QString shown;     // the item's text, as Qt takes it
        QKeySequence mnemonic;
    };
    // The first single "&" is the mark. Before a letter it stays; before a space or at the end it
    // is dropped, which leaves two spaces in "Pipes  Loggers". A later single one is doubled so
    // that it shows, and a pair stays a pair. A written backslash and t, or <TAB>, becomes a real
    // tab.
    const Row rows[] = {
        {"&File", "&File", QKeySequence(Qt::ALT | Qt::Key_F)},
        {"Print Pre&view", "Print Pre&view", QKeySequence(Qt::ALT | Qt::Key_V)},
        {"Pipes & Loggers", "Pipes  Loggers", QKeySequence()},
        {"S&ave & Exit", "S&ave && Exit", QKeySequence(Qt::ALT | Qt::Key_A)},
        {"Save && Exit", "Save && Exit", QKeySequence()},
        {"&New\\tCtrl+N", "&New\tCtrl+N", QKeySequence(Qt::ALT | Qt::Key_N)},
        {"Pr&int<TAB>Ctrl+P", "Pr&int\tCtrl+P", QKeySequence(Qt::ALT | Qt::Key_I)},
        {"No mark", "No mark", QKeySequence()},
        {"Mark at the end&", "Mark at the end", QKeySequence()},
    };
    tw::test::TempFolder folder;
    QList<QByteArray> texts;
    // Texts are added in row order, so a row's index is also its word number.
    for (const Row& row : rows)
        texts << row.stored;
    folder.write("marks.eng", tw::test::wordFileBytes(texts));
    CWordTable words(folder.path());
    ASSERT_EQ(words.Load({{"marks", 0, static_cast<int>(texts.size())}}), CWordTable::kNoLanguageSelected);
    SetWordTable(&words);
    for (int word = 0; word < static_cast<int>(std::size(rows)); ++word) {
        const QString shown = CRuntimeMenu::WordText(word);
        EXPECT_EQ(shown, rows[word].shown) << rows[word].stored.constData();
        // Qt itself reads the shown text here, so the test proves which letter the menu will
        // answer to; an empty sequence means none.
        EXPECT_EQ(QKeySequence::mnemonic(shown), rows[word].mnemonic) << rows[word].stored.constData();
    }
    // The loop uses only EXPECT, so a failing row still reaches this line before the local table
    // is destroyed.
    SetWordTable(nullptr);
}
