#pragma once

#include "platform/commands/CommandTarget.h"

#include <functional>
#include <vector>

namespace tw::commands {

// The targets of the active window, as the frame knows them at the moment a
// command is routed; any of them may be missing.
struct ActiveTargets
{
    CommandTarget* view = nullptr;
    CommandTarget* document = nullptr;
    CommandTarget* childFrame = nullptr;
};

// Routes a command id along active view, its document, its child frame, the
// main frame and the application, and runs it on the first target that
// handles it. A command that no target handles is disabled.
class CommandRouter
{
public:
    // The provider is asked at every routing, so the chain follows the active
    // window without being told of every change.
    void setActiveTargets(std::function<ActiveTargets()> provider) { m_activeTargets = std::move(provider); }
    // Both must outlive their use by the router, or be reset to null first.
    void setMainFrame(CommandTarget* mainFrame) { m_mainFrame = mainFrame; }
    void setApplication(CommandTarget* application) { m_application = application; }

    // The targets in routing order, missing ones left out.
    std::vector<CommandTarget*> route() const;

    // Runs the command; false when no target handles it.
    bool execute(int id) const;
    // Asks the first target that handles the command for its state; a
    // command nobody handles comes back disabled.
    CommandState update(int id) const;

private:
    std::function<ActiveTargets()> m_activeTargets;
    CommandTarget* m_mainFrame = nullptr;
    CommandTarget* m_application = nullptr;
};

}
