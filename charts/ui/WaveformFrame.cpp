/*
 * Builds the waveform window and keeps its toolbar, view and status bar in step. Toolbar choices
 * arrive through handlers: commands are passed on to the view, while the two combos change the
 * view's chart directly. After a change the frame reads the chart and the view back to refill the
 * combos, rewrite the duration and update the buttons, so the chart's display order and
 * m_shownCount decide what the window shows. The view is held by a QPointer and tested before use,
 * because it can go before the frame does.
 */
#include "charts/ui/WaveformFrame.h"

#include "charts/ui/RecordingView.h"
#include "charts/ui/WaveformToolBar.h"
#include "charts/ui/WaveformChart.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTarget.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/text/Cp1252.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace {

// The commands UpdateToolbar asks the view about. The two combos are left out, as they have no
// QAction.
constexpr int kToolbarCommands[] = {
    CWaveformToolBar::IdPlay,     CWaveformToolBar::IdStop,     CWaveformToolBar::IdZoomX,
    CWaveformToolBar::IdZoomY,    CWaveformToolBar::IdZoomXY,   CWaveformToolBar::IdZoomOut,
    CWaveformToolBar::IdZoomFull, CWaveformToolBar::IdLastShownSeries, CWaveformToolBar::IdCreateWavFiles,
};

}

CWaveformFrame::CWaveformFrame(CBellvaneDoc& document, const QByteArray& key, QWidget* parent)
    : CJobViewerFrame(&document, parent), m_statusBar(new QStatusBar(this)), m_key(key),
      m_toolBar(new CWaveformToolBar(this))
{
    // Toolbar on top, the view filling the middle, the status bar below.
    auto* layout = qobject_cast<QBoxLayout*>(this->layout());
    // The cast gives null both when the base made no layout and when it made one that is not a box
    // layout.
    if (layout == nullptr) {
        layout = new QVBoxLayout;
        setLayout(layout);
    }
    layout->setSpacing(0);

    m_panes[0] = new QLabel(m_statusBar);
    m_panes[1] = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_panes[0], 1);
    m_statusBar->addPermanentWidget(m_panes[1]);
    // Room for two digits before the point keeps the pane from changing width as the current
    // recording changes.
    m_panes[1]->setMinimumWidth(m_panes[1]->fontMetrics().horizontalAdvance(QStringLiteral("00.0 ") + CWaveformChart::WordText(kWordSeconds)));

    // The handlers are set before the view exists, so they test m_view or call methods that do.
    // While a combo's list is open the chart's drawing is switched off, and closing the list
    // switches it on again.
    m_toolBar->SetHandlers({
        [this](int commandId) { OnToolbarCommand(commandId); },
        [this](bool dropped) {
            if (m_view)
                m_view->GetChart().EnableDrawing(!dropped);
        },
        [this](int position) { OnSeriesChosen(position); },
        [this](int position) { OnCountChosen(position); },
    });

    m_view = new CRecordingView(document, key, *this);
    AttachView(m_view);
    // The stretch can be set only for a widget already in the layout, so this has to follow
    // AttachView. Inserting the toolbar at 0 then puts it above the view.
    layout->setStretchFactor(m_view, 1);
    layout->insertWidget(0, m_toolBar);
    layout->addWidget(m_statusBar);
    SetFrameTitle(tw::text::decodeCp1252(key));
    resize(750, 400);

    WriteDuration();
    FillCountCombo();
    FillSeriesCombo();
    ShowSeries(m_shownCount);
    UpdateToolbar();
}

CWaveformFrame::~CWaveformFrame()
{
    // The handlers capture this frame, while the toolbar is a child deleted later by the base
    // class. Emptying them first keeps a late report from calling into a destroyed frame.
    m_toolBar->SetHandlers({});
    // The view goes with the frame's children; it must not reach back into
    // a frame that is half gone.
    if (m_view)
        m_view->DetachFrame();
}

CWaveformFrame* CWaveformFrame::Open(CBellvaneDoc& document, const QByteArray& key, QMdiArea* area)
{
    // Building the series of a long recording takes a while; the port watch
    // waits until the window stands.
    static const char opening = 0;
    // The address of the static serves as the token that pairs this call with the resume below;
    // its value is not used.
    tw::sound::SuspendDeviceWatch(&opening);
    auto* frame = new CWaveformFrame(document, key);
    if (area)
        area->addSubWindow(frame);
    frame->show();
    tw::sound::ResumeDeviceWatch(&opening);
    return frame;
}

float CWaveformFrame::DurationSeconds(int samples)
{
    // A recording of 40000 samples gives 8.33 seconds, which WriteDuration shows as 8.3. This uses
    // the nominal rate, not the 4801 of the playback cursor.
    return static_cast<float>(samples) * (1.0f / 4800.0f);
}

QString CWaveformFrame::GetDurationText() const
{
    return m_panes[1]->text();
}

void CWaveformFrame::WriteDuration()
{
    const ChartSeriesData* data = m_view ? m_view->GetChart().GetSeriesData() : nullptr;
    const int samples = data ? data->count : 0;
    m_panes[1]->setText(QString::asprintf("%.1f ", double(DurationSeconds(samples))) + CWaveformChart::WordText(kWordSeconds));
}

void CWaveformFrame::FillCountCombo()
{
    QComboBox* combo = m_toolBar->GetCountCombo();
    combo->clear();
    const int seriesCount = m_view ? static_cast<int>(m_view->GetChart().GetDisplayOrder().size()) : 0;
    int held = 0;
    // Negative entries in the display order hold no series. An order of 2, 0, -1, -1 gives held =
    // 2, so the combo offers 1 and 2.
    for (int position = 0; position < seriesCount; ++position) {
        if (m_view->GetChart().GetDisplayOrder()[position] >= 0)
            ++held;
    }
    for (int count = 1; count <= held; ++count)
        combo->addItem(QString::number(count));
    combo->setCurrentIndex(m_shownCount - 1);
}

void CWaveformFrame::FillSeriesCombo()
{
    if (m_view)
        m_view->GetChart().FillSeriesCombo(*m_toolBar->GetSeriesCombo());
}

void CWaveformFrame::OnSeriesChosen(int position)
{
    if (!m_view)
        return;
    CRecordingViewChart& chart = m_view->GetChart();
    // Combo positions are display positions: the chart's choice comes as
    // position 0, where the chosen series now stands.
    const std::vector<int>& order = chart.GetDisplayOrder();
    // A position that is out of range or holds no series leaves the current series as it is, but
    // playback still stops and the texts are still refreshed.
    if (position >= 0 && position < static_cast<int>(order.size()) && order[position] >= 0)
        chart.SelectSeries(order[position]);
    m_view->Stop();
    WriteDuration();
    FillSeriesCombo();
}

void CWaveformFrame::OnCountChosen(int position)
{
    m_shownCount = position + 1;
    m_toolBar->GetCountCombo()->setCurrentIndex(position);
    ShowSeries(m_shownCount);
    // The series combo lists the shown series, so it follows the count.
    FillSeriesCombo();
    UpdateToolbar();
}

void CWaveformFrame::ShowSeries(int count)
{
    if (!m_view)
        return;
    // The x range follows the recordings now shown, the longest of them whole.
    CRecordingViewChart& chart = m_view->GetChart();
    // The order matters: the ranges are worked out for the count just set, and the full zoom then
    // shows those ranges.
    chart.SetShownCount(count);
    chart.RecalcRanges();
    chart.ZoomFull();
}

void CWaveformFrame::OnToolbarCommand(int commandId)
{
    if (m_view)
        m_view->handleCommand(commandId);
    // A click on a checkable button toggles it at once, whatever the view made of the command, so
    // the view's own state is written back.
    UpdateToolbar();
}

void CWaveformFrame::UpdateToolbar()
{
    if (!m_view)
        return;
    for (int commandId : kToolbarCommands) {
        QAction* action = m_toolBar->GetAction(commandId);
        tw::commands::CommandState state(commandId);
        // A command the view does not answer keeps its button as it was. The check mark is touched
        // only when the view has set one, and setChecked does not emit triggered, so no command is
        // run from here.
        if (action == nullptr || !m_view->updateCommand(state))
            continue;
        action->setEnabled(state.enabled());
        if (state.checkSet())
            action->setChecked(state.checked());
    }
}

void CWaveformFrame::focusInEvent(QFocusEvent* event)
{
    Frame::focusInEvent(event);
    if (m_view)
        m_view->setFocus();
}
