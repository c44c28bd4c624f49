#include "correlation/ui/PrintGrid.h"

#include "common/DrawingFunctions.h"
#include "common/WordSentence.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "document/DataConvert.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// The logo as the printouts carry it: 816 x 100 pixels in 16 colours.
constexpr int kLogoWidth = 816;
constexpr int kLogoHeight = 100;
constexpr int kFooterTextX = 10;
constexpr int kFooterWeight = 600;

}

CPrintGrid::ScrollLock::ScrollLock(tw::grid::GridCtrl* grid)
    : m_grid(dynamic_cast<CPrintGrid*>(grid))
{
    if (m_grid) {
        m_previous = m_grid->GetScrollLock();
        m_grid->SetScrollLock(true);
    }
}

CPrintGrid::ScrollLock::~ScrollLock()
{
    if (m_grid)
        m_grid->SetScrollLock(m_previous);
}

CPrintGrid::CPrintGrid(CBellvaneDoc* document, QWidget* parent)
    : GridCtrl(parent, 0, 0, 0, 0), m_document(document)
{
    setGridBkColour(Qt::white);
    setHeaderSort(false);
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

QImage CPrintGrid::MakeLogo()
{
    QImage logo(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.fillRect(0, 0, kLogoWidth, kLogoHeight / 8, QColor(0, 0, 128));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLogoHeight / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(QRect(0, kLogoHeight / 8, kLogoWidth, kLogoHeight * 7 / 8), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Tidewhirl "));
    painter.end();
    return logo.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
}

// Drawn on the first print-out, not with every matrix window: a window that is
// never printed does not wait for it.
const QImage& CPrintGrid::GetLogo()
{
    static const QImage logo = MakeLogo();
    return logo;
}

void CPrintGrid::SetNotifyView(CExhaustiveCorrelationView* view)
{
    m_notifyView = view;
}

void CPrintGrid::NotifyPair(const QByteArray& first, const QByteArray& second)
{
    if (m_notifyView)
        m_notifyView->OpenPairCorrelation(first, second);
}

void CPrintGrid::onFixedRowClick(int, int column)
{
    if (m_notifyView)
        m_notifyView->RefreshColumnResults(column);
}

void CPrintGrid::onFixedColumnClick(int, int)
{
}

// While a cell draws, the scroll bars and the wheel move nothing: a scroll
// then would shift the area the cell is painting into.
bool CPrintGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollLock) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress: return true;
        default: break;
        }
    }
    return GridCtrl::eventFilter(watched, event);
}

void CPrintGrid::wheelEvent(QWheelEvent* event)
{
    if (m_scrollLock) {
        event->ignore();
        return;
    }
    GridCtrl::wheelEvent(event);
}

int CPrintGrid::printFooterHeight(const QPaintDevice& device) const
{
    return MillimetresToDeviceUnits(device, QSizeF(kLogoWidthMm, kLogoHeightMm)).height();
}

// On paper the recording columns start from their headings' widths and share
// out the page's width, whatever width the window gave them on the screen.
int CPrintGrid::printColumnWidth(int column) const
{
    return printColumnStretches(column) ? cellTextWidth(0, column) : GridCtrl::printColumnWidth(column);
}

bool CPrintGrid::printColumnStretches(int column) const
{
    return column >= kFirstRecordingColumn;
}

// A matrix too wide for one page shows each row's pair and average on
// every page.
int CPrintGrid::printRepeatedColumns() const
{
    return kFirstRecordingColumn;
}

// A band at the page's foot: the logo at the bottom right, a line along the
// band's top, the job's path and the time of printing at the left.
void CPrintGrid::printFooter(QPainter& painter, const QRect& footerRect, const tw::print::PrintInfo&)
{
    painter.save();
    const QSize logoBox = MillimetresToDeviceUnits(*painter.device(), QSizeF(kLogoWidthMm, kLogoHeightMm));
    const int textHeight = MillimetresToDeviceUnits(*painter.device(), QSizeF(kTextHeightMm, kTextHeightMm)).height();
    const int pageWidth = footerRect.right() + 1;
    const int pageHeight = footerRect.bottom() + 1;
    const QRect band(0, pageHeight - logoBox.height(), pageWidth, logoBox.height());
    painter.fillRect(band, Qt::white);
    painter.drawImage(QRect(pageWidth - logoBox.width(), band.top(), logoBox.width(), logoBox.height()), GetLogo());
    painter.drawLine(0, band.top(), pageWidth, band.top());

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(textHeight, 1));
    font.setWeight(QFont::Weight(kFooterWeight));
    painter.setFont(font);
    const auto drawTopLeft = [&](int y, const QString& text) {
        painter.drawText(QRect(kFooterTextX, y, pageWidth, textHeight * 2), Qt::AlignLeft | Qt::AlignTop, text);
    };
    if (m_document)
        drawTopLeft(pageHeight - textHeight, m_document->GetPathName());
    drawTopLeft(pageHeight - int(std::trunc(2.5 * textHeight)), PrintedText());
    painter.restore();
}

QString CPrintGrid::PrintedText()
{
    return tw::words::WordSentence(tw::correlation::WordBytes(kWordPrinted),
                                   tw::text::decodeCp1252(CDataConvert::FormatDateText(QDateTime::currentDateTime())));
}
