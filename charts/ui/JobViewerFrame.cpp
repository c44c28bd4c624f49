#include "charts/ui/JobViewerFrame.h"

#include "common/ResourceIcon.h"
#include "platform/docview/Document.h"
#include "platform/docview/View.h"

#include <QCloseEvent>

namespace {

// A sheet with a trace on it.
constexpr int kWindowIcon = 366;

}

CJobViewerFrame::CJobViewerFrame(tw::docview::Document* document, QWidget* parent)
    : Frame(parent), m_document(document)
{
    setWindowIcon(WindowIcon());
}

CJobViewerFrame::~CJobViewerFrame()
{
    m_closing = true;
    RemoveViewFromDocument();
}

void CJobViewerFrame::AttachView(tw::docview::View* view)
{
    m_view = view;
    SetView(view);
    if (m_document && view != nullptr) {
        m_document->AddView(view);
        m_viewCreated = true;
    }
}

void CJobViewerFrame::RemoveViewFromDocument()
{
    // Leaving the job this way does not close the job, as the job's own
    // closing of a frame would: this window is only a look at it.
    if (m_document && m_view && m_document->HasView(m_view))
        m_document->RemoveView(m_view);
}

void CJobViewerFrame::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        RemoveViewFromDocument();
    }
    Frame::closeEvent(event);
}

void CJobViewerFrame::CloseForLostView()
{
    if (!m_closing)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

QIcon CJobViewerFrame::WindowIcon()
{
    return ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon);
}
