/*
 * Raises the caller's closing flag before touching the document, so a repeated close returns false
 * and skips the removal.
 */
#include "correlation/ui/JobWindowClose.h"

#include "platform/docview/Document.h"
#include "platform/docview/View.h"

bool LeaveJobBeforeClosing(bool& closing, tw::docview::Document* document, tw::docview::View* view)
{
    if (closing)
        return false;
    closing = true;
    if (document && view && document->HasView(view))
        document->RemoveView(view);
    return true;
}
