/*
 * Waits for the pointer to rest over the layout view, asks what lies there and draws the answer in
 * a small child window. Pointer moves restart a one-second timer; when it fires, OnRest runs the
 * request hook, which is expected to call one of the setters, and the mode set there picks the key
 * text, the size and the painter. ContentSize and the Paint methods work out the same offsets
 * separately, so a change to one needs the same change in the other. While disarmed, the window
 * ignores moves, timer ticks, new content and painting.
 */
#include "layout/ui/HoverInfoWnd.h"

#include "layout/LayoutRenderer.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>

namespace {

QFont HoverFont(bool heavy)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(heavy ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize TextSize(const QString& text, bool heavy)
{
    // Without a wrap flag the 1 by 1 rectangle only anchors the text, so the result is its natural
    // size, with a line for each newline. Tabs are expanded here, so text that may hold them has
    // to be drawn with the same flag.
    return QFontMetrics(HoverFont(heavy))
        .boundingRect(QRect(0, 0, 1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text)
        .size();
}

// A line with a head at each end, each head two 4-pixel strokes at 45°.
void DrawDoubleArrow(QPainter& painter, int left, int right, int y)
{
    painter.drawLine(left, y, right, y);
    painter.drawLines(QList<QLine>{QLine(left, y, left + 3, y - 3), QLine(left, y, left + 3, y + 3), QLine(right, y, right - 3, y - 3),
                       QLine(right, y, right - 3, y + 3)});
}

// The measured box of a text centred between left and right, its top at y.
QRect TextBox(const QString& text, int left, int right, int top)
{
    // Between 23 and 177 a text 40 wide starts at 23 + (154 - 40) / 2 = 80. One wider than the gap
    // sticks out on both sides.
    const QSize size = TextSize(text, false);
    return QRect(QPoint(left + (right - left - size.width()) / 2, top), size);
}

// A pipe of five 1-pixel lines whose bottom line is at `bottom`: blue,
// azure, light blue, azure, blue from the bottom up; the outer lines run a
// pixel shorter at each end.
void DrawSmallPipe(QPainter& painter, int left, int right, int bottom)
{
    const QColor colours[5] = {QColor(0, 0, 255), QColor(0, 128, 255), QColor(0, 192, 255), QColor(0, 128, 255),
                               QColor(0, 0, 255)};
    for (int line = 0; line < 5; ++line) {
        const int inset = (line == 0 || line == 4) ? 1 : 0;
        painter.setPen(colours[line]);
        painter.drawLine(left + inset, bottom - line, right - inset, bottom - line);
    }
}

}

CHoverInfoWnd::CHoverInfoWnd(QWidget* view)
    : QWidget(view)
{
    setObjectName(QStringLiteral("CHoverInfoWnd"));
    hide();
    // Moves with no button down reach the window only with tracking on, and mouseMoveEvent needs
    // them to hide the pop-up when it lies under the pointer.
    setMouseTracking(true);
    m_timer.start(kRestMilliseconds, this);
}

void CHoverInfoWnd::Arm()
{
    m_armed = true;
    m_timer.start(kRestMilliseconds, this);
}

void CHoverInfoWnd::Cancel()
{
    m_timer.stop();
    hide();
    m_armed = false;
}

void CHoverInfoWnd::OnMouseMoved(const QPoint& point)
{
    if (!m_armed)
        return;
    // Both axes must stay under the threshold for a move to be ignored: 4 right and 4 down is, 5
    // right alone is not. The last point moves on only past this test, so a slow drift adds up
    // until it counts.
    if (std::abs(point.x() - m_lastPoint.x()) < kMoveThreshold && std::abs(point.y() - m_lastPoint.y()) < kMoveThreshold)
        return;
    hide();
    m_timer.start(kRestMilliseconds, this);
    m_lastPoint = point;
}

void CHoverInfoWnd::mouseMoveEvent(QMouseEvent* event)
{
    // A move over the pop-up is a move over the view beneath it.
    OnMouseMoved(mapToParent(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CHoverInfoWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId() && m_armed)
        OnRest();
    else
        QWidget::timerEvent(event);
}

// The text that decides whether there is something to show: the first logger of a leak, the
// material of a pipe, the first text otherwise. While it is empty OnRest does not show the pop-up,
// whatever the other fields hold.
QString CHoverInfoWnd::KeyText() const
{
    switch (m_mode) {
    case HoverLeak: return m_leak.loggerA;
    case HoverPipe: return m_pipeTexts[0];
    default: return m_text1;
    }
}

QSize CHoverInfoWnd::ContentSize() const
{
    switch (m_mode) {
    // Leak and pipe pop-ups have a size of their own, made larger when
    // the font's lines need more room than it gives.
    case HoverLeak: {
        const int lineHeight = TextSize(QStringLiteral("0"), false).height();
        const int confidenceBottom = LeakIconTop() + kLeakIconSize + 3 + 3 * lineHeight;
        return QSize(std::max(200, TextSize(m_leak.label, false).width() + 60), std::max(117, confidenceBottom + 2));
    }
    case HoverPipe: {
        const int widest = std::max(TextSize(m_pipeTexts[1], false).width(), TextSize(m_pipeTexts[3], false).width());
        return QSize(std::max({160, TextSize(m_pipeTexts[0], false).width() + 60, widest + 51}),
                     std::max(68, 54 + TextSize(m_pipeTexts[2], false).height() + 4));
    }
    default: break;
    }
    QSize first = TextSize(m_text1, false);
    const QSize second = TextSize(m_text2, m_mode == HoverText);
    // A short identity still gets a column wide enough for the picture.
    if (m_mode == HoverLogger)
        first = first.expandedTo(QSize(TextSize(QStringLiteral("MMMMM"), false).width(), 0));
    const int height = std::max(first.height(), second.height()) + 10;
    return QSize(first.width() + second.width() + 15, m_mode == HoverLogger ? std::max(70, height) : height);
}

void CHoverInfoWnd::OnRest()
{
    // The hook has to run first, as everything below reads the mode and content it sets. Old
    // content is not cleared beforehand, so a hook that finds nothing must set an empty key text,
    // or the last find is shown again.
    if (m_request)
        m_request();
    // Nothing under the pointer: keep waiting.
    if (KeyText().isEmpty())
        return;
    const QSize size = ContentSize();
    // With the pointer at (300, 200) and a size of 200 by 126 the corner is (100, 74). Near the
    // left or top edge it stops at 0, and the pop-up may then cover the pointer.
    const QPoint corner(std::max(0, m_lastPoint.x() - size.width()), std::max(0, m_lastPoint.y() - size.height()));
    setGeometry(QRect(corner, size));
    show();
    raise();
    update();
    // The timer repeats, which is what asks again each second while nothing is found. Once shown,
    // the content stands until a move or Arm starts the timer anew.
    m_timer.stop();
}

void CHoverInfoWnd::SetText(const QString& first, const QString& second)
{
    if (!m_armed)
        return;
    m_mode = HoverText;
    m_text1 = first;
    m_text2 = second;
}

void CHoverInfoWnd::SetLeakInfo(const LeakInfo& info)
{
    if (!m_armed)
        return;
    m_mode = HoverLeak;
    m_leak = info;
    if (info.crossCheck && info.firstAgreement > 0 && info.secondAgreement > 0)
        m_leak.confidenceText += QStringLiteral(" (%1/%2)").arg(info.secondAgreement).arg(info.firstAgreement);
}

void CHoverInfoWnd::SetPipeInfo(const QString& material, const QString& length, const QString& diameter,
                                const QString& velocity)
{
    if (!m_armed)
        return;
    m_mode = HoverPipe;
    m_pipeTexts = {material, length, diameter, velocity};
}

void CHoverInfoWnd::SetLoggerInfo(const QString& identity, const QString& number, const QString& description,
                                  int recordingState)
{
    if (!m_armed)
        return;
    m_mode = HoverLogger;
    m_text1 = identity;
    m_text2 = QStringLiteral("\n") + description;
    m_loggerNumber = number;
    m_recordingState = recordingState;
}

// Between 22 and 178, a leak 25 along a path of 100 stands at 22 + 39 = 61. A distance beyond the
// path is not held back and lands past the end.
int CHoverInfoWnd::MarkerX(int left, int right, float distance, float pathLength)
{
    // A path of no length has its leak at logger A.
    if (!(pathLength > 0))
        return left;
    return left + int(std::lround((right - left) * double(distance) / pathLength));
}

void CHoverInfoWnd::paintEvent(QPaintEvent*)
{
    if (!m_armed)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (m_mode) {
    case HoverText: PaintText(painter); break;
    case HoverLogger: PaintLogger(painter); break;
    case HoverPipe: PaintPipe(painter); break;
    case HoverLeak: PaintLeak(painter); break;
    }
}

void CHoverInfoWnd::PaintText(QPainter& painter)
{
    const QSize first = TextSize(m_text1, false);
    painter.setPen(Qt::black);
    painter.setFont(HoverFont(false));
    painter.drawText(QRect(QPoint(5, 5), first), Qt::TextExpandTabs, m_text1);
    painter.setFont(HoverFont(true));
    painter.drawText(QRect(QPoint(5 + first.width() + 5, 5), TextSize(m_text2, true)), Qt::TextExpandTabs, m_text2);
}

void CHoverInfoWnd::PaintLogger(QPainter& painter)
{
    const int columnWidth = std::max(TextSize(m_text1, false).width(), TextSize(QStringLiteral("MMMMM"), false).width());
    painter.setPen(Qt::black);
    painter.setFont(HoverFont(true));
    const QRect number(0, 2, width(), TextSize(m_loggerNumber, true).height());
    painter.drawText(number, Qt::AlignHCenter | Qt::AlignTop, m_loggerNumber);
    const auto symbol = m_recordingState == 0 ? CLayoutRenderer::LoggerSymbol::NoRecordings
        : m_recordingState == 2              ? CLayoutRenderer::LoggerSymbol::AllRecordings
                                             : CLayoutRenderer::LoggerSymbol::SomeRecordings;
    const QImage& picture = CLayoutRenderer::SymbolImage(symbol);
    const int pictureLeft = 5 + (columnWidth - picture.width()) / 2;
    painter.drawImage(pictureLeft, number.bottom() + 1, picture);
    painter.setFont(HoverFont(false));
    painter.drawText(QRect(5, number.bottom() + 1 + picture.height() + 4, columnWidth, 20), Qt::AlignHCenter | Qt::AlignTop,
                     m_text1);
    painter.drawText(QRect(QPoint(5 + columnWidth + 5, 5), TextSize(m_text2, false)), Qt::TextExpandTabs, m_text2);
}

void CHoverInfoWnd::PaintPipe(QPainter& painter)
{
    const int w = width();
    painter.setPen(Qt::black);
    painter.setFont(HoverFont(true));
    const int materialHeight = TextSize(m_pipeTexts[0], true).height();
    painter.drawText(QRect(5, 2, w - 10, materialHeight), Qt::AlignHCenter | Qt::AlignTop, m_pipeTexts[0]);
    const int bottom = 2 + materialHeight + 18;
    DrawSmallPipe(painter, 40, w - 10, bottom);
    painter.setFont(HoverFont(false));
    painter.setPen(Qt::black);
    const int textHeight = TextSize(m_pipeTexts[1], false).height();
    painter.drawText(QRect(41, bottom - 4 - 13, w - 51, textHeight),
                     Qt::AlignHCenter | Qt::AlignTop, m_pipeTexts[1]);
    painter.drawText(QRect(41, bottom + 4, w - 51, textHeight), Qt::AlignHCenter | Qt::AlignTop, m_pipeTexts[3]);
    // A section of the pipe with its diameter measured across it.
    const QColor navy(0, 0, 128);
    painter.setPen(navy);
    painter.setBrush(navy);
    painter.drawEllipse(QRect(QPoint(5, 15), QPoint(34, 44)));
    painter.setPen(QColor(0, 0, 255));
    painter.drawEllipse(QRect(QPoint(6, 16), QPoint(33, 43)));
    painter.setPen(QColor(0, 128, 255));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(QPoint(7, 17), QPoint(32, 42)));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // The arrow heads stand at (12, 22) and (28, 38), on either side of the section's centre near
    // (20, 30). The line runs on to (44, 54), where the diameter text hangs below its own rule.
    painter.drawLine(12, 22, 44, 54);
    painter.drawLines(QList<QLine>{QLine(12, 22, 12, 26), QLine(12, 22, 16, 22), QLine(28, 38, 28, 34), QLine(28, 38, 24, 38)});
    const QSize diameter = TextSize(m_pipeTexts[2], false);
    painter.drawLine(44, 54, 44 + diameter.width(), 54);
    painter.drawText(QRect(QPoint(44, 54), diameter), Qt::AlignLeft | Qt::AlignTop, m_pipeTexts[2]);
}

int CHoverInfoWnd::LeakIconTop() const
{
    // The 39 pixels under the label hold the path length text and the curve, which PaintLeak
    // places upwards from the icons.
    return 2 + TextSize(m_leak.label, false).height() + 39;
}

void CHoverInfoWnd::PaintLeak(QPainter& painter)
{
    const int w = width();
    const QColor red(255, 0, 0);
    painter.setFont(HoverFont(false));
    painter.setPen(Qt::black);
    const int labelHeight = TextSize(m_leak.label, false).height();
    painter.drawText(QRect(5, 2, w - 10, labelHeight), Qt::AlignHCenter | Qt::AlignTop, m_leak.label);
    const QImage& icon = CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain);
    const QImage small = icon.scaled(kLeakIconSize, kLeakIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int top = LeakIconTop();
    painter.drawImage(5, top, small);
    painter.drawImage(w - 6 - small.width(), top, small);
    // The kept aspect ratio can make the icon narrower than 16, so the pipe's ends use its real
    // width: with 16 in a window of 200, a is 22 and b is 178.
    const int a = 5 + small.width() + 1;
    const int b = w - 6 - small.width();
    const int under = top + small.height();
    const int lineHeight = TextSize(QStringLiteral("0"), false).height();
    painter.drawText(QRect(5, under + 3, w / 2, lineHeight), Qt::AlignLeft | Qt::AlignTop, m_leak.loggerA);
    painter.drawText(QRect(w / 2, under + 3, w / 2 - 5, lineHeight), Qt::AlignRight | Qt::AlignTop, m_leak.loggerB);
    DrawSmallPipe(painter, a, b, under);
    painter.setPen(Qt::black);
    painter.drawText(QRect(a + 1, top - 3 - lineHeight, b - a - 2, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                     m_leak.pathLengthText);
    const int x = MarkerX(a, b, m_leak.distance, m_leak.pathLength);
    // Drawn after the pipe, because the tip shares its bottom row. The pen then stays red for the
    // distances, the arrows and the confidence.
    painter.setPen(red);
    painter.setBrush(red);
    painter.drawPolygon(QPolygon({QPoint(x, under), QPoint(x - 2, under + 4), QPoint(x + 2, under + 4)}));
    const QRect fromA = TextBox(m_leak.distanceFromAText, a + 1, b - 1, under + 3);
    const QRect fromB = TextBox(m_leak.distanceFromBText, a + 1, b - 1, fromA.bottom() + 1);
    painter.drawText(fromA, Qt::AlignLeft | Qt::AlignTop, m_leak.distanceFromAText);
    painter.drawText(fromB, Qt::AlignLeft | Qt::AlignTop, m_leak.distanceFromBText);
    // The upper arrow runs from logger A's end to its text, the lower from its text to logger B's
    // end, so each pairs with one distance.
    DrawDoubleArrow(painter, a + 1, fromA.left() - 2, fromA.bottom());
    DrawDoubleArrow(painter, fromB.right() + 2, b - 2, fromB.bottom());
    painter.drawText(QRect(5, fromB.bottom() + 1, w - 10, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                     m_leak.confidenceText);
    // The correlation curve over the pipe, in the marker's colour.
    if (m_leak.curve.isEmpty())
        return;
    const int span = b - a - 1;
    // With a span of 155, 50 bytes give steps of 3.1 pixels; from 155 bytes on, each step is 1.
    const double step = m_leak.curve.size() < span ? double(span) / m_leak.curve.size() : 1.0;
    QPolygon curve;
    double position = a;
    // Bit 7 moves right before the point is placed; without it the point shares the last x and the
    // curve runs straight up or down. The other bits count rows downwards from 35 above the icons.
    // The position is kept as a fraction so that rounding errors do not add up.
    for (const char byte : m_leak.curve) {
        if (uchar(byte) & 0x80)
            position += step;
        curve << QPoint(int(std::lround(position)), top - 35 + (uchar(byte) & 0x7f));
    }
    painter.setPen(QPen(m_leak.markerColour, 1));
    painter.drawPolyline(curve);
}
