/*
 * Computes, charts and exports the noise energy of one recording key for each logger that holds
 * it. OnCreate has to run first: it makes the charts, then CalculateLogger fills the two
 * calculator lists and the two per-logger charts, and the summary charts and the export are made
 * from those lists. Recalculate runs the kept calculators again and rebuilds the series without
 * going back to the document for recordings. Segment size, overlap, band and the choice of chart
 * live in the frame, and ExchangeData moves them between its controls and its fields.
 */
#include "correlation/ui/NoiseEnergyView.h"

#include "common/AppSettings.h"
#include "common/MessageList.h"
#include "common/WordTable.h"
#include "correlation/NoiseEnergyCalc.h"
#include "correlation/NoiseEnergyExport.h"
#include "correlation/ui/AutoSpectrum.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/NoiseEnergyChart.h"
#include "correlation/ui/NoiseEnergyFrame.h"
#include "document/LoggerIterator.h"
#include "document/TextFormatSupport.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Graph types of the charts: lines for the values along a recording, narrow
// bars for one value per logger.
constexpr int kLineGraph = 0;
constexpr int kNarrowBarGraph = 6;
// The one AddSeries result treated as failure; after any other result the returned slot is used.
constexpr int kAddSeriesFailed = 2;

// The auto-spectrum the band values are taken from covers the whole range a
// logger records.
constexpr FrequencyBand kFullSpectrum(0, 2400);

// Decoded text for labels. Without a word table the missing-text mark stands in, so callers need
// no null check.
QString Word(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

// The same lookup left undecoded: NoSpectrumText joins these bytes and formats the logger ID into
// them first, then decodes the whole once.
QByteArray RawWord(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetString(number) : QByteArray(CWordTable::kMissingText);
}

// The series' y range always takes in 0, so bars and lines stand on the axis.
void SetValueRange(ChartSeriesData& data)
{
    // For no values minmax_element returns two end iterators, which must not be dereferenced,
    // hence the empty tests below. Values 3 and 7 give the range 0 to 7, values -2 and 5 give -2
    // to 5, and values -4 and -1 give -4 to 0.
    const auto [smallest, largest] = std::minmax_element(data.values.begin(), data.values.end());
    data.yMax = data.values.empty() ? 0.0f : std::max(0.0f, *largest);
    data.yMin = data.values.empty() ? 0.0f : std::min(0.0f, *smallest);
}

}

CNoiseEnergyView::CNoiseEnergyView(CBellvaneDoc* document, const QByteArray& recordingKey)
    : m_document(document), m_recordingKey(recordingKey), m_progressDialog(tw::correlation::MakeSpectrumDialog())
{
    // The five zoom ids run without a gap from 32835 to 32839, so one range handler takes them
    // all. RunZoomCommand tells them apart.
    onCommandRange(kCommandZoomX, kCommandZoomFull, [this](int id) { RunZoomCommand(id); });
    // Only the three toggles have a checked state to report; ZoomOut and ZoomFull are plain
    // actions.
    for (int id : {kCommandZoomX, kCommandZoomY, kCommandZoomXY})
        onUpdateCommand(id, [this](tw::commands::CommandState& state) { UpdateZoomCommand(state); });
    onCommand(kCommandLastShownLogger, [this] { m_charts[kSegmentChart]->SelectLastShownSeries(); });
    // Offered whenever chart 1 holds more than one logger, however many
    // panes show: the last logger may lie beyond them.
    onUpdateCommand(kCommandLastShownLogger, [this](tw::commands::CommandState& state) {
        // The charts exist only once CreateCharts has run; an update asked for earlier finds null
        // here and disables the command.
        const CNoiseEnergyChart* chart = m_charts[kSegmentChart];
        state.enable(chart && chart->SeriesSlots().size() > 1);
    });
}

// Defined here and not in the header because the unique_ptr members need the complete calculator
// and dialog types to delete them.
CNoiseEnergyView::~CNoiseEnergyView() = default;

CNoiseEnergyFrame* CNoiseEnergyView::GetFrame() const
{
    return m_frame;
}

void CNoiseEnergyView::CreateCharts()
{
    for (int index = 0; index < int(m_charts.size()); ++index) {
        auto* chart = new CNoiseEnergyChart(this, this);
        chart->hide();
        chart->setGeometry(0, 0, 750, 400);
        // The charts at index 1 and 3 hold one bar per logger; those at 0 and 2 hold one line per
        // logger.
        const bool summary = index == kMinimumChart || index == kBandSummaryChart;
        chart->SetGraphType(summary ? kNarrowBarGraph : kLineGraph);
        m_charts[std::size_t(index)] = chart;
    }
    // The segment and band charts refer to each other, so they can be linked only after the loop
    // has made both.
    m_charts[kSegmentChart]->SetPartner(m_charts[kBandChart]);
    m_charts[kBandChart]->SetPartner(m_charts[kSegmentChart]);
}

bool CNoiseEnergyView::OnCreate(CNoiseEnergyFrame* frame)
{
    // CalculateLogger reads segment size, overlap and band through m_frame, so it must be set
    // before the loop.
    m_frame = frame;
    CreateCharts();
    m_segmentCalculators.clear();
    m_bandCalculators.clear();
    m_loggerCount = 0;
    CMessageList messages;
    if (m_document) {
        CLoggerIterator loggers(m_document->GetLoggerMap());
        QByteArray id;
        for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
            const std::shared_ptr<const CRecording> recording = logger->GetRecording(m_recordingKey);
            // A logger without this key is passed over: it is neither counted nor reported.
            if (!recording)
                continue;
            CalculateLogger(id, logger->header.headerWordI, logger->header.headerByteG, recording, messages);
        }
    }
    messages.ShowAll();
    // Every recording refused: the reasons were shown, and a window of empty
    // charts would add nothing to them.
    if (m_segmentCalculators.empty() && m_bandCalculators.empty() && !messages.Messages().isEmpty())
        return false;
    // A summary takes the minimum of every kept calculator, so it has to wait for the end of the
    // loop. A calculation that failed left no calculator and so gets no bar.
    if (!m_segmentCalculators.empty())
        AddSummarySeries(m_segmentCalculators, *m_charts[kMinimumChart]);
    if (!m_bandCalculators.empty())
        AddSummarySeries(m_bandCalculators, *m_charts[kBandSummaryChart]);
    ExchangeData(false);
    if (m_frame) {
        m_frame->FillGraphCountList(m_frame->GetGraphCount());
        m_frame->RefillLoggerList();
        for (CNoiseEnergyChart* chart : m_charts)
            chart->SetShownCount(m_frame->GetGraphCount());
    }
    // Sets the final pane count, overriding the one filled in above: the number of loggers for a
    // per-logger chart, 1 for a summary chart.
    ShowVisibleChart();
    ExportNoiseEnergy();
    return true;
}

// Does the segment and the band calculation independently: if one fails, the other still gets its
// series and its place in its list. The two lists can therefore differ in length, and an index
// into one must not be used for the other. Failure texts are only collected here; OnCreate shows
// them after the last logger.
void CNoiseEnergyView::CalculateLogger(const QByteArray& loggerId, std::uint16_t calibrationRange,
                                       std::uint8_t calibrationGain,
                                       const std::shared_ptr<const CRecording>& recording, CMessageList& messages)
{
    auto segments = std::make_unique<CNoiseEnergyCalc>(calibrationRange, calibrationGain, recording);
    const int segmentCode = segments->CalcSegments(m_frame->GetSegmentSize(), m_frame->GetOverlap());
    if (segmentCode == CNoiseEnergyCalc::kDone) {
        AddValueSeries(loggerId, *segments, *m_charts[kSegmentChart]);
        // The calculator is kept because the summaries, the export and Recalculate all work from
        // it. The move comes after AddValueSeries, which still needs the object through this
        // pointer.
        m_segmentCalculators.push_back({loggerId, std::move(segments)});
    } else {
        messages.AddUnique(FailureText(*segments, segmentCode));
    }

    std::vector<float> spectrum;
    if (RunAutoSpectrum(recording, spectrum)) {
        auto band = std::make_unique<CNoiseEnergyCalc>(calibrationRange, calibrationGain, recording, &spectrum);
        const int bandCode = band->CalcBand(m_frame->GetBand());
        if (bandCode == CNoiseEnergyCalc::kDone) {
            AddValueSeries(loggerId, *band, *m_charts[kBandChart]);
            m_bandCalculators.push_back({loggerId, std::move(band)});
        } else {
            messages.AddUnique(FailureText(*band, bandCode));
        }
    } else {
        messages.AddUnique(NoSpectrumText(loggerId));
    }

    // Keeps a slot free beyond the current series before the next logger comes: a current index of
    // 0 gives a capacity of 2, an index of 3 gives 5.
    for (CNoiseEnergyChart* chart : m_charts)
        chart->SetSeriesCapacity(chart->GetCurrentSeriesIndex() + 2);
    // Counts the logger even if a calculation failed, so the count can exceed the number of series
    // in a chart.
    ++m_loggerCount;
}

QString CNoiseEnergyView::FailureText(const CNoiseEnergyCalc& calculator, int code) const
{
    const CWordTable* words = GetWordTable();
    if (!words)
        return QString::fromLatin1(CWordTable::kMissingText);
    return tw::text::decodeCp1252(calculator.GetFailureText(code, *words));
}

QString CNoiseEnergyView::NoSpectrumText(const QByteArray& loggerId) const
{
    return tw::text::decodeCp1252(RawWord(kWordCalculationFailed) + "\n\r" +
                                  tw::text::formatChecked(RawWord(kWordNoAutoSpectrum), {loggerId}));
}

bool CNoiseEnergyView::RunAutoSpectrum(const std::shared_ptr<const CRecording>& recording,
                                       std::vector<float>& spectrum)
{
    // Both tests are needed: a run that reports success but delivers no values is treated like a
    // failed one, so no calculator is built on an empty spectrum.
    return tw::correlation::RunAutoSpectrum(*m_progressDialog, recording, kFullSpectrum, spectrum) ==
               kCorrelationDone &&
           !spectrum.empty();
}

bool CNoiseEnergyView::AddValueSeries(const QByteArray& loggerId, const CNoiseEnergyCalc& calculator,
                                      CNoiseEnergyChart& chart)
{
    auto series = std::make_shared<CChartSeries>(XKindIndex);
    ChartSeriesData& data = series->Data();
    series->SetUnits(Word(kWordNoUnits));
    data.values = calculator.GetResults();
    data.count = int(data.values.size());
    SetValueRange(data);
    // The x axis counts values, not time or frequency: 12 results give a range of 0 to 12.
    data.firstValue = 0.0f;
    data.lastValue = float(data.count);
    data.name = QStringLiteral("%1 %2").arg(Word(kWordLogger), tw::text::decodeCp1252(loggerId));
    int slot = -1;
    // AddSeries reports the slot it used, and RebuildSeries needs that slot, so the series cannot
    // be rebuilt before it has been added.
    if (chart.AddSeries(series, slot) == kAddSeriesFailed)
        return false;
    chart.RebuildSeries(slot, true, true);
    chart.ZoomFull();
    return true;
}

// Values and labels are filled in step, so bar i belongs to label i. Three loggers with minima 4,
// 2 and 6 give three bars, an x range of 0 to 3 and a y range of 0 to 6. An empty list gives a
// series without values, which SetValueRange allows for.
bool CNoiseEnergyView::AddSummarySeries(const Calculators& calculators, CNoiseEnergyChart& chart)
{
    auto series = std::make_shared<CChartSeries>(XKindIndex);
    ChartSeriesData& data = series->Data();
    series->SetUnits(Word(kWordNoUnits));
    for (const LoggerCalculator& entry : calculators) {
        data.values.push_back(entry.calculator->GetMinimum());
        data.labelTable.emplace_back(tw::text::decodeCp1252(entry.loggerId), QString());
    }
    data.count = int(data.values.size());
    SetValueRange(data);
    data.firstValue = 0.0f;
    data.lastValue = float(data.count);
    data.name = Word(kWordMinimumAverage);
    int slot = -1;
    if (chart.AddSeries(series, slot) == kAddSeriesFailed)
        return false;
    chart.RebuildSeries(slot, true, true);
    chart.ZoomFull();
    return true;
}

CNoiseEnergyChart* CNoiseEnergyView::GetVisibleChart() const
{
    if (!m_frame)
        return m_charts[kSegmentChart];
    // Derive-from picks the pair of charts and display type the one within it: 1 and 0 give index
    // 2, the band chart; 1 and 1 give index 3, its summary. Any setting other than 1 counts as 0.
    // The sum relies on the order of ChartIndex.
    const int index = (m_frame->GetDeriveFrom() == 1 ? 2 : 0) + (m_frame->GetDisplayType() == 1 ? 1 : 0);
    return m_charts[std::size_t(index)];
}

void CNoiseEnergyView::ShowVisibleChart()
{
    for (CNoiseEnergyChart* chart : m_charts)
        chart->hide();
    CNoiseEnergyChart* visible = GetVisibleChart();
    // Charts start at a fixed 750 x 400, so the chosen one is fitted to the view before it is
    // shown.
    visible->setGeometry(rect());
    visible->show();
    if (!m_frame)
        return;
    // A per-logger chart can have a pane for each logger, while a summary chart holds a single
    // series and needs just one.
    const bool perLogger = visible == m_charts[kSegmentChart] || visible == m_charts[kBandChart];
    const int count = perLogger ? m_loggerCount : 1;
    m_frame->SetGraphCount(count);
    m_frame->FillGraphCountList(count);
    // The logger list names the shown panes, so it follows the pane count.
    m_frame->RefillLoggerList();
}

void CNoiseEnergyView::RemoveAllSeries()
{
    for (CNoiseEnergyChart* chart : m_charts) {
        // Ends on the first negative result, so the removal itself does all the work and the body
        // stays empty.
        while (chart->RemoveCurrentSeries() >= 0) {
        }
    }
}

void CNoiseEnergyView::Recalculate(std::uint16_t segmentSize, std::uint16_t overlap)
{
    // Reads the controls into the frame first, because GetBand below must return what the user has
    // just entered. Segment size and overlap come in as arguments instead.
    ExchangeData(true);
    // Drawing stays off while the charts are emptied and refilled, so half-built states are not
    // painted.
    m_frame->SetDrawing(false);
    RemoveAllSeries();
    const auto showFailure = [this](const CNoiseEnergyCalc& calculator, int code) {
        tw::ui::messageService().showMessage(QCoreApplication::applicationName(), FailureText(calculator, code),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
    };
    for (const LoggerCalculator& entry : m_segmentCalculators) {
        const int code = entry.calculator->CalcSegments(segmentSize, overlap);
        if (code != CNoiseEnergyCalc::kDone)
            showFailure(*entry.calculator, code);
        // The series is added even after a failure, with the values the calculator still holds.
        // Each chart thus keeps one series per calculator, in the same order as before.
        AddValueSeries(entry.loggerId, *entry.calculator, *m_charts[kSegmentChart]);
    }
    for (const LoggerCalculator& entry : m_bandCalculators) {
        const int code = entry.calculator->CalcBand(m_frame->GetBand());
        if (code != CNoiseEnergyCalc::kDone)
            showFailure(*entry.calculator, code);
        AddValueSeries(entry.loggerId, *entry.calculator, *m_charts[kBandChart]);
    }
    AddSummarySeries(m_segmentCalculators, *m_charts[kMinimumChart]);
    AddSummarySeries(m_bandCalculators, *m_charts[kBandSummaryChart]);
    // Drawing has to be on again before the charts are told to redraw.
    m_frame->SetDrawing(true);
    for (CNoiseEnergyChart* chart : m_charts)
        chart->Redraw();
}

void CNoiseEnergyView::ExportNoiseEnergy() const
{
    std::vector<CNoiseEnergyExport::Entry> entries;
    // The entries only borrow the calculators, which stay owned by m_segmentCalculators, so they
    // must not outlive this call.
    for (const LoggerCalculator& entry : m_segmentCalculators)
        entries.push_back({entry.loggerId, entry.calculator.get()});
    const QString path = tw::document::ExportFilePath(QString::fromLatin1(CNoiseEnergyExport::kFileName));
    // Nothing is written when the output path is refused because of the job's own file. Without a
    // document an empty job path is passed.
    if (!tw::document::RefuseOutputOverJob(path, m_document ? m_document->GetPathName() : QString()))
        CNoiseEnergyExport::Write(path, entries);
}

void CNoiseEnergyView::ExchangeData(bool save)
{
    if (m_frame)
        m_frame->ExchangeSettings(save);
}

void CNoiseEnergyView::RunZoomCommand(int id)
{
    // Zooming acts on the visible chart alone; the three hidden ones keep their own zoom.
    CNoiseEnergyChart* chart = GetVisibleChart();
    switch (id) {
    case kCommandZoomX:
        chart->ToggleZoomX();
        break;
    case kCommandZoomY:
        chart->ToggleZoomY();
        break;
    case kCommandZoomXY:
        chart->ToggleZoomXY();
        break;
    case kCommandZoomOut:
        chart->ZoomOut();
        break;
    case kCommandZoomFull:
        chart->ZoomFull();
        break;
    default:
        break;
    }
}

void CNoiseEnergyView::UpdateZoomCommand(tw::commands::CommandState& state)
{
    // Only the X, Y and XY toggles are registered for this handler, so the last branch can only
    // mean XY.
    const CNoiseEnergyChart* chart = GetVisibleChart();
    if (state.id() == kCommandZoomX)
        state.setCheck(chart->OnUpdateZoomX());
    else if (state.id() == kCommandZoomY)
        state.setCheck(chart->OnUpdateZoomY());
    else
        state.setCheck(chart->OnUpdateZoomXY());
}

void CNoiseEnergyView::resizeEvent(QResizeEvent* event)
{
    tw::docview::View::resizeEvent(event);
    for (CNoiseEnergyChart* chart : m_charts) {
        // A resize can arrive before CreateCharts, while the array still holds null pointers.
        // Hidden charts are resized too.
        if (chart)
            chart->setGeometry(QRect(QPoint(0, 0), event->size()));
    }
}
