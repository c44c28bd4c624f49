/*
 * Drives the translator's real widgets, documents and dialogs against small word files in a
 * temporary folder, then checks the grid, the document and the bytes on disk. The first fixture
 * loads a language into a main frame and edits, pastes, saves and closes there. The second starts
 * the whole application, with a timer answering the modal splash, and also runs the
 * translator-user tool as a separate process to see that tool and logon agree on who may enter.
 * Expected messages are scripted before the call that raises them, because that call does not
 * return until they are answered.
 */
#include "common/ResourceIcon.h"
#include "translator/ui/MainFrame.h"
#include "translator/ui/SelectFileDlg.h"
#include "translator/ui/SelectLanguageDlg.h"
#include "translator/ui/TranslatorApp.h"
#include "translator/ui/TranslatorGrid.h"
#include "translator/ui/TranslatorView.h"
#include "fixtures/Picture.h"

#include "common/PasswordFile.h"
#include "common/TaggedFile.h"
#include "common/UserLogon.h"
#include "common/WordTable.h"
#include "common/ui/SplashLogonDlg.h"
#include "translator/LanguageChoice.h"
#include "translator/SystemSettings.h"
#include "translator/TranslatorDoc.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Cp1252.h"

#include "common/WordFileFixtures.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

using tw::test::ScriptedMessages;
using tw::test::TempFolder;
using tw::test::wordRecordBytes;

namespace {

// The records go in exactly as listed, without sorting or a check for duplicates, so a test
// decides the order and the gaps of its file.
QByteArray wordFile(const QList<std::pair<QByteArray, QByteArray>>& records, const QByteArray& language)
{
    WordFileHeader header;
    BuildWordFileHeader(header, language);
    QByteArray file(header.bytes.data(), WordFileHeader::kSize);
    for (const auto& [key, text] : records)
        file += wordRecordBytes(key, text);
    return file;
}

// An empty string from MakeLanguageChoice means success. A failure is recorded by EXPECT and the
// choice is still returned, so the caller runs on with whatever it holds.
LanguageChoice choose(const TempFolder& folder, const QString& language, const QString& shortName)
{
    LanguageChoice choice;
    EXPECT_EQ(MakeLanguageChoice(folder.path(), "TWHLWORD", language, shortName, choice), QString());
    return choice;
}

// The user's edit of a translation cell, as the grid's in-place editor ends it.
void editCell(CTranslatorGrid& grid, int row, const QString& text)
{
    // Column 1 holds the translation and column 0 the English text. Going through the model with
    // EditRole lets the grid's own handling of a finished edit run, which a direct change of the
    // cell's text might not.
    grid.model()->setData(grid.model()->index(row, 1), text, Qt::EditRole);
}

// Answers the next modal dialog once it shows.
void whenModalShows(std::function<void(QWidget*)> answer)
{
    // Call this before opening the dialog: a modal dialog blocks its caller in an event loop of
    // its own, and only a timer already running can reach it there. The timer polls until some
    // modal widget is active, so each call needs a dialog that really comes.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before answering, since the answer may run an event loop itself and a second
            // tick would then answer the same dialog twice. The timer is inside its own signal
            // here, hence deleteLater() and not delete.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start(20);
}

// The tests' frames are locals, so they are gone before the folder and the document they work on,
// which are members here.
class TranslatorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Grid row 0 is the heading, so W0 to W3 stand in rows 1 to 4 and at indexes 0 to 3 of
        // GetWords(). The French file is made imperfect on purpose: W1 has lost its %d and W2 is
        // absent. The two names differ in case, so finding and replacing them must not depend on
        // it.
        folder.write("twhlword.eng", wordFile({{"W0", "File"}, {"W1", "Error %d"}, {"W2", "Done"}, {"W3", "100%"}},
                                              "English"));
        folder.write("TWHLWORD.FRA", wordFile({{"W0", "Fichier"}, {"W1", "Erreur"}, {"W3", "100 %"}}, "Francais"));
    }

    TempFolder folder;
    CTranslatorDoc document;
};

}

// Follows one text, W2, from missing in the French file, through an edit in the grid, to a new
// record in the saved file.
TEST_F(TranslatorWindow, OpensEditsSavesAndTheFileReadsBack)
{
    CMainFrame frame(document, nullptr);
    frame.show();
    frame.LoadWords(choose(folder, "Francais", "fra"));
    CTranslatorGrid& grid = *frame.GetView()->Grid();
    // Four words and the heading row.
    ASSERT_EQ(grid.getRowCount(), 5);
    EXPECT_EQ(grid.getItemText(0, 0), "English");
    EXPECT_EQ(grid.getItemText(0, 1), "Francais");
    EXPECT_EQ(grid.getItemText(1, 1), "Fichier");
    // W2 has no French record, so its translation cell shows the English text instead.
    EXPECT_EQ(grid.getItemText(3, 1), "Done");

    editCell(grid, 3, QStringLiteral("Fini é"));
    // An edit that reaches the English side is undone.
    grid.model()->setData(grid.model()->index(3, 0), "changed", Qt::EditRole);
    EXPECT_EQ(grid.getItemText(3, 0), "Done");

    {
        ScriptedMessages messages;
        // The script must be in place before OnSaveWords(), which asks and then writes only if the
        // answer is OK.
        messages.expectMessage("Select OK to create the language file", tw::ui::IDOK);
        frame.OnSaveWords();
        ASSERT_EQ(messages.shown().size(), 1);
        // The language was chosen with the short name "fra", yet the message names the file as it
        // already stands on disk, in upper case.
        EXPECT_EQ(messages.shown()[0].caption, QDir::toNativeSeparators(folder.filePath("TWHLWORD.FRA")));
    }
    // The file of the other case was replaced, and no second one made.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{"twhlword.eng", "TWHLWORD.FRA"}));
    const WordFileContents saved = ReadWordFileRecords(folder.filePath("TWHLWORD.FRA"));
    // An ASSERT, as the records indexed below can be relied on only in a file that was read to its
    // end.
    ASSERT_TRUE(saved.IsWhole());
    EXPECT_EQ(saved.header.LanguageName(), "Francais");
    // The French file began with three records; the edited W2 makes the fourth and takes its place
    // between W1 and W3, at index 2.
    ASSERT_EQ(saved.records.size(), 4);
    EXPECT_EQ(saved.records[0].text, "Fichier");
    EXPECT_EQ(saved.records[2].key, "W2");
    // The é typed as Unicode is stored as the single Windows-1252 byte E9.
    EXPECT_EQ(saved.records[2].text, "Fini \xE9");
    // A text nobody edited keeps its bytes.
    EXPECT_EQ(saved.records[3].text, "100 %");

    tw::test::SavePicture(frame, QStringLiteral("translator-window"));
    ScriptedMessages closing;
    // The question is expected even though no edit follows the save. Cancelling it makes close()
    // return false and the window stays.
    closing.expectMessage("Unsaved data will be lost on exit", tw::ui::IDCANCEL);
    EXPECT_FALSE(frame.close());
}

// Two independent marks: red text for a translation equal to the English, red background for one
// whose format specifiers differ from it. The frame is never shown, as the colours are read from
// the cells themselves.
TEST_F(TranslatorWindow, MarksUntranslatedTextsAndFormatMismatches)
{
    CMainFrame frame(document, nullptr);
    frame.LoadWords(choose(folder, "Francais", "fra"));
    CTranslatorGrid& grid = *frame.GetView()->Grid();
    const auto colours = [&grid](int row) {
        const auto* cell = grid.getCell(row, 1);
        return std::pair{cell->textColour(), cell->backColour()};
    };
    const auto white = CTranslatorView::kWhite;
    const auto black = CTranslatorView::kBlack;
    const auto red = CTranslatorView::kRed;
    EXPECT_EQ(colours(1), std::pair(black, white));
    EXPECT_EQ(colours(2), std::pair(black, red)); // "Erreur" lost the %d
    EXPECT_EQ(colours(3), std::pair(red, white)); // untranslated
    // "100%" against "100 %" is no mismatch: a percent sign that starts no format specifier does
    // not count.
    EXPECT_EQ(colours(4), std::pair(black, white));

    editCell(grid, 2, "Erreur %d");
    EXPECT_EQ(colours(2), std::pair(black, white));
    // Typing the English text itself counts as untranslated again, although the user entered it.
    editCell(grid, 1, "File");
    EXPECT_EQ(colours(1), std::pair(red, white));
    // An emptied cell gets neither mark, and the document keeps the empty text instead of falling
    // back to "File".
    editCell(grid, 1, "");
    EXPECT_EQ(colours(1), std::pair(black, white));
    EXPECT_EQ(document.GetWords()[0].translation, QByteArray());
}

// A paste changes several cells in one step, so the document and the colours must follow for each
// row and not just for the focused one.
TEST_F(TranslatorWindow, APasteUpdatesEveryRowItReachesAndTheGridPrints)
{
    CMainFrame frame(document, nullptr);
    frame.show();
    frame.LoadWords(choose(folder, "Francais", "fra"));
    CTranslatorGrid& grid = *frame.GetView()->Grid();
    grid.setFocusCell(2, 1);
    // Two lines pasted at row 2 fill rows 2 and 3, which are words 1 and 2 of the document. Row 1
    // lies above the focus and must keep "Fichier".
    QGuiApplication::clipboard()->setText("Erreur %d\nFini");
    grid.onEditPaste();
    EXPECT_EQ(document.GetWords()[1].translation, "Erreur %d");
    EXPECT_EQ(document.GetWords()[2].translation, "Fini");
    EXPECT_EQ(grid.getCell(2, 1)->backColour(), CTranslatorView::kWhite);
    EXPECT_EQ(grid.getCell(3, 1)->textColour(), CTranslatorView::kBlack);
    EXPECT_EQ(document.GetWords()[0].translation, "Fichier");

    const QString pdf = folder.filePath("words.pdf");
    // Only shows that printing succeeds and yields a file with content; the look of the pages is
    // not checked.
    ASSERT_TRUE(tw::print::printToPdf(grid, pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// Word files hold Windows-1252 text, which has no Japanese letters. The edit is turned down as a
// whole: cell and document both go back to the former text, with no question marks put in.
TEST_F(TranslatorWindow, RefusesCharactersWordFilesCannotHold)
{
    CMainFrame frame(document, nullptr);
    frame.LoadWords(choose(folder, "Francais", "fra"));
    CTranslatorGrid& grid = *frame.GetView()->Grid();
    ScriptedMessages messages;
    messages.expectMessage("cannot store");
    editCell(grid, 1, QString::fromUtf8("ファイル"));
    EXPECT_EQ(grid.getItemText(1, 1), "Fichier");
    EXPECT_EQ(document.GetWords()[0].translation, "Fichier");
}

// Walks the full path of a new language: pick the word file, name the language, translate nothing,
// save, then make it the language in use. The dialogs are shown without exec(), so accept() can be
// called directly and its outcome read from result().
TEST_F(TranslatorWindow, ANewLanguageIsChosenInTheDialogsAndCreatedBySaving)
{
    CSelectFileDlg files(folder.path());
    // The folder holds two files, but both belong to the one word file TWHLWORD, so a single entry
    // is listed.
    ASSERT_EQ(files.FileList()->topLevelItemCount(), 1);
    files.FileList()->setCurrentItem(files.FileList()->topLevelItem(0));
    files.show();
    tw::test::SavePicture(files, QStringLiteral("translator-files"));
    files.accept();
    EXPECT_EQ(files.GetFileName(), "TWHLWORD");

    CSelectLanguageDlg languages(files.GetFolder(), files.GetFileName());
    // Only French is offered; English is the source text and not a translation.
    ASSERT_EQ(languages.LanguageList()->topLevelItemCount(), 1);
    languages.LanguageList()->setCurrentItem(languages.LanguageList()->topLevelItem(0));
    // Called directly to copy the selected entry into the edit fields, as the short name checked
    // next shows.
    languages.TakeSelectedLanguage();
    EXPECT_EQ(languages.ShortNameEdit()->text(), "FRA");
    languages.show();
    tw::test::SavePicture(languages, QStringLiteral("translator-languages"));
    {
        ScriptedMessages messages;
        messages.expectMessage("ENG is not an allowed Short Name");
        languages.ShortNameEdit()->setText("eng");
        languages.accept();
        // Rejected is also the value a QDialog starts with, so this says that accept() did not go
        // through, not that the dialog was cancelled.
        EXPECT_EQ(languages.result(), QDialog::Rejected);
    }
    // Blanks and odd capitals are deliberate: the name is trimmed and recased, and the grid's
    // heading later reads "Italiano".
    languages.LanguageNameEdit()->setText("  iTALIANO");
    languages.ShortNameEdit()->setText("ita");
    languages.accept();
    EXPECT_EQ(languages.result(), QDialog::Accepted);

    CMainFrame frame(document, nullptr);
    frame.LoadWords(languages.GetChoice());
    CTranslatorGrid& grid = *frame.GetView()->Grid();
    EXPECT_EQ(grid.getItemText(0, 1), "Italiano");
    // No Italian file exists yet, so all four rows show the English text in red.
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(grid.getCell(row, 1)->textColour(), CTranslatorView::kRed) << row;

    ScriptedMessages messages;
    // The order matters: a language cannot be put to use before its file exists, so the first
    // OnUseLanguage() is answered with this message, and only the one after the save takes effect.
    messages.expectMessage("Save the language file before using it");
    frame.OnUseLanguage();
    messages.expectMessage("Select OK to create the language file");
    frame.OnSaveWords();
    EXPECT_TRUE(ReadWordFileRecords(folder.filePath("TWHLWORD.ITA")).IsWhole());
    messages.expectMessage("now show their texts in Italiano");
    frame.OnUseLanguage();
    // A fresh word table reads the default language back from the folder, which proves that the
    // choice was stored there and not just kept in memory.
    CWordTable table(folder.path());
    QByteArray extension;
    ASSERT_TRUE(table.ReadDefaultLanguage(nullptr, &extension));
    EXPECT_EQ(extension, "ITA");
}

// Damage is reported on loading but does not stop it, so the question before saving is what keeps
// the user from overwriting the damaged file unawares.
TEST_F(TranslatorWindow, ADamagedTranslationIsReportedAndSavingOverItAsks)
{
    QByteArray damaged = folder.read("TWHLWORD.FRA");
    // Cuts into the end of the file, so the last record is no longer complete.
    damaged.chop(2);
    folder.write("TWHLWORD.FRA", damaged);
    CMainFrame frame(document, nullptr);
    {
        ScriptedMessages messages;
        messages.expectMessage("is damaged");
        frame.LoadWords(choose(folder, "Francais", "fra"));
    }
    ScriptedMessages messages;
    messages.expectMessage("Select OK to save anyway", tw::ui::IDCANCEL);
    frame.OnSaveWords();
    // After Cancel the file must be the same byte for byte, still damaged.
    EXPECT_EQ(folder.read("TWHLWORD.FRA"), damaged);

    // A document into which no words were loaded: saving it ends in a message and asks for no
    // confirmation.
    CTranslatorDoc empty;
    CMainFrame emptyFrame(empty, nullptr);
    messages.expectMessage("Nothing To Save");
    emptyFrame.OnSaveWords();
}

namespace {

// A translator start-up in a folder of its own, with its word file there.
class TranslatorStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT that fails in SetUp() also keeps the test's body from running, so no start-up
        // is tried without its texts.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/gnrlword.eng"), folder.filePath("gnrlword.eng")));
    }

    // Writes the user straight into the password file, without the translator-user tool, so the
    // logon can be tested apart from it. No right is granted here: the level gains access only
    // through WriteModuleRight().
    void addUser(const QByteArray& name, const QByteArray& password, quint8 level)
    {
        password_file::UserRecord user;
        user.userName = name;
        user.level = level;
        user.passwordField = password_file::HashPassword(password);
        ASSERT_TRUE(password_file::WriteUser(folder.path(), user));
    }

    // Logs on in the splash's form when it shows.
    static void logOnWhenAsked(const QString& name, const QString& password)
    {
        // Must be called before InitInstance(), which blocks while the splash is open.
        whenModalShows([name, password](QWidget* modal) {
            auto* splash = qobject_cast<CSplashLogonDlg*>(modal);
            ASSERT_TRUE(splash);
            ASSERT_TRUE(splash->PasswordEdit()->isVisible());
            EXPECT_EQ(splash->PasswordEdit()->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(splash->PasswordEdit()->text().isEmpty());
            tw::test::SavePicture(*splash, QStringLiteral("translator-logon"));
            splash->NameEdit()->setText(name);
            splash->PasswordEdit()->setText(password);
            splash->accept();
            // An accepted logon hides the splash. If it is still visible the logon failed, and
            // without reject() InitInstance() would wait for ever.
            if (splash->isVisible()) {
                // A failed logon: the password was wiped; give up.
                EXPECT_TRUE(splash->PasswordEdit()->text().isEmpty());
                splash->reject();
            }
        });
    }

    // InitInstance() is given no path; the tests expect this folder to be the current directory of
    // the application they start.
    TempFolder folder{true};
};

}

// A correct password is not enough. The right is written for module 1, not for kTranslatorModule,
// so the logon itself works and the user is still turned away, before the configuration file is
// written.
TEST_F(TranslatorStartup, TheLogonIsRefusedWithoutTheTranslatorsRight)
{
    addUser("anna", "pw", 1);
    ASSERT_TRUE(CUserLogon::WriteModuleRight(folder.path(), 1, 1, 0, 1));

    CTranslatorApp app;
    ScriptedMessages messages;
    messages.expectMessage("You do not have the right to use the translator.");
    logOnWhenAsked("anna", "pw");
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].caption, "Logon");
    EXPECT_FALSE(QFile::exists(folder.filePath("fenmor.cfg")));
}

TEST_F(TranslatorStartup, AUserWithTheRightRunsAndTheLogonFolderIsRecorded)
{
    addUser("anna", "pw", 4);
    ASSERT_TRUE(CUserLogon::WriteModuleRight(folder.path(), CUserLogon::kTranslatorModule, 4, 0, 1));
    // The failed start and the good one use separate application objects, so nothing left from the
    // first can help the second.
    CTranslatorApp app;
    {
        // A wrong password first: told, and the form stays open.
        ScriptedMessages messages;
        messages.expectMessage("The password is not correct.");
        logOnWhenAsked("anna", "wrong");
        EXPECT_FALSE(app.InitInstance());
    }
    CTranslatorApp second;
    logOnWhenAsked("anna", "pw");
    EXPECT_TRUE(second.InitInstance());
    EXPECT_EQ(second.GetUserLogon().GetUserName(), "anna");
    EXPECT_EQ(second.GetSettings().GetDatabasePath(), QDir::currentPath());
    EXPECT_TRUE(QFile::exists(folder.filePath("fenmor.cfg")));
    tw::test::SavePicture(*second.GetMainFrame(), QStringLiteral("translator-started"));
    // The window carries the translator's own icon, not the toolkit's.
    const QImage icon = ResourceIcon(QStringLiteral("translator"), CTranslatorApp::kResourceId).pixmap(32, 32).toImage();
    // Checked first because two null images compare equal, and the comparison below would then
    // pass without any icon.
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(second.GetMainFrame()->windowIcon().pixmap(32, 32).toImage(), icon);

    // The About box shows the title and version and never asks for a logon.
    whenModalShows([](QWidget* modal) {
        auto* about = qobject_cast<CSplashLogonDlg*>(modal);
        ASSERT_TRUE(about);
        EXPECT_FALSE(about->NameEdit()->isVisible());
        EXPECT_FALSE(about->IsTimed());
        EXPECT_EQ(about->windowTitle(), "Tarvek Translator");
        tw::test::SavePicture(*about, QStringLiteral("translator-about"));
        about->accept();
    });
    // trigger() returns only when the About box has closed, so its answer was set up above.
    second.GetMainFrame()->AboutAction()->trigger();
}

namespace {

struct ToolRun
{
    // Stays -1 when the tool crashed or was killed, which no test takes for an exit code of its
    // own.
    int exitCode = -1;
    // Holds the tool's success message too, since "can log on" is looked for in this text.
    QString errors;
};

// The built translator-user, making `name` a level 4 user of `folder` with
// `password` typed on its standard input.
ToolRun runTranslatorUser(const QString& folder, const QString& name, const QByteArray& password)
{
    QProcess tool;
    tool.start(QStringLiteral(TW_PROGRAM_DIR "/translator-user"), {"--folder", folder, "--level", "4", name});
    tool.write(password + '\n');
    // The tool sees the end of its input after this one line, so it cannot hang waiting for more.
    // The password travels as counted bytes, so a NUL inside it arrives as well.
    tool.closeWriteChannel();
    // The limit turns a tool that blocks, for example on opening a pipe, into a failed check and
    // not an endless test run.
    EXPECT_TRUE(tool.waitForFinished(60000));
    ToolRun run;
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    if (tool.exitStatus() == QProcess::NormalExit)
        run.exitCode = tool.exitCode();
    return run;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> folderContents(const QString& path)
{
    QMap<QString, QByteArray> contents;
    // Hidden files are included so that a leftover temporary file would show up. Subfolders are
    // not listed.
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(entry.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        contents.insert(entry.fileName(), file.readAll());
    }
    return contents;
}

}

// translator-user makes exactly the users that the logon form can take:
// limits are counted as the form's edits count, in UTF-16 code units, not
// in the bytes of the password file or of UTF-8.
TEST_F(TranslatorStartup, TranslatorUserMakesOnlyUsersTheLogonCanTake)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8C\x8A"); // one character, two code units
    struct Case
    {
        const char* what;
        QString name;
        QByteArray password;
        // An empty string selects the branch that makes the user; anything else must occur in the
        // tool's error text.
        const char* refusal; // empty: the user is made and logs on
    };
    // The accepted rows come first, so the folder already has users when the first refusal is
    // tried. The limits are 50 units for a password and 42 for a name: 50 letters ж are 100 bytes
    // in UTF-8 and fit, while 26 emoji are only 26 characters but 52 units and do not. The NUL row
    // gives its length, 5, because a plain literal would end at the NUL.
    const Case cases[] = {
        {"a password as long as its field", "anna", QByteArray(50, 'p'), ""},
        {"50 two-byte letters", "anna", QString::fromUtf8("ж").repeated(50).toUtf8(), ""},
        {"25 emoji fill the field's 50 code units", "anna", emoji.repeated(25).toUtf8(), ""},
        {"a name as long as its field", QString(42, 'n'), "pw", ""},
        {"42 Windows-1252 letters outside ASCII", QString::fromUtf8("é").repeated(42), "pw", ""},
        {"a password one longer than its field", "anna", QByteArray(51, 'p'), "takes at most 50; nothing was written"},
        {"51 two-byte letters", "anna", QString::fromUtf8("ж").repeated(51).toUtf8(), "has 51 characters"},
        {"26 emoji are 52 code units", "anna", emoji.repeated(26).toUtf8(), "such as an emoji, counts as two"},
        {"bytes that are not UTF-8", "anna", "pass\xFF\xFEword", "not UTF-8 text"},
        {"a NUL inside the password", "anna", QByteArray("ab\0cd", 5), "the control character U+0000"},
        {"a tab inside the password", "anna", "ab\tcd", "the control character U+0009"},
        {"a password longer than any field could take", "anna", QByteArray(4000, 'p'), "takes (at most 50"},
        {"an escape inside the name", "an\x1Bna", "pw", "the control character U+001B"},
        {"a DEL inside the name", "an\x7Fna", "pw", "the control character U+007F"},
        {"a name one longer than its field", QString(43, 'n'), "pw", "takes 1 to 42; nothing was written"},
        {"a name of 43 letters outside ASCII", QString::fromUtf8("é").repeated(43), "pw", "has 43 characters"},
    };
    // Lies inside the test's folder, but as folderContents() lists files only, it does not disturb
    // the comparison of that folder.
    const QString empty = folder.filePath("empty");
    ASSERT_TRUE(QDir().mkdir(empty));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        if (*row.refusal) {
            // Refused in a folder without users and in one with them: no
            // password file made, nothing changed, no right granted.
            const QMap<QString, QByteArray> before = folderContents(folder.path());
            for (const QString& target : {empty, folder.path()}) {
                const ToolRun run = runTranslatorUser(target, row.name, row.password);
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_TRUE(run.errors.contains(row.refusal)) << run.errors.toStdString();
                EXPECT_FALSE(run.errors.contains("can log on")) << run.errors.toStdString();
            }
            EXPECT_TRUE(folderContents(empty).isEmpty()) << "a file was made";
            EXPECT_TRUE(folderContents(folder.path()) == before) << "a file was changed";
            continue;
        }
        // The name "anna" returns in three accepted rows with a new password each time, so the
        // logon below also shows that a later run replaces the earlier password.
        const ToolRun run = runTranslatorUser(folder.path(), row.name, row.password);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(row.name + " can log on")) << run.errors.toStdString();
        CTranslatorApp app;
        logOnWhenAsked(row.name, QString::fromUtf8(row.password));
        ScriptedMessages messages;
        EXPECT_TRUE(app.InitInstance());
        // The logon keeps the name in the password file's encoding, where 42 letters é are 42
        // bytes, not the 84 of UTF-8.
        EXPECT_EQ(app.GetUserLogon().GetUserName(), tw::text::encodeCp1252(row.name));
    }
}

// A password file that is no regular file is refused at once, by the tool
// that writes users and by the logon that reads them, and left as it is.
TEST_F(TranslatorStartup, APasswordFileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const QString path = folder.filePath("fenmor.pwd");
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        // The logon reads a password file record by record: one far too
        // large is a file whose header it refuses.
        if (row.kind == tw::test::UnreadableKind::TooLarge)
            continue;
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, path, password_file::kMaxFileSize + 1));
        // Taken before the tool and the logon run, so that the comparison at the end notices if
        // either replaced or altered the entry.
        const std::optional<tw::test::FileStamp> before = tw::test::StampOf(path);
        ASSERT_TRUE(before);
        const ToolRun run = runTranslatorUser(folder.path(), "anna", "pw");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(path + ": " + row.reason)) << run.errors.toStdString();

        CTranslatorApp app;
        ScriptedMessages messages;
        messages.expectMessage("The password file could not be opened.");
        logOnWhenAsked("anna", "pw");
        EXPECT_FALSE(app.InitInstance());

        EXPECT_EQ(tw::test::StampOf(path), before) << "it was replaced";
        // QFile::remove() does not delete a folder, hence rmdir() as the second try. The path must
        // be free before the next kind is made there.
        ASSERT_TRUE(QFile::remove(path) || QDir().rmdir(path));
    }
}

// A rights file that is no regular file, or far larger than a profile can
// be, is refused at once: by the tool before it writes the user, and by the
// logon, which reads it as a missing profile and so refuses the user. It
// is left as it is.
TEST_F(TranslatorStartup, ARightsFileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const QString path = folder.filePath("translator.prf");
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, path, CTaggedFile::kMaxFileSize + 1));
        const std::optional<tw::test::FileStamp> before = tw::test::StampOf(path);
        ASSERT_TRUE(before);
        const ToolRun run = runTranslatorUser(folder.path(), "anna", "pw");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(path + ": " + row.reason)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("nothing was written")) << run.errors.toStdString();
        // The tool must look at the rights file first; otherwise a user without rights would be
        // left behind by a run that reported failure.
        EXPECT_FALSE(QFile::exists(folder.filePath("fenmor.pwd"))) << "the user was written";

        // The tool refused, so the user is written directly. The logon then gets past the password
        // and fails on the rights alone.
        addUser("anna", "pw", 4);
        CTranslatorApp app;
        ScriptedMessages messages;
        messages.expectMessage("You do not have the right to use the translator.");
        logOnWhenAsked("anna", "pw");
        EXPECT_FALSE(app.InitInstance());

        EXPECT_EQ(tw::test::StampOf(path), before) << "it was replaced";
        ASSERT_TRUE(QFile::remove(path) || QDir().rmdir(path));
        // Removed in each round, or the check that the tool wrote no user would fail in the next
        // one.
        ASSERT_TRUE(QFile::remove(folder.filePath("fenmor.pwd")));
    }
}

TEST_F(TranslatorStartup, TheLogonStaysInTheStartFolderWhenTheWordsComeFromTheProgramFolder)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath("gnrlword.eng");
    // Moved, not copied: the start folder then has no word file, and the texts can only come from
    // beside the test program.
    ASSERT_TRUE(QFile::rename(folder.filePath("gnrlword.eng"), besideProgram));
    addUser("anna", "pw", 4);
    ASSERT_TRUE(CUserLogon::WriteModuleRight(folder.path(), CUserLogon::kTranslatorModule, 4, 0, 1));
    CTranslatorApp app;
    logOnWhenAsked("anna", "pw");
    // The result is kept so that the file beside the program, a folder shared with other tests, is
    // removed before anything is checked.
    const bool started = app.InitInstance();
    QFile::remove(besideProgram);
    EXPECT_TRUE(started);
    // The canonical path resolves symbolic links, which the path of a temporary folder may contain
    // while currentPath() does not.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(GetWordTable()->GetDisplayString(746), "Logon");
}

TEST_F(TranslatorStartup, WithoutALogonTheSplashClosesAndNothingIsRead)
{
    // A password file of a header alone, with no user records: the splash then has no name field
    // and closing it is enough to start.
    folder.write("fenmor.pwd", password_file::BuildHeader(false));
    CTranslatorApp app;
    whenModalShows([](QWidget* modal) {
        auto* splash = qobject_cast<CSplashLogonDlg*>(modal);
        ASSERT_TRUE(splash);
        EXPECT_FALSE(splash->NameEdit()->isVisible());
        splash->accept();
    });
    EXPECT_TRUE(app.InitInstance());
    // The start succeeds although no right was read, so a right of 0 refuses entry only where a
    // logon is required.
    EXPECT_EQ(app.GetUserLogon().GetModuleRight(CUserLogon::kTranslatorModule, 0), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath("fenmor.cfg")));
    // The help bar's texts come from the translator's word file.
    EXPECT_EQ(GetWordTable()->GetDisplayString(747), "You do not have the right to use the translator.");
}
