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
#include <QVBoxLayout>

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
    m_resultPane = new tw::ui::ElidedLabel(m_statusBar);
    m_statusPane = new tw::ui::ElidedLabel(m_statusBar);
    // Wide enough for the started text with two logger names of 8 letters;
    // in a window too narrow for that, the two panes share its width and
    // their texts end in "…", rather than the grid going out of view.
    const QString widest = Word(CExhaustiveCorrelationView::kWordStarted) + QStringLiteral(" MMMMMMMM -> MMMMMMMM   ");
    m_statusPane->setMaximumWidth(QFontMetrics(m_statusPane->font()).horizontalAdvance(widest));
    m_statusBar->addWidget(m_resultPane, 1);
    m_statusBar->addPermanentWidget(m_statusPane, 1);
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
    if (m_statusPane)
        m_statusPane->SetFullText(text);
}

void CExhaustiveCorrelationFrame::SetResultText(const QString& text)
{
    if (m_resultPane)
        m_resultPane->SetFullText(text);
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
