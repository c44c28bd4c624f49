/*
 * Hands the view's first update on to the wizard frame's Create, and does nothing when the parent
 * frame is of another type.
 */
#include "correlation/ui/VelocityWizardView.h"

#include "correlation/ui/VelocityWizardFrame.h"

CVelocityWizardView::CVelocityWizardView(QWidget* parent)
    : View(parent)
{
    setFixedSize(0, 0);
}

CVelocityWizardFrame* CVelocityWizardView::GetFrame() const
{
    return qobject_cast<CVelocityWizardFrame*>(GetParentFrame());
}

void CVelocityWizardView::OnInitialUpdate()
{
    if (CVelocityWizardFrame* frame = GetFrame())
        frame->Create();
}
