#pragma once

#include "charts/ChartSeries.h"
#include "platform/docview/View.h"
#include "platform/print/Printable.h"

#include <QPointer>

#include <memory>

class CBellvaneDoc;
class CTemperatureChart;
class CTemperatureFrame;
class CTemperatureLog;
class QLabel;

// The view of the temperature window: a chart of every logger's temperature
// log, one series per logger, against the time each reading was taken. It
// prints the chart on one page.
class CTemperatureView : public tw::docview::View, public tw::print::Printable
{
    Q_OBJECT

public:
    // Word-table texts: the series' units and the word before each logger ID.
    static constexpr int kWordUnits = 422;
    static constexpr int kWordLogger = 230;
    // Shown in place of the chart's series when no logger has readings.
    static constexpr int kWordNoTemperatures = 712;
    static constexpr char kValueFormat[] = "%.2f";

    explicit CTemperatureView(CBellvaneDoc* document, QWidget* parent = nullptr);
    ~CTemperatureView() override;

    CTemperatureChart* GetChart() const { return m_chart; }
    void SetFrame(CTemperatureFrame* frame);

    // One series of a logger's temperature log: readings `interval` minutes
    // apart (a minute when not positive), the last one a step before the end
    // time.
    static std::shared_ptr<CChartSeries> MakeSeries(const CTemperatureLog& log, const QByteArray& loggerId);

    // Reports of the chart, shown in the frame's status bar.
    void OnChartCursorMove(ChartX x);
    void OnChartCursorValue(int slot, float value, const QString& valueFormat, bool found);
    void OnChartSeriesSelected();

    int beginPrinting(QPainter& painter, QPrinter& printer) override;
    void printPage(QPainter& painter, QPrinter& printer, const tw::print::PrintInfo& info) override;

private:
    // Adds the series of every logger with readings; returns how many.
    int AddLoggerSeries();

    QPointer<CBellvaneDoc> m_document;
    QPointer<CTemperatureFrame> m_frame;
    CTemperatureChart* m_chart; // child of the view
    QLabel* m_noReadings;       // child of the view
};
