#pragma once

#include "platform/docview/Frame.h"

#include <QIcon>
#include <QPointer>

namespace tw::docview {
class Document;
class View;
}

// The child frame of a window that looks at the job without being one of
// its own windows (the logger details list, the temperature window): its
// view joins the job when the frame is made and leaves it when the frame
// closes, and the job stays open. The main frame learns of the frame's end
// through QObject::destroyed and rebuilds its menu bar.
class CJobViewerFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    ~CJobViewerFrame() override;

    // False when the view could not join the job; the caller then deletes the frame.
    bool HasView() const { return m_viewCreated; }
    bool IsClosing() const { return m_closing; }
    // The view went on its own; the frame follows once control is back in
    // the event loop, never inside the view's destruction.
    void CloseForLostView();

    // The small image of these windows.
    static QIcon WindowIcon();

protected:
    CJobViewerFrame(tw::docview::Document* document, QWidget* parent);
    // Makes the view the frame's view and adds it to the job.
    void AttachView(tw::docview::View* view);
    void closeEvent(QCloseEvent* event) override;

private:
    void RemoveViewFromDocument();

    QPointer<tw::docview::Document> m_document;
    QPointer<tw::docview::View> m_view;
    bool m_closing = false;
    bool m_viewCreated = false;
};
