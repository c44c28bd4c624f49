#include "platform/docview/Frame.h"

#include "platform/docview/Document.h"
#include "platform/docview/View.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>

namespace tw::docview {

Frame::Frame(QWidget* parent)
    : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A view scrolls what it shows; a frame that holds a form says otherwise.
    tw::ui::WindowPlacement::setScrollsItself(*this, true);
}

void Frame::SetView(View* view)
{
    m_view = view;
    setWidget(view);
    if (!m_ownTitle && view && view->GetDocument())
        setWindowTitle(view->GetDocument()->GetTitle());
}

Document* Frame::GetActiveDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

void Frame::SetFrameTitle(const QString& title)
{
    m_ownTitle = true;
    setWindowTitle(title);
}

void Frame::PlaceCascaded()
{
    tw::ui::WindowPlacement::placeCascaded(*this);
}

void Frame::OnDocumentTitleChanged(const QString& title)
{
    if (!m_ownTitle)
        setWindowTitle(title);
}

void Frame::closeEvent(QCloseEvent* event)
{
    QPointer<Document> document = GetActiveDocument();
    if (document) {
        if (!document->CanCloseFrame(this)) {
            event->ignore();
            return;
        }
        document->PreCloseFrame(this);
        // The frame's own view leaves the document now, so that the document
        // closes here when this was its last frame rather than when the
        // frame's deletion reaches the view.
        if (document && m_view && document->HasView(m_view))
            document->RemoveView(m_view);
        if (document)
            document->OnChangedViewList();
    }
    QMdiSubWindow::closeEvent(event);
}

}
