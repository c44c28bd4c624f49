#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class CWizardBarGridCell;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct JobFolderEntry;

// The bar at the left of the main window that walks the user through a
// survey: six tasks (new job, recordings, layout, download, correlation,
// save) below a tree of the job files in the default job folder. Tasks 1 to
// 5 work on the open job and are greyed without one, as is a task whose
// window the program does not have.
class CWizardBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCloseButton = 1325;
    static constexpr int kTitle = 1326;
    static constexpr int kTree = 1417;
    static constexpr int kTaskRows = 6;
    static constexpr int kFooterRow = 6;

    // What the bar asks of the main frame.
    struct Tasks
    {
        // Runs a task step; true when it went on to the next.
        std::function<bool(int step)> run;
        std::function<void(const QString& path)> openJob;
        std::function<void()> close;
    };

    CWizardBar(Tasks tasks, int currentStep, QWidget* parent = nullptr);

    // Rows 1 to 5 follow whether a job is open.
    void EnableTasks(bool jobOpen);
    // Marks row n (1 to 4) as the task to do next.
    void SelectTask(int row);
    void ClearPressed(CWizardBarGridCell* cell);
    // Adds the "Default Open Path" folder as a root with its jobs, unless a
    // root of exactly that name is listed already.
    void RefreshDocumentTree();

    CWizardBarGridCell* Cell(int row) const { return m_cells.value(row); }
    QTreeWidget* Tree() const { return m_tree; }
    // A click on a task, as the cell reports it.
    void OnTaskClicked(int row);
    void OnTreeDblClk(QTreeWidgetItem* item);

private:
    void AddFolderItems(QTreeWidgetItem* parent, const std::vector<JobFolderEntry>& entries);

    Tasks m_tasks;
    QToolButton* m_close;
    QLabel* m_title;
    QTreeWidget* m_tree;
    QList<CWizardBarGridCell*> m_cells;
    bool m_jobOpen = false;
};
