#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class CBellvaneDoc;
class CLoggerData;
class CLoggerJob;
class QMenu;
class QTabBar;
class QTreeWidget;

// The frame of the dialogs that show what a logger job read from each
// connected logger: one tab per logger (its ID as the tab's text) over a
// report list of that logger's entries, a context menu on the list and OK.
// The dialog owns the logger job, so the port stays open while it shows and
// every job it runs goes through the same port.
class CLoggerTabsDlg : public QDialog
{
    Q_OBJECT

public:
    // The logger of the selected tab (looked up, or filed new, under the
    // tab's text cut to 8 characters); false with no tab selected.
    bool GetTabLogger(QByteArray& id, CLoggerData*& logger);

    QTabBar* Tabs() const { return m_tabs; }
    QTreeWidget* List() const { return m_list; }
    QMenu* ContextMenu() const { return m_menu; }
    // The row of the list's current item, -1 when none.
    int SelectionMark() const;

protected:
    // The job is made for the document with its three parameters (see
    // CLoggerJob); `captionWord` titles the dialog.
    CLoggerTabsDlg(CBellvaneDoc* document, int captionWord, int skipDuplicateCheck, int clockMismatchMode,
                   int firstSuitcaseOnly, QWidget* parent);
    ~CLoggerTabsDlg() override;

    // The columns of a list of recordings: number, start time, sample
    // frequency, number of samples, notch filter and low-pass filter.
    static const QList<int> kRecordingColumnWords;
    // A frequency as the lists show it: "4800Hz".
    static QString HertzText(quint32 hertz);

    // Runs the queued requests of `queue` (false: one was refused) with the
    // job's success messages; true only when all were done.
    bool RunRequests(const std::function<bool(CLoggerJob&)>& queue);
    // Columns headed by the words, then one tab for each logger of the job
    // for which `read` holds, in the logger iterator's order; false when
    // there is none.
    bool FillTabs(const QList<int>& headingWords, const std::function<bool(const CLoggerData&)>& read);
    // The list and the tabs show once the list was filled; the columns fit
    // their contents.
    void ShowList();
    // Shows the modal dialog: IDOK or IDCANCEL.
    int Exec();

    CBellvaneDoc* m_document;
    std::unique_ptr<CLoggerJob> m_job;

private:
    // The list of the tab just selected.
    virtual void FillList() = 0;

    QTabBar* m_tabs;
    QTreeWidget* m_list;
    QMenu* m_menu;
};
