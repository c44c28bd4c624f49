/*
 * Paints a parcel moving along a dotted track into a pixmap and shows it in the label between two
 * icons. Create sizes and fills the strip and then shows it; the show event paints the current
 * frame and starts the timer, and the hide event stops it. Each tick advances m_frame and paints
 * again. A picture depends only on the frame number and the size, so a resize can repaint without
 * disturbing the count.
 */
#include "comms/ui/TransferAnimationDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// Dialog units: a quarter of the average character width across, an eighth
// of the line height down.
constexpr int kWidthUnits = 188;
constexpr int kHeightUnits = 21;
constexpr int kTrackDots = 9;

// All measures scale with the size: for 20 the sheet is 15 wide and 20 high with a fold of 5. The
// text lines then lie about 8.3, 11.7 and 15 below the top, clear of the fold and of the bottom
// edge.
void DrawParcel(QPainter& painter, const QPointF& centre, double size)
{
    // A sheet of data with a folded corner and three lines of text.
    const double half = size / 2;
    const QRectF sheet(centre.x() - half * 0.75, centre.y() - half, size * 0.75, size);
    const double fold = size * 0.25;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(QColor(50, 60, 80), 1));
    painter.setBrush(QColor(250, 250, 240));
    painter.drawPath(outline);
    painter.drawLine(QPointF(sheet.right() - fold, sheet.top()), QPointF(sheet.right() - fold, sheet.top() + fold));
    painter.drawLine(QPointF(sheet.right() - fold, sheet.top() + fold), QPointF(sheet.right(), sheet.top() + fold));
    painter.setPen(QPen(QColor(70, 110, 190), 1));
    for (int line = 1; line <= 3; ++line) {
        const double y = sheet.top() + fold + line * (sheet.height() - fold) / 4.5;
        painter.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
    }
}

}

CTransferAnimationDlg::CTransferAnimationDlg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CTransferAnimationDlg"));
    m_firstIcon = new QLabel(this);
    m_firstIcon->setObjectName(QString::number(kFirstIconId));
    m_animation = new QLabel(this);
    m_animation->setObjectName(QString::number(kAnimationId));
    // A label otherwise takes its pixmap's size as its minimum, so the last painted frame would
    // keep the layout from making it narrower.
    m_animation->setMinimumSize(1, 1);
    m_secondIcon = new QLabel(this);
    m_secondIcon->setObjectName(QString::number(kSecondIconId));
    for (QLabel* icon : {m_firstIcon, m_secondIcon})
        icon->setFixedSize(kIconSize, kIconSize);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_firstIcon);
    layout->addWidget(m_animation, 1);
    layout->addWidget(m_secondIcon);

    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &CTransferAnimationDlg::NextFrame);
    // An explicitly hidden child stays hidden when its parent is shown, so the strip waits for
    // Create to show it.
    hide();
}

CTransferAnimationDlg::~CTransferAnimationDlg() = default;

bool CTransferAnimationDlg::Create(int x, int y, const QIcon& firstIcon, const QIcon& secondIcon, QWidget* parent)
{
    if (!parent)
        return false;
    // Qt hides a widget whose parent changes, so the show() below is needed even for a strip that
    // was visible before.
    if (parentWidget() != parent)
        setParent(parent);
    setFixedSize(StripSize(parent->font()));
    move(x, y);
    m_firstIcon->setPixmap(firstIcon.pixmap(kIconSize, kIconSize));
    m_secondIcon->setPixmap(secondIcon.pixmap(kIconSize, kIconSize));
    m_frame = 0;
    show();
    return true;
}

// Multiplies before dividing to keep the integer rounding small. An average width of 6 and a
// height of 16 give 282 by 42; a height of 12 gives 31, which is raised to 32 so that the icons
// fit.
QSize CTransferAnimationDlg::StripSize(const QFont& font)
{
    const QFontMetrics metrics(font);
    return {kWidthUnits * metrics.averageCharWidth() / 4,
            std::max(kHeightUnits * metrics.height() / 8, int(kIconSize))};
}

void CTransferAnimationDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Painted before the timer starts, since the first tick comes a whole interval later and would
    // leave the track empty or out of date until then.
    ShowFrame();
    m_timer.start();
}

void CTransferAnimationDlg::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void CTransferAnimationDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ShowFrame();
}

void CTransferAnimationDlg::NextFrame()
{
    // Frame 15 is followed by frame 0, so one pass takes 16 times 60, or 960 milliseconds.
    m_frame = (m_frame + 1) % kFrameCount;
    ShowFrame();
}

void CTransferAnimationDlg::ShowFrame()
{
    m_animation->setPixmap(PaintFrame(m_frame, m_animation->size()));
}

QPixmap CTransferAnimationDlg::PaintFrame(int frame, const QSize& size)
{
    // A painter cannot draw on a null pixmap, so an empty size becomes one pixel by one.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = pixmap.width();
    const double middle = pixmap.height() / 2.0;
    const double parcel = std::min(pixmap.height() * 0.8, 20.0);
    // The margin keeps the whole parcel inside the picture at both ends. At 200 by 40 the parcel
    // is 20 high, the margin 12 and the track 176, so the centre runs from 12 in frame 0 to 188 in
    // frame 15. Dividing by kFrameCount - 1 is what lets the last frame reach the end.
    const double left = parcel / 2 + 2;
    const double track = std::max(width - 2 * left, 1.0);
    const double along = left + track * (frame % kFrameCount) / (kFrameCount - 1);

    // The dots the parcel has passed are lit, those ahead are grey.
    painter.setPen(Qt::NoPen);
    // In the same 200 by 40 picture the dots are 22 apart. Frame 5 puts the parcel at about 70.7,
    // so the dots at 12, 34 and 56 are lit and the one at 78 is grey.
    for (int dot = 0; dot < kTrackDots; ++dot) {
        const double x = left + track * dot / (kTrackDots - 1);
        painter.setBrush(x <= along ? QColor(60, 140, 70) : QColor(190, 190, 190));
        painter.drawEllipse(QPointF(x, middle), 2.0, 2.0);
    }
    // Drawn last so that the sheet covers the dots beneath it.
    DrawParcel(painter, QPointF(along, middle), parcel);
    return pixmap;
}
