/*
 * Offers a command id to the view, document, child frame, main frame and application in that
 * order, skipping null ones, until one takes it. The route is rebuilt for each call, so it follows
 * whatever is active at that moment.
 */
#include "platform/commands/CommandRouter.h"

namespace tw::commands {

std::vector<CommandTarget*> CommandRouter::route() const
{
    const ActiveTargets active = m_activeTargets ? m_activeTargets() : ActiveTargets{};
    std::vector<CommandTarget*> targets;
    for (CommandTarget* target : {active.view, active.document, active.childFrame, m_mainFrame, m_application}) {
        if (target)
            targets.push_back(target);
    }
    return targets;
}

bool CommandRouter::execute(int id) const
{
    for (CommandTarget* target : route()) {
        if (target->handleCommand(id))
            return true;
    }
    return false;
}

CommandState CommandRouter::update(int id) const
{
    for (CommandTarget* target : route()) {
        // A fresh state for each target, so one that declines cannot pass its changes on.
        CommandState state(id);
        if (target->updateCommand(state))
            return state;
    }
    // A command that no target answers for is shown disabled.
    CommandState unhandled(id);
    unhandled.enable(false);
    return unhandled;
}

}
