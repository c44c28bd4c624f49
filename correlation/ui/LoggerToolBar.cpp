/*
 * Builds a toolbar of two drop-down lists and five buttons whose command ids come from the owning
 * window. User actions leave it as signals, and the toolbar runs no command itself. The state
 * flows back through UpdateButtons, which asks the view about each button that can change and
 * copies the answer to the action kept under that id.
 */
#include "correlation/ui/LoggerToolBar.h"

#include "common/WordTable.h"
#include "correlation/ui/CorrelationControls.h"
#include "platform/ui/DropDownList.h"
#include "platform/commands/CommandTarget.h"
#include "platform/ui/ToolBarList.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>

namespace {

// Tooltips were cut to the 79 characters of the notification's buffer.
constexpr int kToolTipLength = 79;

}

QString CLoggerToolBar::ToolTipText(int commandId) const
{
    // The ids are only known at run time, so the map is built from m_ids. A control left at id 0
    // still puts a key 0 in it, which is why 0 is refused separately below.
    const std::map<int, int> words = {
        {m_ids.loggerList, 322}, {m_ids.graphCountList, 323}, {m_ids.zoomX, 324},  {m_ids.zoomY, 325},
        {m_ids.zoomXY, 326},     {m_ids.zoomOut, 327},        {m_ids.zoomFull, 328},
        {m_ids.lastShownLogger, tw::correlation::kLastSeriesWord},
    };
    const auto found = words.find(commandId);
    const CWordTable* table = GetWordTable();
    if (commandId == 0 || found == words.end() || !table)
        return QString();
    return table->GetDisplayString(found->second).left(kToolTipLength);
}

CLoggerToolBar::CLoggerToolBar(const CommandIds& ids, QWidget* parent)
    : QToolBar(parent), m_ids(ids), m_font(QStringLiteral("Liberation Sans"), 8)
{
    setMovable(false);
    m_loggerList = AddList(m_ids.loggerList, 26, 16);
    AddButton(m_ids.lastShownLogger, tw::correlation::WordText(tw::correlation::kLastSeriesWord), false);
    addSeparator();
    m_graphCountList = AddList(m_ids.graphCountList, 10, 14);
    addSeparator();
    AddButton(m_ids.zoomX, tw::correlation::WordText(tw::correlation::kZoomXWord), true);
    AddButton(m_ids.zoomY, tw::correlation::WordText(tw::correlation::kZoomYWord), true);
    AddButton(m_ids.zoomXY, tw::correlation::WordText(tw::correlation::kZoomXYWord), true);
    AddButton(m_ids.zoomOut, tw::correlation::WordText(tw::correlation::kZoomOutWord), false);
    AddButton(m_ids.zoomFull, tw::correlation::WordText(tw::correlation::kZoomFullWord), false);
    // The activated signal comes from a user's choice only, so refilling a list or setting its
    // entry in code does not emit loggerChosen or graphCountChosen.
    connect(m_loggerList, &QComboBox::activated, this, &CLoggerToolBar::loggerChosen);
    connect(m_graphCountList, &QComboBox::activated, this, &CLoggerToolBar::graphCountChosen);
}

QComboBox* CLoggerToolBar::AddList(int commandId, int widthInCharacters, int visibleEntries)
{
    auto* list = new tw::ui::DropDownList([this](bool open) { emit listPopup(open); }, this);
    list->setFont(m_font);
    list->setMaxVisibleItems(visibleEntries);
    list->setToolTip(ToolTipText(commandId));
    tw::ui::ToolBarList::add(*this, list, QFontMetrics(m_font).averageCharWidth() * widthInCharacters);
    return list;
}

void CLoggerToolBar::AddButton(int commandId, const QString& label, bool checkable)
{
    QAction* action = addAction(label);
    action->setCheckable(checkable);
    action->setToolTip(ToolTipText(commandId));
    // The triggered signal is not emitted by setChecked, so UpdateButtons can set the checks
    // without sending the commands again.
    connect(action, &QAction::triggered, this, [this, commandId] { emit commandTriggered(commandId); });
    m_actions[commandId] = action;
}

// Null for the two list ids as well, because only AddButton enters actions in the map.
QAction* CLoggerToolBar::GetAction(int commandId) const
{
    const auto found = m_actions.find(commandId);
    return found == m_actions.end() ? nullptr : found->second;
}

void CLoggerToolBar::UpdateButtons(tw::commands::CommandTarget& view)
{
    for (int id : {m_ids.zoomX, m_ids.zoomY, m_ids.zoomXY, m_ids.lastShownLogger}) {
        tw::commands::CommandState state(id);
        QAction* action = GetAction(id);
        // A button whose command the view does not answer for keeps its present state.
        if (!action || !view.updateCommand(state))
            continue;
        action->setEnabled(state.enabled());
        // The check is copied only when the view has set one; the last-logger button is not
        // checkable.
        if (state.checkSet())
            action->setChecked(state.checked());
    }
}
