/*
 * Builds the noise energy window around its view: the toolbar on top, the charts in the middle,
 * and below them either the full settings bar or a thin collapsed one. Open makes the frame and
 * Create then fills it, which has to succeed before the window is shown. User input is stored in
 * the frame's fields first, and the view is then told to recalculate, change chart or run a
 * command. The view starts out owned by the frame and passes to the client widget during Create.
 * Closing takes it out of the document once.
 */
#include "correlation/ui/NoiseEnergyFrame.h"

#include "common/ResourceIcon.h"
#include "common/WordTable.h"
#include "correlation/ui/JobWindowClose.h"
#include "correlation/ui/JobWindowOpen.h"
#include "correlation/ui/LoggerToolBar.h"
#include "correlation/ui/NoiseEnergyChart.h"
#include "correlation/ui/NoiseEnergyView.h"
#include "correlation/ui/NumberCombo.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ScrolledBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

constexpr int kWindowIcon = 366;

// The order is that of the fields of CommandIds. The button ids are the view's own command
// numbers, so OnToolBarCommand can pass them on unchanged.
const CLoggerToolBar::CommandIds kToolBarIds{
    32833, CNoiseEnergyView::kCommandLastShownLogger, 32834, CNoiseEnergyView::kCommandZoomX,
    CNoiseEnergyView::kCommandZoomY, CNoiseEnergyView::kCommandZoomXY, CNoiseEnergyView::kCommandZoomOut,
    CNoiseEnergyView::kCommandZoomFull};

// Without a word table each label shows the table's fixed missing text, so the bars can still be
// built.
QString Word(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

// An unsigned whole number as a dialog's integer edit reads it: 0 when the
// text is not one.
std::uint16_t ReadUnsigned16(const QLineEdit& edit)
{
    bool ok = false;
    // The whole text has to be a number: "12a", "-5" and an empty edit all give 0, while " 12 "
    // gives 12.
    const uint value = edit.text().trimmed().toUInt(&ok);
    return ok ? std::uint16_t(value) : 0;
}

// A signed 16-bit whole number at the start of the text ("%hd"); false, with
// the value left alone, when the text does not start with one.
bool ReadSigned16(const QLineEdit& edit, std::int32_t& value)
{
    const QByteArray text = edit.text().toLatin1();
    char* end = nullptr;
    // strtol skips leading blanks and stops at the first character that does not fit, so "12a"
    // gives 12. When it finds no digits, end stays at the start of the text, which tells "abc"
    // from a real 0.
    const long parsed = std::strtol(text.constData(), &end, 10);
    if (end == text.constData())
        return false;
    value = std::int16_t(parsed);
    return true;
}

// The label and the edit both belong to the parent; the caller keeps only a plain pointer to the
// edit.
QLineEdit* AddEdit(QGridLayout& grid, int row, const QString& label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(70);
    grid.addWidget(new QLabel(label, parent), row, 0);
    grid.addWidget(edit, row, 1);
    return edit;
}

}

CNoiseEnergyFrame::CNoiseEnergyFrame(CBellvaneDoc* document, const QByteArray& recordingKey, QWidget* parent)
    : tw::docview::Frame(parent), m_view(new CNoiseEnergyView(document, recordingKey)),
      m_recordingKey(recordingKey), m_document(document)
{
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
}

CNoiseEnergyFrame::~CNoiseEnergyFrame()
{
    // The view belongs to the frame's client widget once created; before,
    // the frame owns it.
    DestroyFrameView();
}

QString CNoiseEnergyFrame::MakeTitle(const CBellvaneDoc& document, const QByteArray& recordingKey)
{
    return document.MakeUniqueFrameTitle(
        QStringLiteral("%1 ( %2 )").arg(QString::fromLatin1(kTitleName), tw::text::decodeCp1252(recordingKey)));
}

// Null when Create fails, since ShowNewJobWindow has then deleted the frame.
CNoiseEnergyFrame* CNoiseEnergyFrame::Open(CBellvaneDoc& document, const QByteArray& recordingKey, QMdiArea* area)
{
    return ShowNewJobWindow(new CNoiseEnergyFrame(&document, recordingKey), MakeTitle(document, recordingKey), area,
                            QSize(kDefaultWidth, kDefaultHeight));
}

bool CNoiseEnergyFrame::Create()
{
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new CLoggerToolBar(kToolBarIds, m_client);
    layout->addWidget(m_toolBar);
    BuildSettingsBar();
    BuildCollapsedBar();
    ConnectToolBar();
    // Without a view or document the client is still given to the frame, but m_viewCreated stays
    // false, so the destructor deletes the view.
    if (!m_view || !m_document) {
        setWidget(m_client);
        return m_viewCreated = false;
    }
    // The docview layer knows the view as the frame's widget; the frame's
    // client widget then takes its place and holds the view between the
    // toolbar and the bars.
    SetView(m_view);
    setWidget(m_client);
    // Index 1 is the place right below the toolbar, and the stretch of 1 lets the view take the
    // spare height.
    layout->insertWidget(1, m_view, 1);
    // The settings bar keeps its labels whole and scrolls sideways in a
    // narrow window.
    layout->addWidget(new tw::ui::ScrolledBar(m_settingsBar));
    layout->addWidget(m_collapsedBar);
    // Set before OnCreate, because the client widget already owns the view. If OnCreate fails,
    // deleting the frame removes the view along with the client, and DestroyFrameView must not
    // delete it as well.
    m_viewCreated = true;
    if (!m_view->OnCreate(this))
        return false;
    // Reached only after OnCreate has succeeded, so a view that failed there is not added to the
    // document here.
    m_document->AddView(m_view);
    EnableBandEdits();
    ShowSettingsBar(false);
    return true;
}

// Deletes the view only while m_viewCreated is false, that is, before the client widget owns it.
// The pointer is cleared, so a second call does nothing.
void CNoiseEnergyFrame::DestroyFrameView()
{
    if (m_view && !m_viewCreated) {
        delete m_view;
        m_view = nullptr;
    }
}

void CNoiseEnergyFrame::BuildSettingsBar()
{
    m_settingsBar = new QWidget(m_client);
    auto* bar = new QHBoxLayout(m_settingsBar);

    m_collapseButton = new QToolButton(m_settingsBar);
    m_collapseButton->setText(QStringLiteral("v"));
    bar->addWidget(m_collapseButton);

    auto* edits = new QGridLayout;
    m_segmentSizeEdit = AddEdit(*edits, 0, Word(476), m_settingsBar);
    m_overlapEdit = AddEdit(*edits, 1, Word(186), m_settingsBar);
    bar->addLayout(edits);

    // Radio buttons exclude each other among those with the same parent. Each pair therefore has
    // its own group box, and a choice in one leaves the other alone.
    auto* displayGroup = new QGroupBox(Word(194), m_settingsBar);
    auto* displayLayout = new QVBoxLayout(displayGroup);
    m_segmentAverage = new QRadioButton(Word(54), displayGroup);
    m_minimumAverage = new QRadioButton(Word(55), displayGroup);
    displayLayout->addWidget(m_segmentAverage);
    displayLayout->addWidget(m_minimumAverage);
    bar->addWidget(displayGroup);

    auto* deriveGroup = new QGroupBox(Word(481), m_settingsBar);
    auto* deriveLayout = new QVBoxLayout(deriveGroup);
    m_sampledData = new QRadioButton(Word(482), deriveGroup);
    m_autoSpectrum = new QRadioButton(Word(483), deriveGroup);
    deriveLayout->addWidget(m_sampledData);
    deriveLayout->addWidget(m_autoSpectrum);
    bar->addWidget(deriveGroup);

    auto* bandEdits = new QGridLayout;
    m_bandLowEdit = AddEdit(*bandEdits, 0, Word(477), m_settingsBar);
    m_bandHighEdit = AddEdit(*bandEdits, 1, Word(478), m_settingsBar);
    bar->addLayout(bandEdits);

    m_applyButton = new QPushButton(Word(187), m_settingsBar);
    bar->addWidget(m_applyButton);
    bar->addStretch(1);

    // Only these two edits are filled here; the radio buttons and the band limits get their values
    // from ExchangeSettings(false).
    m_segmentSizeEdit->setText(QString::number(m_segmentSize));
    m_overlapEdit->setText(QString::number(m_overlap));

    connect(m_applyButton, &QAbstractButton::clicked, this, &CNoiseEnergyFrame::OnApply);
    // The argument means "collapsed", so passing m_fullBarShown flips the bars: true while the
    // full bar shows, which hides it. The expand button passes the same field when it is false and
    // brings the full bar back.
    connect(m_collapseButton, &QAbstractButton::clicked, this, [this] { ShowSettingsBar(m_fullBarShown); });
    // The clicked signal is not emitted by setChecked, so ExchangeSettings(false) can set the
    // radio buttons without redrawing the charts. The numbers 0 and 1 are the values it stores for
    // the same buttons.
    connect(m_segmentAverage, &QAbstractButton::clicked, this, [this] { OnDisplayType(0); });
    connect(m_minimumAverage, &QAbstractButton::clicked, this, [this] { OnDisplayType(1); });
    connect(m_sampledData, &QAbstractButton::clicked, this, [this] { OnDeriveFrom(0); });
    connect(m_autoSpectrum, &QAbstractButton::clicked, this, [this] { OnDeriveFrom(1); });
}

void CNoiseEnergyFrame::BuildCollapsedBar()
{
    m_collapsedBar = new QWidget(m_client);
    auto* bar = new QHBoxLayout(m_collapsedBar);
    bar->setContentsMargins(2, 1, 2, 1);
    m_expandButton = new QToolButton(m_collapsedBar);
    m_expandButton->setText(QStringLiteral("^"));
    bar->addWidget(m_expandButton);
    bar->addWidget(new QLabel(m_collapsedBar), 1);
    m_collapsedBar->hide();
    connect(m_expandButton, &QAbstractButton::clicked, this, [this] { ShowSettingsBar(m_fullBarShown); });
}

void CNoiseEnergyFrame::ConnectToolBar()
{
    connect(m_toolBar, &CLoggerToolBar::commandTriggered, this, &CNoiseEnergyFrame::OnToolBarCommand);
    connect(m_toolBar, &CLoggerToolBar::loggerChosen, this, [this](int entry) { SelectDisplayedSeries(entry); });
    // Entries count from 0 and graphs from 1: the first entry shows one graph.
    connect(m_toolBar, &CLoggerToolBar::graphCountChosen, this, [this](int entry) { SetGraphCount(entry + 1); });
    // Drawing is off while a list is open and comes back on when it closes.
    connect(m_toolBar, &CLoggerToolBar::listPopup, this, [this](bool shown) { SetDrawing(!shown); });
}

QWidget* CNoiseEnergyFrame::GetControl(int id) const
{
    switch (id) {
    case kApply:
        return m_applyButton;
    case kCollapsePicture:
        // Both bars have a button for this one id, and the one on the bar now in use is returned.
        return m_fullBarShown ? m_collapseButton : m_expandButton;
    case kSegmentSizeEdit:
        return m_segmentSizeEdit;
    case kOverlapEdit:
        return m_overlapEdit;
    case kBandLowEdit:
        return m_bandLowEdit;
    case kBandHighEdit:
        return m_bandHighEdit;
    case kSegmentAverageRadio:
        return m_segmentAverage;
    case kMinimumAverageRadio:
        return m_minimumAverage;
    case kSampledDataRadio:
        return m_sampledData;
    case kAutoSpectrumRadio:
        return m_autoSpectrum;
    default:
        return nullptr;
    }
}

void CNoiseEnergyFrame::ShowSettingsBar(bool collapsed)
{
    m_settingsBar->setVisible(!collapsed);
    m_collapsedBar->setVisible(collapsed);
    m_fullBarShown = !collapsed;
}

// Segment size and overlap can be edited when deriving from sampled data (0), the band limits
// otherwise. It reads m_deriveFrom, so it has to be called after that field changes.
void CNoiseEnergyFrame::EnableBandEdits()
{
    const bool segments = m_deriveFrom == 0;
    m_segmentSizeEdit->setEnabled(segments);
    m_overlapEdit->setEnabled(segments);
    m_bandLowEdit->setEnabled(!segments);
    m_bandHighEdit->setEnabled(!segments);
}

void CNoiseEnergyFrame::SetGraphCount(int count)
{
    // Kept even without a view, as FillGraphCountList uses it as the current number.
    m_graphCount = count;
    if (!m_view)
        return;
    // All four charts get the count, including those not visible, so that it still holds after a
    // change of chart.
    for (int index = 0; index < 4; ++index)
        m_view->GetChart(index)->SetShownCount(count);
}

void CNoiseEnergyFrame::FillGraphCountList(int count)
{
    FillNumberCombo(*m_toolBar->GetGraphCountList(), count, m_graphCount);
}

// The entries come from the chart now visible, so the list has to be refilled when another chart
// is shown.
void CNoiseEnergyFrame::RefillLoggerList()
{
    if (m_view)
        m_view->GetVisibleChart()->FillSeriesCombo(*m_toolBar->GetLoggerList());
}

// The position is a place in a chart's display order, not a series index. With the order 2, 0, 1,
// position 0 selects series 2. Each chart is looked up in its own order, and one with no such
// place, or a negative index there, keeps its current series.
void CNoiseEnergyFrame::SelectDisplayedSeries(int position)
{
    if (!m_view)
        return;
    for (int index = 0; index < 4; ++index) {
        CNoiseEnergyChart* chart = m_view->GetChart(index);
        const std::vector<int>& order = chart->GetDisplayOrder();
        if (position >= 0 && position < int(order.size()) && order[std::size_t(position)] >= 0)
            chart->SelectSeries(order[std::size_t(position)]);
    }
    RefillLoggerList();
}

void CNoiseEnergyFrame::SetDrawing(bool on)
{
    if (!m_view)
        return;
    for (int index = 0; index < 4; ++index)
        m_view->GetChart(index)->EnableDrawing(on);
}

// Copies the controls to the fields when saving, and the fields to the controls otherwise. Segment
// size and overlap are not included; OnApply reads those.
void CNoiseEnergyFrame::ExchangeSettings(bool save)
{
    if (save) {
        // If neither button of a pair is checked, the field keeps its value.
        if (m_segmentAverage->isChecked())
            m_displayType = 0;
        else if (m_minimumAverage->isChecked())
            m_displayType = 1;
        if (m_sampledData->isChecked())
            m_deriveFrom = 0;
        else if (m_autoSpectrum->isChecked())
            m_deriveFrom = 1;
        // The results are ignored on purpose of the rule in ReadSigned16: a limit whose text does
        // not start with a number stays as it was.
        ReadSigned16(*m_bandLowEdit, m_band.low);
        ReadSigned16(*m_bandHighEdit, m_band.high);
        return;
    }
    if (m_displayType == 0 || m_displayType == 1)
        (m_displayType == 0 ? m_segmentAverage : m_minimumAverage)->setChecked(true);
    if (m_deriveFrom == 0 || m_deriveFrom == 1)
        (m_deriveFrom == 0 ? m_sampledData : m_autoSpectrum)->setChecked(true);
    m_bandLowEdit->setText(QString::number(std::int16_t(m_band.low)));
    m_bandHighEdit->setText(QString::number(std::int16_t(m_band.high)));
}

void CNoiseEnergyFrame::OnApply()
{
    // Both edits are read anew at each click, and text that is not a whole number reaches
    // Recalculate as 0.
    m_segmentSize = ReadUnsigned16(*m_segmentSizeEdit);
    m_overlap = ReadUnsigned16(*m_overlapEdit);
    if (m_view)
        m_view->Recalculate(m_segmentSize, m_overlap);
}

void CNoiseEnergyFrame::OnDisplayType(int displayType)
{
    m_displayType = displayType;
    if (m_view)
        m_view->ShowVisibleChart();
}

void CNoiseEnergyFrame::OnDeriveFrom(int deriveFrom)
{
    // Stored first, because EnableBandEdits chooses the edits by it.
    m_deriveFrom = deriveFrom;
    EnableBandEdits();
    if (m_view)
        m_view->ShowVisibleChart();
}

void CNoiseEnergyFrame::OnToolBarCommand(int commandId)
{
    if (m_view)
        m_view->handleCommand(commandId);
    // Done after the command, so the buttons show the state it left. Qt has already toggled a
    // checkable button on the click, and the view's answer replaces that check.
    if (m_view)
        m_toolBar->UpdateButtons(*m_view);
}

void CNoiseEnergyFrame::closeEvent(QCloseEvent* event)
{
    // The first close goes on to the base class after the view has left the document. A later one
    // finds m_closing set and is just accepted, without going through the base class again.
    if (LeaveJobBeforeClosing(m_closing, m_document, m_view))
        tw::docview::Frame::closeEvent(event);
    else
        event->accept();
}
