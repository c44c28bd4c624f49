#include "correlation/ui/VelocityWizardFrame.h"

#include "common/AppSettings.h"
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

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using tw::test::CorrelationJobTest;
using Calculation = CVelocityWizardCalculation;

// Sound travels at 1200 m/s: one sample at 4800 Hz is a quarter of a metre.
constexpr double kVelocity = 1200.0;
constexpr int kSamplesPerMetre = 4;
constexpr int kSamples = 40000;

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

    static void Choose(CVelocityWizardFrame& wizard, int list, const QVariant& data)
    {
        auto* combo = qobject_cast<QComboBox*>(wizard.GetControl(list));
        ASSERT_NE(combo, nullptr);
        const int entry = combo->findData(data);
        ASSERT_GE(entry, 0) << list;
        combo->setCurrentIndex(entry);
        emit combo->activated(entry);
    }

    static void Type(CVelocityWizardFrame& wizard, int edit, const QString& text)
    {
        qobject_cast<QLineEdit*>(wizard.GetControl(edit))->setText(text);
    }

    static void Next(CVelocityWizardFrame& wizard, int page = CVelocityWizardFrame::kPage1)
    {
        QTest::mouseClick(wizard.GetControl(CVelocityWizardFrame::kNext, page), Qt::LeftButton);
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
    AddRow();
    CVelocityWizardFrame* wizard = Open();
    Choose(*wizard, CVelocityWizardFrame::kMaterial, 1);
    tw::test::MakeDatabase(databaseFile, {"DROP TABLE [SoundVelocity]"});
    messages.expectMessage("An exception occured whilst opening data sources");
    Next(*wizard);
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    EXPECT_EQ(wizard->GetPairDialog(Calculation::kPairBC), nullptr);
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

}
