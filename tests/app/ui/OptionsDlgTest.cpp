/*
 * Opens the options sheet on a started program, sets its controls page by page and checks what
 * reaches the settings in memory and in the configuration file. The usual path is Sheet(),
 * controls looked up by tab and id, then OnOK() or reject(), then a comparison with
 * GetAppSettings(). Pages take their values when the sheet is built, so a test puts its own
 * settings in place before it calls Sheet(). Dialogs opened from the sheet are modal: a zero timer
 * is queued first, runs inside the dialog's event loop and has to close it, or the opening call
 * would not return.
 */
#include "ShellFixture.h"

#include "app/ui/ColourSwatch.h"
#include "app/ui/CommsOptionsPage.h"
#include "app/ui/ConfigGraphOptionsTabPage.h"
#include "app/ui/CorrelationOptionsPage.h"
#include "app/ui/GeneralOptionsPage.h"
#include "app/ui/GraphColoursPage.h"
#include "app/ui/GraphLineStyleDlg.h"
#include "app/ui/LayoutOptionsPage.h"
#include "app/ui/LineStyleSample.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionsDlg.h"
#include "app/ui/PeakDetectionPage.h"
#include "app/ui/PortListBox.h"
#include "app/ui/RecordingDurationsPage.h"
#include "comms/FakeDevices.h"
#include "comms/PortScanner.h"
#include "comms/ui/CommsPortsDlg.h"
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/LoggerMap.h"
#include "document/PipeDatabase.h"
#include "document/PipeDatabaseFixture.h"
#include "document/PipeNetwork.h"
#include "layout/LayoutRenderer.h"
#include "layout/ui/PipeColoursGridCell.h"
#include "layout/ui/PipeColoursSelectDlg.h"
#include "platform/grid/GridCtrl.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/Picture.h"
#include "fixtures/WindowChecks.h"
#include "fixtures/PseudoTerminal.h"
#include "platform/commands/CommandTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace tw::test {
namespace {

// The values are positions in the sheet, used both for Page() and for the tab widget: kPeaks is 4
// because four tabs come before it. A new page has to be entered here at the same place as in the
// sheet.
enum Tab { kGeneral, kComms, kDurations, kLayout, kPeaks, kCorrelation, kGraphColours, kGraphOptions };

class OptionsDlgTest : public ShellTest
{
protected:
    // The program already runs when a test body begins. A test that needs another configuration at
    // start-up therefore calls Stop(), changes it and calls Start() again.
    void SetUp() override { ASSERT_TRUE(Start()); }

    std::unique_ptr<COptionsDlg> Sheet(CBellvaneDoc* document = nullptr, const CPortScanner* ports = nullptr)
    {
        // Without a scanner of its own a test gets one that knows no ports, so the comms page does
        // not depend on the machine the tests run on.
        return std::make_unique<COptionsDlg>(COptionsDlg::Services{document, ports ? ports : &m_noPorts, {}});
    }
    template <typename Control>
    static Control* ControlOf(COptionsDlg& sheet, int tab, int id)
    {
        Control* control = sheet.Page(tab)->FindControl<Control>(id);
        // The function returns a value, which rules out the ASSERT macros; an id that is not on
        // the page is at least reported with its tab and number.
        EXPECT_NE(control, nullptr) << "control " << id << " of tab " << tab;
        return control;
    }
    static void SetText(COptionsDlg& sheet, int tab, int id, const QString& text)
    {
        ControlOf<QLineEdit>(sheet, tab, id)->setText(text);
    }
    QByteArray Config() const { return m_folder.read(CAppSettings::kConfigFileName); }
    // The settings as the file holds them.
    static void Reload() { ASSERT_EQ(GetAppSettings()->SerializeConfig(0), 1); }

    // Sheets are given the address of this scanner, so it is a member of the fixture and outlives
    // the sheets made in the test bodies.
    const CPortScanner m_noPorts{CPortMap(), QString()};
};

TEST_F(OptionsDlgTest, TabsShowTheirDescriptions)
{
    auto sheet = Sheet();
    ASSERT_EQ(sheet->Tabs()->count(), 8);
    EXPECT_EQ(sheet->Tabs()->tabText(kGeneral), "General");
    EXPECT_EQ(sheet->Description(), "General - General settings of the program");
    // Changing the tab is enough to change the description, which is put together from the tab's
    // own text and a sentence about the page.
    sheet->Tabs()->setCurrentIndex(kPeaks);
    EXPECT_EQ(sheet->Description(), "Peak Detection - Peak detection, leak markers and the correlation graph");
    sheet->Tabs()->setCurrentIndex(kLayout);
    EXPECT_EQ(sheet->Description(), "Pipe Layout - Pipe layout and topography");
}

// The colour cell of a material on the layout page; null when none.
CPipeColoursGridCell* ColourCell(COptionsDlg& sheet, int materialId)
{
    auto* page = static_cast<CLayoutOptionsPage*>(sheet.Page(kLayout));
    // Row 0 is the heading, so the search starts at 1. Column 0 holds the material's name and
    // column 1 its colour cell; a cell of another kind gives null in the cast and is passed over.
    for (int row = 1; row < page->ColourGrid()->getRowCount(); ++row) {
        auto* cell = dynamic_cast<CPipeColoursGridCell*>(page->ColourGrid()->getCell(row, 1));
        if (cell && cell->GetMaterialId() == materialId)
            return cell;
    }
    return nullptr;
}

TEST_F(OptionsDlgTest, TheLayoutPageShowsTheDefaultsOfAFreshConfiguration)
{
    auto sheet = Sheet();
    EXPECT_EQ(ControlOf<QLineEdit>(*sheet, kLayout, CLayoutOptionsPage::kGridXEdit)->text(), "10");
    EXPECT_EQ(ControlOf<QLineEdit>(*sheet, kLayout, CLayoutOptionsPage::kGridYEdit)->text(), "10");
    EXPECT_TRUE(ControlOf<QRadioButton>(*sheet, kLayout, CLayoutOptionsPage::kFullSizeRadio)->isChecked());
    EXPECT_FALSE(ControlOf<QCheckBox>(*sheet, kLayout, CLayoutOptionsPage::kAutoBuildBox)->isChecked());
    EXPECT_TRUE(ControlOf<QRadioButton>(*sheet, kLayout, CLayoutOptionsPage::kLineRadio)->isChecked());
    EXPECT_TRUE(ControlOf<QCheckBox>(*sheet, kLayout, CLayoutOptionsPage::kMultiplePathBox)->isChecked());
    // Indexed by material id: material 1 has colour 7 and material 2 colour 4, the values other
    // tests here start from.
    const int defaults[] = {0, 7, 4, 6, 8, 5, 1, 10, 9, 3, 2, 12};
    int shown = 0;
    // Ids without a row in the database are passed over. The count at the end keeps the test from
    // succeeding when no row was found and so nothing was compared.
    for (int material = 0; material < 12; ++material) {
        if (const CPipeColoursGridCell* cell = ColourCell(*sheet, material)) {
            EXPECT_EQ(cell->GetColourIndex(), defaults[material]) << material;
            ++shown;
        }
    }
    EXPECT_GT(shown, 3) << "the materials of the database have rows";
}

TEST_F(OptionsDlgTest, TheLayoutPagePersistsAndChangesHowPipesAreDrawn)
{
    CPipeNetwork network;
    CLoggerMap loggers;
    PipeRecord pipe;
    pipe.endA = PipeEnd(qint16(1));
    pipe.endB = PipeEnd(qint16(2));
    pipe.materialId = 2;
    network.joins[1] = CLayoutPoint{20, 40};
    network.joins[2] = CLayoutPoint{180, 40};
    network.AddPipe(pipe);
    // The pipe runs from (20, 40) to (180, 40), so pixel (100, 40) is the middle of its line. The
    // style is taken from the settings at each call, which is why the same function shows the old
    // colour before the sheet and the new one after it.
    const auto draw = [&] {
        QImage image(200, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        CLayoutRenderer(network, loggers, LayoutStyle::FromSettings(GetAppSettings())).DrawPipes(painter);
        return image.pixel(100, 40);
    };
    const QRgb before = draw();

    auto sheet = Sheet();
    SetText(*sheet, kLayout, CLayoutOptionsPage::kGridXEdit, "25");
    ControlOf<QRadioButton>(*sheet, kLayout, CLayoutOptionsPage::kFitToPageRadio)->click();
    ControlOf<QRadioButton>(*sheet, kLayout, CLayoutOptionsPage::kStarRadio)->click();
    ControlOf<QCheckBox>(*sheet, kLayout, CLayoutOptionsPage::kAutoBuildBox)->setChecked(true);
    ControlOf<QCheckBox>(*sheet, kLayout, CLayoutOptionsPage::kMultiplePathBox)->setChecked(false);
    // A pipe default length with a fraction is kept whole; lengths beyond
    // 16 bits keep their value.
    auto* page = static_cast<CLayoutOptionsPage*>(sheet->Page(kLayout));
    page->PipeDefaults().m_length = 99.9f;
    page->PipeDefaults().m_velocity = 40000.0f;
    // Material 2's colour picked in the Pipe Colours dialog: a click on a
    // palette colour, then OK.
    CPipeColoursGridCell* cell = ColourCell(*sheet, 2);
    ASSERT_NE(cell, nullptr);
    // An ASSERT that fails in here leaves the timer's function alone, not the test, so the cell's
    // colour is checked again after the dialog has gone.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CPipeColoursSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->PaletteGrid()->getCell(11, 0)->onClick({});
        EXPECT_EQ(dialog->GetColourIndex(), 11);
        dialog->accept();
    });
    cell->onDblClick({});
    EXPECT_EQ(cell->GetColourIndex(), 11);
    EXPECT_EQ(GetAppSettings()->pipeColourPerMaterial[2], 4) << "only the sheet's OK stores it";
    ASSERT_TRUE(sheet->OnOK());

    CAppSettings& s = *GetAppSettings();
    // OnOK() has already changed the values in memory. They are spoilt with -1 so that the checks
    // after Reload() can be met only by what was written to the file.
    s.pipeLayoutGridXUnits = s.pipeLayoutPrinterZoomMode = s.surveySweepStarLayout = -1;
    s.pipeColourPerMaterial[2] = -1;
    Reload();
    EXPECT_EQ(s.pipeLayoutGridXUnits, 25);
    EXPECT_EQ(s.pipeLayoutGridYUnits, 10);
    EXPECT_EQ(s.pipeLayoutPrinterZoomMode, 0);
    EXPECT_EQ(s.surveySweepStarLayout, 1);
    EXPECT_EQ(s.autoGenerateSurveySweepWhenNoLayout, 1);
    EXPECT_EQ(s.multiplePathWarnings, 0);
    // The fraction is dropped, not rounded, so 99.9 gives 99. The velocity of 40000 is above
    // 32767, the most a signed 16-bit number holds, and has to come back whole.
    EXPECT_EQ(s.surveySweepPipeLength, 99);
    EXPECT_EQ(s.surveySweepPipeSoundVelocity, 40000);
    EXPECT_EQ(s.pipeColourPerMaterial[2], 11);
    EXPECT_NE(draw(), before) << "the pipe is drawn in its material's new colour";
}

TEST_F(OptionsDlgTest, PipeDefaultsAreEditedInThePipePropertiesDialog)
{
    auto sheet = Sheet();
    const int length = GetAppSettings()->surveySweepPipeLength;
    bool shown = false;
    QTimer::singleShot(0, [&shown, length] {
        auto* dialog = qobject_cast<CPipePropertiesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        // Only the start of the text is compared, as the box may show decimals after the whole
        // number.
        EXPECT_TRUE(dialog->lengthEdit()->text().startsWith(QString::number(length)))
            << dialog->lengthEdit()->text().toStdString();
        dialog->lengthEdit()->setText("250");
        // The list may have no diameter chosen, index -1; the first is then taken, so that OK does
        // not fail over a field this test is not about.
        if (dialog->diameterList()->currentIndex() < 0)
            dialog->diameterList()->setCurrentIndex(0);
        dialog->OnOK();
        // If OK is refused the dialog stays open and the click that opened it would not return.
        // Rejecting it turns a test that hangs into one that fails.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "OK did not close the dialog";
            dialog->reject();
        }
    });
    ControlOf<QPushButton>(*sheet, kLayout, CLayoutOptionsPage::kPipeDefaultsButton)->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(GetAppSettings()->surveySweepPipeLength, length) << "stored only when the sheet applies";
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(GetAppSettings()->surveySweepPipeLength, 250);
}

// Notes each box with the window it stands over, and whether that window
// was on the screen then; every box is answered OK.
class BoxOwners : public tw::ui::MessageService
{
public:
    struct Box
    {
        QString text;
        // Null for a box that was given no window. Kept to be compared with the window expected.
        QWidget* owner;
        bool ownerShown;
    };

    // Takes the place of the message service for as long as the object lives and gives the earlier
    // one back at the end, so such objects have to go in the reverse order of their making.
    BoxOwners() : m_previous(tw::ui::setMessageService(this)) {}
    ~BoxOwners() override { tw::ui::setMessageService(m_previous); }

    int message(const tw::ui::Message& message, QWidget* owner) override
    {
        // Visibility is noted at the moment of the box, because by the time the list is read the
        // owner has been closed. A null owner counts as not shown.
        boxes.append({message.text, owner, owner && owner->isVisible()});
        return tw::ui::IDOK;
    }
    QString chooseFile(const tw::ui::FileRequest&, QWidget*) override { return {}; }

    QList<Box> boxes;

private:
    tw::ui::MessageService* m_previous;
};

// The box telling a row of the tables the pipe defaults cannot read stands
// over the pipe defaults, which stand over the sheet: not at the screen's
// corner, where a box without a window goes.
TEST_F(OptionsDlgTest, TheBoxOfARefusedTableRowStandsOverThePipeDefaults)
{
    const QString file = m_folder.filePath("word-key.db");
    ASSERT_TRUE(QFile::copy(ScopedPipeDatabase::DefaultDatabaseFile(), file));
    // A copied file has the permissions of its source, which may be read-only; the UPDATE below
    // needs to write to it.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // One row gets a word where a number belongs, so reading [SoundVelocity] meets a row it has to
    // refuse and tell about.
    MakeDatabase(file, {"UPDATE [SoundVelocity] SET [ID] = 'Eisen' WHERE [ID] = 3 AND [Diameter] = 63"});
    QString error;
    ASSERT_TRUE(tw::document::RegisterPipeMaterialsDataSource(file, &error)) << error.toStdString();
    auto sheet = Sheet();
    sheet->show();
    BoxOwners boxes;
    QWidget* defaults = nullptr;
    QTimer::singleShot(0, [&defaults] {
        // Kept for the checks after the click, which read the dialog's parent and compare it with
        // the owner of each box. They rely on the dialog still existing once it is closed.
        defaults = qobject_cast<CPipePropertiesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(defaults, nullptr);
        defaults->close();
    });
    ControlOf<QPushButton>(*sheet, kLayout, CLayoutOptionsPage::kPipeDefaultsButton)->click();
    // The table is read when the pipe defaults open, so the usual database is put back only after
    // the click. It comes before the other checks, so that one of them failing does not leave the
    // program with the altered copy.
    ASSERT_TRUE(tw::document::RegisterPipeMaterialsDataSource(
        QFile::decodeName(GetAppSettings()->pipeMaterialsDatabaseFilename), &error))
        << error.toStdString();
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(defaults->parentWidget(), nullptr);
    // The direct parent may be a widget inside the sheet; window() goes up from it to the
    // top-level window, which has to be this sheet.
    EXPECT_EQ(defaults->parentWidget()->window(), sheet.get());
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_TRUE(boxes.boxes.first().text.startsWith("Table [SoundVelocity] of the pipe-materials database"))
        << boxes.boxes.first().text.toStdString();
    for (const BoxOwners::Box& box : boxes.boxes) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.owner, defaults);
        EXPECT_TRUE(box.ownerShown);
    }
}

// The pipe colours name each material as the database holds it, in any
// script, each row its own material's. A name longer than the grid is wide
// ends in "…", whole in its tooltip, and leaves the colours in view.
TEST_F(OptionsDlgTest, ThePipeColoursNameTheMaterialsInTheirOwnScript)
{
    // The phrase is 40 characters long with its closing blank, so six of them make 240. Cutting at
    // 234 ends the name in the middle of a word and not in a blank.
    const QString longName = QStringLiteral("Polyethylene PE100 SDR11, lined section ").repeated(6).left(234);
    const QString file = m_folder.filePath("scripts.db");
    MakeDatabase(file, tw::test::kMaterialsInOtherScripts +
                           QStringList{QStringLiteral("INSERT INTO [MaterialTypes] VALUES (9, '%1')").arg(longName)});
    QString error;
    ASSERT_TRUE(tw::document::RegisterPipeMaterialsDataSource(file, &error)) << error.toStdString();
    auto sheet = Sheet();
    // The sheet has read the materials while it was built, so the usual database can be put back
    // at once and the page still shows the names of the other one.
    ASSERT_TRUE(tw::document::RegisterPipeMaterialsDataSource(
        QFile::decodeName(GetAppSettings()->pipeMaterialsDatabaseFilename), &error))
        << error.toStdString();
    auto* page = static_cast<CLayoutOptionsPage*>(sheet->Page(kLayout));
    QMap<int, QString> names;
    for (int row = 1; row < page->ColourGrid()->getRowCount(); ++row)
        if (auto* cell = dynamic_cast<CPipeColoursGridCell*>(page->ColourGrid()->getCell(row, 1)))
            names.insert(cell->GetMaterialId(), page->ColourGrid()->getItemText(row, 0));
    // The names are collected by material id: 2 and 6 are both "PVC" and each needs its own row.
    // Going by name would hide one that is missing.
    EXPECT_EQ(names, (QMap<int, QString>{{1, "Steel"},
                                         {2, "PVC"},
                                         {4, QString::fromUtf8("\u0427\u0443\u0433\u0443\u043d")},
                                         {6, "PVC"},
                                         {7, QString::fromUtf8("\u0421\u0442\u0430\u043b\u044c")},
                                         {8, QString::fromUtf8("\u94a2\u7ba1")},
                                         {9, longName}}));
    sheet->Tabs()->setCurrentIndex(kLayout);
    sheet->show();
    // Column positions and the shortening of long names are settled by the layout, so both are
    // looked at only once it has finished.
    tw::test::SettleLayouts();
    tw::grid::GridCtrl& grid = *page->ColourGrid();
    // At least 20 pixels of the colour column have to lie inside the viewport, however long the
    // longest name is.
    EXPECT_LT(grid.columnViewportPosition(1) + 20, grid.viewport()->width()) << "the colours in view";
    for (int row = 1; row < grid.getRowCount(); ++row) {
        const bool cut = grid.getItemText(row, 0) == longName;
        // Just the row that was cut gets a tooltip and the ellipsis format; for a name that fits,
        // both have to be absent.
        EXPECT_EQ(grid.getCell(row, 0)->toolTip(), cut ? longName : QString()) << row;
        EXPECT_EQ((grid.getCell(row, 0)->format() & tw::grid::GridCellBase::kEllipsis) != 0, cut) << row;
    }
    tw::test::SavePicture(*sheet, QStringLiteral("options-pipe-colours-other-scripts"));
}

TEST_F(OptionsDlgTest, CancelInThePipeColoursDialogKeepsTheCell)
{
    auto sheet = Sheet();
    CPipeColoursGridCell* cell = ColourCell(*sheet, 1);
    ASSERT_NE(cell, nullptr);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CPipeColoursSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->PaletteGrid()->getCell(3, 0)->onClick({});
        // Palette entry 3 was clicked but the dialog is rejected, so the cell has to stay at 7,
        // the default of material 1.
        dialog->reject();
    });
    cell->onDblClick({});
    EXPECT_EQ(cell->GetColourIndex(), 7);
    // A double click on a palette colour takes it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CPipeColoursSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->PaletteGrid()->getCell(5, 0)->onClick({});
        dialog->PaletteGrid()->getCell(5, 0)->onDblClick({});
    });
    // Nothing calls accept() this time. The double click itself has to close the dialog, or this
    // call would not return.
    cell->onDblClick({});
    EXPECT_EQ(cell->GetColourIndex(), 5);
}

TEST_F(OptionsDlgTest, WithoutTheMaterialsTheLayoutPageHasNoColoursAndTheSheetStillApplies)
{
    // The data source leads to a database without the tables.
    m_folder.write("empty.db", "");
    QString error;
    ASSERT_TRUE(tw::document::RegisterPipeMaterialsDataSource(m_folder.filePath("empty.db"), &error))
        << error.toStdString();
    // The box comes up while the sheet is being built, so it has to be expected before Sheet() is
    // called.
    m_unexpectedBoxes.expectMessage("An exception occured whilst opening data sources: ");
    auto sheet = Sheet();
    ASSERT_TRUE(tw::document::RegisterPipeMaterialsDataSource(
        QFile::decodeName(GetAppSettings()->pipeMaterialsDatabaseFilename), &error))
        << error.toStdString();
    auto* page = static_cast<CLayoutOptionsPage*>(sheet->Page(kLayout));
    EXPECT_EQ(page->ColourGrid()->getRowCount(), 1) << "the heading row only";
    // Copied before OK. A page without material rows has no colours to store and must leave the
    // whole array as it was instead of clearing it.
    const auto colours = GetAppSettings()->pipeColourPerMaterial;
    SetText(*sheet, kLayout, CLayoutOptionsPage::kGridYEdit, "20");
    // A change on another page, which arrives in displayWizardBar: together with the grid units it
    // shows that the empty colour list holds back neither its own page nor the rest of the sheet.
    ControlOf<QCheckBox>(*sheet, kGeneral, 1300)->setChecked(false);
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(GetAppSettings()->pipeLayoutGridYUnits, 20);
    EXPECT_EQ(GetAppSettings()->displayWizardBar, 0);
    EXPECT_EQ(GetAppSettings()->pipeColourPerMaterial, colours);
}

TEST_F(OptionsDlgTest, OkStoresEveryPageAndWritesTheFile)
{
    auto sheet = Sheet();
    ControlOf<QComboBox>(*sheet, kComms, CCommsOptionsPage::kSensorTypeList)->setCurrentIndex(3);
    ControlOf<QCheckBox>(*sheet, kComms, CCommsOptionsPage::kWatchUsbBox)->setChecked(true);
    SetText(*sheet, kDurations, CRecordingDurationsPage::kNameEdits[1], "Trunk Main");
    // The edits count from 0 and the settings from 1, so period edit 3 is read back as
    // periodTime4.
    SetText(*sheet, kDurations, CRecordingDurationsPage::kPeriodEdits[3], "120");
    ControlOf<QRadioButton>(*sheet, kPeaks, CPeakDetectionPage::kThresholdRadio)->click();
    SetText(*sheet, kPeaks, CPeakDetectionPage::kThresholdEdit, "45");
    ControlOf<QComboBox>(*sheet, kPeaks, CPeakDetectionPage::kOutOfBracketsModeList)->setCurrentIndex(0);
    ControlOf<QCheckBox>(*sheet, kCorrelation, 1252)->setChecked(true);
    ControlOf<QCheckBox>(*sheet, kGeneral, 1300)->setChecked(false);
    // The row in the list is not the number stored: row 1 ends up as graph style 0.
    ControlOf<QListWidget>(*sheet, kGraphOptions, CConfigGraphOptionsTabPage::kStyleList)->setCurrentRow(1);
    const QByteArray before = Config();

    ASSERT_TRUE(sheet->OnOK());
    EXPECT_NE(Config(), before);
    CAppSettings& s = *GetAppSettings();
    s.sensorType = s.monitorUsbPorts = s.periodTime4 = s.peakDetectionMethod = s.peakDetectionThreshold = -1;
    s.outOfBracketsEnable = s.popupSignificantCorrelations = s.displayWizardBar = s.correlationGraphStyle = -1;
    // The name is spoilt in memory as well, so finding "Trunk Main" after Reload() shows that it
    // was in the file.
    s.materialNames[1] = "changed in memory only";
    Reload();
    EXPECT_EQ(s.sensorType, 3);
    EXPECT_EQ(s.monitorUsbPorts, 1);
    EXPECT_EQ(s.periodTime4, 120);
    EXPECT_EQ(s.materialNames[1], "Trunk Main");
    EXPECT_EQ(s.GetWordTable()->GetString(48), "Trunk Main") << "word 48 names the duration at once";
    EXPECT_EQ(s.peakDetectionMethod, 0);
    EXPECT_EQ(s.peakDetectionThreshold, 45);
    EXPECT_EQ(s.outOfBracketsEnable, 0);
    EXPECT_EQ(s.popupSignificantCorrelations, 1);
    EXPECT_EQ(s.displayWizardBar, 0);
    EXPECT_EQ(s.correlationGraphStyle, 0) << "the second graph type is a line";
}

TEST_F(OptionsDlgTest, UntouchedPagesKeepWhatTheyCannotShow)
{
    CAppSettings& s = *GetAppSettings();
    // None of these values has a control that can show it as it is; port 40, for one, lies beyond
    // the 32 entries of the port list. They are set before the sheet is built, because that is
    // when the pages read them.
    s.sensorType = 7;
    s.portNumber = 40;
    s.notchFilter = 55;
    s.lowPassFilter = 2048;
    s.correlationGraphStyle = 99;
    s.leakLocationRangeEnable = 5;
    s.jobMeasurementUnits = 4;
    s.measurementUnits = 1;
    s.softwareMode = 3;
    s.useMultiThread = 1;
    s.baudRate = 12345;
    auto sheet = Sheet();
    // A stored value the list does not offer leaves it without a selection, index -1, and not on
    // its first entry. OK then has nothing to store for it, and the 7 survives.
    EXPECT_EQ(ControlOf<QComboBox>(*sheet, kComms, CCommsOptionsPage::kSensorTypeList)->currentIndex(), -1);
    EXPECT_EQ(ControlOf<QComboBox>(*sheet, kComms, CCommsOptionsPage::kPortList)->currentIndex(), -1);
    EXPECT_FALSE(ControlOf<QRadioButton>(*sheet, kGeneral, CGeneralOptionsPage::kMetricRadio)->isChecked());
    EXPECT_FALSE(ControlOf<QRadioButton>(*sheet, kGeneral, CGeneralOptionsPage::kImperialRadio)->isChecked());
    EXPECT_EQ(ControlOf<QComboBox>(*sheet, kDurations, CRecordingDurationsPage::kLowPassList)->currentText(),
              "2000 Hz");
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(s.sensorType, 7);
    EXPECT_EQ(s.portNumber, 40);
    EXPECT_EQ(s.notchFilter, 55);
    // The exception among these values: the list selects the choice nearest to 2048, and OK stores
    // that selection.
    EXPECT_EQ(s.lowPassFilter, 2000) << "the page's own snapping stands";
    EXPECT_EQ(s.correlationGraphStyle, 99);
    EXPECT_EQ(s.leakLocationRangeEnable, 5);
    EXPECT_EQ(s.jobMeasurementUnits, 4);
    EXPECT_EQ(s.measurementUnits, 1);
    EXPECT_EQ(s.softwareMode, 3);
    EXPECT_EQ(s.baudRate, 12345);
    EXPECT_EQ(s.useMultiThread, 0) << "the hidden box is always clear";
}

TEST_F(OptionsDlgTest, LowPassValuesShowAsTheNearestChoiceTheHigherOnATie)
{
    // The choices met here are 1000, 1300, 1500 and 2000 Hz. 1750 is 250 away from both 1500 and
    // 2000 and goes up; 1400 and 1150 are ties as well. 1100 is 100 from 1000 and 200 from 1300,
    // so it goes down, and 500 takes the lowest choice there is.
    const struct {
        int stored;
        const char* shown;
    } rows[] = {{2048, "2000 Hz"}, {1750, "2000 Hz"}, {1400, "1500 Hz"}, {1150, "1300 Hz"},
                {1100, "1000 Hz"}, {500, "1000 Hz"},  {1300, "1300 Hz"}};
    for (const auto& row : rows) {
        GetAppSettings()->lowPassFilter = row.stored;
        // A new sheet for each row, since the page turns the stored value into a selection while
        // it is built.
        auto sheet = Sheet();
        EXPECT_EQ(ControlOf<QComboBox>(*sheet, kDurations, CRecordingDurationsPage::kLowPassList)->currentText(),
                  row.shown)
            << row.stored;
    }
}

TEST_F(OptionsDlgTest, AFailedCheckKeepsTheSheetOnItsPageAndChangesNothing)
{
    // Texts that give no finite float are told apart from numbers out of range. 1e39 is above
    // 3.40282e+38, the largest float, and gets the message for text that is no number. 1e-40 can
    // be read but lies below 1.17549e-38, the smallest normal float, so the range is named. A
    // width may be 0, a marker distance may not.
    const struct {
        const char* name;
        int tab;
        int edit;
        const char* text;
        const char* message;
    } rows[] = {
        {"threshold over 100", kPeaks, CPeakDetectionPage::kThresholdEdit, "150",
         "Please enter an integer between 0 and 100."},
        {"out-of-brackets percent over 100", kPeaks, CPeakDetectionPage::kOutOfBracketsEdit, "101",
         "Please enter an integer between 0 and 100."},
        {"peak width not a number", kPeaks, CPeakDetectionPage::kMidPeakWidthEdit, "wide", "Please enter a number."},
        {"peak width not a number: nan", kPeaks, CPeakDetectionPage::kMidPeakWidthEdit, "nan", "Please enter a number."},
        {"peak width infinite", kPeaks, CPeakDetectionPage::kNormalWidthEdit, "inf", "Please enter a number."},
        {"peak width beyond a float", kPeaks, CPeakDetectionPage::kNormalWidthEdit, "1e39", "Please enter a number."},
        {"peak width below 0", kPeaks, CPeakDetectionPage::kMidPeakWidthEdit, "-0.01",
         "Please enter a number between 0 and 3.40282e+38."},
        {"marker distance of 0", kPeaks, CPeakDetectionPage::kDistanceEdit, "0",
         "Please enter a number between 1.17549e-38 and 3.40282e+38."},
        {"marker distance a denormal", kPeaks, CPeakDetectionPage::kDistanceEdit, "1e-40",
         "Please enter a number between 1.17549e-38 and 3.40282e+38."},
        {"marker distance not a number", kPeaks, CPeakDetectionPage::kDistanceEdit, "-infinity",
         "Please enter a number."},
        {"recording period of 0 s", kDurations, CRecordingDurationsPage::kPeriodEdits[0], "0",
         "Please enter an integer between 1 and 9999."},
        {"recording period over 9999 s", kDurations, CRecordingDurationsPage::kPeriodEdits[2], "10000",
         "Please enter an integer between 1 and 9999."},
    };
    for (const auto& row : rows) {
        const QByteArray before = Config();
        // Kept for the comparison at the end. The sensor picked below is entry 0, or entry 1 when
        // 0 is stored, so it always differs from this value.
        const qint32 sensorType = GetAppSettings()->sensorType;
        auto sheet = Sheet();
        // An earlier page's change must not be stored either.
        ControlOf<QComboBox>(*sheet, kComms, CCommsOptionsPage::kSensorTypeList)->setCurrentIndex(sensorType == 0 ? 1 : 0);
        SetText(*sheet, row.tab, row.edit, row.text);
        ScriptedMessages messages;
        // The script goes up after the sheet is built and expects one box: the checking stops at
        // the first field that fails.
        messages.expectMessage(row.message);
        EXPECT_FALSE(sheet->OnOK()) << row.name;
        // The sheet opens on its first tab, so being on this one means that the failed check
        // brought its page to the front.
        EXPECT_EQ(sheet->Tabs()->currentIndex(), row.tab) << row.name;
        EXPECT_EQ(Config(), before) << row.name;
        // The comms page comes before both pages that fail here. If the sheet stored page by page
        // as it checked, the new sensor type would already be in the settings; all pages have to
        // pass before any of them stores.
        EXPECT_EQ(GetAppSettings()->sensorType, sensorType) << row.name;
    }
}

TEST_F(OptionsDlgTest, CancelLeavesSettingsAndFileAsTheyWere)
{
    const QByteArray before = Config();
    const qint32 outOfBrackets = GetAppSettings()->outOfBracketsEnable;
    auto sheet = Sheet();
    ControlOf<QComboBox>(*sheet, kPeaks, CPeakDetectionPage::kOutOfBracketsModeList)->setCurrentIndex(0);
    ControlOf<QCheckBox>(*sheet, kComms, CCommsOptionsPage::kWatchUsbBox)->setChecked(true);
    // Within the page the mode takes effect at once and disables the percent box, while the
    // settings still hold the old mode until OK.
    EXPECT_FALSE(ControlOf<QLineEdit>(*sheet, kPeaks, CPeakDetectionPage::kOutOfBracketsEdit)->isEnabled());
    sheet->reject();
    EXPECT_EQ(GetAppSettings()->outOfBracketsEnable, outOfBrackets) << "the mode reaches the settings on OK only";
    EXPECT_EQ(GetAppSettings()->monitorUsbPorts, 0);
    EXPECT_EQ(Config(), before);
}

// A database path longer than the program takes (5,004 bytes) is refused at
// start-up with its line, and the default stands in for it for the run.
// Options > OK then writes the configuration file with the user's path in
// its place, not the default: the next run reads it there and says so
// again, and keeps it through its own OK; a path the user then picks is
// theirs from then on.
TEST_F(OptionsDlgTest, OkAfterARefusedPathKeepsTheUsersPathInForceAtTheNextRun)
{
    // The program started by SetUp() has to end first. With its configuration file removed, the
    // next start takes the path from the registry value set below.
    Stop();
    ASSERT_TRUE(QFile::remove(m_folder.filePath(CAppSettings::kConfigFileName)));
    // The slash and 5003 letters make the 5004 bytes that the message names.
    const QByteArray users = "/" + QByteArray(5003, 'd');
    m_registry.setValue(QStringLiteral("Tarvek Technologies"), QStringLiteral("Tidewhirl"), QString(),
                        QStringLiteral("Pipe Materials Database Filename"),
                        tw::settings::RegistryValue::string(users));
    // The default beside the test program stands in, where there is none.
    const QString missingDefault = QStringLiteral("PipeMaterials.db\" does not exist");
    // Both boxes belong to one start and come in this order: first the refusal of the long path,
    // then the notice that the default used in its place is not there.
    m_unexpectedBoxes.expectMessage(QStringLiteral("Database Filename): it is 5004 bytes long"))
        .expectMessage(missingDefault);
    ASSERT_TRUE(Start());
    const QByteArray standIn = GetAppSettings()->pipeMaterialsDatabaseFilename;
    EXPECT_NE(standIn, users);
    ASSERT_TRUE(Sheet()->OnOK());
    // The file ends its strings with a zero byte. Searching with that byte finds the path
    // complete, where a path cut short would not match, and keeps the default from being found as
    // the start of some longer string.
    EXPECT_TRUE(Config().contains(users + '\0')) << "the user's path, not the default";
    EXPECT_FALSE(Config().contains(standIn + '\0'));

    // The first round reads a file written after a refusal in the registry, the second a file
    // written after a refusal in the file itself. The user's path has to come through both.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Stop();
        m_unexpectedBoxes.expectMessage(QStringLiteral("The setting \"Pipe Materials Database Filename\" in ")
                                        + QFileInfo(m_folder.filePath(CAppSettings::kConfigFileName)).absoluteFilePath()
                                        + QStringLiteral(" is 5004 bytes long, longer than the 4095 bytes the "
                                                         "program takes"))
            .expectMessage(missingDefault);
        ASSERT_TRUE(Start());
        EXPECT_EQ(GetAppSettings()->pipeMaterialsDatabaseFilename, standIn);
        ASSERT_TRUE(Sheet()->OnOK());
        EXPECT_TRUE(Config().contains(users + '\0'));
        // Shows that both boxes did come up in this round; an expectation still waiting would mean
        // that the refusal was passed over in silence.
        EXPECT_TRUE(m_unexpectedBoxes.pending().isEmpty());
    }

    auto sheet = Sheet();
    SetText(*sheet, kGeneral, CGeneralOptionsPage::kDatabaseEdit, QStringLiteral("/picked/PipeMaterials.db"));
    ASSERT_TRUE(sheet->OnOK());
    Stop();
    // Only the missing file is announced now. A box about the length would mean that the refused
    // path had been kept in spite of the new one.
    m_unexpectedBoxes.expectMessage(QStringLiteral("/picked/PipeMaterials.db\" does not exist"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetAppSettings()->pipeMaterialsDatabaseFilename, "/picked/PipeMaterials.db");
}

// A path of the configuration file longer than the program takes stands
// refused, and the default in its place. The user then picks that very
// default: types it into the database box, or chooses the default job
// folder with "Browse". OK stores the default the user picked, not the
// refused path: the next run reads the default and refuses nothing.
TEST_F(OptionsDlgTest, TheDefaultPickedWhileALongPathStandsRefusedIsStored)
{
    const QByteArray users = "/" + QByteArray(5003, 'd');
    ASSERT_TRUE(QDir().mkpath(HomeFolder() + QStringLiteral("/Tidewhirl")));
    // A pointer to a member names the setting, so the same steps can write the long path, read the
    // default that replaced it and compare the two after the next start. Each row brings its own
    // way for the user to pick that default.
    const struct
    {
        const char* name;
        QByteArray CAppSettings::*field;
        const char* setting;
        // Picks what the page shows in the path's box.
        std::function<void(COptionsDlg&, const QString& shown)> pick;
    } rows[] = {
        {"the database typed in", &CAppSettings::pipeMaterialsDatabaseFilename, "Pipe Materials Database Filename",
         [](COptionsDlg& sheet, const QString& shown) {
             QLineEdit* box = ControlOf<QLineEdit>(sheet, kGeneral, CGeneralOptionsPage::kDatabaseEdit);
             // The text typed takes the place of the whole selection and leaves the box as it was.
             // The page therefore cannot tell the pick from a change in the text; it has to take
             // note of the typing.
             box->selectAll();
             // One key whose text is the whole path: the key-by-key clicks
             // take ASCII alone, and the default lies in the build's folder.
             QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, shown, Qt::NoModifier);
         }},
        {"the job folder browsed to", &CAppSettings::defaultOpenPath, "Default Open Path",
         [this](COptionsDlg& sheet, const QString& shown) {
             // The folder dialog is answered with the folder already shown, so here too the user
             // confirms the default without any visible change.
             m_unexpectedBoxes.expectFileChoice(tw::ui::FileRequest::Folder, shown);
             static_cast<CGeneralOptionsPage*>(sheet.Page(kGeneral))->OnBrowse();
         }},
    };
    const QString missingDefault = QStringLiteral("PipeMaterials.db\" does not exist");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Stop();
        // Written between Stop() and Start(), so the running program cannot save over it and the
        // next one reads it.
        WriteConfig([&](CAppSettings& settings) { settings.*row.field = users; });
        m_unexpectedBoxes.expectMessage(QStringLiteral("The setting \"%1\" in ").arg(QLatin1String(row.setting)))
            .expectMessage(missingDefault);
        ASSERT_TRUE(Start());
        const QByteArray standIn = GetAppSettings()->*row.field;
        ASSERT_NE(standIn, users);

        auto sheet = Sheet();
        row.pick(*sheet, QFile::decodeName(standIn));
        ASSERT_TRUE(sheet->OnOK());

        Stop();
        // Compared with the start above, the box about the refused setting is missing from the
        // script: the default was stored as the user's own choice, and just the notice about the
        // absent database is left.
        m_unexpectedBoxes.expectMessage(missingDefault);
        ASSERT_TRUE(Start());
        EXPECT_EQ(GetAppSettings()->*row.field, standIn);
        EXPECT_TRUE(m_unexpectedBoxes.pending().isEmpty());
    }
}

// Presses "Find Ports..." and, in the Comms Ports dialog that opens,
// double-clicks the row of `portNumber`, or cancels when it is 0.
void FindPort(COptionsDlg& sheet, int portNumber)
{
    // Stays false if the dialog does not appear, and so makes the last check fail. The timer's
    // function may refer to locals because the click below returns only after the dialog has
    // closed.
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* ports = qobject_cast<CCommsPortsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(ports, nullptr) << "the Comms Ports dialog is up";
        answered = true;
        if (portNumber == 0) {
            ports->reject();
            return;
        }
        QTreeWidget* list = ports->GetList();
        // The dialog lists the ports in order from COM1, so port 7 is the item at index 6.
        QTreeWidgetItem* row = list->topLevelItem(portNumber - 1);
        // The row has to be inside the viewport before its rectangle is taken, or the double click
        // would be sent to a spot where there is no row.
        list->scrollToItem(row);
        list->setCurrentItem(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        // The double click should have closed the dialog by itself. If it did not, this ends the
        // modal loop so that the caller's checks can report the failure.
        if (ports->isVisible())
            ports->reject();
    });
    sheet.Page(kComms)->FindControl<QPushButton>(CCommsOptionsPage::kFindPortsButton)->click();
    EXPECT_TRUE(answered);
}

TEST_F(OptionsDlgTest, FindPortsPutsThePortPickedInTheCommsPortsDialogIntoThePage)
{
    FakeDevices devices;
    PseudoTerminal line;
    // Port 7 leads to the pseudo terminal and the rest comes from the fake device tree, so the
    // dialog finds the same ports on every machine.
    const CPortScanner ports(devices.portMap({{7, line.slavePath()}}), devices.sysfsRoot());
    CAppSettings& s = *GetAppSettings();
    s.portNumber = 2;
    // Saved first, so that the file already holds port 2 and a comparison with it shows nothing
    // but what the sheet does.
    ASSERT_EQ(s.SaveConfig(), 1);
    const QByteArray before = Config();

    // Picking a port and then cancelling the sheet changes nothing.
    auto cancelled = Sheet(nullptr, &ports);
    auto* portList = ControlOf<CPortListBox>(*cancelled, kComms, CCommsOptionsPage::kPortList);
    EXPECT_EQ(portList->SelectedPort(), 2);
    FindPort(*cancelled, 7);
    EXPECT_EQ(portList->SelectedPort(), 7);
    cancelled->reject();
    EXPECT_EQ(s.portNumber, 2);
    EXPECT_EQ(Config(), before);

    // Cancelling the Comms Ports dialog keeps the page's port.
    auto sheet = Sheet(nullptr, &ports);
    portList = ControlOf<CPortListBox>(*sheet, kComms, CCommsOptionsPage::kPortList);
    FindPort(*sheet, 0);
    // The dialog was cancelled this time, which must not clear the page's selection: it is still
    // port 2, as the sheet found it in the settings.
    EXPECT_EQ(portList->SelectedPort(), 2);
    FindPort(*sheet, 7);
    EXPECT_EQ(portList->SelectedPort(), 7);
    EXPECT_EQ(portList->currentText(), "COM7");
    EXPECT_EQ(portList->ImageOf(portList->currentIndex()), CPortListBox::kPresent);
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(s.portNumber, 7);
    s.portNumber = -1;
    Reload();
    EXPECT_EQ(s.portNumber, 7) << "the picked port reaches the file";
}

TEST_F(OptionsDlgTest, PickingUnitsConvertsTheOpenJobsNetworkOnce)
{
    CBellvaneDoc* job = GetCurrentDocument();
    ASSERT_NE(job, nullptr);
    PipeRecord pipe;
    pipe.endA = PipeEnd(QByteArray("1"));
    pipe.endB = PipeEnd(QByteArray("2"));
    pipe.length = 100.0f;
    pipe.soundVelocity = 1000.0f;
    pipe.velocityFromDatabase = 0;
    job->GetPipeNetwork().AddPipe(pipe);
    CAppSettings& s = *GetAppSettings();
    ASSERT_EQ(s.jobMeasurementUnits, CAppSettings::kUnitsMetric);

    auto sheet = Sheet(job);
    ControlOf<QRadioButton>(*sheet, kGeneral, CGeneralOptionsPage::kImperialRadio)->click();
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(s.jobMeasurementUnits, CAppSettings::kUnitsImperial);
    EXPECT_EQ(s.measurementUnits, CAppSettings::kUnitsImperial);
    // One metre is 3.28084 feet, so 100 becomes 328.084 and the velocity of 1000 becomes 3280.84.
    // The tolerances leave room for float rounding.
    EXPECT_NEAR(job->GetPipeNetwork().pipes[0].length, 328.084f, 1e-3f);
    EXPECT_NEAR(job->GetPipeNetwork().pipes[0].soundVelocity, 3280.84f, 1e-2f);

    // Confirming again, and picking the unit already in effect, converts nothing.
    sheet = Sheet(job);
    EXPECT_TRUE(ControlOf<QRadioButton>(*sheet, kGeneral, CGeneralOptionsPage::kImperialRadio)->isChecked());
    ASSERT_TRUE(sheet->OnOK());
    sheet = Sheet(job);
    ControlOf<QRadioButton>(*sheet, kGeneral, CGeneralOptionsPage::kImperialRadio)->click();
    ASSERT_TRUE(sheet->OnOK());
    // A second conversion would have made about 1076.39 of the 328.084. The length is checked
    // after both further rounds, so one conversion too many in either would show.
    EXPECT_NEAR(job->GetPipeNetwork().pipes[0].length, 328.084f, 1e-3f);
}

TEST_F(OptionsDlgTest, PickingUnitsWithoutAJobConvertsNothing)
{
    CAppSettings& s = *GetAppSettings();
    // A job is open in the program, but the sheet is not told of it. Both unit settings still
    // change on OK; there is just no network handed over to convert.
    auto sheet = Sheet(nullptr);
    ControlOf<QRadioButton>(*sheet, kGeneral, CGeneralOptionsPage::kImperialRadio)->click();
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(s.measurementUnits, CAppSettings::kUnitsImperial);
    EXPECT_EQ(s.jobMeasurementUnits, CAppSettings::kUnitsImperial);
    EXPECT_TRUE(GetCurrentDocument()->GetPipeNetwork().pipes.empty());
}

TEST_F(OptionsDlgTest, CommandOptionsTellsTheJobOfChangedPeakAndMarkerSettingsOnly)
{
    CBellvaneDoc* job = GetCurrentDocument();
    ASSERT_NE(job, nullptr);
    auto* recorder = new ViewMessageRecorder;
    job->AddView(recorder);
    constexpr int kReload = 152, kExhaustive = 149, kLayout = 150, kRemark = 151;
    // Each row has a change made as the user would and the messages the job's views must get for
    // it, in order. The threshold alone asks for a reload; a range colour for the three others; a
    // row that touches both kinds for all four, the reload first.
    const struct {
        const char* name;
        std::function<void(COptionsDlg&)> change;
        QList<int> messages;
    } rows[] = {
        {"nothing changed", [](COptionsDlg&) {}, {}},
        {"only a marker background",
         [](COptionsDlg& sheet) {
             ControlOf<CColourSwatch>(sheet, kPeaks, CPeakDetectionPage::kRangeBackground)->SetColour(Qt::green);
         },
         {}},
        {"peak threshold",
         [](COptionsDlg& sheet) { SetText(sheet, kPeaks, CPeakDetectionPage::kThresholdEdit, "59"); },
         {kReload}},
        {"leak range colour",
         [](COptionsDlg& sheet) {
             ControlOf<CColourSwatch>(sheet, kPeaks, CPeakDetectionPage::kRangeColour)->SetColour(Qt::blue);
         },
         {kExhaustive, kLayout, kRemark}},
        {"threshold shown and mid-peak width",
         [](COptionsDlg& sheet) {
             ControlOf<QCheckBox>(sheet, kPeaks, CPeakDetectionPage::kShowThresholdBox)->toggle();
             SetText(sheet, kPeaks, CPeakDetectionPage::kMidPeakWidthEdit, "0.02");
         },
         {kReload, kExhaustive, kLayout, kRemark}},
    };
    for (const auto& row : rows) {
        // The rows share one job and one set of settings, so each change counts against what the
        // row before it stored. The ids are cleared to keep the rows' messages apart.
        recorder->ids.clear();
        QTimer::singleShot(0, [&row] {
            auto* sheet = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            row.change(*sheet);
            EXPECT_TRUE(sheet->OnOK());
        });
        // The command is run instead of calling Sheet(), because the test is about what the job
        // hears when the options are changed through the program.
        ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandOptions));
        EXPECT_EQ(recorder->ids, row.messages) << row.name;
    }
    // Taken out of the job before it is deleted, so that the job is not left with a pointer to a
    // view that no longer exists.
    job->RemoveView(recorder);
    delete recorder;
}

TEST_F(OptionsDlgTest, LineStyleChoicesKeepStylesAndWidthsTogether)
{
    CGraphLineStyleDlg dialog("Line 1", 0, 3, CLineStyleSample::kSolid, 15, 0, {true, true, false});
    dialog.OnSampleClicked(17 + 4); // dash, 1
    EXPECT_EQ(dialog.GetPenStyle(), CLineStyleSample::kDash);
    EXPECT_EQ(dialog.GetLineWidth(), 1) << "a dashed line is one pixel wide";
    dialog.OnSampleClicked(17 + 1); // solid, 2
    EXPECT_EQ(dialog.GetPenStyle(), CLineStyleSample::kSolid);
    EXPECT_EQ(dialog.GetLineWidth(), 2);
    // Colour samples are numbered from 1, palette entries from 0, so sample 13 is entry 12. The
    // samples from 17 on choose a line style and its width together.
    dialog.OnSampleClicked(13);
    EXPECT_EQ(dialog.GetLineColourIndex(), 12);

    CGraphLineStyleDlg background("Background", 7, 0, 0, 0, 1, {true, false, true});
    background.OnSampleClicked(17);
    // The click on a style sample has to be ignored here: this dialog was opened without the
    // choice of a style.
    EXPECT_EQ(background.GetLineWidth(), 0) << "no style may be chosen for the background";
    background.LineGradientBox()->click();
    EXPECT_EQ(background.GetGradientMode(), 2);
    EXPECT_FALSE(background.BackgroundGradientBox()->isChecked()) << "at most one gradient box stays ticked";
}

TEST_F(OptionsDlgTest, GraphColoursPageEditsACopyUntilOk)
{
    // A copy of the whole block, taken before the page is touched. Comparing against it later
    // covers all styles and not just the line that is edited.
    const GraphStyleBlock stored = GetAppSettings()->GetGraphStyles();
    auto sheet = Sheet();
    auto* page = static_cast<CGraphColoursPage*>(sheet->Page(kGraphColours));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CGraphLineStyleDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->OnSampleClicked(10); // palette index 9, blue
        dialog->OnSampleClicked(17 + 5); // dotted
        dialog->accept();
    });
    // The third line: the same offset of 2 leads from its button to its sample and to its place in
    // the arrays of the block. The call returns once the dialog has been accepted.
    page->OnStyleButton(CGraphColoursPage::kFirstLineButton + 2);
    EXPECT_EQ(page->GetBlock().lineColours[2], 9);
    EXPECT_EQ(page->GetBlock().lineStyles[2], CLineStyleSample::kDot);
    EXPECT_EQ(page->FindControl<CLineStyleSample>(CGraphColoursPage::kFirstLineSample + 2)->GetLineColourIndex(), 9);
    EXPECT_EQ(GetAppSettings()->GetGraphStyles(), stored) << "nothing reaches the settings before OK";
    ASSERT_TRUE(sheet->OnOK());
    EXPECT_EQ(GetAppSettings()->GetGraphStyles().lineColours[2], 9);
}

TEST_F(OptionsDlgTest, CommsPageListsEveryPortWithItsState)
{
    const std::array<int, CPortListBox::kPortCount> presence = [] {
        std::array<int, CPortListBox::kPortCount> flags{};
        // The flags count from 0 and the ports from 1, so these two are COM3 and COM7.
        flags[2] = flags[6] = 1;
        return flags;
    }();
    CPortListBox ports;
    // Fill() returns the first USB port that is present and selects the port given last. COM7 is
    // named as USB and is there; COM9 is named too but has no flag, so it keeps its plain text and
    // the absent picture.
    const int firstUsb = ports.Fill(presence, {{7, "Suitcase (1-1)"}, {9, "Absent (1-2)"}}, 3);
    EXPECT_EQ(firstUsb, 7);
    ASSERT_EQ(ports.count(), 32);
    EXPECT_EQ(ports.itemText(6), "Suitcase (1-1) (COM7)");
    EXPECT_EQ(ports.ImageOf(6), CPortListBox::kUsb);
    EXPECT_EQ(ports.itemText(8), "COM9") << "a USB port that is not there shows as absent";
    EXPECT_EQ(ports.ImageOf(8), CPortListBox::kAbsent);
    EXPECT_EQ(ports.ImageOf(2), CPortListBox::kPresent);
    EXPECT_EQ(ports.SelectedPort(), 3);
    // 33 is one past the last port. It clears the selection, which is reported as port 0, and does
    // not leave COM3 selected.
    ports.SelectPort(33);
    EXPECT_EQ(ports.SelectedPort(), 0);
}

}
}
