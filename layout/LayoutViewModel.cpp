/*
 * Maps between layout units and client pixels and keeps the two scroll positions valid. Zoom,
 * client size and extent together decide the scroll range, so a change to one of them stores the
 * new value first and then holds both positions to the new range. Bar actions and centring go
 * through the same SetScrollPosition, which has the last word on where the view ends up. Two
 * static helpers work out an extent from the network and loggers or from a picture's size, without
 * touching the object.
 */
#include "layout/LayoutViewModel.h"

#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"

#include <QRect>

#include <algorithm>
#include <cmath>

void CLayoutViewModel::CycleZoom()
{
    m_zoom = m_zoom == 100 ? 75 : m_zoom == 75 ? 50 : 100;
    ClampScrollPositions();
}

void CLayoutViewModel::SetClientSize(const QSize& size)
{
    m_clientSize = size;
    ClampScrollPositions();
}

void CLayoutViewModel::SetExtent(const QSize& extent)
{
    m_extent = extent;
    ClampScrollPositions();
}

void CLayoutViewModel::SetScrollPosition(Axis axis, int position)
{
    // With no room to scroll both bounds are 0, so the view returns to the origin when the whole
    // extent fits.
    position = std::max(GetScrollRange(axis).minimum, std::min(position, LastReachablePosition(axis)));
    (axis == kHorizontal ? m_scroll.rx() : m_scroll.ry()) = position;
}

void CLayoutViewModel::ClampScrollPositions()
{
    SetScrollPosition(kHorizontal, m_scroll.x());
    SetScrollPosition(kVertical, m_scroll.y());
}

int CLayoutViewModel::VisibleLayoutUnits(Axis axis) const
{
    const int pixels = axis == kHorizontal ? m_clientSize.width() : m_clientSize.height();
    return int(std::trunc(100.0 / m_zoom * pixels));
}

CLayoutViewModel::ScrollRange CLayoutViewModel::GetScrollRange(Axis axis) const
{
    const int extent = axis == kHorizontal ? m_extent.width() : m_extent.height();
    const int room = extent - VisibleLayoutUnits(axis);
    if (room <= 0)
        return {};
    // An extent of 2200 with 1000 visible leaves 1200: page 60 and maximum 1259.
    // LastReachablePosition then gives 1259 - 59 = 1200, just where the far edge of the extent
    // meets the edge of the client area.
    return {0, room + room / 20 - 1, room / 20};
}

int CLayoutViewModel::LastReachablePosition(Axis axis) const
{
    const ScrollRange range = GetScrollRange(axis);
    return std::max(range.minimum, range.maximum - std::max(0, range.page - 1));
}

bool CLayoutViewModel::ScrollByCode(Axis axis, int code, int position)
{
    const ScrollRange range = GetScrollRange(axis);
    const int current = GetScrollPosition(axis);
    int next = current;
    switch (code) {
    case kThumbPosition:
    case kThumbTrack: next = position; break;
    case kLineUp: next = current > range.minimum ? current - 1 : current; break;
    case kLineDown: next = current < range.maximum ? current + 1 : current; break;
    case kPageUp: next = current > range.minimum ? std::max(range.minimum, current - range.page) : current; break;
    case kPageDown: next = current < range.maximum ? std::min(range.maximum, current + range.page) : current; break;
    case kTop: next = range.minimum; break;
    case kBottom: next = range.maximum; break;
    default: break;
    }
    // Steps are checked against the bar's maximum, which may lie beyond the last reachable
    // position; SetScrollPosition takes off the excess. At the last reachable position kLineDown
    // therefore moves nothing and the result is false.
    SetScrollPosition(axis, next);
    return GetScrollPosition(axis) != current;
}

void CLayoutViewModel::CentreOn(const QPoint& point)
{
    const int halfWidth = int(std::trunc(100.0 / m_zoom * m_clientSize.width())) / 2;
    const int halfHeight = int(std::trunc(100.0 / m_zoom * m_clientSize.height())) / 2;
    // At zoom 50 a client 1000 pixels wide shows 2000 units, so a point at x 1500 asks for
    // position 500. Near the borders of the extent the position is held and the point lies off the
    // middle.
    SetScrollPosition(kHorizontal, std::max(0, point.x() - halfWidth));
    SetScrollPosition(kVertical, std::max(0, point.y() - halfHeight));
}

int CLayoutViewModel::AutoScrollDirection(const QSize& client, const QPoint& point, int band)
{
    const QRect area(QPoint(0, 0), client);
    const QRect inner = area.adjusted(band, band, -band, -band);
    if (!area.contains(point) || inner.contains(point))
        return -1;
    // Later tests overwrite earlier ones: with a client of 200 x 100 and a band of 10, the corner
    // point (195, 5) first gets 0 and then 1.
    int direction = -1;
    if (point.y() < area.top() + band)
        direction = 0;
    if (point.x() > area.right() - band)
        direction = 1;
    if (point.y() > area.bottom() - band)
        direction = 2;
    if (point.x() < area.left() + band)
        direction = 3;
    return direction;
}

QPoint CLayoutViewModel::ClientToLayout(const QPoint& client) const
{
    // The scroll positions are layout units: they are taken to device
    // units, added, and the sum taken back, as the device mapping does.
    const double scale = m_zoom / 100.0;
    const int x = client.x() + int(std::trunc(m_scroll.x() * scale));
    const int y = client.y() + int(std::trunc(m_scroll.y() * scale));
    // At zoom 75, scroll 100 and client 10 make 75 + 10 = 85 pixels, and 85 / 0.75 rounds to 113.
    return QPoint(int(std::lround(x / scale)), int(std::lround(y / scale)));
}

QPoint CLayoutViewModel::LayoutToClient(const QPoint& layout) const
{
    return QPoint((layout.x() - m_scroll.x()) * m_zoom / 100, (layout.y() - m_scroll.y()) * m_zoom / 100);
}

QSize CLayoutViewModel::ClientSizeInLayoutUnits() const
{
    return QSize(m_clientSize.width() * 100 / m_zoom, m_clientSize.height() * 100 / m_zoom);
}

QSize CLayoutViewModel::DefaultExtent(const CPipeNetwork& network, const CLoggerMap& loggers)
{
    int right = 0;
    int bottom = 0;
    for (const auto& [id, point] : network.joins) {
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        // Coordinates of a logger that is not placed must not enlarge the extent.
        if (!logger->onLayout)
            continue;
        right = std::max(right, logger->x);
        bottom = std::max(bottom, logger->y);
    }
    // A furthest x of 2000 still gives a width of 2200, while 3000 gives 3300.
    return QSize(std::max(kDefaultExtentWidth, right + right / 10), std::max(kDefaultExtentHeight, bottom + bottom / 10));
}

QSize CLayoutViewModel::PictureExtent(const QSize& pixels, int horizontalPercent, int verticalPercent)
{
    horizontalPercent = CPipeNetwork::BoundedBackgroundPercent(horizontalPercent);
    verticalPercent = CPipeNetwork::BoundedBackgroundPercent(verticalPercent);
    return QSize(int(std::trunc(pixels.width() * (horizontalPercent * 0.01))),
                 int(std::trunc(pixels.height() * (verticalPercent * 0.01))));
}
