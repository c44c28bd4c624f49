// The layout of a job with recordings: its commands and hover pop-up against
// the pipe database and real correlation windows.
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationTemplate.h"
#include "document/LoggerData.h"
#include "document/Recording.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "document/ui/PipePropertiesDlg.h"
#include "layout/ui/HoverInfoWnd.h"
#include "layout/ui/LayoutWindowServices.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/PipeLayoutView.h"
#include "platform/docview/DocTemplate.h"
#include "platform/settings/MemoryRegistry.h"

#include "../correlation/SyntheticPair.h"
#include "../document/PipeDatabaseFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Both loggers store their recording under this one key, and the first test expects the services
// hook to be handed the same key back.
const QByteArray kKey = "Mar 05 2026, 02:00:00AM";

// Turns the samples into a recording at 4800 samples a second and declares their whole length
// usable. The leak position worked out in SetUp rests on this rate.
std::shared_ptr<CRecording> MakeRecording(const std::vector<std::int16_t>& samples)
{
    auto recording = std::make_shared<CRecording>();
    recording->SetSamples(std::vector<qint16>(samples.begin(), samples.end()));
    recording->params.sampleFrequency = 4800;
    recording->commonUsableLength = quint32(samples.size());
    return recording;
}

class LayoutJobTest : public testing::Test
{
protected:
    // The settings are published before the document is made, and the layout frame is opened last,
    // over a document that already has its two loggers and their pipe.
    void SetUp() override
    {
        m_settings.LoadDefaultsAndConfig();
        m_settings.peakDetectionMethod = 1;
        // The first test expects exactly one leak result, so a single peak is asked for.
        m_settings.peakDetectionNumberOfPeaks = 1;
        m_settings.multiplePathWarnings = 0;
        m_settings.alwaysDisplayAllRecordings = 0;
        SetAppSettings(&m_settings);
        m_document = new CBellvaneDoc;
        // The leak is heard 96 samples later at logger 2: 37.5 m along the
        // 100 m pipe from logger 1.
        const SyntheticPair pair = MakeDelayedPair(96000, 96, 0.5, 7u);
        // The loggers stand 400 layout units apart on a pipe of 100 m, so one metre is drawn as 4
        // units.
        AddLogger("1", pair.recording1, 100);
        AddLogger("2", pair.recording2, 500);
        PipeRecord pipe;
        pipe.endA = PipeEnd(QByteArray("1"));
        pipe.endB = PipeEnd(QByteArray("2"));
        pipe.length = 100;
        // At 1250 m/s the delay of 96 samples, 20 ms at 4800 a second, is 25 m of pipe. The leak
        // is therefore (100 - 25) / 2 = 37.5 m from logger 1.
        pipe.soundVelocity = 1250;
        pipe.materialId = 1;
        m_document->GetPipeNetwork().AddPipe(pipe);
        m_template = MakeCorrelationTemplate();
        // The services are one shared object, so a copy is kept for TearDown to put back.
        m_previousServices = layoutWindowServices();
        // Stands in for opening a correlation window: the request is noted in m_opened and no
        // window is made, so a test can count the requests.
        layoutWindowServices().openPairCorrelation = [this](CBellvaneDoc&, const QByteArray& key,
                                                           const CLoggerPair& pair, int) -> QWidget* {
            m_opened.append({key, pair.loggerA + "-" + pair.loggerB});
            return nullptr;
        };
        m_layout = CPipeLayoutFrame::Open(*m_document, nullptr);
        m_layout->resize(700, 500);
    }

    void TearDown() override
    {
        // The hook set in SetUp captures this fixture, so it has to be gone before the fixture is.
        // The document is closed next, while the settings are still in place.
        layoutWindowServices() = m_previousServices;
        if (m_document)
            m_document->OnCloseDocument();
        SetAppSettings(nullptr);
    }

    // Both loggers get y = 100, which makes the pipe between them level. The map hands the logger
    // back through the reference, and the recording is stored under kKey.
    void AddLogger(const QByteArray& id, const std::vector<std::int16_t>& samples, int x)
    {
        CLoggerData* logger = nullptr;
        m_document->GetLoggerMap().GetOrAddLogger(id, logger);
        logger->onLayout = 1;
        logger->x = x;
        logger->y = 100;
        logger->SetRecording(kKey, MakeRecording(samples));
    }

    // Runs the menu command on the leak at x = 100 + 0.375 * 400 = 250. A failed ASSERT_EQ leaves
    // just this helper, and the calling test runs on.
    void OpenLeakCorrelation()
    {
        // 37.5 % of the way from (100, 100) to (500, 100).
        CPipeLayoutView* view = m_layout->GetView();
        view->SetMenuPoint({250, 100});
        ASSERT_EQ(view->MenuStateAt({250, 100}).leak, 0);
        view->OnLayoutCommand(kCommandOpenLeakCorrelation);
    }

    // The pipe properties dialog saves the settings into the current folder.
    tw::test::TempFolder m_current{true};
    // Declared before m_settings, which is built on it and so must also be destroyed first.
    tw::settings::MemoryRegistry m_registry;
    CAppSettings m_settings{m_registry};
    tw::test::ScopedPipeDatabase m_database;
    tw::test::ScriptedMessages m_messages;
    // A QPointer becomes null when the document is deleted, which is how TearDown knows whether
    // there is still one to close.
    QPointer<CBellvaneDoc> m_document;
    std::unique_ptr<tw::docview::DocTemplate> m_template;
    LayoutWindowServices m_previousServices;
    CPipeLayoutFrame* m_layout = nullptr;
    QList<std::pair<QByteArray, QByteArray>> m_opened;
};

// The correlation window adds the leak result to the network. While that window lives the command
// must not reach the hook; after it is deleted the same command must reach it once, with the key
// and pair of the result.
TEST_F(LayoutJobTest, TheWindowThatFoundTheLeakComesUpAndOnceClosedANewOneOpens)
{
    CLoggerPair pair;
    pair.loggerA = "1";
    pair.loggerB = "2";
    QPointer<CCorrelationFrame> finder = OpenCorrelationWindow(*m_template, *m_document, kKey, pair);
    ASSERT_NE(finder, nullptr);
    ASSERT_EQ(m_document->GetPipeNetwork().leakResults.size(), 1);
    OpenLeakCorrelation();
    EXPECT_TRUE(m_opened.isEmpty()) << "the open window is brought up, not a second one";

    // Closed, its address is never followed: a new window opens instead.
    delete finder.data();
    // Lets events still queued from the deletion run before the command is tried again.
    QCoreApplication::processEvents();
    // The result outlives the window that found it, so the leak can still be picked on the layout.
    ASSERT_EQ(m_document->GetPipeNetwork().leakResults.size(), 1);
    OpenLeakCorrelation();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].first, kKey);
    EXPECT_EQ(m_opened[0].second, "1-2");
}

TEST_F(LayoutJobTest, PipePropertiesShowThePipesValuesAndWriteThemBack)
{
    CPipeLayoutView* view = m_layout->GetView();
    // Cleared here so that the flag found set at the end comes from the dialog's OK.
    m_document->SetModifiedFlag(false);
    // This flag is static, shared by all documents, so an earlier test could have left it set.
    CBellvaneDoc::SetHandDrawnLayout(false);
    QString shownLength;
    // The command below blocks in the modal dialog, so the answer is queued first and runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, [&shownLength] {
        auto* dialog = qobject_cast<CPipePropertiesDlg*>(QApplication::activeModalWidget());
        // A failed assertion returns from the lambda only, not from the test.
        ASSERT_NE(dialog, nullptr);
        shownLength = dialog->lengthEdit()->text();
        dialog->lengthEdit()->setText(QStringLiteral("120"));
        // The pipe's own range is not in the list, which can leave it without a selection; the
        // first entry is then taken before OK.
        if (dialog->diameterList()->currentIndex() < 0)
            dialog->diameterList()->setCurrentIndex(0);
        dialog->OnOK();
        // Never left waiting when OK refused.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "OK did not close the dialog";
            dialog->reject();
        }
    });
    // The pipe has no diameter range the tables list: the dialog says so as
    // it opens.
    m_messages.expectMessage(QStringLiteral("[Diameter Ranges] [ID] 0"));
    // Between the loggers at x = 100 and 500 and one unit off the pipe's line at y = 100, so the
    // point picks the pipe and neither logger.
    view->SetMenuPoint({400, 101});
    view->OnLayoutCommand(kCommandProperties);
    // Only the start is compared, as the field may show more than the number.
    EXPECT_TRUE(shownLength.startsWith(QStringLiteral("100"))) << shownLength.toStdString();
    const PipeRecord& pipe = m_document->GetPipeNetwork().pipes[0];
    EXPECT_FLOAT_EQ(pipe.length, 120.0f);
    EXPECT_EQ(pipe.materialId, 1);
    EXPECT_TRUE(m_document->IsModified());
    EXPECT_TRUE(CBellvaneDoc::IsHandDrawnLayout());
}

// A pipe whose velocity was typed ("Select from the materials database"
// cleared) keeps it through OK, in either unit, exactly as stored though
// the field shows it rounded; a diameter range the database lacks leaves
// the disabled lists without a selection, and the pipe keeps its ids.
TEST_F(LayoutJobTest, PipePropertiesKeepATypedVelocityAndTheIdsThroughOk)
{
    // Units 0 show metres with two decimals, units 1 whole feet. Each velocity but 1250.0 loses
    // digits on display, so reading the field back would change it: 4050.3 would return as 4050.
    const struct {
        int units;
        float velocity;
        int diameterId;
        const char* shown;
    } cases[] = {
        {0, 1234.567f, 63, "1234.57 mtrs/sec"}, // 150-200 mm: 1230 m/s in the database
        {1, 4050.3f, 63, "4050 feet/sec"},
        {0, 1250.0f, 4, "1250.00 mtrs/sec"}, // no such range in the database
        {1, 4101.05f, 4, "4101 feet/sec"},
    };
    CPipeLayoutView* view = m_layout->GetView();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.shown);
        m_settings.jobMeasurementUnits = row.units;
        PipeRecord& pipe = m_document->GetPipeNetwork().pipes[0];
        pipe.soundVelocity = row.velocity;
        pipe.velocityFromDatabase = 0;
        pipe.materialId = 2;
        pipe.diameterRangeId = row.diameterId;
        // A copy, because `pipe` refers to the very record the dialog writes to.
        const PipeRecord before = pipe;
        QString shownVelocity;
        // These start at the values that fail, so a timer that finds no dialog cannot let the row
        // pass.
        bool boxSet = true;
        bool accepted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CPipePropertiesDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownVelocity = dialog->velocityEdit()->text();
            boxSet = dialog->fromDatabaseCheck()->isChecked();
            dialog->OnOK();
            accepted = !dialog->isVisible();
            // A dialog that stays open would keep OnLayoutCommand from returning and hang the
            // test.
            if (!accepted)
                dialog->reject();
        });
        view->SetMenuPoint({400, 101});
        view->OnLayoutCommand(kCommandProperties);
        EXPECT_TRUE(accepted) << "OK refused";
        EXPECT_FALSE(boxSet);
        EXPECT_EQ(shownVelocity, row.shown);
        const PipeRecord& after = m_document->GetPipeNetwork().pipes[0];
        // Exact equality is meant: 1234.567 must not come back as the 1234.57 shown.
        EXPECT_EQ(after.soundVelocity, before.soundVelocity);
        EXPECT_EQ(after.velocityFromDatabase, 0);
        EXPECT_EQ(after.materialId, 2);
        EXPECT_EQ(after.diameterRangeId, row.diameterId);
        EXPECT_EQ(after.length, before.length);
    }
}

// Builds the pop-up twice at the same point, first with the fixture's database and then with
// another one, so the texts must follow the database in force at the time.
TEST_F(LayoutJobTest, APipesPopUpNamesItsMaterialFromTheDatabase)
{
    CPipeLayoutView* view = m_layout->GetView();
    CHoverInfoWnd* hover = view->GetHoverWindow();
    hover->Arm();
    view->BuildHoverInfo({400, 101});
    ASSERT_EQ(hover->GetMode(), CHoverInfoWnd::HoverPipe);
    EXPECT_FALSE(hover->GetPipeTexts()[0].isEmpty());
    EXPECT_NE(hover->GetPipeTexts()[0], QStringLiteral("1")) << "the description, not the bare id";

    // In any script, as the database holds it.
    tw::test::TempFolder folder;
    const QString file = folder.filePath("scripts.db");
    tw::test::MakeDatabase(file, tw::test::kMaterialsInOtherScripts);
    // Takes the place of the fixture's database until the test ends. Declared after `folder`, it
    // is released before the folder that holds its file.
    const tw::test::ScopedPipeDatabase scripts(file);
    PipeRecord& pipe = m_document->GetPipeNetwork().pipes[0];
    pipe.materialId = 7;
    pipe.diameterRangeId = 2;
    // The texts are made when the pop-up is built, so it is built again after the ids and the
    // database change.
    view->BuildHoverInfo({400, 101});
    ASSERT_EQ(hover->GetMode(), CHoverInfoWnd::HoverPipe);
    EXPECT_EQ(hover->GetPipeTexts()[0], QString::fromUtf8("\u0421\u0442\u0430\u043b\u044c"));
    EXPECT_EQ(hover->GetPipeTexts()[2], QString::fromUtf8("150 \u043c\u043c"));
}

}
