#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "common/AppSettings.h"
#include "common/WordFile.h"
#include "common/WordSentence.h"
#include "common/WordTable.h"
#include "app/ui/MainFrame.h"
#include "charts/ui/RecordingView.h"
#include "charts/ui/WaveformFrame.h"
#include "charts/ui/WaveformToolBar.h"
#include "correlation/ui/CorrelationChartPane.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationToolBar.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PrintGrid.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/LayoutWindowServices.h"
#include "platform/commands/CommandTable.h"
#include "platform/print/PrintRun.h"
#include "platform/ui/DataExchange.h"
#include "tools/demojob/DemoJobMaker.h"
#include "translator/TranslatorDoc.h"

#include "document/PipeDatabaseFixture.h"
#include "fixtures/Picture.h"
#include "fixtures/PrintedPage.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/WindowChecks.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace tw::test;

namespace {

// A made-up language: every letter of the English turned by thirteen
// places, the printf conversions kept as they are so that the texts still
// take their arguments, and the whole in brackets, so that no word reads as
// its English, not even one without letters.
QByteArray Turned(const QByteArray& english)
{
    QByteArray turned = "[";
    for (qsizetype at = 0; at < english.size(); ++at) {
        const char character = english[at];
        if (character == '%') {
            turned += character;
            while (++at < english.size() && QByteArrayView("-+ #0123456789.hlLI").contains(english[at]))
                turned += english[at];
            if (at < english.size())
                turned += english[at];
        } else if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
            const char first = character >= 'a' ? 'a' : 'A';
            turned += char(first + (character - first + 13) % 26);
        } else {
            turned += character;
        }
    }
    return turned + ']';
}

class TranslatedBoxesTest : public ShellTest
{
protected:
    // Translates every word of the English master beside the program into
    // the made-up language with the translator's own word list and writer,
    // and selects it as File > Use This Language does.
    void TranslateEveryWord()
    {
        CTranslatorDoc translation;
        ASSERT_EQ(translation.LoadEnglishWordFile(m_folder.filePath("twhlword.eng")), CTranslatorDoc::kLoaded);
        translation.MergeTranslationFile(m_folder.filePath("twhlword.tst"), "Turned");
        ASSERT_GE(translation.GetWordCount(), CAppSettings::kWordCount) << "the translator lists every word";
        for (int n = 0; n < translation.GetWordCount(); ++n) {
            const QByteArray& english = translation.GetWords()[size_t(n)].english;
            translation.SetTranslation(n, Turned(english));
            m_translated << QString::fromLatin1(Turned(english));
            m_english << QString::fromLatin1(english);
        }
        QString error;
        ASSERT_TRUE(translation.SaveWordFile(&error)) << error.toStdString();
        ASSERT_TRUE(CWordTable::WriteDefaultLanguage(m_folder.path(), "Turned", "tst", &error)) << error.toStdString();
    }

    // Word n of the made-up language, with each %s filled in turn.
    QString Translated(int n, const QStringList& names = {}) const
    {
        QString text = m_translated.value(n);
        for (const QString& name : names)
            text.replace(text.indexOf(QLatin1String("%s")), 2, name);
        return text;
    }

    // The runs of the English words between their conversions that are long
    // enough to be only a sentence of the program's own.
    QStringList EnglishPieces() const
    {
        static const QRegularExpression conversion(QStringLiteral("%[-+ #0-9.hlLI]*[a-zA-Z%]"));
        QStringList pieces;
        for (const QString& english : m_english) {
            for (const QString& piece : english.split(conversion)) {
                if (piece.trimmed().size() >= 12)
                    pieces << piece.trimmed();
            }
        }
        pieces.removeDuplicates();
        return pieces;
    }

    // No English sentence of the program's own in `text`.
    void ExpectNoEnglish(const QString& text) const
    {
        for (const QString& piece : EnglishPieces())
            EXPECT_FALSE(text.contains(piece)) << "\"" << piece.toStdString() << "\" in " << text.toStdString();
    }

    // The first child window of the main frame of type Frame; null when none.
    template <typename Frame>
    Frame* OpenedWindow()
    {
        for (QMdiSubWindow* window : App().GetMainFrame()->MdiArea()->subWindowList()) {
            if (auto* frame = qobject_cast<Frame*>(window))
                return frame;
        }
        return nullptr;
    }

    // Window `child` of the demo job's first recording set (0 the pair's
    // correlation, 1 the waveform) under a word file whose every text is
    // changed; null when it did not open.
    template <typename Frame>
    Frame* OpenTranslatedDemoWindow(int child)
    {
        TranslateEveryWord();
        const QString error = StartDemoJob();
        EXPECT_EQ(error.toStdString(), "");
        if (HasFatalFailure() || !error.isEmpty())
            return nullptr;
        CBellvaneJobView* jobView = CBellvaneJobView::Of(*GetCurrentDocument());
        jobView->OnTreeDblClk(jobView->RecordingSetsItem()->child(0)->child(child));
        return OpenedWindow<Frame>();
    }

    // Only the translation's words in `text`, besides figures and names: each
    // translated word taken out (the longest first, a menu's "&" as a button
    // drops it), an English word would be a run of letters left.
    void ExpectOnlyTranslated(const QString& text, const QString& what) const
    {
        QStringList words;
        for (const QString& word : m_translated)
            words << word << QString(word).remove('&');
        std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
        // The units the program's shared conversions write after a figure
        // (delays, frequencies, velocities) are no words of the word file.
        static const QRegularExpression units(QStringLiteral("(?<=\\d)(ms|Hz)\\b|(?<=\\d) (mtrs|feet)/sec"));
        QString left = text;
        for (const QString& word : words)
            left.remove(word);
        left.remove(units);
        EXPECT_FALSE(left.contains(letters)) << what.toStdString() << ": \"" << text.toStdString() << '"';
    }

    QStringList m_translated;
    QStringList m_english;
};

}

// With every word translated, a home folder whose name is not UTF-8 and a
// job file cut short: the box of the home folder and the box of the
// damaged job hold only the translation's words and what the system named
// (the folder, the job file, the place of the damage for support).
TEST_F(TranslatedBoxesTest, TheHomeFolderAndDamagedJobBoxesShowOnlyTheTranslatedWords)
{
    TranslateEveryWord();
    const QString job = m_folder.filePath("cut.twd");
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(job, &error)) << error.toStdString();
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    const QByteArray home = QFile::encodeName(m_folder.path()) + "/home\xff";
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    qputenv("HOME", home);

    const QString homeName = m_folder.path() + QStringLiteral("/home\\xff");
    ScriptedMessages boxes;
    boxes.expectMessage(Translated(721, {homeName})).expectMessage(Translated(716));
    ASSERT_TRUE(Start({job}));
    ASSERT_TRUE(boxes.allShown());
    const QList<tw::ui::Message> shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2);

    EXPECT_EQ(shown[0].text, Translated(710, {Translated(721, {homeName})}));

    const QString damagedStart = Translated(362) + ' ' + job + "\n\n" + Translated(716) + '\n' + Translated(719)
                               + "\n\n" + Translated(720) + ' ';
    EXPECT_TRUE(shown[1].text.startsWith(damagedStart)) << shown[1].text.toStdString();
    const QString support = shown[1].text.mid(damagedStart.size());
    EXPECT_TRUE(support.startsWith(QStringLiteral("chunk "))) << "the place of the damage: " << support.toStdString();
    // Not a sentence of the English in either box.
    for (int n = 0; n < m_english.size(); ++n) {
        const QString english = m_english[n];
        if (english.size() < 12 || english.contains('%'))
            continue;
        for (const tw::ui::Message& box : shown)
            EXPECT_FALSE(box.text.contains(english)) << "word " << n << ": " << box.text.toStdString();
    }
    const CBellvaneDoc* document = GetCurrentDocument();
    EXPECT_TRUE(document == nullptr || document->GetPathName() != job) << "the damaged job was opened";
    Stop();
}

// The framework's own boxes take the program's words too: the question
// before a changed job closes, and the standard texts of the field checks.
TEST_F(TranslatedBoxesTest, TheFrameworksBoxesShowTheTranslatedWords)
{
    TranslateEveryWord();
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    ASSERT_NE(job, nullptr);
    job->SetModifiedFlag(true);
    {
        ScriptedMessages boxes;
        boxes.expectMessage(Translated(732, {job->GetTitle()}), tw::ui::IDCANCEL);
        App().OnFileNew();
        EXPECT_EQ(boxes.shown().value(0).text, Translated(732, {job->GetTitle()}));
    }
    job->SetModifiedFlag(false);

    using Check = tw::ui::DataExchange::Check;
    const struct
    {
        Check check;
        QStringList values;
        int word;
    } rows[] = {
        {Check::Integer, {}, 739},
        {Check::PositiveInteger, {}, 820},
        {Check::Number, {}, 821},
        {Check::IntegerRange, {"1", "65535"}, 822},
        {Check::NumberRange, {"0.005", "2.5"}, 823},
        {Check::MaxChars, {"8"}, 824},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tw::ui::DataExchange::standardText(row.check, row.values), Translated(row.word, row.values));
    Stop();
    EXPECT_EQ(tw::ui::DataExchange::standardText(Check::Integer), "Please enter an integer.")
        << "the framework's own once the program has ended";
}

// With every word translated, each way the pipe-materials database cannot
// serve the demo job: the boxes at start-up and of the table's rows, the box
// of a pair's correlation refused, and the matrix's failed cells and their
// tooltips hold the translation's words, the files and the figures, and no
// English sentence of the program's own.
TEST_F(TranslatedBoxesTest, TheDatabasesReasonsInBoxesCellsAndTooltipsAreTheTranslatedWords)
{
    TranslateEveryWord();
    const QString shipped = QStringLiteral(TW_PROGRAM_DIR "/PipeMaterials.db");
    const QString missing = m_folder.filePath("gone.db");
    const QString folder = m_folder.filePath("folder.db");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString noBands = m_folder.filePath("no bands.db");
    ASSERT_TRUE(QFile::copy(shipped, noBands));
    MakeDatabase(noBands, {"DELETE FROM [Band Pass Filters]"});
    const QString wordInBand = m_folder.filePath("word in a band.db");
    ASSERT_TRUE(QFile::copy(shipped, wordInBand));
    MakeDatabase(wordInBand, {"UPDATE [Band Pass Filters] SET [Lower BPF] = 'low' WHERE [Material] = 3"});
    ASSERT_NO_FATAL_FAILURE(WriteDemoWithDatabase(missing, 1.0));

    const QString quotedBands = '"' + wordInBand + '"';
    const QString rowFault = Translated(876, {"[Band Pass Filters]", "low", "[Lower BPF]",
                                              Translated(874, {"[Material] 3"}), Translated(878)});
    const struct
    {
        const char* what;
        QString database;
        // Parts of the boxes before the pair's own, in order.
        QStringList boxes;
        QString brief;
        QString reason;
    } causes[] = {
        {"missing", missing, {Translated(889, {Translated(866, {missing})})}, Translated(841),
         Translated(839, {Translated(837, {missing}), Translated(867)})},
        {"a folder", folder, {Translated(889, {folder + ": " + Translated(880)})}, Translated(841),
         Translated(839, {Translated(837, {folder}), Translated(880)})},
        {"a word in a band", wordInBand,
         {Translated(740, {"[Band Pass Filters]", quotedBands, "[Material] 3", "[Lower BPF]", "\"low\""})},
         Translated(842), Translated(840, {Translated(837, {wordInBand}), rowFault})},
        {"no bands", noBands, {}, Translated(849), Translated(850, {Translated(837, {noBands})})},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.what);
        WriteConfig([&cause](CAppSettings& settings) {
            settings.pipeMaterialsDatabaseFilename = QFile::encodeName(cause.database);
        });
        ScriptedMessages boxes;
        for (const QString& box : cause.boxes)
            boxes.expectMessage(box);
        ASSERT_TRUE(Start({m_folder.filePath("demo.twd")}));
        CBellvaneDoc* job = GetCurrentDocument();
        ASSERT_NE(job, nullptr);
        CBellvaneJobView* jobView = CBellvaneJobView::Of(*job);
        // Without a database, or without a band of cast iron, 101-102 cannot
        // be correlated: the layout's road to it says why.
        if (cause.brief != Translated(842)) {
            const QByteArray key = jobView->FindRecordingSetByItem(jobView->RecordingSetsItem()->child(0));
            boxes.expectMessage(Translated(800, {"101", "102", cause.reason}));
            layoutWindowServices().openPairCorrelation(*job, key, CLoggerPair{"101", "102", {}}, 0);
        }
        ASSERT_TRUE(App().GetCommands().execute(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
        auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(jobView->GetExhaustiveWindow());
        ASSERT_NE(matrix, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 60000));
        CPrintGrid* grid = matrix->GetView()->GetGrid();
        CCorrelationGridCell* failed = nullptr;
        for (int row = 1; row < grid->getRowCount(); ++row) {
            for (int column = 0; column < grid->getColumnCount(); ++column) {
                auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(row, column));
                if (!cell || !cell->text().contains(Translated(CCorrelationGridCell::kWordFailed)))
                    continue;
                failed = cell;
                EXPECT_TRUE(cell->text().endsWith(": " + cause.brief)) << cell->text().toStdString();
                EXPECT_TRUE(cell->toolTip().endsWith(": " + cause.reason)) << cell->toolTip().toStdString();
                ExpectNoEnglish(cell->text());
                ExpectNoEnglish(cell->toolTip());
            }
        }
        ASSERT_NE(failed, nullptr) << "no pair failed";
        // A failed cell's road to its pair's correlation says why too.
        const CLoggerPair pair = failed->GetPair();
        boxes.expectMessage(Translated(800, {QString::fromLatin1(pair.loggerA), QString::fromLatin1(pair.loggerB),
                                             cause.reason}));
        failed->onDblClick({});
        EXPECT_TRUE(boxes.allShown());
        for (const tw::ui::Message& box : boxes.shown()) {
            ExpectNoEnglish(box.text);
            ExpectNoEnglish(box.caption);
        }
        Stop();
    }
}

// With every word translated, the velocity wizard's results page, reached
// with cast iron, shows its labels and results whole.
TEST_F(TranslatedBoxesTest, TheVelocityWizardsResultPageShowsTheTranslatedLabelsWhole)
{
    TranslateEveryWord();
    ASSERT_EQ(StartDemoJob().toStdString(), "");
    ASSERT_TRUE(App().GetCommands().execute(CBellvaneDoc::kCommandVelocityWizard));
    auto* wizard = OpenedWindow<CVelocityWizardFrame>();
    ASSERT_NE(wizard, nullptr);
    auto* materials = qobject_cast<QComboBox*>(wizard->GetControl(CVelocityWizardFrame::kMaterial));
    const int castIron = materials->findData(2);
    ASSERT_GE(castIron, 0);
    materials->setCurrentIndex(castIron);
    emit materials->activated(castIron);
    wizard->OnNext();
    ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
    SettleLayouts();
    SavePicture(*wizard, "translated-velocity-wizard-results");
    EXPECT_EQ(CutLabels(*wizard).join("; ").toStdString(), "");
    ExpectOnlyTranslated(wizard->GetControlText(CVelocityWizardFrame::kResultLabel2), "the velocity's label");
}

// With every word translated, the correlation window shows the
// translation's words and the figures and names of the job, and no English
// word: its toolbar's buttons and their tooltips, the labels and buttons of
// both bars, and the panes' cursor read-out.
TEST_F(TranslatedBoxesTest, TheCorrelationWindowShowsOnlyTheTranslatedWords)
{
    CCorrelationFrame* frame = OpenTranslatedDemoWindow<CCorrelationFrame>(0);
    ASSERT_NE(frame, nullptr);
    // Wide enough for the whole toolbar to show in the picture.
    frame->resize(1500, 420);
    tw::test::SavePicture(*frame, QStringLiteral("correlation-window-translated"));
    int buttons = 0;
    for (QAction* action : frame->GetToolBar()->actions()) {
        if (action->isSeparator())
            continue;
        if (!qobject_cast<QWidgetAction*>(action)) {
            ++buttons;
            EXPECT_FALSE(action->iconText().isEmpty()) << action->objectName().toStdString();
            ExpectOnlyTranslated(action->iconText(), "button " + action->objectName());
        }
        ExpectOnlyTranslated(action->toolTip(), "tooltip of " + action->objectName());
    }
    EXPECT_GE(buttons, 14);
    for (QWidget* bar : {frame->GetSettingsBar(), frame->GetGraphTypeBar()}) {
        for (const QLabel* label : bar->findChildren<QLabel*>())
            ExpectOnlyTranslated(label->text(), "label " + label->objectName());
        for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>())
            ExpectOnlyTranslated(button->text(), "button " + button->objectName());
        for (const QGroupBox* group : bar->findChildren<QGroupBox*>())
            ExpectOnlyTranslated(group->title(), "group " + group->objectName());
    }
    for (int pane : {CCorrelationView::kCurvePane, CCorrelationView::kSignedPane, CCorrelationView::kCoherencePane}) {
        const CCorrelationChartPane* shown = frame->GetView()->GetPane(pane);
        const QString cursor = shown->CursorText(shown->GetSeriesData()->count / 2);
        EXPECT_TRUE(cursor.startsWith(Translated(tw::correlation::kCursorWord) + ' ')) << cursor.toStdString();
        ExpectOnlyTranslated(cursor, QStringLiteral("cursor of pane %1").arg(pane));
    }
    Stop();
}

// With every word translated, each button of the waveform window's
// toolbar shows a word of the translation, the texts of its zoom tools too,
// and so do the tooltips of its buttons and lists.
TEST_F(TranslatedBoxesTest, TheWaveformToolbarShowsOnlyTheTranslatedWords)
{
    CWaveformFrame* frame = OpenTranslatedDemoWindow<CWaveformFrame>(1);
    ASSERT_NE(frame, nullptr);
    tw::test::SavePicture(*frame, QStringLiteral("waveform-window-translated"));
    CWaveformToolBar* bar = frame->GetToolBar();
    // The whole toolbar, wider than the window.
    bar->resize(bar->sizeHint());
    tw::test::SavePicture(*bar, QStringLiteral("waveform-toolbar-translated"));
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        ++buttons;
        EXPECT_TRUE(m_translated.contains(action->text())) << "button " << action->text().toStdString();
        ExpectOnlyTranslated(action->toolTip(), "tooltip of " + action->text());
    }
    EXPECT_EQ(buttons, 9);
    for (const QComboBox* list : {bar->GetSeriesCombo(), bar->GetCountCombo()})
        ExpectOnlyTranslated(list->toolTip(), QStringLiteral("tooltip of a list"));
    Stop();
}

// With every word translated, the printed pages of the correlation window
// and of the matrix tell their print time in the translation's words.
TEST_F(TranslatedBoxesTest, ThePrintedFootersTellThePrintTimeInTheTranslatedWords)
{
    if (!tw::test::PrintedPage::ToolsFound())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to read the printed page back";
    CCorrelationFrame* correlation = OpenTranslatedDemoWindow<CCorrelationFrame>(0);
    ASSERT_NE(correlation, nullptr);
    ASSERT_TRUE(App().GetCommands().execute(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
    auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(
        CBellvaneJobView::Of(*GetCurrentDocument())->GetExhaustiveWindow());
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 60000));

    // "Printed %s" around the time; the recording's part has no word.
    const QStringList printed = Translated(CPrintGrid::kWordPrinted).split(QStringLiteral("%s"));
    ASSERT_EQ(printed.size(), 2);
    const QString recorded =
        QStringLiteral(", Recorded ") + QString::fromLatin1(correlation->GetView()->GetRecordingKey());
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> print;
        QString after;
    } pages[] = {
        {"correlation", [&](const QString& pdf) { return correlation->GetView()->PrintToPdf(pdf); }, recorded},
        {"matrix", [&](const QString& pdf) { return tw::print::printToPdf(*matrix->GetView()->GetGrid(), pdf); }, {}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.what);
        const QString pdf = m_folder.filePath(QStringLiteral("%1.pdf").arg(page.what));
        ASSERT_TRUE(page.print(pdf));
        const tw::test::PrintedPage printedPage(pdf, 1, 60);
        ASSERT_FALSE(printedPage.isNull());
        tw::test::SavePicture(printedPage.image(), QStringLiteral("%1-page-translated").arg(page.what));
        QStringList words;
        for (const tw::test::PrintedPage::Word& word : printedPage.words())
            words << word.text;
        const QString text = words.join(' ');
        const QRegularExpression footer(QRegularExpression::escape(printed[0])
                                        + QStringLiteral("\\w{3} \\d\\d \\d{4}, [0-9:]{8}[AP]M")
                                        + QRegularExpression::escape(printed[1] + page.after));
        EXPECT_TRUE(text.contains(footer)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Printed"))) << text.toStdString();
    }
    Stop();
}

// A master word file kept in the working folder from an earlier version
// ends before the words added since: the boxes those words make (the
// database's at start-up, the damaged job's, the question before a changed
// job closes) read as the program's own file beside the program has them,
// never "*****".
TEST_F(ShellTest, AWordFileOlderThanTheProgramLeavesTheNewBoxesInTheProgramsOwnWords)
{
    // In-process the program's folder is the test program's.
    CWordTable::SetDefaultProgramFolder(QStringLiteral(TW_PROGRAM_DIR));
    const auto ownFolder = qScopeGuard([] { CWordTable::SetDefaultProgramFolder(QString()); });
    const WordFileContents own = ReadWordFileRecords(QStringLiteral(TW_PROGRAM_DIR "/twhlword.eng"));
    ASSERT_TRUE(own.IsWhole());
    constexpr int kOlderWordCount = 715;
    QString error;
    ASSERT_TRUE(WriteWordFile(m_folder.filePath("twhlword.eng"), own.header, own.records.mid(0, kOlderWordCount),
                              &error))
        << error.toStdString();
    CWordTable english(QStringLiteral(TW_PROGRAM_DIR));
    english.Load({{QStringLiteral("twhlword"), 0, CAppSettings::kWordCount}});
    const auto Own = [&english](int n, const QStringList& names = {}) {
        switch (names.size()) {
        case 0: return tw::words::WordSentence(english.GetString(n));
        case 1: return tw::words::WordSentence(english.GetString(n), names[0]);
        default: return tw::words::WordSentence(english.GetString(n), names[0], names[1]);
        }
    };

    const QString missing = m_folder.filePath("gone.db");
    ASSERT_NO_FATAL_FAILURE(WriteDemoWithDatabase(missing, 1.0));
    const QString job = m_folder.filePath("demo.twd");
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    const QString databaseBox = Own(889, {Own(866, {missing})});
    {
        ScriptedMessages boxes;
        boxes.expectMessage(databaseBox).expectMessage(Own(716));
        ASSERT_TRUE(Start({job}));
        EXPECT_TRUE(boxes.allShown());
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[0].text, databaseBox);
        EXPECT_TRUE(boxes.shown()[1].text.startsWith(Own(362) + ' ' + job + "\n\n" + Own(716) + '\n' + Own(719)))
            << boxes.shown()[1].text.toStdString();
        for (const tw::ui::Message& box : boxes.shown())
            EXPECT_FALSE(box.text.contains(QLatin1String(CWordTable::kMissingText))) << box.text.toStdString();
        Stop();
    }
    ScriptedMessages boxes;
    boxes.expectMessage(databaseBox);
    ASSERT_TRUE(Start());
    CBellvaneDoc* changed = GetCurrentDocument();
    ASSERT_NE(changed, nullptr);
    changed->SetModifiedFlag(true);
    const QString question = Own(732, {changed->GetTitle()});
    boxes.expectMessage(question, tw::ui::IDCANCEL);
    App().OnFileNew();
    EXPECT_TRUE(boxes.allShown());
    EXPECT_EQ(boxes.shown().value(1).text, question);
    EXPECT_FALSE(question.contains(QLatin1String(CWordTable::kMissingText))) << question.toStdString();
    changed->SetModifiedFlag(false);
    Stop();
}
