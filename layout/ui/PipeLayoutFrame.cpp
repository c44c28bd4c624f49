/*
 * Builds the layout window, with toolbar, view, side list and status bar stacked in one client
 * widget, and keeps the current tool for the view. Until Create has run the bars and the list do
 * not exist, so the methods that use them test for null. Toolbar clicks arrive in OnCommand and
 * side-list clicks in UpdatePlacementStatus; either may change m_toolMode through SetToolMode. The
 * check marks of the buttons are set from m_toolMode and m_sideListShown by UpdateCommandStates,
 * so those two members are the state to change, not the buttons.
 */
#include "layout/ui/PipeLayoutFrame.h"

#include "common/ResourceIcon.h"
#include "common/ui/AppStatusBar.h"
#include "correlation/ui/JobWindowClose.h"
#include "correlation/ui/JobWindowOpen.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutEditor.h"
#include "layout/LayoutRenderer.h"
#include "layout/ui/BackgroundBitmapDlg.h"
#include "layout/ui/LayoutWords.h"
#include "layout/ui/PipeLayoutView.h"
#include "platform/text/Cp1252.h"

#include <QAction>
#include <QCloseEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWindowIcon = 259;

// The item keeps its identity as raw bytes beside the decoded text it displays, so lookups and
// comparisons use the bytes the job holds.
constexpr int kIdRole = Qt::UserRole;
constexpr int kOrderRole = Qt::UserRole + 1;
constexpr int kIconSize = 32;

// The kinds are the same negative numbers that RefreshItemList uses to sort the fixed items to the
// front; another kind gives an empty transparent icon.
QIcon ItemIcon(int kind)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shades = ComputeColourShades(-1);
    switch (kind) {
    case -3: // a pipe
        CLayoutRenderer::DrawPipe(painter, {4, 26}, {28, 6}, true, shades, shades);
        break;
    case -2: // a join
        // The marker is drawn at three times its size, so its centre (5, 5) lands on (15, 15),
        // about the middle of the 32-pixel icon.
        painter.scale(3, 3);
        CLayoutRenderer::DrawJoinMarker(painter, {5, 5}, shades);
        break;
    case -1: { // a text
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(24);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setBrush(CLayoutRenderer::kCommentFill);
        painter.drawRect(2, 2, 27, 27);
        painter.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    default: break;
    }
    return QIcon(pixmap);
}

QIcon LoggerIcon(CLayoutRenderer::LoggerSymbol symbol)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QImage& image = CLayoutRenderer::SymbolImage(symbol);
    // Centres the symbol: an image 20 wide starts at (32 - 20) / 2 = 6.
    painter.drawImage((kIconSize - image.width()) / 2, (kIconSize - image.height()) / 2, image);
    return QIcon(pixmap);
}

}

CPipeLayoutFrame::CPipeLayoutFrame(CBellvaneDoc* document, QWidget* parent)
    : tw::docview::Frame(parent), m_document(document), m_view(new CPipeLayoutView(document)), m_toolMode(ToolNone)
{
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
    setObjectName(QStringLiteral("CPipeLayoutFrame"));
    // The view asks the frame for the tool and the side list, so it must know the frame before it
    // gets any input.
    m_view->SetFrame(this);
}

CPipeLayoutFrame::~CPipeLayoutFrame() = default;

CPipeLayoutView* CPipeLayoutFrame::GetView() const
{
    return m_view;
}

CPipeLayoutFrame* CPipeLayoutFrame::Open(CBellvaneDoc& document, QMdiArea* area)
{
    return ShowNewJobWindow(new CPipeLayoutFrame(&document), document.MakeUniqueFrameTitle(LayoutWord(kWordLayoutTitle)),
                            area, QSize(kDefaultWidth, kDefaultHeight));
}

bool CPipeLayoutFrame::Create()
{
    // Both are guarded pointers that turn null when the object is destroyed, so a lost document or
    // view makes Create fail before anything is built.
    if (!m_document || !m_view)
        return false;
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(client);
    BuildToolBar();
    m_sideList = new QListWidget(client);
    m_sideList->setObjectName(QStringLiteral("1169"));
    m_sideList->setViewMode(QListView::IconMode);
    m_sideList->setIconSize(QSize(kIconSize, kIconSize));
    m_sideList->setFlow(QListView::LeftToRight);
    m_sideList->setWrapping(false);
    m_sideList->setMovement(QListView::Static);
    m_sideList->setFixedHeight(kIconSize + 44);
    m_statusBar = new CAppStatusBar(client);
    m_statusBar->SetPanes({-1});
    // The docview layer knows the view as the frame's widget; the client
    // widget then takes its place and holds the view between the bars.
    SetView(m_view);
    setWidget(client);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_sideList);
    layout->addWidget(m_statusBar);
    // Only a real click picks a tool; filling or clearing the list from code does not emit
    // itemClicked.
    connect(m_sideList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { UpdatePlacementStatus(item->data(kIdRole).toByteArray()); });
    m_document->AddView(m_view);
    // Filling the list empties the status pane through UpdatePlacementStatus, so the layout status
    // has to be shown after it.
    RefreshItemList();
    ShowLayoutStatus();
    return true;
}

void CPipeLayoutFrame::BuildToolBar()
{
    const struct { int id; int word; QStyle::StandardPixmap icon; bool checkable; } commands[] = {
        {kCommandBackground, 497, QStyle::SP_DirOpenIcon, false},
        {kCommandToggleSideList, 332, QStyle::SP_FileDialogListView, true},
        {kCommandSelect, 496, QStyle::SP_ArrowUp, true},
        {kCommandZoom, 336, QStyle::SP_FileDialogContentsView, false},
        {kCommandCorrelate, 337, QStyle::SP_MediaPlay, true},
    };
    for (const auto& command : commands) {
        if (command.id == kCommandToggleSideList || command.id == kCommandZoom || command.id == kCommandCorrelate)
            m_toolBar->addSeparator();
        QAction* action = m_toolBar->addAction(style()->standardIcon(command.icon), LayoutWord(command.word));
        // The command number becomes the object name, which is how GetCommand finds the action
        // again.
        action->setObjectName(QString::number(command.id));
        action->setToolTip(LayoutWord(command.word));
        action->setCheckable(command.checkable);
        // The id is captured by value: the table and the loop variable are gone by the time the
        // button is pressed.
        connect(action, &QAction::triggered, this, [this, id = command.id] { OnCommand(id); });
    }
}

QAction* CPipeLayoutFrame::GetCommand(int id) const
{
    // Null before the toolbar is built and for a number that has no button.
    return m_toolBar ? m_toolBar->findChild<QAction*>(QString::number(id)) : nullptr;
}

void CPipeLayoutFrame::OnCommand(int id)
{
    switch (id) {
    case kCommandBackground: OnBackgroundBitmap(); break;
    // The argument of ShowSideList means hide, so passing the present shown state flips it: a
    // shown list (true) is hidden.
    case kCommandToggleSideList: ShowSideList(m_sideListShown); break;
    case kCommandSelect:
        // The tool is set before the list is hidden. Hiding passes an empty text to
        // UpdatePlacementStatus, which clears the pane but leaves the tool alone, so the mode set
        // here stays.
        SetToolMode(ToolSelect);
        ShowSideList(true);
        break;
    case kCommandZoom:
        if (m_view)
            m_view->CycleZoom();
        break;
    case kCommandCorrelate:
        SetToolMode(ToolCorrelate);
        ShowSideList(true);
        break;
    default: break;
    }
    // A click toggles a checkable button by itself; this puts the marks back to the real state.
    // Pressing Select twice, for example, would otherwise leave it unchecked while its tool is
    // still active.
    UpdateCommandStates();
}

void CPipeLayoutFrame::UpdateCommandStates()
{
    // setChecked does not emit triggered, so setting the marks cannot start OnCommand again.
    auto check = [this](int id, bool pressed) {
        if (QAction* action = GetCommand(id))
            action->setChecked(pressed);
    };
    check(kCommandToggleSideList, m_sideListShown);
    check(kCommandSelect, m_toolMode == ToolPlaceLogger || m_toolMode == ToolJoin || m_toolMode == ToolTextComment
                              || m_toolMode == ToolSelect);
    check(kCommandCorrelate, m_toolMode == ToolCorrelate);
}

void CPipeLayoutFrame::SetToolMode(int tool)
{
    m_toolMode = tool;
    UpdateCommandStates();
}

void CPipeLayoutFrame::OnBackgroundBitmap()
{
    if (!m_document || !m_view)
        return;
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    // The dialog works on copies of the network's values, and only an accepted dialog hands them
    // to the view, which shows and stores them.
    CBackgroundBitmapDlg dialog(network.backgroundShown != 0, network.backgroundHorizontalScale,
                                network.backgroundVerticalScale, network.backgroundPath, this);
    if (dialog.exec() == QDialog::Accepted)
        m_view->SetBackground(dialog.m_show, dialog.m_path, dialog.m_horizontalPercent, dialog.m_verticalPercent,
                              true);
}

// Rebuilds the list from scratch, so the selection is lost and the status pane is emptied at the
// end. The current tool is not reset.
void CPipeLayoutFrame::RefreshItemList()
{
    if (!m_sideList || !m_document)
        return;
    m_sideList->clear();
    struct Row { QByteArray id; QIcon icon; long order; };
    // The negative orders put pipe, join and text comment, in that order, before loggers whose
    // number is 0 or more.
    QList<Row> rows = {{LayoutWordBytes(kWordPipe), ItemIcon(-3), -3},
                       {LayoutWordBytes(kWordJoin), ItemIcon(-2), -2},
                       {LayoutWordBytes(kWordTextComment), ItemIcon(-1), -1}};
    // The symbol depends on a logger's recordings measured against the sets of the whole job, so
    // the count is taken once, before the loop.
    const int recordingSets = CLayoutRenderer::CountRecordingSets(m_document->GetLoggerMap());
    const CLoggerMap& loggers = m_document->GetLoggerMap();
    for (const QByteArray& id : loggers.GetStoredIds()) {
        const CLoggerData* logger = loggers.FindLogger(id);
        // A placed logger is left out, since the list offers only what can still be placed.
        if (logger == nullptr || logger->onLayout)
            continue;
        const auto symbol = CLayoutRenderer::SymbolForCount(logger->GetRecordingCount(), recordingSets);
        // atol reads the leading digits: "12" sorts as 12, after "9", while an identity that
        // starts with a letter counts as 0. Equal numbers keep the order of GetStoredIds because
        // the sort is stable.
        rows.append({id, LoggerIcon(symbol), std::atol(id.constData())});
    }
    // The fixed items first, then the loggers by their number.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
    for (const Row& row : rows) {
        // Passing the list to the constructor appends the item and gives the list its ownership;
        // clear() deletes it on the next refresh.
        auto* item = new QListWidgetItem(row.icon, tw::text::decodeCp1252(row.id), m_sideList);
        item->setData(kIdRole, row.id);
        item->setData(kOrderRole, qlonglong(row.order));
    }
    UpdatePlacementStatus({});
}

QByteArray CPipeLayoutFrame::GetSelectedItemText() const
{
    if (!m_sideList)
        return {};
    const QList<QListWidgetItem*> selected = m_sideList->selectedItems();
    // The raw identity, not the shown text; empty when nothing is selected, which ClassifyItemText
    // turns into ToolNone.
    return selected.isEmpty() ? QByteArray() : selected.first()->data(kIdRole).toByteArray();
}

// The fixed words are compared before the first character is looked at, because such a word can
// itself begin with a letter and would then pass for a logger.
int CPipeLayoutFrame::ClassifyItemText(const QByteArray& text)
{
    if (text.isEmpty())
        return ToolNone;
    if (text == LayoutWordBytes(kWordJoin))
        return ToolJoin;
    if (text == LayoutWordBytes(kWordTextComment))
        return ToolTextComment;
    if (text == LayoutWordBytes(kWordPipe))
        return ToolPipe;
    const char first = text.at(0);
    // The ranges are spelled out, so only plain ASCII letters and digits count, whatever the
    // locale: "A7" and "12" are loggers, "#3" gives ToolNone.
    const bool letterOrDigit = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')
        || (first >= '0' && first <= '9');
    return letterOrDigit ? ToolPlaceLogger : ToolNone;
}

// For a logger "12" the text is "Place Logger 12"; for a fixed item it is "Place " and its word.
// ToolNone and the editing tools give an empty text, which clears the pane.
QString CPipeLayoutFrame::FormatPlacementText(int tool, const QByteArray& text)
{
    const QString shown = tw::text::decodeCp1252(text);
    if (tool == ToolPlaceLogger)
        return QStringLiteral("Place Logger ") + shown;
    if (tool == ToolPipe || tool == ToolJoin || tool == ToolTextComment)
        return QStringLiteral("Place ") + shown;
    return {};
}

// Sets the tool at once for whatever the text stands for, ToolNone included; UpdatePlacementStatus
// is the variant that leaves some picks waiting.
void CPipeLayoutFrame::SetToolFromItem(const QByteArray& text)
{
    const int tool = ClassifyItemText(text);
    SetToolMode(tool);
    if (m_statusBar)
        m_statusBar->SetPaneText(0, FormatPlacementText(tool, text));
}

void CPipeLayoutFrame::UpdatePlacementStatus(const QByteArray& text)
{
    const int tool = ClassifyItemText(text);
    // A logger or the pipe is picked at once; a join or a comment waits for
    // the press on the layout.
    if (tool == ToolPlaceLogger || tool == ToolPipe)
        SetToolFromItem(text);
    if (m_statusBar)
        m_statusBar->SetPaneText(0, FormatPlacementText(tool, text));
}

// The argument is the reverse of m_sideListShown: true hides the list.
void CPipeLayoutFrame::ShowSideList(bool hide)
{
    if (!m_sideList)
        return;
    m_sideListShown = !hide;
    m_sideList->setVisible(m_sideListShown);
    if (hide) {
        UpdatePlacementStatus({});
    } else if (m_statusBar) {
        // A list shown again keeps its selection, so the pane names that item once more; the tool
        // is not changed by this.
        const QByteArray selected = GetSelectedItemText();
        m_statusBar->SetPaneText(0, FormatPlacementText(ClassifyItemText(selected), selected));
    }
    UpdateCommandStates();
}

void CPipeLayoutFrame::ShowLayoutStatus()
{
    if (m_statusBar)
        m_statusBar->SetPaneText(0, LayoutWord(CBellvaneDoc::IsHandDrawnLayout() ? kWordHandDrawn : kWordSurveySweep));
}

void CPipeLayoutFrame::closeEvent(QCloseEvent* event)
{
    // The layout is one window of the job among others: closing it leaves
    // the job open.
    if (LeaveJobBeforeClosing(m_closing, m_document, m_view))
        Frame::closeEvent(event);
    else
        event->accept();
}
