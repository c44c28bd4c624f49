#pragma once

#include "charts/ui/StyledChart.h"
#include "correlation/CrossCorrelator.h"
#include "document/DataConvert.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CCorrelationProgressDlg;

// A chart pane of the correlation view. It reads the result of the progress
// dialog's worker for its cursor texts, reports the text under the mouse and
// the series the user selects, and, for the side-by-side panes, repeats the
// mouse tool, zooms and series selection on its twin.
class CCorrelationChartPane : public CStyledChart, public CDataConvert
{
public:
    CCorrelationChartPane(CCorrelationProgressDlg* dialog, const ChartOptions& options, QWidget* parent = nullptr);

    // The worker's last result; null before one.
    std::shared_ptr<const CCrossCorrelator> GetResult() const;

    // The pane beside this one (waveforms, spectra); operations of the user
    // on one are repeated on the other.
    void SetTwin(CCorrelationChartPane* twin) { m_twin = twin; }
    CCorrelationChartPane* GetTwin() const { return m_twin; }

    // The cursor text at the last mouse position in the plot.
    const QString& GetCursorText() const { return m_cursorText; }
    // The cursor text of a point of the current series; empty by default.
    virtual QString CursorText(int pointIndex) const;

    // Told of the user's choices; the view sets them.
    std::function<void(const QString&)> onCursorText;
    std::function<void(CCorrelationChartPane*)> onSeriesSelected;

    void SetMouseTool(int tool) override;
    void ZoomTo(ChartX xMin, ChartX xMax, float yMin, float yMax, bool flag = false) override;
    void ZoomOut() override;
    void ZoomFull() override;
    void OnSeriesSelected() override;
    void OnCursorValue(int slot, float value, const QString& valueFormat, bool found, const ChartSeriesData* data,
                       int sampleIndex) override;

    // The real x of a point of the current series.
    double PointValue(int pointIndex) const;

protected:
    // Runs `operation` on the twin once, never back again.
    void OnTwin(const std::function<void(CCorrelationChartPane&)>& operation);
    // Formats a length, delay or frequency through the document's conversions.
    static QString Text(const QByteArray& bytes);

    QPointer<CCorrelationProgressDlg> m_dialog;

private:
    CCorrelationChartPane* m_twin = nullptr;
    bool m_repeating = false;
    QString m_cursorText;
};
