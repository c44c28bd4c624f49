#include "charts/ui/JobViewerFrame.h"

#include "platform/docview/Document.h"
#include "platform/docview/View.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>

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
    // A sheet with a trace on it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, 13, 13);
    painter.setPen(QPen(Qt::darkBlue, 1.5));
    const QPointF trace[] = {{3, 11}, {6, 6}, {8, 9}, {11, 3}, {13, 7}};
    painter.drawPolyline(trace, 5);
    painter.end();
    return QIcon(pixmap);
}
