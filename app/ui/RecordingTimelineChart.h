#pragma once

#include "charts/ui/StyledChart.h"

#include <memory>
#include <optional>
#include <vector>

class CTimelineSeries;

// A series of recordings drawn as an on/off signal over time, with the time
// of day of each recording's start below the plot and a cursor at the
// present time that moves on each second. The scheduled recordings dialog
// and the quick recording series dialog show it.
class CRecordingTimelineChart : public CStyledChart
{
public:
    static constexpr int kLabelFontHeight = 12;

    // A time label and the place it is drawn at.
    struct TimeLabel
    {
        QString text;
        ChartRect place;
    };
    // A label before it is placed: its text, its width and the pixel
    // column it is centred on.
    struct LabelSpot
    {
        QString text;
        int width = 0;
        int centre = 0;
    };
    struct TimeLabels
    {
        std::vector<TimeLabel> starts;    // the recordings' starts, left to right
        std::optional<TimeLabel> present; // the time at the cursor, below them
    };
    // Places the time labels in the band below the plot, on two rows of
    // `rowHeight`: the recordings' starts on the first, the present time on
    // the second. A label that would not lie whole inside the band, or a
    // start that would run into the one before it, is left out.
    static TimeLabels PlaceTimeLabels(const std::vector<LabelSpot>& starts, const LabelSpot& present,
                                      const ChartRect& band, int rowHeight);

    explicit CRecordingTimelineChart(QWidget* parent = nullptr);

    // Shows `series` as the chart's one series, laid out anew.
    void ShowTimeline(const std::shared_ptr<CTimelineSeries>& series);
    // Lays the chart out again after the series' schedule changed; blue.
    void RebuildTimeline();
    // Turns the series red once its first recording has begun at `now`;
    // true (and the chart repainted) when the colour changed.
    bool UpdateColour(qint64 now);
    std::shared_ptr<CTimelineSeries> GetTimeline() const { return m_timeline; }

    // Moves the time cursor to `now` and repaints the time below the plot,
    // leaving the rest of the chart as it was drawn.
    void MoveTimeCursor(qint64 now);
    void DrawBottomBand() { update(); }

    // The labels of the recordings' starts that were drawn last, left to right.
    const QStringList& GetDrawnLabels() const { return m_drawnLabels; }
    QString GetTimeText() const;
    // The time labels as the chart is laid out now, where they are drawn.
    TimeLabels GetTimeLabels() const;

protected:
    void PaintBottomBand(CChartDC& dc, const ChartRect& band) override;
    void PaintOverlay(QPainter& painter) override;

private:
    static ChartFont LabelFont();
    static int LabelRowHeight();
    QRgb AxisColour() const;

    std::shared_ptr<CTimelineSeries> m_timeline;
    int m_slot = 0;
    qint64 m_now = 0;
    QStringList m_drawnLabels;
};
