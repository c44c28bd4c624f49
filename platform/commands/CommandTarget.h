#pragma once

#include <functional>
#include <map>

namespace tw::commands {

// What an update pass learns about one command from the target that handles
// it: whether it may run and, when the target says so, its check mark.
class CommandState
{
public:
    explicit CommandState(int id) : m_id(id) {}

    int id() const { return m_id; }
    void enable(bool enabled) { m_enabled = enabled; }
    void setCheck(bool checked)
    {
        m_checkSet = true;
        m_checked = checked;
    }

    bool enabled() const { return m_enabled; }
    bool checkSet() const { return m_checkSet; }
    bool checked() const { return m_checked; }

private:
    int m_id;
    bool m_enabled = true;
    bool m_checkSet = false;
    bool m_checked = false;
};

// Anything that answers command ids: a view, a document, a child frame, the
// main frame or the application. Handlers are registered by id or id range;
// a class may instead override handleCommand/updateCommand.
class CommandTarget
{
public:
    virtual ~CommandTarget() = default;

    // Runs the command when this target handles it; false otherwise, so that
    // the router asks the next target.
    virtual bool handleCommand(int id);
    // Fills `state` when this target handles the command; false otherwise.
    // A handled command without an update handler is enabled.
    virtual bool updateCommand(CommandState& state);

    bool handlesCommand(int id) const { return findHandler(id) != nullptr; }

protected:
    void onCommand(int id, std::function<void()> handler);
    // One handler for the ids first to last; it gets the id.
    void onCommandRange(int first, int last, std::function<void(int)> handler);
    void onUpdateCommand(int id, std::function<void(CommandState&)> update);

private:
    struct Handler
    {
        int last = 0;
        std::function<void(int)> run;
    };

    const Handler* findHandler(int id) const;

    // Keyed by the first id of each range.
    std::map<int, Handler> m_handlers;
    std::map<int, std::function<void(CommandState&)>> m_updates;
};

}
