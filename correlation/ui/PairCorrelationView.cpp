/*
 * Computes an auto-spectrum for the loggers that hold a recording under the window's key and draws
 * each as a chart series. OnCreate and Recalculate choose a logger by setting m_currentLogger and
 * m_recording; CorrelateAndPlot works on those two members and hands its result to
 * AddSpectrumSeries. Resolution, overlap, window type and filter live in the progress dialog's
 * worker, and ExchangeData carries them to and from the frame's bar. OnCreate has to run before a
 * zoom command or Recalculate, since it creates the chart.
 */
#include "correlation/ui/PairCorrelationView.h"

#include "common/WordTable.h"
#include "correlation/ui/AutoSpectrum.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/PairCorrelationChart.h"
#include "correlation/ui/PairCorrelationFrame.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int kLineGraph = 0;
constexpr int kAddSeriesFailed = 2;

QString Word(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

}

CPairCorrelationView::CPairCorrelationView(CBellvaneDoc* document, const QByteArray& recordingKey)
    : m_document(document), m_recordingKey(recordingKey), m_progressDialog(tw::correlation::MakeSpectrumDialog())
{
    // The chart does not exist yet: the handlers capture this and read m_chart when they run, not
    // when they are registered.
    RegisterCommands();
}

// Defined here because the unique_ptr needs the complete progress dialog type, which the header
// only declares.
CPairCorrelationView::~CPairCorrelationView() = default;

CPairCorrelationFrame* CPairCorrelationView::GetFrame() const
{
    return m_frame;
}

void CPairCorrelationView::RegisterCommands()
{
    onCommand(kCommandZoomX, [this] { m_chart->ToggleZoomX(); });
    onCommand(kCommandZoomY, [this] { m_chart->ToggleZoomY(); });
    onCommand(kCommandZoomXY, [this] { m_chart->ToggleZoomXY(); });
    onCommand(kCommandZoomOut, [this] { m_chart->ZoomOut(); });
    onCommand(kCommandZoomFull, [this] { m_chart->ZoomFull(); });
    onCommand(kCommandLastShownLogger, [this] { m_chart->SelectLastShownSeries(); });
    onUpdateCommand(kCommandZoomX, [this](tw::commands::CommandState& state) { state.setCheck(m_chart->OnUpdateZoomX()); });
    onUpdateCommand(kCommandZoomY, [this](tw::commands::CommandState& state) { state.setCheck(m_chart->OnUpdateZoomY()); });
    onUpdateCommand(kCommandZoomXY,
                    [this](tw::commands::CommandState& state) { state.setCheck(m_chart->OnUpdateZoomXY()); });
    // The last logger may lie beyond the panes shown: the command is offered
    // whenever the chart holds more than one logger, however many panes show.
    onUpdateCommand(kCommandLastShownLogger, [this](tw::commands::CommandState& state) {
        state.enable(m_chart && m_chart->SeriesSlots().size() > 1);
    });
}

void CPairCorrelationView::OnCreate(CPairCorrelationFrame* frame)
{
    // Stored before the loop, because CorrelateAndPlot takes the band from the frame.
    m_frame = frame;
    m_chart = new CPairCorrelationChart(this, this);
    // Kept hidden until the series, shown count and graph type are set.
    m_chart->hide();
    m_chart->setGeometry(0, 0, 750, 400);
    int count = 0;
    if (m_document) {
        CLoggerIterator loggers(m_document->GetLoggerMap());
        QByteArray id;
        for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
            m_recording = logger->GetRecording(m_recordingKey);
            if (!m_recording)
                continue;
            m_currentLogger = id;
            CorrelateAndPlot();
            ++count;
        }
    }
    // The list runs to its argument plus one, hence the minus one: three recordings pass 2 and
    // offer "1" to "3".
    m_frame->FillGraphCountList(count - 1);
    m_frame->RefillLoggerCombo();
    m_chart->SetShownCount(m_frame->GetGraphCount());
    m_chart->SetGraphType(kLineGraph);
    // The spectra above ran with the settings the worker already had; the bar now shows those same
    // settings.
    ExchangeData(false);
    m_chart->show();
}

bool CPairCorrelationView::CorrelateAndPlot()
{
    std::vector<float> spectrum;
    const FrequencyBand band = m_frame ? m_frame->GetBand() : FrequencyBand(0, 2400);
    // A run that finishes but yields no values is treated like a failed one.
    if (tw::correlation::RunAutoSpectrum(*m_progressDialog, m_recording, band, spectrum) != kCorrelationDone ||
        spectrum.empty()) {
        // Another logger's spectrum must never be drawn under this one's name.
        tw::ui::messageService().showMessage(
            QCoreApplication::applicationName(),
            tw::text::decodeCp1252(tw::text::formatChecked(tw::correlation::WordBytes(kWordNoSpectrum), {m_currentLogger})),
            tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning, this);
        return false;
    }
    return AddSpectrumSeries(m_currentLogger, std::move(spectrum));
}

void CPairCorrelationView::ScaleToPercent(std::vector<float>& values)
{
    // Starting at 0 means an empty or wholly negative spectrum also ends in the branch that avoids
    // dividing by zero.
    float largest = 0.0f;
    for (float value : values)
        largest = std::max(largest, value);
    if (largest <= 0.0f) {
        std::fill(values.begin(), values.end(), 0.0f);
        return;
    }
    // Values 1, 4, 2 have the largest 4, so the factor is 25 and they become 25, 100, 50.
    const float scale = 100.0f / largest;
    for (float& value : values)
        value *= scale;
}

// Takes the spectrum by value because it is scaled in place and then moved into the series.
// m_recording must still be the recording it came from, as the frequency axis is derived from it.
bool CPairCorrelationView::AddSpectrumSeries(const QByteArray& loggerId, std::vector<float> spectrum)
{
    auto series = std::make_shared<CChartSeries>(XKindIndex, Word(kWordSpectrum));
    CPairCorrelationChart::SetLoggerId(*series, loggerId);
    series->SetUnits(Word(kWordNoUnits));
    ChartSeriesData& data = series->Data();
    ScaleToPercent(spectrum);
    data.values = std::move(spectrum);
    data.count = int(data.values.size());
    // Fixed limits fit every series, since scaling has put the largest value at 100 or flattened
    // the curve to 0.
    data.yMax = 100.0f;
    data.yMin = 0.0f;
    data.firstValue = 0.0f;
    const float sampleRate = m_recording ? float(m_recording->params.sampleFrequency) : 0.0f;
    // The axis ends at half the sample rate: a 4800 Hz recording spans 0 to 2400. Without a
    // recording it ends at 0.
    data.lastValue = sampleRate * 0.5f;
    data.name = QStringLiteral("%1 %2").arg(Word(kWordLogger), tw::text::decodeCp1252(loggerId));
    int slot = -1;
    if (m_chart->AddSeries(series, slot) == kAddSeriesFailed)
        return false;
    m_chart->SetSeriesCapacity(m_chart->GetCurrentSeriesIndex() + 2);
    m_chart->RebuildSeries(slot, true, true);
    m_chart->ZoomFull();
    return true;
}

void CPairCorrelationView::Recalculate()
{
    // Read first so that the worker has the new settings before the run; this happens even when no
    // series is current.
    ExchangeData(true);
    m_chart->EnableDrawing(false);
    if (const CChartSeries* current = m_chart->GetSeries()) {
        m_currentLogger = CPairCorrelationChart::LoggerIdOf(*current);
        // The search loop stops as soon as m_recording is set, so a recording left from an earlier
        // run would keep it from starting.
        m_recording.reset();
        if (m_document) {
            CLoggerIterator loggers(m_document->GetLoggerMap());
            QByteArray id;
            for (CLoggerData* logger = loggers.GetFirst(id); logger && !m_recording; logger = loggers.GetNext(id)) {
                if (id == m_currentLogger)
                    m_recording = logger->GetRecording(m_recordingKey);
            }
        }
        // The old curve goes before the run, so a failed run leaves no curve computed with the
        // former settings. Drawing is off meanwhile.
        m_chart->RemoveCurrentSeries();
        CorrelateAndPlot();
    }
    m_chart->EnableDrawing(true);
    m_chart->Redraw();
}

// The band is not exchanged with the worker here; CorrelateAndPlot asks the frame for it at each
// run.
void CPairCorrelationView::ExchangeData(bool read)
{
    if (!m_frame)
        return;
    CCorrelationWorker& worker = m_progressDialog->GetWorker();
    if (read) {
        m_frame->ExchangeSettings(true);
        worker.SetSegmentSettings(m_frame->GetOverlap(), m_frame->GetWindowType(), m_frame->GetActiveFilter());
        worker.SetMode(m_frame->GetResolution());
        return;
    }
    // The reverse order of reading: the frame's values are set first and ExchangeSettings passes
    // them on last.
    m_frame->SetOverlap(qint16(worker.GetOverlap()));
    m_frame->SetWindowType(worker.GetWindowType());
    m_frame->SetActiveFilter(worker.GetWeighting());
    m_frame->SetResolution(worker.GetMode());
    m_frame->ExchangeSettings(false);
}

void CPairCorrelationView::resizeEvent(QResizeEvent* event)
{
    CCorrelationViewBase::resizeEvent(event);
    // A resize can arrive before OnCreate has made the chart.
    if (m_chart) {
        m_chart->setGeometry(QRect(QPoint(0, 0), event->size()));
        m_chart->show();
        UpdateMinimumHeight();
    }
}

void CPairCorrelationView::UpdateMinimumHeight()
{
    // Raising the minimum can itself cause a resize that leads back here; the comparison ends that
    // once the heights agree.
    if (m_chart && m_chart->IsCreated() && m_chart->MinimumHeight() != minimumHeight())
        setMinimumHeight(m_chart->MinimumHeight());
}
