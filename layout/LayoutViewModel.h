#pragma once

#include <QPoint>
#include <QSize>

class CLoggerMap;
class CPipeNetwork;

// The coordinates of the layout view: layout units, the zoom, the view's
// own scroll positions (in layout units) and the drawing extent. At zoom
// 100 one layout unit is one screen pixel; layout point (x, y) shows at
// client pixel ((x - h) * zoom / 100, (y - v) * zoom / 100).
class CLayoutViewModel
{
public:
    static constexpr int kDefaultExtentWidth = 2200;
    static constexpr int kDefaultExtentHeight = 2000;

    enum Axis { kHorizontal = 0, kVertical = 1 };
    // Scroll actions of a bar, as the hover window shares them.
    enum ScrollCode {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
    };
    struct ScrollRange
    {
        int minimum = 0;
        int maximum = 0;
        int page = 0;
        bool operator==(const ScrollRange&) const = default;
    };

    int GetZoom() const { return m_zoom; }
    // 100 -> 75 -> 50 -> 100; the scroll positions are held to the new ranges.
    void CycleZoom();
    void SetClientSize(const QSize& size);
    QSize GetClientSize() const { return m_clientSize; }
    void SetExtent(const QSize& extent);
    QSize GetExtent() const { return m_extent; }

    int GetScrollPosition(Axis axis) const { return axis == kHorizontal ? m_scroll.x() : m_scroll.y(); }
    QPoint GetScrollPositions() const { return m_scroll; }
    // Held inside the bar's range, as the window system holds a bar's thumb.
    void SetScrollPosition(Axis axis, int position);

    // The part of the extent that the client area shows along an axis.
    int VisibleLayoutUnits(Axis axis) const;
    // Minimum 0, maximum r + r/20 - 1 and page r/20, with r the extent less
    // what is visible; r not positive leaves no room to scroll.
    ScrollRange GetScrollRange(Axis axis) const;
    // The furthest position a bar's thumb reaches: its maximum less a page
    // and one, as the window system holds a thumb.
    int LastReachablePosition(Axis axis) const;
    // Applies a bar's action; true when the position moved.
    bool ScrollByCode(Axis axis, int code, int position = 0);
    // Scrolls so that the layout point is in the middle of the client area.
    void CentreOn(const QPoint& point);

    // Where a drag near the client area's edges scrolls: within `band`
    // pixels of the top 0 (up), right 1, bottom 2, left 3, the last of these
    // that holds the point winning; -1 inside, or outside the area.
    static int AutoScrollDirection(const QSize& client, const QPoint& point, int band);

    QPoint ClientToLayout(const QPoint& client) const;
    QPoint LayoutToClient(const QPoint& layout) const;
    // The client area in layout units, at the scroll positions.
    QSize ClientSizeInLayoutUnits() const;

    // Without a background: at least 2200 x 2000, and a tenth more than the
    // furthest join or placed logger.
    static QSize DefaultExtent(const CPipeNetwork& network, const CLoggerMap& loggers);
    // A background picture's pixels times its percentages.
    static QSize PictureExtent(const QSize& pixels, int horizontalPercent, int verticalPercent);

private:
    void ClampScrollPositions();

    int m_zoom = 100;
    QSize m_clientSize;
    QSize m_extent{kDefaultExtentWidth, kDefaultExtentHeight};
    QPoint m_scroll;
};
