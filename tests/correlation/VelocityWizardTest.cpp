#include "correlation/ui/VelocityWizardFrame.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "correlation/JobFixture.h"
#include "correlation/SyntheticPair.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/CorrelationTemplate.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/VelocityWizardChart.h"
#include "document/PipeDatabaseFixture.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/View.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/Picture.h"
#include "fixtures/PicturedBoxes.h"
#include "fixtures/WindowChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using tw::test::CorrelationJobTest;
using Calculation = CVelocityWizardCalculation;

// Sound travels at 1200 m/s: one sample at 4800 Hz is a quarter of a metre.
constexpr double kVelocity = 1200.0;
constexpr int kSamplesPerMetre = 4;
constexpr int kSamples = 40000;
// The room of a maximised child window on a screen of 1024 x 768, the main
// window filling it with its Tasks and help panes shown.
constexpr QSize kAreaBesideThePanes(495, 695);

void Choose(CVelocityWizardFrame& wizard, int list, const QVariant& data)
{
    auto* combo = qobject_cast<QComboBox*>(wizard.GetControl(list));
    ASSERT_NE(combo, nullptr);
    const int entry = combo->findData(data);
    ASSERT_GE(entry, 0) << list;
    combo->setCurrentIndex(entry);
    emit combo->activated(entry);
}

void Type(CVelocityWizardFrame& wizard, int edit, const QString& text)
{
    qobject_cast<QLineEdit*>(wizard.GetControl(edit))->setText(text);
}

void Next(CVelocityWizardFrame& wizard, int page = CVelocityWizardFrame::kPage1)
{
    QTest::mouseClick(wizard.GetControl(CVelocityWizardFrame::kNext, page), Qt::LeftButton);
}

class VelocityWizard : public CorrelationJobTest
{
protected:
    VelocityWizard()
    {
        tw::test::MakeDatabase(databaseFile, tw::test::kEmptyPipeTables + QStringList{
            "INSERT INTO [MaterialTypes] VALUES (1, 'Cast Iron'), (2, 'PVC'), (3, 'Clay')",
            "INSERT INTO [SoundVelocity] VALUES (1, 1, 10), (1, 2, 11), (2, 1, 12)",
            "INSERT INTO [Sound Velocity Lookup] VALUES (10, 1000, 3281), (11, 1200, 3937), (12, 450, 1476)",
            "INSERT INTO [Band Pass Filters] VALUES (1, 200, 1800), (2, 100, 900)",
        });
        // Cast iron's fastest velocity is the row's own: the pairs are first
        // correlated at it, so the curve reaches exactly the lag of a sound
        // that comes from beyond one end of the pair.
        database = std::make_unique<tw::test::ScopedPipeDatabase>(databaseFile);
        GetAppSettings()->outOfBracketsPercent = 10;
        settings.SetWord(229, "Error");
        settings.SetWord(677, "Velocity Wizard");
        settings.SetWord(682, "Velocity");
        settings.SetWord(691, "Leak from %s");
        settings.SetWord(692, "The loggers must differ.");
        settings.SetWord(374, "Pipe Layout");
        settings.SetWord(376, "No length or velocity between %s and %s.");
        settings.SetWord(494, "Cursor:");
        SetCurrentDocument(job);
    }
    ~VelocityWizard() override { SetCurrentDocument(nullptr); }

    // Loggers 1, 2 and 3 in a row, A-B 100 m and B-C 150 m apart, with a
    // leak 25 m from A towards B: A hears it 100 samples after it leaves the
    // leak, B 300 and C, through B, 900.
    void AddRow()
    {
        const auto recordings = MakeDelayedRecordings(kSamples, {25 * kSamplesPerMetre, 75 * kSamplesPerMetre,
                                                                 (75 + 150) * kSamplesPerMetre},
                                                      0.5, 7);
        AddLogger("1", recordings[0]);
        AddLogger("2", recordings[1]);
        AddLogger("3", recordings[2]);
    }

    CVelocityWizardFrame* Open()
    {
        CVelocityWizardFrame* wizard = CVelocityWizardFrame::Open(*wizardTemplate, *job);
        EXPECT_NE(wizard, nullptr);
        return wizard;
    }

    QString databaseFile = folder.filePath("materials.db");
    std::unique_ptr<tw::test::ScopedPipeDatabase> database;
    std::unique_ptr<tw::docview::DocTemplate> wizardTemplate = CVelocityWizardFrame::MakeTemplate();
};

// The leak lies between A and B, so B-C hears it from beyond B: its peak sits
// in the end zone and its delay, 600 samples over 150 m, gives the velocity.
// The velocity is good to one sample of that delay; with it, A-B places the
// leak 25 m from A, to a sample of travel (0.25 m) and a little more for the
// curve's own grid.
TEST_F(VelocityWizard, MeasuresTheVelocityOfARowAndLocatesTheLeak)
{
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    EXPECT_EQ(wizard->windowTitle(), "Velocity Wizard");
    EXPECT_EQ(wizard->GetMode(), Calculation::kModeAutomatic);
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    Type(*wizard, CVelocityWizardFrame::kDistanceAB, "100");
    Type(*wizard, CVelocityWizardFrame::kDistanceBC, "150");
    Next(*wizard);

    ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
    EXPECT_TRUE(wizard->IsVelocityFromBC());
    const double resolution = kVelocity / (150 * kSamplesPerMetre);
    EXPECT_NEAR(wizard->GetVelocity(), kVelocity, resolution);
    for (int pair : {Calculation::kPairAB, Calculation::kPairBC, Calculation::kPairAC}) {
        ASSERT_NE(wizard->GetPairDialog(pair), nullptr) << pair;
        CVelocityWizardChart* graph = wizard->GetGraph(pair);
        EXPECT_TRUE(graph->isVisibleTo(wizard)) << pair;
        const ChartSeriesData* data = graph->GetSeriesData();
        ASSERT_NE(data, nullptr) << pair;
        // Drawn: the chart shows the whole function, not its default range.
        EXPECT_LE(graph->GetShownXMin(), 0) << pair;
        EXPECT_GE(graph->GetShownXMax(), data->count - 1) << pair;
        EXPECT_LT(graph->GetShownXMax(), 2 * data->count) << pair;
        // The cursor reads the lag as the correlation panes do.
        EXPECT_TRUE(graph->CursorText(data->count / 2).startsWith("Cursor: ")) << pair;
    }
    const auto ab = wizard->GetPairDialog(Calculation::kPairAB)->GetWorker().GetResult();
    ASSERT_FALSE(ab->GetPeaks().empty());
    EXPECT_NEAR(ab->GetPeaks().front().position, 25.0, 0.5);
    EXPECT_EQ(wizard->GetControlText(CVelocityWizardFrame::kResultLabel2), "Leak from 1");
    EXPECT_EQ(wizard->GetControlText(CVelocityWizardFrame::kResultLabel1), "Velocity");
    EXPECT_EQ(wizard->GetControlText(CVelocityWizardFrame::kLoggerCText), "3");

    // Back to page 1 hides the graphs.
    QTest::mouseClick(wizard->GetControl(CVelocityWizardFrame::kBack, CVelocityWizardFrame::kPage2), Qt::LeftButton);
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    EXPECT_FALSE(wizard->GetGraph(Calculation::kPairAB)->isVisibleTo(wizard));
}

TEST(VelocityWizardChart, PlotsTheMagnitudeSoThatNegativeLobesShow)
{
    // Elements 3, 2, 1, 0 and then 5, 4: lag 0 in the middle. The
    // anti-phase lobes of -2 and -3 stand as tall as their size says.
    CVelocityWizardChart chart;
    ASSERT_TRUE(chart.PlotCorrelationFunction({1.0f, 0.5f, -2.0f, 0.0f, -3.0f, 0.25f}, 4800.0f, "key"));
    const ChartSeriesData* data = chart.GetSeriesData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->values, (std::vector<float>{0.0f, 4.0f, 0.25f, 1.0f, 0.0625f, 9.0f}));
    EXPECT_EQ(data->yMin, 0.0f);
    EXPECT_EQ(data->yMax, 9.0f);
    EXPECT_FLOAT_EQ(data->lastValue, 3.0f / 4800.0f * 1000.0f);
    EXPECT_FLOAT_EQ(data->firstValue, -data->lastValue);
}

TEST_F(VelocityWizard, OpensAtTheSizeOfItsPage)
{
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    const QSize page = wizard->GetPageWidget(CVelocityWizardFrame::kPage1)->sizeHint();
    EXPECT_GE(wizard->width(), page.width());
    EXPECT_GE(wizard->height(), page.height());
}

// Maximised in the room the main window leaves it on a screen of 1024 x 768
// beside its Tasks and help panes, with words longer than the English ones,
// the results page scrolls rather than squeeze: every label and button
// shows its text whole, the picture shows whole, and the guidance breaks
// its lines between words only.
TEST_F(VelocityWizard, TheResultsPageScrollsInASmallMaximisedWindowRatherThanCutItsTexts)
{
    settings.LoadEnglishWords();
    const CWordTable& words = *GetWordTable();
    for (int word : {448, 513, 678, 679, 680, 682, 685, 686, 689, 690, 691, 694, 695, 696, 697, 698, 699, 700, 701})
        settings.SetWord(word, "DE:" + words.GetString(word));
    AddRow();
    QMdiArea area;
    area.resize(kAreaBesideThePanes);
    area.show();
    wizardTemplate->SetMdiArea(&area);
    CVelocityWizardFrame* wizard = Open();
    wizard->showMaximized();
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    Type(*wizard, CVelocityWizardFrame::kDistanceAB, "100");
    Type(*wizard, CVelocityWizardFrame::kDistanceBC, "150");
    Next(*wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
    tw::test::SettleLayouts();
    ASSERT_TRUE(wizard->isMaximized());

    EXPECT_EQ(tw::test::CutLabels(*wizard).join("; ").toStdString(), "");
    EXPECT_EQ(tw::test::HiddenButtonTexts(*wizard).join("; ").toStdString(), "");
    EXPECT_TRUE(tw::test::ShowsScrollBar(*wizard));
    const QWidget* page = wizard->GetPageWidget(CVelocityWizardFrame::kPage2);
    const auto* picture =
        qobject_cast<const QLabel*>(wizard->GetControl(CVelocityWizardFrame::kPicture, CVelocityWizardFrame::kPage2));
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(picture->contentsRect().width(), picture->pixmap().width());
    EXPECT_GE(picture->contentsRect().height(), picture->pixmap().height());
    const auto* guidance = page->findChild<QTextEdit*>(QString::number(CVelocityWizardFrame::kInfoText));
    ASSERT_NE(guidance, nullptr);
    EXPECT_EQ(guidance->wordWrapMode(), QTextOption::WordWrap);
    for (const QString& word : guidance->toPlainText().split(' ', Qt::SkipEmptyParts)) {
        EXPECT_LE(guidance->fontMetrics().horizontalAdvance(word),
                  guidance->viewport()->width() - 2 * guidance->document()->documentMargin())
            << word.toStdString();
    }
    EXPECT_TRUE(tw::test::SavePicture(*wizard, QStringLiteral("velocity-wizard-results-maximised-small")));
    wizardTemplate->SetMdiArea(nullptr);
    delete wizard;
}

TEST_F(VelocityWizard, AJobOfTwoLoggersOpensInModeAB)
{
    AddLogger("1", Alternating(kSamples, 100));
    AddLogger("2", Alternating(kSamples, 100));
    CVelocityWizardFrame* wizard = Open();
    EXPECT_EQ(wizard->GetMode(), Calculation::kModeOnlyAB);
    EXPECT_FALSE(wizard->GetControl(CVelocityWizardFrame::kLoggerC)->isEnabled());
    EXPECT_FALSE(wizard->GetControl(CVelocityWizardFrame::kDistanceBC)->isEnabled());
    EXPECT_TRUE(wizard->GetControl(CVelocityWizardFrame::kLoggerA)->isEnabled());
    EXPECT_EQ(wizard->GetPicture(), CVelocityWizardFrame::kPictureOnlyAB);
    Choose(*wizard, CVelocityWizardFrame::kMode, Calculation::kModeOnlyBC);
    EXPECT_FALSE(wizard->GetControl(CVelocityWizardFrame::kLoggerA)->isEnabled());
    EXPECT_EQ(wizard->GetPicture(), CVelocityWizardFrame::kPictureOnlyBC);
}

TEST_F(VelocityWizard, TheSameLoggerTwiceStaysOnPageOne)
{
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    Choose(*wizard, CVelocityWizardFrame::kLoggerB, QByteArray("1"));
    messages.expectMessage("The loggers must differ.");
    Next(*wizard);
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    EXPECT_EQ(wizard->GetPairDialog(Calculation::kPairBC), nullptr);
}

// A distance typed that is no number stops the wizard at its edit instead of
// correlating with the distance read before.
TEST_F(VelocityWizard, ADistanceThatIsNoNumberStaysOnPageOne)
{
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    for (int edit : {CVelocityWizardFrame::kDistanceAB, CVelocityWizardFrame::kDistanceBC}) {
        for (const char* text : {"far", "nan", "inf", "1e39"}) {
            SCOPED_TRACE(std::string(text) + " in edit " + std::to_string(edit));
            Type(*wizard, CVelocityWizardFrame::kDistanceAB, "100");
            Type(*wizard, CVelocityWizardFrame::kDistanceBC, "100");
            Type(*wizard, edit, text);
            messages.expectMessage("Please enter a number.");
            Next(*wizard);
            EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
            for (int pair : {Calculation::kPairAB, Calculation::kPairBC, Calculation::kPairAC})
                EXPECT_EQ(wizard->GetPairDialog(pair), nullptr);
        }
    }
}

// A material without sound velocities cannot size the correlations: the
// wizard says so and correlates nothing.
TEST_F(VelocityWizard, AMaterialWithoutVelocitiesStopsWithAMessage)
{
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 3);
    // The velocity the first pair (B-C in the automatic mode) would run with.
    messages.expectMessage("No length or velocity between 2 and 3.");
    Next(*wizard);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].caption, "Pipe Layout");
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    for (int pair : {Calculation::kPairAB, Calculation::kPairBC, Calculation::kPairAC})
        EXPECT_EQ(wizard->GetPairDialog(pair), nullptr);
}

// The material is not known to lack velocities when the database could not
// be read: only the database's failure is reported.
TEST_F(VelocityWizard, AnUnreadableDatabaseIsReportedOnce)
{
    settings.LoadEnglishWords();
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    tw::test::MakeDatabase(databaseFile, {"DROP TABLE [SoundVelocity]"});
    messages.expectMessage("An exception occured whilst opening data sources");
    Next(*wizard);
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    EXPECT_EQ(wizard->GetPairDialog(Calculation::kPairBC), nullptr);
}

// A row of the material's velocities or bands the tables refused, or a
// velocity whose key the lookup table holds no row of, stands in the way as
// a database that could not be read: the wizard stays on its first page,
// correlates nothing and says in a box (after the box that told of a
// refused row) that the material's velocities or bands cannot be taken,
// and why. No pair's pipes are blamed: the material is the user's choice.
TEST_F(VelocityWizard, ARowOfTheMaterialTheTablesRefusedIsToldAndNothingIsCorrelated)
{
    settings.LoadEnglishWords();
    AddRow();
    const QString velocities = QStringLiteral("The sound velocities of the pipe material \"Cast Iron\"");
    const QString bands = QStringLiteral("The band-pass filter bands of the pipe material \"Cast Iron\"");
    const struct
    {
        const char* name;
        const char* change;
        bool refusedRowTold;
        QString what;
        const char* why;
    } rows[] = {
        {"a velocity key", "UPDATE [SoundVelocity] SET [Sound Velocity] = 'x' WHERE [ID] = 1 AND [Diameter] = 2", true,
         velocities,
         "table [SoundVelocity] holds \"x\" in column [Sound Velocity] of the row of [ID] 1, [Diameter] 2, which is "
         "not a number"},
        {"a lookup cell", "UPDATE [Sound Velocity Lookup] SET [Meters/Sec] = NULL WHERE [ID] = 11", true, velocities,
         "table [Sound Velocity Lookup] holds no value in column [Meters/Sec] of the row of [ID] 11, which must hold "
         "a number"},
        // The unattended run refuses a pipe of this key: the range must not
        // narrow without it.
        {"a lookup row missing", "DELETE FROM [Sound Velocity Lookup] WHERE [ID] = 11", false, velocities,
         "table [Sound Velocity Lookup] holds no row of [ID] 11"},
        {"a band", "UPDATE [Band Pass Filters] SET [Upper BPF] = 'high' WHERE [Material] = 1", true, bands,
         "table [Band Pass Filters] holds \"high\" in column [Upper BPF] of the row of [Material] 1, which is not a "
         "number"},
        {"a band row of no material", "INSERT INTO [Band Pass Filters] VALUES ('x', 1, 2)", true, bands,
         "table [Band Pass Filters] holds \"x\" in column [Material] of row 3, which is not a number"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = folder.filePath(QString::fromLatin1(row.name) + QStringLiteral(".db"));
        QFile::copy(databaseFile, file);
        tw::test::MakeDatabase(file, {QString::fromLatin1(row.change)});
        database = std::make_unique<tw::test::ScopedPipeDatabase>(file);
        if (row.refusedRowTold)
            messages.expectMessage(QStringLiteral("is not used for its column"));
        const QString told = QStringLiteral("%1 cannot be taken from the pipe-materials database \"%2\": %3.")
                                 .arg(row.what, file, QString::fromLatin1(row.why));
        messages.expectMessage(told);
        CVelocityWizardFrame* wizard = Open();
        Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
        Type(*wizard, CVelocityWizardFrame::kDistanceAB, "100");
        Type(*wizard, CVelocityWizardFrame::kDistanceBC, "150");
        Next(*wizard);
        EXPECT_EQ(messages.shown().last().text, told);
        EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
        for (int pair : {Calculation::kPairAB, Calculation::kPairBC, Calculation::kPairAC})
            EXPECT_EQ(wizard->GetPairDialog(pair), nullptr) << pair;
        float minimum = 0.0f;
        float maximum = 0.0f;
        EXPECT_EQ(wizard->GetVelocityRange(1, minimum, maximum), row.what == bands);
        wizard->close();
    }
}

// The wizard names the chosen material as the database holds it, in its
// list and in the box that says what the tables cannot give for it.
TEST_F(VelocityWizard, TheMaterialIsNamedInItsOwnScript)
{
    settings.LoadEnglishWords();
    AddRow();
    const QString file = folder.filePath(QStringLiteral("steel.db"));
    QFile::copy(databaseFile, file);
    tw::test::MakeDatabase(file, {"UPDATE [MaterialTypes] SET [Description] = CAST(X'D0A1D182D0B0D0BBD18C' AS TEXT) "
                                  "WHERE [ID] = 1",
                                  "DELETE FROM [Sound Velocity Lookup] WHERE [ID] = 11"});
    database = std::make_unique<tw::test::ScopedPipeDatabase>(file);
    const QString steel = QString::fromUtf8("\u0421\u0442\u0430\u043b\u044c");
    const QString told = QStringLiteral("The sound velocities of the pipe material \"%1\" cannot be taken from the "
                                        "pipe-materials database \"%2\": table [Sound Velocity Lookup] holds no row "
                                        "of [ID] 11.")
                             .arg(steel, file);
    messages.expectMessage(told);
    CVelocityWizardFrame* wizard = Open();
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(wizard->GetControl(CVelocityWizardFrame::kMaterial))->currentText(), steel);
    Type(*wizard, CVelocityWizardFrame::kDistanceAB, "100");
    Type(*wizard, CVelocityWizardFrame::kDistanceBC, "150");
    Next(*wizard);
    ASSERT_FALSE(messages.shown().isEmpty());
    EXPECT_EQ(messages.shown().last().text, told);
    wizard->close();
}

TEST_F(VelocityWizard, OpeningAndClosingTheWizardLeavesThePortWatchAlone)
{
    AddRow();
    int calls = 0;
    const tw::sound::DeviceWatchHooks previous =
        tw::sound::SetDeviceWatchHooks({[&calls](const void*) { ++calls; }, [&calls](const void*) { ++calls; }});
    delete Open();
    tw::sound::SetDeviceWatchHooks(previous);
    EXPECT_EQ(calls, 0) << "only what suspends the watch resumes it";
}

TEST_F(VelocityWizard, RangesComeFromTheMaterialsVelocities)
{
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    float minimum = 0.0f;
    float maximum = 0.0f;
    EXPECT_TRUE(wizard->GetVelocityRange(1, minimum, maximum));
    EXPECT_EQ(minimum, 1000.0f);
    EXPECT_EQ(maximum, 1200.0f);
    EXPECT_TRUE(wizard->GetVelocityRange(-1, minimum, maximum));
    EXPECT_EQ(minimum, 450.0f);
    EXPECT_FALSE(wizard->GetVelocityRange(3, minimum, maximum));
    EXPECT_EQ(minimum, -1.0f);
    EXPECT_EQ(maximum, -1.0f);
}

// Mode A-B takes the velocity from A-B alone: with the leak between B and C,
// A hears it through B.
TEST_F(VelocityWizard, ModeABCorrelatesOnlyAB)
{
    const auto recordings = MakeDelayedRecordings(kSamples, {(100 + 40) * kSamplesPerMetre, 40 * kSamplesPerMetre},
                                                  0.5, 11);
    AddLogger("1", recordings[0]);
    AddLogger("2", recordings[1]);
    CVelocityWizardFrame* wizard = Open();
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    Next(*wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
    EXPECT_FALSE(wizard->IsVelocityFromBC());
    EXPECT_NEAR(wizard->GetVelocity(), kVelocity, kVelocity / (100 * kSamplesPerMetre));
    EXPECT_EQ(wizard->GetPairDialog(Calculation::kPairBC), nullptr);
    EXPECT_FALSE(wizard->GetGraph(Calculation::kPairAC)->isVisibleTo(wizard));
    Next(*wizard, CVelocityWizardFrame::kPage2);
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
}


// With the velocity from B-C, Finish opens the correlation window of A-B,
// the pair that holds the leak, showing the wizard's own correlation.
TEST_F(VelocityWizard, FinishOpensTheLeaksPairInACorrelationWindow)
{
    AddRow();
    const auto correlationTemplate = MakeCorrelationTemplate();
    CVelocityWizardFrame* wizard = Open();
    wizard->SetCorrelationTemplate(correlationTemplate.get());
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    Type(*wizard, CVelocityWizardFrame::kDistanceAB, "100");
    Type(*wizard, CVelocityWizardFrame::kDistanceBC, "150");
    Next(*wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
    int menuRefreshes = 0;
    correlationWindowServices().refreshMainMenu = [&] { ++menuRefreshes; };
    Next(*wizard, CVelocityWizardFrame::kPage2);
    correlationWindowServices().refreshMainMenu = nullptr;
    EXPECT_GE(menuRefreshes, 1) << "the Window menu lists the new window";
    CCorrelationFrame* opened = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<CCorrelationFrame*>(window); frame && frame->isVisible())
            opened = frame;
    }
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetRecordingName(), kKey);
}

// ---- On generated jobs, with the default pipe-materials data ---------------

// Loggers A, B and C on the demo's pipes, with the program's default
// settings ("Out of Brackets Percent" 5) and the default pipe materials.
class VelocityWizardOnDemoJob : public CorrelationJobTest
{
protected:
    VelocityWizardOnDemoJob()
    {
        GetAppSettings()->LoadDefaultsAndConfig();
        settings.SetWord(247, "m");
        settings.SetWord(705, "The peaks of both pairs lie outside the end zones:");
        settings.SetWord(706, "Peak %s from logger %c of pair %c-%c (end zone %s).");
        settings.SetWord(707, "Place the loggers so that the noise source lies beyond one end of a pair, and try again.");
    }
    ~VelocityWizardOnDemoJob() override { SetCurrentDocument(nullptr); }

    CVelocityWizardFrame* OpenOn(const CDemoJobMaker::Options& options)
    {
        const QString path = folder.filePath(QStringLiteral("demo.twd"));
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(path, &error)) << error.toStdString();
        EXPECT_TRUE(job->OnOpenDocument(path));
        SetCurrentDocument(job);
        return CVelocityWizardFrame::Open(*wizardTemplate, *job);
    }

    // A copy of the default pipe-materials database that `change` edited.
    QString ChangedDatabase(const char* change)
    {
        const QString file = folder.filePath(QStringLiteral("materials.db"));
        EXPECT_TRUE(QFile::copy(tw::test::ScopedPipeDatabase::DefaultDatabaseFile(), file));
        tw::test::MakeDatabase(file, {QString::fromLatin1(change)});
        return file;
    }

    static float FirstPeak(const CVelocityWizardFrame& wizard, int pair)
    {
        const auto result = wizard.GetPairDialog(pair)->GetWorker().GetResult();
        return result && !result->GetPeaks().empty() ? result->GetPeaks().front().position : -1.0f;
    }

    static int CurveLength(const CVelocityWizardFrame& wizard, int pair)
    {
        const auto result = wizard.GetPairDialog(pair)->GetWorker().GetResult();
        return result ? int(result->GetCorrelationCurve().size()) : 0;
    }

    tw::test::ScopedPipeDatabase database;
    std::unique_ptr<tw::docview::DocTemplate> wizardTemplate = CVelocityWizardFrame::MakeTemplate();
};

// The demo's A = 101, B = 102, C = 103: A-B is 180 m of cast iron (1250 m/s),
// B-C 140 m + 110 m of ductile iron (1300 m/s), the leak 90 m beyond B. At
// 4800 Hz A hears it 1024 samples after it leaves, B 332 and C 591.
//
// The paths mix two materials, so the list stays on "any material", whose
// velocities run up to 1400 m/s; every pair is first correlated at that. B-C
// (K = trunc(250 / 1400 * 4800) = 857 lags a side) holds the leak: its lag
// of +259 samples is element 857 - 259 = 598 of 1714, 250 * 598 / 1714 =
// 87.22 m from B, well outside the 12.50 m end zones. A-B hears the leak
// from beyond B, 692 samples apart, but its curve reaches only
// trunc(180 / 1400 * 4800) = 617 lags: the peak lies off the curve, whose
// highest point is then noise away from either end. Neither pair can give
// the velocity, and the wizard says so.
TEST_F(VelocityWizardOnDemoJob, AnyMaterialCorrelatesTooFastForTheDemosCastIron)
{
    CVelocityWizardFrame* wizard = OpenOn({});
    EXPECT_EQ(wizard->GetDistanceAB(), 180.0f);
    EXPECT_EQ(wizard->GetDistanceBC(), 250.0f);
    EXPECT_EQ(qobject_cast<QComboBox*>(wizard->GetControl(CVelocityWizardFrame::kMaterial))->currentData(), -1);
    messages.expectMessage("Peak 87.22 m from logger B of pair B-C (end zone 12.50 m).");
    Next(*wizard);
    ASSERT_EQ(messages.shown().size(), 1);
    const QString text = messages.shown()[0].text;
    EXPECT_TRUE(text.startsWith("The peaks of both pairs lie outside the end zones:\n\nPeak ")) << text.toStdString();
    EXPECT_TRUE(text.contains(" from logger A of pair A-B (end zone 9.00 m).")) << text.toStdString();
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    EXPECT_EQ(wizard->GetPairDialog(Calculation::kPairBC), nullptr);

    ASSERT_NE(wizard->GetPairDialog(Calculation::kPairAB), nullptr);
    EXPECT_EQ(CurveLength(*wizard, Calculation::kPairAB), 2 * 617);
    const float peakAB = FirstPeak(*wizard, Calculation::kPairAB);
    EXPECT_GT(peakAB, 9.0f);
    EXPECT_LT(peakAB, 171.0f);
    // The whole correlation function still holds the 692-sample lag.
    EXPECT_NEAR(wizard->GetPairDialog(Calculation::kPairAB)->GetWorker().GetVelocity(), 180.0 * 4800 / 692, 0.01);
}

// "(Any material)" takes the bands of material 2, cast iron, which the
// demo's A-B is made of. With one of them refused the wizard stops at its
// first page and says that the bands "(Any material)" takes cannot be
// taken, and why; B-C, which it would correlate first, is ductile iron,
// and no pair's pipes are blamed.
TEST_F(VelocityWizardOnDemoJob, AnyMaterialWithMaterial2sBandsRefusedSaysSo)
{
    settings.LoadEnglishWords();
    const QString file = ChangedDatabase("UPDATE [Band Pass Filters] SET [Upper BPF] = '' WHERE [Material] = 2");
    const tw::test::ScopedPipeDatabase refused(file);
    CVelocityWizardFrame* wizard = OpenOn({});
    ASSERT_EQ(qobject_cast<QComboBox*>(wizard->GetControl(CVelocityWizardFrame::kMaterial))->currentData(), -1);
    tw::test::SavePicture(*wizard, QStringLiteral("velocity-wizard-any-material"));
    QStringList told;
    {
        tw::test::PicturedBoxes boxes(QStringLiteral("velocity-wizard-any-material-box"));
        Next(*wizard);
        told = boxes.texts();
    }
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains("is not used for its column [Upper BPF]")) << told[0].toStdString();
    EXPECT_EQ(told[1], QStringLiteral("The band-pass filter bands that \"(Any material)\" takes, those of the pipe "
                                      "material \"Cast Iron\", cannot be taken from the pipe-materials database "
                                      "\"%1\": table [Band Pass "
                                      "Filters] holds \"\" in column [Upper BPF] of the row of [Material] 2, which is "
                                      "not a number.")
                            .arg(file));
    for (const char* pipesOrPair : {"pipes", "102", "103"})
        EXPECT_FALSE(told[1].contains(QLatin1String(pipesOrPair))) << told[1].toStdString();
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    for (int pair : {Calculation::kPairAB, Calculation::kPairBC, Calculation::kPairAC})
        EXPECT_EQ(wizard->GetPairDialog(pair), nullptr) << pair;
}

// A material the database holds no band of, chosen or taken by "(Any
// material)": every pair would fail alike, so the wizard stops at its first
// page with one box that names the material, as the list does, the file and
// the row it lacks; no pair is correlated.
TEST_F(VelocityWizardOnDemoJob, AMaterialWithoutBandsIsToldOnceAsTheMaterials)
{
    settings.LoadEnglishWords();
    const QString file = ChangedDatabase("DELETE FROM [Band Pass Filters] WHERE [Material] = 2");
    const tw::test::ScopedPipeDatabase withoutBands(file);
    const struct
    {
        const char* name;
        int material;
        QString box;
    } rows[] = {
        {"cast-iron", 2,
         QStringLiteral("The band-pass filter bands of the pipe material \"Cast Iron\" cannot be taken from the "
                        "pipe-materials database \"%1\": table [Band Pass Filters] holds no row of [Material] 2.")
             .arg(file)},
        {"any-material", -1,
         QStringLiteral("The band-pass filter bands that \"(Any material)\" takes, those of the pipe material "
                        "\"Cast Iron\", cannot be taken from the pipe-materials database \"%1\": table [Band Pass "
                        "Filters] holds no row of [Material] 2.")
             .arg(file)},
    };
    CVelocityWizardFrame* wizard = OpenOn({});
    ASSERT_NE(wizard, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Choose(*wizard, CVelocityWizardFrame::kMaterial, row.material);
        QStringList told;
        {
            tw::test::PicturedBoxes boxes(QStringLiteral("velocity-wizard-no-bands-%1-box").arg(row.name));
            Next(*wizard);
            told = boxes.texts();
        }
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_EQ(told[0], row.box);
        EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
        for (int pair : {Calculation::kPairAB, Calculation::kPairBC, Calculation::kPairAC})
            EXPECT_EQ(wizard->GetPairDialog(pair), nullptr) << pair;
        tw::test::SavePicture(*wizard, QStringLiteral("velocity-wizard-no-bands-%1").arg(row.name));
    }
}

// Each row: a job, the material chosen, and what the wizard then measures.
// With cast iron chosen the pairs are correlated at its 1300 m/s: the A-B
// curve reaches trunc(L / 1300 * 4800) lags, a few samples short of the lag
// from beyond B, near enough for the skirt of that peak to stand highest at
// the end of the curve. The velocity is L over that lag; the other pairs are
// then correlated at it.
struct MeasuredRow
{
    const char* name;
    int chainLoggers;  // 0: the demo's T
    int material;      // 0: the one the list follows from the layout
    double velocity;   // L-AB * 4800 / lag-AB
    float leakFromB;   // B-C's first peak
    float leakFromA;   // A-C's first peak
};

class VelocityWizardMeasures : public VelocityWizardOnDemoJob, public ::testing::WithParamInterface<MeasuredRow>
{
};

TEST_P(VelocityWizardMeasures, TheVelocityFromBeyondBAndTheLeakWithIt)
{
    const MeasuredRow& row = GetParam();
    CDemoJobMaker::Options options;
    options.chainLoggers = row.chainLoggers;
    CVelocityWizardFrame* wizard = OpenOn(options);
    if (row.material != 0)
        Choose(*wizard, CVelocityWizardFrame::kMaterial, row.material);
    EXPECT_EQ(qobject_cast<QComboBox*>(wizard->GetControl(CVelocityWizardFrame::kMaterial))->currentData(), 2)
        << "cast iron";
    Next(*wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
    EXPECT_FALSE(wizard->IsVelocityFromBC());
    const float distanceAB = wizard->GetDistanceAB();
    EXPECT_GT(FirstPeak(*wizard, Calculation::kPairAB), distanceAB * 0.95f) << "in the end zone at B";
    EXPECT_NEAR(wizard->GetVelocity(), row.velocity, 0.01);
    // Within one element of the hand-placed peak.
    EXPECT_NEAR(FirstPeak(*wizard, Calculation::kPairBC), row.leakFromB, 0.14f);
    EXPECT_NEAR(FirstPeak(*wizard, Calculation::kPairAC), row.leakFromA, 0.14f);
}

// The chain: three loggers 150 m apart on one cast-iron main (1250 m/s), the
// leak 90 m beyond B. A hears it after 922 samples, B 346, C 230. A-B: 553
// lags at 1300 m/s, the lag 576: velocity 150 * 4800 / 576 = 1250. At 1250
// B-C has 576 lags a side, its lag -116 is element 576 + 116 - 1 = 691 of
// 1152: 89.97 m from B; A-C (300 m, 1152 lags), lag -692: element 1843 of
// 2304, 239.97 m from A.
// The demo with cast iron: A-B has 664 lags at 1300 m/s, the lag 692:
// velocity 180 * 4800 / 692 = 1248.55. B-C at that velocity: 961 lags, the
// lag +259 is element 702 of 1922, 91.31 m from B (B-C is ductile iron, at
// 1300 m/s, so the cast-iron velocity places its leak a little long); A-C
// (430 m, 1653 lags), lag -433: element 2085 of 3306, 271.19 m from A.
INSTANTIATE_TEST_SUITE_P(
    Rows, VelocityWizardMeasures,
    ::testing::Values(MeasuredRow{"OneCastIronMain", 3, 0, 1250.0, 89.97f, 239.97f},
                      MeasuredRow{"TheDemoWithCastIronChosen", 0, 2, 180.0 * 4800 / 692, 91.31f, 271.19f}),
    [](const ::testing::TestParamInfo<MeasuredRow>& info) { return std::string(info.param.name); });

}
