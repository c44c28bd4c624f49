/*
 * Builds the temperature window around an inner main window, which holds the view in its centre
 * and carries the toolbar and status bar. Toolbar buttons act through the command table, whose
 * handlers look up the chart at each call, while the two lists call the frame directly. A new
 * selection or pane count changes the chart first, then refills the series list and refreshes the
 * command states. The number of panes is kept in the frame and pushed to the chart.
 */
#include "charts/ui/TemperatureFrame.h"

#include "charts/ui/TemperatureChart.h"
#include "charts/ui/TemperatureView.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ToolBarList.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Toolbar buttons, in pixels.
constexpr QSize kButtonSize(26, 20);
// Widths of the lists in average characters, and their depth when open in lines.
constexpr int kSeriesListChars = 26;
constexpr int kSeriesListLines = 16;
constexpr int kPaneListChars = 10;
constexpr int kPaneListLines = 14;

// Word-table texts are stored as Windows-1252 bytes and must be decoded before Qt can show them.
QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

enum class Glyph { ZoomX, ZoomY, ZoomXY, ZoomOut, ZoomFull, LastSeries };

// The toolbar's small images.
QIcon DrawGlyph(Glyph glyph)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    // This image shares nothing with the magnifiers, so it is finished and returned before the
    // lens is drawn.
    if (glyph == Glyph::LastSeries) {
        painter.setBrush(Qt::black);
        const QPointF arrow[] = {{3, 3}, {11, 8}, {3, 13}};
        painter.drawPolygon(arrow, 3);
        painter.drawLine(QPointF(13, 3), QPointF(13, 13));
        return QIcon(pixmap);
    }
    // A magnifier with the mark of what it does.
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawLine(QPointF(10, 10), QPointF(15, 15));
    painter.setPen(QPen(Qt::black, 1));
    if (glyph == Glyph::ZoomX || glyph == Glyph::ZoomXY || glyph == Glyph::ZoomOut)
        painter.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (glyph == Glyph::ZoomY || glyph == Glyph::ZoomXY)
        painter.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    if (glyph == Glyph::ZoomFull)
        painter.drawRect(QRectF(4, 4, 5, 5));
    return QIcon(pixmap);
}

}

// The order matters: the toolbar creates the lists that FillLists fills, and FillLists sets the
// shown count that the last-series button's state depends on. The command states are therefore
// first computed after all three steps.
CTemperatureFrame::CTemperatureFrame(CBellvaneDoc* document, QWidget* parent)
    : CJobViewerFrame(document, parent), m_view(new CTemperatureView(document)), m_client(new QMainWindow),
      m_commands(new tw::commands::CommandTable(this))
{
    // The frame's view is its active view; the client window around it
    // carries the toolbar and the status bar.
    m_view->SetFrame(this);
    AttachView(m_view);
    m_client->setCentralWidget(m_view);
    setWidget(m_client);
    // Names this frame as the active child frame, so commands from the table are routed to the
    // handlers registered here.
    m_commands->router().setActiveTargets([this] {
        tw::commands::ActiveTargets targets;
        targets.childFrame = this;
        return targets;
    });
    CreateStatusBar();
    RegisterCommands();
    CreateToolBar();
    FillLists();
    m_commands->updateAll();
    m_commands->startIdleUpdates(this);
}

CTemperatureFrame::~CTemperatureFrame()
{
    // The view and the lists go only when the base class deletes its
    // children, when this frame is no longer one: they must not call back.
    m_seriesList->detach();
    m_paneCountList->detach();
    // The view may already be gone, in which case the guarded pointer is null.
    if (m_view)
        m_view->SetFrame(nullptr);
}

// Null once the view is destroyed, so callers test the result before using it.
CTemperatureChart* CTemperatureFrame::GetChart() const
{
    return m_view ? m_view->GetChart() : nullptr;
}

void CTemperatureFrame::CreateStatusBar()
{
    m_statusBar = m_client->statusBar();
    // The message pane takes the room left; the others are sized for the
    // widest text they show.
    const QString widest[] = {QString(), QStringLiteral("00:00:00 00//00//0000"), QStringLiteral("1000.000")};
    for (int pane = 0; pane < 3; ++pane) {
        m_panes[pane] = new QLabel(m_statusBar);
        // The message pane has an empty sample text, so its minimum is just the 6 pixels of
        // margin; its stretch factor of 1 gives it the rest of the bar.
        m_panes[pane]->setMinimumWidth(m_panes[pane]->fontMetrics().horizontalAdvance(widest[pane]) + 6);
        if (pane == PaneMessage)
            m_statusBar->addWidget(m_panes[pane], 1);
        else
            m_statusBar->addPermanentWidget(m_panes[pane]);
    }
}

// A pane number outside 0 to 2 reads as an empty text; SetPaneText ignores such a number.
QString CTemperatureFrame::GetPaneText(int pane) const
{
    return pane >= 0 && pane < 3 ? m_panes[pane]->text() : QString();
}

void CTemperatureFrame::SetPaneText(int pane, const QString& text)
{
    if (pane >= 0 && pane < 3)
        m_panes[pane]->setText(text);
}

void CTemperatureFrame::AddButton(int id, int toolTipWord)
{
    QAction* action = m_commands->action(id, Word(toolTipWord));
    action->setToolTip(Word(toolTipWord));
    action->setStatusTip(Word(toolTipWord));
    m_toolBar->addAction(action);
    // The toolbar makes the button when the action is added, so its size can't be fixed any
    // earlier.
    if (QWidget* button = m_toolBar->widgetForAction(action))
        button->setFixedSize(kButtonSize);
}

void CTemperatureFrame::CreateToolBar()
{
    m_toolBar = m_client->addToolBar(QString());
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    const QFont listFont(QStringLiteral("MS Sans Serif"), 8);
    // The chart does not draw under an open list.
    const auto pauseDrawing = [this](bool dropped) {
        // Opening a list passes true and stops drawing; closing it passes false and resumes. The
        // chart is looked up each time because it may have gone since the list was made.
        if (CTemperatureChart* chart = GetChart())
            chart->EnableDrawing(!dropped);
    };
    const auto addList = [&](int chars, int lines, int toolTipWord) {
        auto* list = new tw::ui::DropDownList(pauseDrawing, m_toolBar);
        list->setFont(listFont);
        list->setMaxVisibleItems(lines);
        list->setToolTip(Word(toolTipWord));
        list->setStatusTip(Word(toolTipWord));
        // The width follows the list's font: at an average of 6 pixels a character, 26 characters
        // make 156 pixels and 10 make 60.
        tw::ui::ToolBarList::add(*m_toolBar, list, QFontMetrics(listFont).averageCharWidth() * chars);
        return list;
    };
    m_seriesList = addList(kSeriesListChars, kSeriesListLines, 322);
    // Qt emits `activated` for a choice by the user, not for setCurrentIndex, so refilling the
    // lists from code does not come back into these handlers.
    connect(m_seriesList, &QComboBox::activated, this, [this](int index) { OnSeriesListChosen(index); });
    AddButton(IdLastSeries, 633);
    m_toolBar->addSeparator();
    m_paneCountList = addList(kPaneListChars, kPaneListLines, 323);
    connect(m_paneCountList, &QComboBox::activated, this, [this](int index) { OnPaneCountChosen(index); });
    m_toolBar->addSeparator();
    const struct
    {
        int id;
        int word;
        Glyph glyph;
    } buttons[] = {
        {IdZoomX, 324, Glyph::ZoomX},       {IdZoomY, 325, Glyph::ZoomY},       {IdZoomXY, 326, Glyph::ZoomXY},
        {IdZoomOut, 327, Glyph::ZoomOut},   {IdZoomFull, 328, Glyph::ZoomFull},
    };
    for (const auto& button : buttons) {
        // The table returns the same action for the same id, so the icon set here appears on the
        // button added next.
        m_commands->action(button.id)->setIcon(DrawGlyph(button.glyph));
        AddButton(button.id, button.word);
    }
    m_commands->action(IdLastSeries)->setIcon(DrawGlyph(Glyph::LastSeries));
}

void CTemperatureFrame::RegisterCommands()
{
    using tw::commands::CommandState;
    // Registers a zoom tool's two halves under one id: the handler that toggles it and the update
    // that shows it pressed. The member pointers let one helper serve the X, Y and XY tools.
    const auto zoomTool = [this](int id, void (CStyledChart::*toggle)(), bool (CStyledChart::*pressed)() const) {
        onCommand(id, [this, toggle] {
            if (CTemperatureChart* chart = GetChart())
                (chart->*toggle)();
        });
        onUpdateCommand(id, [this, pressed](CommandState& state) {
            CTemperatureChart* chart = GetChart();
            // With no chart the button shows unchecked.
            state.setCheck(chart != nullptr && (chart->*pressed)());
        });
    };
    zoomTool(IdZoomX, &CStyledChart::ToggleZoomX, &CStyledChart::OnUpdateZoomX);
    zoomTool(IdZoomY, &CStyledChart::ToggleZoomY, &CStyledChart::OnUpdateZoomY);
    zoomTool(IdZoomXY, &CStyledChart::ToggleZoomXY, &CStyledChart::OnUpdateZoomXY);
    onCommand(IdZoomOut, [this] {
        if (CTemperatureChart* chart = GetChart())
            chart->ZoomOut();
    });
    onCommand(IdZoomFull, [this] {
        if (CTemperatureChart* chart = GetChart())
            chart->ZoomFull();
    });
    onCommand(IdLastSeries, [this] {
        if (CTemperatureChart* chart = GetChart())
            chart->SelectLastShownSeries();
    });
    onUpdateCommand(IdLastSeries, [this](CommandState& state) {
        CTemperatureChart* chart = GetChart();
        // With fewer than two series shown there is no other one to jump to, so the button is
        // disabled.
        state.enable(chart != nullptr && chart->ShownSlots().size() > 1);
    });
}

void CTemperatureFrame::FillLists()
{
    CTemperatureChart* chart = GetChart();
    if (chart == nullptr)
        return;
    int seriesCount = 0;
    // Counts just the places in the display order that hold a series; negative slots are skipped
    // before the lookup.
    for (int slot : chart->GetDisplayOrder())
        seriesCount += slot >= 0 && chart->GetSeries(slot) != nullptr ? 1 : 0;
    m_paneCountList->clear();
    for (int count = 1; count <= seriesCount; ++count)
        m_paneCountList->addItem(QString::number(count));
    // Entry n stands for n + 1 panes, so three series give the entries 1, 2 and 3, and a count of
    // 1 selects index 0. With no series the list is empty and nothing is selected.
    m_paneCountList->setCurrentIndex(seriesCount > 0 ? m_paneCount - 1 : -1);
    chart->FillSeriesCombo(*m_seriesList);
    chart->SetShownCount(m_paneCount);
}

void CTemperatureFrame::OnSeriesListChosen(int index)
{
    CTemperatureChart* chart = GetChart();
    if (chart == nullptr || index < 0 || index >= m_seriesList->count())
        return;
    // The slot comes from the entry's data, since its position in the list need not match the slot
    // number. It is read before OnSeriesSelected refills the list.
    chart->SelectSeries(m_seriesList->itemData(index).toInt());
    OnSeriesSelected();
}

// Index 2, for example, shows three series. The chart gets the new count before the series list is
// refilled, because that list depends on what is shown; the command update then enables or
// disables the last-series button to match.
void CTemperatureFrame::OnPaneCountChosen(int index)
{
    CTemperatureChart* chart = GetChart();
    if (chart == nullptr || index < 0)
        return;
    m_paneCount = index + 1;
    // Needed when the call does not come from the list itself, which would then still show the old
    // count.
    m_paneCountList->setCurrentIndex(index);
    chart->SetShownCount(m_paneCount);
    // The series list names the shown series.
    chart->FillSeriesCombo(*m_seriesList);
    m_commands->updateAll();
}

// Brings the toolbar in line with a selection already made. It selects nothing itself, so the list
// handler and the chart's own notification can both end here without looping.
void CTemperatureFrame::OnSeriesSelected()
{
    if (CTemperatureChart* chart = GetChart())
        chart->FillSeriesCombo(*m_seriesList);
    m_commands->updateAll();
}
