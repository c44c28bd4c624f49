/*
 * Finds handlers in a map of id ranges, where a single id is a range of one. Running and updating
 * a command both start at findHandler. An update handler is therefore asked only when the id also
 * has a command handler.
 */
#include "platform/commands/CommandTarget.h"

namespace tw::commands {

bool CommandTarget::handleCommand(int id)
{
    const Handler* handler = findHandler(id);
    if (!handler)
        return false;
    handler->run(id);
    return true;
}

bool CommandTarget::updateCommand(CommandState& state)
{
    if (!findHandler(state.id()))
        return false;
    // Update handlers are stored by single id, so each id of a range needs its own entry.
    auto update = m_updates.find(state.id());
    if (update != m_updates.end())
        update->second(state);
    return true;
}

void CommandTarget::onCommand(int id, std::function<void()> handler)
{
    m_handlers[id] = Handler{id, [handler = std::move(handler)](int) { handler(); }};
}

void CommandTarget::onCommandRange(int first, int last, std::function<void(int)> handler)
{
    m_handlers[first] = Handler{last, std::move(handler)};
}

void CommandTarget::onUpdateCommand(int id, std::function<void(CommandState&)> update)
{
    m_updates[id] = std::move(update);
}

const CommandTarget::Handler* CommandTarget::findHandler(int id) const
{
    // A handler of the single id wins over a range that also covers it.
    auto exact = m_handlers.find(id);
    if (exact != m_handlers.end())
        return &exact->second;
    // Ranges are tried by ascending first id: with 10 to 20 and 15 to 30, id 18 goes to the first
    // and 25 to the second.
    for (const auto& [first, handler] : m_handlers) {
        if (first > id)
            break;
        if (id <= handler.last)
            return &handler;
    }
    return nullptr;
}

}
