#include "correlation/ui/ExhaustiveCorrelationFrame.h"

#include "common/ResourceIcon.h"
#include "correlation/ui/ExhaustiveCorrelationToolBar.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/JobWindowClose.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ElidedLabel.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWindowIcon = 366;

QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

}

CExhaustiveCorrelationFrame::CExhaustiveCorrelationFrame(CBellvaneDoc* document, int resolution, QWidget* parent)
    : Frame(parent), m_document(document)
{
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new CExhaustiveCorrelationToolBar(this, content);
    m_view = new CExhaustiveCorrelationView(document, resolution, this, content);
    m_statusBar = new QStatusBar(content);
    m_statusBar->setSizeGripEnabled(false);
    // The two panes share one line of the bar, which places them itself
    // whenever the line's width or a text changes (see SharePanes).
    m_paneLine = new QWidget(m_statusBar);
    m_resultPane = new tw::ui::ElidedLabel(m_paneLine);
    m_statusPane = new tw::ui::ElidedLabel(m_paneLine);
    m_paneLine->setMinimumHeight(m_resultPane->sizeHint().height());
    const QString widest = Word(CExhaustiveCorrelationView::kWordStarted) + QStringLiteral(" MMMMMMMM -> MMMMMMMM   ");
    m_statusPaneWidth = QFontMetrics(m_statusPane->font()).horizontalAdvance(widest);
    m_statusBar->addWidget(m_paneLine, 1);
    m_paneLine->installEventFilter(this);
    // The docview layer knows the view as the frame's widget; the content
    // widget then takes its place and holds the view between the toolbar and
    // the status bar.
    SetView(m_view);
    setWidget(content);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_statusBar);
}

// The view goes first, while the frame is whole: it stops its cells and
// writes its last status into the frame's status bar.
CExhaustiveCorrelationFrame::~CExhaustiveCorrelationFrame()
{
    delete m_view.data();
    m_view = nullptr;
}

CExhaustiveCorrelationFrame* CExhaustiveCorrelationFrame::Open(CBellvaneDoc* document, int resolution,
                                                               QMdiArea* area, QWidget* owner,
                                                               CExhaustiveCorrelationView::PairWindowOpener opener)
{
    auto* frame = new CExhaustiveCorrelationFrame(document, resolution);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->m_owner = owner;
    frame->m_view->SetPairWindowOpener(std::move(opener));
    const int title = resolution == CExhaustiveCorrelationView::kLowResolution ? kWordLowResolutionTitle
                                                                                : kWordHighResolutionTitle;
    frame->SetFrameTitle(document ? document->MakeUniqueFrameTitle(Word(title)) : Word(title));
    if (area)
        area->addSubWindow(frame);
    if (document)
        document->AddView(frame->m_view);
    // The size of the other correlation windows: room for the pipe and
    // average columns and a few recording times.
    frame->resize(kDefaultWidth, kDefaultHeight);
    frame->PlaceCascaded();
    frame->show();
    frame->m_view->Start();
    return frame;
}

void CExhaustiveCorrelationFrame::SetStatusText(const QString& text)
{
    if (!m_statusPane)
        return;
    m_statusPane->SetFullText(text);
    SharePanes();
}

void CExhaustiveCorrelationFrame::SetResultText(const QString& text)
{
    if (!m_resultPane)
        return;
    m_resultPane->SetFullText(text);
    SharePanes();
}

// The state's pane keeps the room of the started text with two logger
// names of 8 letters (half the line in a narrower window), or less where
// its text needs less, and more where the result's text leaves room free;
// the result's pane takes the rest. A text then ends in "…" only where the
// other pane has no room to spare, and the grid never goes out of view.
void CExhaustiveCorrelationFrame::SharePanes()
{
    const int gap = m_paneLine->style()->layoutSpacing(QSizePolicy::Label, QSizePolicy::Label, Qt::Horizontal);
    const int room = std::max(m_paneLine->width() - std::max(gap, 0), 0);
    const int kept = std::min(m_statusPaneWidth, room / 2);
    const int free = room - m_resultPane->WholeTextWidth();
    const int status = std::clamp(m_statusPane->WholeTextWidth(), 0, std::max(kept, free));
    const int height = m_paneLine->height();
    m_resultPane->setGeometry(0, 0, room - status, height);
    m_statusPane->setGeometry(m_paneLine->width() - status, 0, status, height);
}

bool CExhaustiveCorrelationFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_paneLine && event->type() == QEvent::Resize)
        SharePanes();
    return tw::docview::Frame::eventFilter(watched, event);
}

QString CExhaustiveCorrelationFrame::GetStatusText() const
{
    return m_statusPane ? m_statusPane->FullText() : QString();
}

QString CExhaustiveCorrelationFrame::GetResultText() const
{
    return m_resultPane ? m_resultPane->FullText() : QString();
}

void CExhaustiveCorrelationFrame::closeEvent(QCloseEvent* event)
{
    if (LeaveJobBeforeClosing(m_closing, m_document, m_view))
        tw::docview::Frame::closeEvent(event);
    else
        event->accept();
}

void CExhaustiveCorrelationFrame::OnStop()
{
    if (m_view)
        m_view->OnStop();
}

void CExhaustiveCorrelationFrame::OnRestart()
{
    if (m_view)
        m_view->OnRestart();
}

void CExhaustiveCorrelationFrame::UpdateCellHighlights()
{
    if (m_view)
        m_view->UpdateCellHighlights();
}
