#include "charts/ui/TemperatureView.h"

#include "charts/ChartTicks.h"
#include "charts/PainterCanvas.h"
#include "charts/ui/TemperatureChart.h"
#include "charts/ui/TemperatureFrame.h"
#include "document/LoggerIterator.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

// Time axes count seconds read as UTC, so a reading is placed at the
// logger's own clock time: its date and time of day taken as UTC.
ChartX WallClockSeconds(const QDateTime& time)
{
    return QDateTime(time.date(), time.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

}

CTemperatureView::CTemperatureView(CBellvaneDoc* document, QWidget* parent)
    : View(parent), m_document(document), m_chart(new CTemperatureChart(this, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_noReadings = new QLabel(Word(kWordNoTemperatures), this);
    m_noReadings->setAlignment(Qt::AlignCenter);
    m_noReadings->setMargin(8);
    m_noReadings->setWordWrap(true);
    layout->addWidget(m_noReadings);
    layout->addWidget(m_chart, 1);
    m_noReadings->setVisible(AddLoggerSeries() == 0);
    // Rebuilding set the full ranges; the chart opens showing all of them.
    m_chart->ZoomFull();
    m_chart->SetGraphType(0);
}

CTemperatureView::~CTemperatureView()
{
    // A view destroyed on its own takes its frame with it.
    if (m_frame)
        m_frame->CloseForLostView();
}

void CTemperatureView::SetFrame(CTemperatureFrame* frame)
{
    m_frame = frame;
}

std::shared_ptr<CChartSeries> CTemperatureView::MakeSeries(const CTemperatureLog& log, const QByteArray& loggerId)
{
    const QString name = Word(kWordLogger) + QLatin1Char(' ') + tw::text::decodeCp1252(loggerId);
    auto series = std::make_shared<CChartSeries>(XKindSeconds);
    ChartSeriesData& data = series->Data();
    const size_t count = std::min(log.samples.size(), static_cast<size_t>(CTemperatureLog::kSamples));
    data.values.assign(log.samples.begin(), log.samples.begin() + static_cast<std::ptrdiff_t>(count));
    data.count = static_cast<int>(count);
    data.name = name;
    data.valueFormat = QString::fromLatin1(kValueFormat);
    data.units = Word(kWordUnits);
    series->MakeValuesFinite();
    if (count > 0) {
        const auto [low, high] = std::minmax_element(data.values.begin(), data.values.end());
        data.yMin = *low;
        data.yMax = *high;
    }
    // Readings are `interval` minutes apart; the log's step in seconds.
    const ChartX step = log.interval > 0 ? ChartX{log.interval} * 60 : 60;
    data.xStep = step;
    data.firstX = WallClockSeconds(log.endTime) - step * data.count;
    data.xOrigin = data.firstX;
    data.xEnd = data.firstX + step * data.count;
    return series;
}

int CTemperatureView::AddLoggerSeries()
{
    if (!m_document)
        return 0;
    int added = 0;
    CLoggerIterator loggers(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger != nullptr; logger = loggers.GetNext(id)) {
        // A logger whose temperatures were never read has no readings to
        // draw: its zeros would chart as days at 0 degrees that never were.
        if (logger->temperatureLog.IsDefaultRecord())
            continue;
        int slot = -1;
        if (m_chart->AddSeries(MakeSeries(logger->temperatureLog, id), slot) == 2)
            continue;
        m_chart->RebuildSeries(slot, true, true);
        ++added;
    }
    return added;
}

void CTemperatureView::OnChartCursorMove(ChartX x)
{
    QString text;
    QString secondText;
    m_chart->FormatX(x, text, secondText);
    if (m_frame)
        m_frame->SetPaneText(CTemperatureFrame::PanePosition, text + QStringLiteral("  ") + secondText);
}

void CTemperatureView::OnChartCursorValue(int slot, float value, const QString& valueFormat, bool found)
{
    if (slot != m_chart->GetCurrentSeriesIndex() || !m_frame)
        return;
    m_frame->SetPaneText(CTemperatureFrame::PaneValue,
                         found ? ChartTicks::FormatReal(valueFormat, value) : QStringLiteral("..."));
}

void CTemperatureView::OnChartSeriesSelected()
{
    if (m_frame)
        m_frame->OnSeriesSelected();
}

int CTemperatureView::beginPrinting(QPainter& /*painter*/, QPrinter& /*printer*/)
{
    return 1;
}

void CTemperatureView::printPage(QPainter& painter, QPrinter& /*printer*/, const tw::print::PrintInfo& info)
{
    // The chart is laid out for its window; the page shows it at that
    // layout, scaled to the page's width (or height, when that is tighter).
    const QSize client = m_chart->ClientSize();
    if (client.isEmpty())
        return;
    const QRect page = info.pageRect;
    const double scale = std::min(static_cast<double>(page.width()) / client.width(),
                                  static_cast<double>(page.height()) / client.height());
    // The painter's origin is already the page's printable corner.
    painter.scale(scale, scale);
    CPainterCanvas canvas(painter);
    m_chart->Redraw(&canvas);
}
