/*
 * Joins one QAction per command id to the router in both directions. A triggered action goes
 * through execute to the router, and commandExecuted follows only if a target ran it. Update
 * passes ask the same router for each state and copy it onto the action.
 */
#include "platform/commands/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tw::commands {

CommandTable::CommandTable(QObject* parent) : QObject(parent), m_idleTimer(new QTimer(this))
{
    m_idleTimer->setInterval(kIdleUpdatePeriod);
}

CommandTable::~CommandTable() = default;

QAction* CommandTable::action(int id, const QString& text)
{
    auto found = m_actions.find(id);
    if (found != m_actions.end()) {
        if (!text.isEmpty())
            found->second->setText(text);
        return found->second;
    }
    auto* created = new QAction(text, this);
    created->setData(id);
    connect(created, &QAction::triggered, this, [this, id] { execute(id); });
    m_actions.emplace(id, created);
    // Until the first update pass shows otherwise, nothing handles it yet.
    apply(created, m_router.update(id));
    return created;
}

QAction* CommandTable::findAction(int id) const
{
    auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

bool CommandTable::execute(int id)
{
    if (!m_router.execute(id))
        return false;
    emit commandExecuted(id);
    return true;
}

void CommandTable::updateAll()
{
    for (const auto& [id, action] : m_actions)
        apply(action, m_router.update(id));
}

void CommandTable::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &CommandTable::updateAll, Qt::UniqueConnection);
}

void CommandTable::startIdleUpdates(QWidget* window)
{
    // Each start adds a new lambda connection, so the earlier one is dropped first; otherwise two
    // starts would run two passes per tick.
    disconnect(m_idleTimer, &QTimer::timeout, this, nullptr);
    QPointer<QWidget> watched(window);
    // A window that was given and later destroyed also leaves the pointer null. This flag tells
    // that case from no window at all, so the passes stop instead of running unconditionally.
    const bool hasWindow = window != nullptr;
    connect(m_idleTimer, &QTimer::timeout, this, [this, watched, hasWindow] {
        if (!hasWindow || (watched && watched->isVisible()))
            updateAll();
    });
    m_idleTimer->start();
}

void CommandTable::stopIdleUpdates()
{
    m_idleTimer->stop();
}

void CommandTable::apply(QAction* action, const CommandState& state)
{
    action->setEnabled(state.enabled());
    // Only a checkable action shows a check mark. setChecked does not emit triggered, so an update
    // pass runs no command.
    if (state.checkSet()) {
        action->setCheckable(true);
        action->setChecked(state.checked());
    }
}

}
