/*
 * Shows a column of survey tasks below a tree of job folders and hands the user's choices to
 * callbacks supplied by the owner. A cell reports its press and its click by signal; the bar then
 * releases the other cells, checks that the task is enabled, moves the mark and runs the step. The
 * tree is filled from the default open path, and a double click on a job passes its path to the
 * owner. The constructor must create the cells before it calls EnableTasks, which indexes them by
 * row.
 */
#include "app/ui/WizardBar.h"

#include "app/JobFolderTree.h"
#include "app/ui/AppWords.h"
#include "app/ui/WizardBarGridCell.h"
#include "common/AppSettings.h"

#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWordTitle = 499;
constexpr int kWordFooter = 561;
// Each item keeps the path it stands for.
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// The kind decides what a double click does: only kJobItem opens something.
enum ItemKind { kRootItem, kFolderItem, kJobItem };

struct TaskRow
{
    int word;
    QStyle::StandardPixmap picture;
};
// Indexed by row, so the order here is the order on the bar and the step number passed to the run
// callback. It needs an entry for each of the kTaskRows rows.
constexpr TaskRow kTaskSteps[] = {
    {568, QStyle::SP_FileIcon},          {500, QStyle::SP_MediaPlay},
    {501, QStyle::SP_FileDialogListView}, {502, QStyle::SP_ArrowDown},
    {503, QStyle::SP_BrowserReload},     {566, QStyle::SP_DialogSaveButton},
};
constexpr int kRowHeight = 34;

}

CWizardBar::CWizardBar(Tasks tasks, int currentStep, QWidget* parent)
    : QWidget(parent), m_tasks(std::move(tasks)), m_close(new QToolButton(this)), m_title(new QLabel(this)),
      m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("CWizardBar"));
    m_close->setObjectName(QString::number(kCloseButton));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    // The bar does not hide itself; closing is left to the owner, and an empty callback makes the
    // button do nothing.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_tasks.close)
            m_tasks.close();
    });
    m_title->setObjectName(QString::number(kTitle));
    m_title->setText(AppWord(kWordTitle));
    m_tree->setObjectName(QString::number(kTree));
    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDblClk(item); });

    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addLayout(header);
    layout->addWidget(m_tree, 1);
    // The loop includes kFooterRow, so seven cells are made: rows 0 to 5 are tasks and row 6 is
    // the footer at half height, 17 pixels.
    for (int row = 0; row <= kFooterRow; ++row) {
        auto* cell = new CWizardBarGridCell(row, this);
        if (row == kFooterRow) {
            cell->SetFooter(true);
            cell->setFixedHeight(kRowHeight / 2);
            cell->setToolTip(AppWord(kWordFooter));
        } else {
            cell->SetTask(AppWord(kTaskSteps[row].word), style()->standardIcon(kTaskSteps[row].picture));
            cell->setFixedHeight(kRowHeight);
            cell->SetCurrent(row == currentStep);
        }
        connect(cell, &CWizardBarGridCell::pressed, this, &CWizardBar::ClearPressed);
        connect(cell, &CWizardBarGridCell::clicked, this, &CWizardBar::OnTaskClicked);
        layout->addWidget(cell);
        m_cells.append(cell);
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Window, CWizardBarGridCell::kLightBlue);
    setPalette(colours);
    setAutoFillBackground(true);
    setMinimumWidth(180);
    // The bar starts as if no job were open, with only row 0 enabled, until the owner calls
    // EnableTasks.
    EnableTasks(false);
    RefreshDocumentTree();
}

void CWizardBar::EnableTasks(bool jobOpen)
{
    m_jobOpen = jobOpen;
    for (int row = 0; row < kTaskRows; ++row)
        m_cells[row]->SetEnabled(row == 0 || jobOpen);
}

// Only rows 1 to 4 can carry the mark here; another value clears it from all four.
void CWizardBar::SelectTask(int row)
{
    for (int task = 1; task <= 4; ++task)
        m_cells[task]->SetCurrent(task == row);
}

// Keeps at most one task pushed in: a new press releases the others, and a released cell ignores a
// mouse release that comes later.
void CWizardBar::ClearPressed(CWizardBarGridCell* cell)
{
    for (int row = 0; row < kTaskRows; ++row) {
        if (m_cells[row] != cell)
            m_cells[row]->SetPressed(false);
    }
}

void CWizardBar::OnTaskClicked(int row)
{
    // A greyed task does nothing, not even move the mark.
    if (row < 0 || row >= kTaskRows || !m_cells[row]->IsEnabled())
        return;
    // The mark goes to the clicked task before it runs, so it stays there if the step does not go
    // on.
    if (row >= 1 && row <= 4)
        SelectTask(row);
    // A step that returns true passes the mark on. After step 2 it moves to row 3; after step 4,
    // SelectTask(5) leaves rows 1 to 4 unmarked.
    if (m_tasks.run && m_tasks.run(row))
        SelectTask(row + 1);
}

void CWizardBar::RefreshDocumentTree()
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    const QString folder = QFile::decodeName(settings->defaultOpenPath);
    // A folder already listed keeps its root and children as they are. Roots for earlier default
    // folders also stay in the tree.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->text(0) == folder)
            return;
    }
    auto* root = new QTreeWidgetItem(QStringList{folder});
    root->setData(0, kPathRole, folder);
    root->setData(0, kKindRole, kRootItem);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    int position = 0;
    // Keeps the roots sorted by text: with "A" and "C" listed, "B" stops at index 1 and goes in
    // between them.
    while (position < m_tree->topLevelItemCount() && m_tree->topLevelItem(position)->text(0) < folder)
        ++position;
    m_tree->insertTopLevelItem(position, root);
    AddFolderItems(root, CJobFolderTree::List(folder));
    // An item can be expanded only once it belongs to a tree, so this follows the insertion.
    root->setExpanded(true);
}

// Calls itself for each folder's children, so the tree has the nesting and order of the entries it
// is given.
void CWizardBar::AddFolderItems(QTreeWidgetItem* parent, const std::vector<JobFolderEntry>& entries)
{
    for (const JobFolderEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(parent, QStringList{entry.text});
        item->setData(0, kPathRole, entry.path);
        item->setData(0, kKindRole, entry.isFolder ? kFolderItem : kJobItem);
        item->setIcon(0, style()->standardIcon(entry.isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
        if (entry.isFolder) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            AddFolderItems(item, entry.children);
        }
    }
}

// Roots and folders are ignored here, and so is a job when the owner gave no openJob callback.
void CWizardBar::OnTreeDblClk(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kKindRole).toInt() != kJobItem || !m_tasks.openJob)
        return;
    m_tasks.openJob(item->data(0, kPathRole).toString());
}
