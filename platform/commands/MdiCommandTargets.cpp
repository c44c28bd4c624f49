#include "platform/commands/MdiCommandTargets.h"

#include "platform/docview/Document.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"

#include <QMdiArea>

namespace tw::commands {

ActiveTargets activeTargetsOf(const QMdiArea& area)
{
    ActiveTargets targets;
    // The current child stays current while another application has the
    // focus: the commands go on reaching the frame the user worked in.
    auto* frame = qobject_cast<tw::docview::Frame*>(area.currentSubWindow());
    if (!frame)
        return targets;
    targets.childFrame = dynamic_cast<CommandTarget*>(frame);
    tw::docview::View* view = frame->GetActiveView();
    targets.view = dynamic_cast<CommandTarget*>(view);
    if (view)
        targets.document = dynamic_cast<CommandTarget*>(view->GetDocument());
    return targets;
}

}
