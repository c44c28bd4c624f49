#include "correlation/ui/CorrelationToolBar.h"

#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationFrame.h"
#include "platform/ui/DropDownList.h"
#include "platform/commands/CommandTarget.h"
#include "platform/ui/ToolBarList.h"

#include <QAction>
#include <QComboBox>

using namespace tw::correlation;

CCorrelationToolBar::CCorrelationToolBar(CCorrelationFrame& frame) : QToolBar(&frame), m_frame(frame)
{
    setObjectName(QString::number(kToolBarId));
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(8);
    setFont(small);
    AddCommand(kRemoveSeriesCommand, kWordRemove);
    m_seriesList = AddList(kSeriesListCommand, 38);
    connect(m_seriesList, &QComboBox::activated, this, [this](int index) { m_frame.SelectDisplayedSeries(index); });
    AddCommand(kLastSeriesCommand, kLastSeriesWord);
    m_graphCountList = AddList(kGraphCountListCommand, 10);
    m_graphCountList->setMaxVisibleItems(14);
    connect(m_graphCountList, &QComboBox::activated, this, [this](int index) { m_frame.SetGraphCount(index); });
    AddCommand(kPeakSuppressionCommand, kWordPeakSuppression);
    addSeparator();
    AddCommand(kZoomXCommand, kZoomXWord);
    AddCommand(kZoomYCommand, kZoomYWord);
    AddCommand(kZoomXYCommand, kZoomXYWord);
    AddCommand(kZoomOutCommand, kZoomOutWord);
    AddCommand(kZoomFullCommand, kZoomFullWord);
    addSeparator();
    AddCommand(kPlayLogger1Command, kWordPlayLogger1);
    AddCommand(kPlayBothCommand, kWordPlayBoth);
    AddCommand(kPlayLogger2Command, kWordPlayLogger2);
    AddCommand(kStopPlaybackCommand, kWordStop);
    addSeparator();
    AddCommand(kVelocityHideCommand, kWordPosition);
    // The velocity's own text follows once measured.
    AddCommand(kVelocityShowCommand, kWordMeasureVelocity);
    AddCommand(kVelocityMeasureCommand, kWordMeasureVelocity);
}

void CCorrelationToolBar::AddCommand(int id, int word)
{
    QAction* action = addAction(WordText(word));
    action->setObjectName(QString::number(id));
    action->setData(id);
    QString tip;
    if (m_frame.OnToolTipText(id, tip))
        action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, id] { m_frame.ExecuteCommand(id); });
}

QComboBox* CCorrelationToolBar::AddList(int id, int widthInCharacters)
{
    auto* list = new tw::ui::DropDownList([this](bool open) { m_frame.SetDrawing(!open); }, this);
    list->setObjectName(QString::number(id));
    list->setMaxVisibleItems(16);
    list->setMinimumContentsLength(widthInCharacters);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QString tip;
    if (m_frame.OnToolTipText(id, tip))
        list->setToolTip(tip);
    // A series is told apart by its recording time, at the name's end: the
    // lists keep their whole width, and a toolbar too narrow for them moves
    // buttons, or the lists themselves, into its overflow menu.
    tw::ui::ToolBarList::add(*this, list, list->sizeHint().width(), tw::ui::ToolBarList::Width::KeptWhole);
    return list;
}

QAction* CCorrelationToolBar::GetAction(int id) const
{
    for (QAction* action : actions()) {
        if (action->data().toInt() == id && action->objectName() == QString::number(id))
            return action;
    }
    return nullptr;
}

void CCorrelationToolBar::UpdateButtons()
{
    for (QAction* action : actions()) {
        bool isCommand = false;
        const int id = action->data().toInt(&isCommand);
        if (!isCommand || id == 0)
            continue;
        tw::commands::CommandState state(id);
        m_frame.UpdateCommand(state);
        action->setEnabled(state.enabled());
        action->setCheckable(state.checkSet());
        if (state.checkSet())
            action->setChecked(state.checked());
    }
}
