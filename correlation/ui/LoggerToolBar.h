#pragma once

#include <QFont>
#include <QToolBar>

#include <map>

class QAction;
class QComboBox;

namespace tw::commands {
class CommandTarget;
}

// The toolbar of the spectrum and noise energy windows: the logger list, the
// button that makes the last pane's logger current, the graph-count list and
// the zoom buttons. The windows give the same controls different command ids.
class CLoggerToolBar : public QToolBar
{
    Q_OBJECT

public:
    struct CommandIds
    {
        int loggerList = 0;
        int lastShownLogger = 0;
        int graphCountList = 0;
        int zoomX = 0;
        int zoomY = 0;
        int zoomXY = 0;
        int zoomOut = 0;
        int zoomFull = 0;
    };

    explicit CLoggerToolBar(const CommandIds& ids, QWidget* parent = nullptr);

    const CommandIds& GetIds() const { return m_ids; }
    QComboBox* GetLoggerList() const { return m_loggerList; }
    QComboBox* GetGraphCountList() const { return m_graphCountList; }
    QAction* GetAction(int commandId) const;

    // The zoom buttons' checks and the last-logger button's state, as the
    // view that runs their commands reports them.
    void UpdateButtons(tw::commands::CommandTarget& view);

    // The word-table text of a control's tooltip, cut to 79 characters;
    // empty for id 0 and for ids that are not this toolbar's.
    QString ToolTipText(int commandId) const;

signals:
    void commandTriggered(int commandId);
    void loggerChosen(int entry);
    void graphCountChosen(int entry);
    // A list dropped down (true) or closed up (false): the charts stop
    // drawing meanwhile, so that the open list is not painted over.
    void listPopup(bool shown);

private:
    QComboBox* AddList(int commandId, int widthInCharacters, int visibleEntries);
    void AddButton(int commandId, const QString& label, bool checkable);

    CommandIds m_ids;
    QFont m_font;
    QComboBox* m_loggerList = nullptr;
    QComboBox* m_graphCountList = nullptr;
    std::map<int, QAction*> m_actions;
};
