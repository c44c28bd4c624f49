#pragma once

#include "platform/docview/View.h"

#include <QPointer>

class CVelocityWizardFrame;

// The velocity wizard's view: a window of no size that ties the wizard to
// the job. Everything the user sees belongs to the frame's pages and graphs.
class CVelocityWizardView : public tw::docview::View
{
    Q_OBJECT

public:
    explicit CVelocityWizardView(QWidget* parent = nullptr);

    // The frame builds its pages when its view is first updated.
    void OnInitialUpdate() override;

    CVelocityWizardFrame* GetFrame() const;
};
