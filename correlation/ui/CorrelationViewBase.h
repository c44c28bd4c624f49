#pragma once

#include "platform/commands/CommandTarget.h"
#include "platform/docview/View.h"

// The common base of the correlation windows' views: a document view that
// also answers the commands of its frame's toolbar and menus.
class CCorrelationViewBase : public tw::docview::View, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    explicit CCorrelationViewBase(QWidget* parent = nullptr) : View(parent) {}
};
