/*
 * Ties a widget to the document it shows, from repainting on a change to leaving the document on
 * destruction.
 */
#include "platform/docview/View.h"

#include "platform/docview/Frame.h"

namespace tw::docview {

View::View(QWidget* parent)
    : QWidget(parent)
{
}

View::~View()
{
    // The QPointer reads null once the document is gone, and nothing is done then.
    if (Document* document = m_document) {
        document->RemoveView(this);
        document->OnChangedViewList();
    }
}

Frame* View::GetParentFrame() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<Frame*>(widget))
            return frame;
    }
    return nullptr;
}

void View::OnUpdate(View*, qintptr, QObject*)
{
    update();
}

void View::OnViewMessage(const ViewMessage&)
{
}

}
