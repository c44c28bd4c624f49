/*
 * Builds the pair correlation window and passes user actions between its bars, toolbar, view and
 * chart. Create must run before the other methods are of use: it makes the toolbar and both bars,
 * puts the view between them and lets the view do its work. Commands from the toolbar go to the
 * view, while the logger and graph-count choices act on the view's chart. The chart in turn writes
 * its cursor read-outs into the settings bar. One of the two bars is visible at a time, and
 * m_settingsBarShown records which.
 */
#include "correlation/ui/PairCorrelationFrame.h"

#include "common/ResourceIcon.h"
#include "common/WordTable.h"
#include "correlation/ui/BandEdit.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/JobWindowClose.h"
#include "correlation/ui/JobWindowOpen.h"
#include "correlation/ui/LoggerToolBar.h"
#include "correlation/ui/PairCorrelationChart.h"
#include "correlation/ui/PairCorrelationView.h"
#include "correlation/ui/NumberCombo.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ScrolledBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tw::correlation;

namespace {

constexpr int kWindowIcon = 159;

// The entries go by position, so their order must match the members of CommandIds. The view's own
// ids are used directly, which lets OnToolBarCommand pass an id on without translating it.
const CLoggerToolBar::CommandIds kToolBarIds{
    32845, CPairCorrelationView::kCommandLastShownLogger, 32846, CPairCorrelationView::kCommandZoomX,
    CPairCorrelationView::kCommandZoomY, CPairCorrelationView::kCommandZoomXY, CPairCorrelationView::kCommandZoomOut,
    CPairCorrelationView::kCommandZoomFull};

constexpr int kCursorGroupId = 1133;
constexpr int kCursorFrequencyLabelId = 1108;
constexpr int kCursorValueLabelId = 1109;

// Stores the control id as the widget's object name and returns the widget, so a control can be
// made, numbered and put into a layout in one expression.
template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

}

// Only makes the view object, without a parent; the widgets around it are built in Create.
CPairCorrelationFrame::CPairCorrelationFrame(CBellvaneDoc* document, const QByteArray& recordingKey,
                                             QWidget* parent)
    : tw::docview::Frame(parent), m_view(new CPairCorrelationView(document, recordingKey)),
      m_recordingKey(recordingKey)
{
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
    m_document = document;
    m_band = FrequencyBand(0, 2400);
    m_settingsBarShown = true;
}

CPairCorrelationFrame::~CPairCorrelationFrame()
{
    // Until Create places the view in the page no widget owns it, so a frame dropped before that
    // has to delete it here. Once m_viewCreated is set, the view is left to its parent widget.
    if (!m_viewCreated)
        delete m_view;
}

QString CPairCorrelationFrame::MakeTitle(const CBellvaneDoc& document, const QByteArray& recordingKey)
{
    return document.MakeUniqueFrameTitle(
        QStringLiteral("%1 ( %2 )").arg(WordText(kTitleWord), tw::text::decodeCp1252(recordingKey)));
}

CPairCorrelationFrame* CPairCorrelationFrame::Open(CBellvaneDoc& document, const QByteArray& recordingKey,
                                                   QMdiArea* area)
{
    return ShowNewJobWindow(new CPairCorrelationFrame(&document, recordingKey), MakeTitle(document, recordingKey),
                            area, QSize(750, 400));
}

bool CPairCorrelationFrame::Create()
{
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new CLoggerToolBar(kToolBarIds, m_client);
    layout->addWidget(m_toolBar);
    m_settingsBar = BuildSettingsBar();
    m_graphTypeBar = BuildSlimBar();
    // Looks controls up in m_settingsBar, so it must follow BuildSettingsBar.
    InitSettingsBar();
    ConnectToolBar();
    // Without a view or a document the frame still gets its client widget, but no page is built,
    // and the caller learns of it from the false result.
    if (!m_view || !m_document) {
        setWidget(m_client);
        return m_viewCreated = false;
    }
    // The docview layer knows the view as the frame's widget; the client
    // widget takes its place and holds the view between the toolbar and the
    // bars.
    SetView(m_view);
    setWidget(m_client);
    // The stretch of 1 gives the page all the height the toolbar leaves. BuildPage moves the view
    // and both bars into the page, so they must exist by now.
    layout->addWidget(BuildPage(), 1);
    m_viewCreated = m_view->IsViewCreated();
    m_view->OnCreate(this);
    m_document->AddView(m_view);
    // The argument asks for the slim bar, so false opens the window with the full settings bar.
    ShowSettingsBar(false);
    return m_viewCreated;
}

QWidget* CPairCorrelationFrame::BuildPage()
{
    // Under the toolbar the view and its bars make one page that scrolls up
    // and down: the view takes what height the bars leave, down to its
    // chart's least, and a lower window scrolls to the rest with one bar.
    auto* pageScroll = new QScrollArea(m_client);
    // No frame, no margins and no horizontal scroll bar: the page should look like part of the
    // window, and only the settings bar scrolls sideways, within its own wrapper.
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setWidgetResizable(true);
    pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(pageScroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // Only the view has a stretch factor, so extra height goes to the chart and the bars keep
    // theirs.
    pageLayout->addWidget(m_view, 1);
    // The settings bar keeps its labels whole and scrolls sideways in a
    // narrow window.
    pageLayout->addWidget(new tw::ui::ScrolledBar(m_settingsBar));
    pageLayout->addWidget(m_graphTypeBar);
    pageScroll->setWidget(page);
    return pageScroll;
}

QWidget* CPairCorrelationFrame::BuildSettingsBar()
{
    auto* bar = Named(new QWidget(m_client), kSettingsBarId);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    auto* switchBars = Named(new QToolButton(bar), kSwitchBarsId);
    switchBars->setText(QStringLiteral("v"));
    // Passing the current state works as a toggle: while the settings bar is shown the argument is
    // true, which asks for the slim bar and clears the flag, so the next click brings the full bar
    // back.
    connect(switchBars, &QToolButton::clicked, this, [this] { ShowSettingsBar(m_settingsBarShown); });
    row->addWidget(switchBars);

    auto* lists = new QGridLayout;
    // Each pair becomes one grid column, label in row 0 and list in row 1, in the order given:
    // resolution takes column 0 and overlap column 2. The texts and choices are filled in later by
    // InitSettingsBar.
    const std::array<std::pair<int, int>, 4> labelled = {{{kResolutionLabelId, kResolutionListId},
                                                          {kWindowTypeLabelId, kWindowTypeListId},
                                                          {kOverlapLabelId, kOverlapListId},
                                                          {kActiveFilterLabelId, kActiveFilterListId}}};
    int column = 0;
    for (const auto& [label, list] : labelled) {
        lists->addWidget(Named(new QLabel(bar), label), 0, column);
        lists->addWidget(Named(new QComboBox(bar), list), 1, column);
        ++column;
    }
    // Each list right under its label, however high the groups beside them.
    lists->setRowStretch(2, 1);
    row->addLayout(lists);

    auto* band = Named(new QGroupBox(bar), kBandGroupId);
    auto* bandLayout = new QGridLayout(band);
    bandLayout->addWidget(Named(new QLabel(band), kUpperLabelId), 0, 0);
    bandLayout->addWidget(Named(new CBandEdit(band), kUpperEditId), 0, 1);
    bandLayout->addWidget(Named(new QLabel(band), kLowerLabelId), 1, 0);
    bandLayout->addWidget(Named(new CBandEdit(band), kLowerEditId), 1, 1);
    row->addWidget(band);

    auto* cursor = Named(new QGroupBox(bar), kCursorGroupId);
    auto* cursorLayout = new QGridLayout(cursor);
    cursorLayout->addWidget(Named(new QLabel(cursor), kCursorFrequencyLabelId), 0, 0);
    cursorLayout->addWidget(Named(new QLabel(cursor), kCursorFrequencyId), 0, 1);
    cursorLayout->addWidget(Named(new QLabel(cursor), kCursorValueLabelId), 1, 0);
    cursorLayout->addWidget(Named(new QLabel(cursor), kCursorValueId), 1, 1);
    row->addWidget(cursor);

    auto* apply = Named(new QPushButton(bar), kApplyId);
    connect(apply, &QPushButton::clicked, this, [this] {
        // The bar is also built for a frame without a view, so the button has to test for one.
        if (m_view)
            m_view->Recalculate();
    });
    row->addWidget(apply);
    row->addStretch(1);
    return bar;
}

QWidget* CPairCorrelationFrame::BuildSlimBar()
{
    auto* bar = Named(new QWidget(m_client), kSlimBarId);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 1, 2, 1);
    // Carries the same id as the button in the settings bar; GetControl tells the two apart by
    // which bar is shown.
    auto* switchBars = Named(new QToolButton(bar), kSwitchBarsId);
    switchBars->setText(QStringLiteral("^"));
    connect(switchBars, &QToolButton::clicked, this, [this] { ShowSettingsBar(m_settingsBarShown); });
    row->addWidget(switchBars);
    row->addStretch(1);
    // Starts hidden, so the two bars are not both visible before ShowSettingsBar makes its choice.
    bar->hide();
    return bar;
}

// Gives the controls their texts from the word table, then their choices, and hides those that do
// not apply to a spectrum.
void CPairCorrelationFrame::InitSettingsBar()
{
    const std::array<std::pair<int, int>, 11> texts = {{{kApplyId, 187},
                                                        {kBandGroupId, 192},
                                                        {kUpperLabelId, 190},
                                                        {kLowerLabelId, 191},
                                                        {kActiveFilterLabelId, 185},
                                                        {kOverlapLabelId, 186},
                                                        {kWindowTypeLabelId, 184},
                                                        {kResolutionLabelId, 183},
                                                        {kCursorGroupId, 193},
                                                        {kCursorFrequencyLabelId, 417},
                                                        {kCursorValueLabelId, 418}}};
    for (const auto& [id, word] : texts) {
        // Labels, buttons and group boxes set their text through different methods, so each id is
        // tried as one type after the other. An id that matches none is skipped.
        if (auto* label = FindControl<QLabel>(m_settingsBar, id))
            label->setText(WordText(word));
        else if (auto* button = FindControl<QPushButton>(m_settingsBar, id))
            button->setText(WordText(word));
        else if (auto* group = FindControl<QGroupBox>(m_settingsBar, id))
            group->setTitle(WordText(word));
    }
    FillChoices();
    // A spectrum is shown as recorded: no window and no weighting to choose.
    for (int id : {kActiveFilterLabelId, kActiveFilterListId, kWindowTypeLabelId, kWindowTypeListId}) {
        // The controls are hidden, not left out, so a lookup by id still finds them. The grid
        // gives hidden columns no room.
        if (QWidget* control = FindControl<QWidget>(m_settingsBar, id))
            control->hide();
    }
}

void CPairCorrelationFrame::ConnectToolBar()
{
    connect(m_toolBar, &CLoggerToolBar::commandTriggered, this, &CPairCorrelationFrame::OnToolBarCommand);
    connect(m_toolBar, &CLoggerToolBar::loggerChosen, this, [this](int entry) { SelectLogger(entry); });
    // The toolbar reports the chosen entry counted from 0, so the first entry stands for one pane.
    connect(m_toolBar, &CLoggerToolBar::graphCountChosen, this, [this](int entry) { SetGraphCount(entry); });
}

QWidget* CPairCorrelationFrame::GetControl(int id) const
{
    // The shown bar is searched first because both bars hold a switch button with the same id. The
    // settings bar is the fallback, so its lists and edits are found even while the slim bar is
    // up.
    if (QWidget* control = FindControl<QWidget>(m_settingsBarShown ? m_settingsBar : m_graphTypeBar, id))
        return control;
    return FindControl<QWidget>(m_settingsBar, id);
}

void CPairCorrelationFrame::ShowSettingsBar(bool slim)
{
    m_settingsBar->setVisible(!slim);
    m_graphTypeBar->setVisible(slim);
    m_settingsBarShown = !slim;
}

void CPairCorrelationFrame::FillGraphCountList(int count)
{
    // Offers one number more than count: a count of 3 gives "1" to "4", and with m_graphCount at 2
    // the entry "2" is selected. If m_graphCount is beyond the list, nothing is selected.
    FillNumberCombo(*m_toolBar->GetGraphCountList(), count + 1, m_graphCount);
}

void CPairCorrelationFrame::SetGraphCount(int index)
{
    // Turns the list index into a number of panes: index 2 means 3. The number is stored even
    // without a chart, so that FillGraphCountList can select it.
    m_graphCount = index + 1;
    if (m_view && m_view->GetChart()) {
        m_view->GetChart()->SetShownCount(index + 1);
        // The legend has a row per shown series.
        m_view->UpdateMinimumHeight();
    }
}

// The position counts in display order, not in series slots. With the order 2, 0, 1, position 0
// selects slot 2.
void CPairCorrelationFrame::SelectLogger(int position)
{
    if (!m_view || !m_view->GetChart())
        return;
    CPairCorrelationChart* chart = m_view->GetChart();
    const std::vector<int>& order = chart->GetDisplayOrder();
    // A position outside the order or a negative slot selects nothing, yet the list is still
    // refilled below, so it goes on matching the chart.
    if (position >= 0 && position < int(order.size()) && order[std::size_t(position)] >= 0)
        chart->SelectSeries(order[std::size_t(position)]);
    RefillLoggerCombo();
}

void CPairCorrelationFrame::RefillLoggerCombo()
{
    if (m_view && m_view->GetChart())
        m_view->GetChart()->FillSeriesCombo(*m_toolBar->GetLoggerList());
}

void CPairCorrelationFrame::SetCursorText1(const QString& text)
{
    // Addresses the settings bar directly, so the read-out stays current while the slim bar is
    // shown. SetCursorText2 does the same.
    if (auto* label = FindControl<QLabel>(m_settingsBar, kCursorFrequencyId))
        label->setText(text);
}

void CPairCorrelationFrame::SetCursorText2(const QString& text)
{
    if (auto* label = FindControl<QLabel>(m_settingsBar, kCursorValueId))
        label->setText(text);
}

void CPairCorrelationFrame::OnToolBarCommand(int commandId)
{
    if (!m_view)
        return;
    m_view->handleCommand(commandId);
    // A zoom command can flip a toggle's checked state, so the buttons are brought up to date
    // after the view has handled it, not before.
    m_toolBar->UpdateButtons(*m_view);
}

void CPairCorrelationFrame::closeEvent(QCloseEvent* event)
{
    // The base class handles the close only if the helper returns true. Otherwise the event is
    // accepted here, which still lets the window close but skips the base handling.
    if (LeaveJobBeforeClosing(m_closing, m_document, m_view))
        tw::docview::Frame::closeEvent(event);
    else
        event->accept();
}
