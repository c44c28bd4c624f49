#pragma once

#include "platform/commands/CommandRouter.h"

class QMdiArea;

namespace tw::commands {

// The targets of a multi-document frame's current child window: its view,
// the view's document and the child frame itself, each taken when it is a
// command target. Meant as the router's active-target provider:
//   router.setActiveTargets([&area] { return activeTargetsOf(area); });
ActiveTargets activeTargetsOf(const QMdiArea& area);

}
