#pragma once

#include "platform/commands/CommandRouter.h"

#include <QObject>
#include <QString>
#include <map>

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace tw::commands {

// The one action per command id that menus, toolbars and accelerators share,
// so that a check mark or a greyed state shows the same everywhere. Choosing
// an action routes its command; update passes run before a menu opens and on
// an idle timer, enabling each action by whether some target handles it.
class CommandTable : public QObject
{
    Q_OBJECT

public:
    // Period of the idle update pass, in milliseconds: often enough that
    // toolbar buttons follow the active window without visible delay.
    static constexpr int kIdleUpdatePeriod = 250;

    explicit CommandTable(QObject* parent = nullptr);
    ~CommandTable() override;

    CommandRouter& router() { return m_router; }

    // The action of a command id, made on first use with `text`; an existing
    // action keeps its text unless a non-empty one is given.
    QAction* action(int id, const QString& text = QString());
    QAction* findAction(int id) const;
    bool contains(int id) const { return m_actions.count(id) != 0; }

    // Routes the command as its action would; false when nothing handles it.
    bool execute(int id);
    // Enables (and, where the handler says so, checks) every action.
    void updateAll();
    // Runs an update pass every time `menu` is about to show.
    void watchMenu(QMenu* menu);
    // Starts the idle pass; it runs only while `window` (when given) is visible.
    void startIdleUpdates(QWidget* window = nullptr);
    void stopIdleUpdates();

signals:
    // After a command ran, with its id.
    void commandExecuted(int id);

private:
    void apply(QAction* action, const CommandState& state);

    CommandRouter m_router;
    std::map<int, QAction*> m_actions;
    QTimer* m_idleTimer = nullptr;
};

}
