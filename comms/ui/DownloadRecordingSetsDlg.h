#pragma once

#include "comms/RecordingSetTable.h"
#include "comms/ui/RecordingSetRow.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;

// "Download Recording Sets": lists the recording sets a USB suitcase's
// directory holds, each with its start time and the job file it will be
// saved in, every set marked for download at first. Configure (or a double
// click) changes one set's mark and file; OK writes the marked sets, in
// directory order, into the job's set table, and leaves the dialog with
// IDOK. OK refuses two marked sets that would share a job file, and asks
// before a set's job file replaces an existing file (No keeps the dialog
// open). Cancel leaves the table as it was.
//
// `directory` is the suitcase's directory: 255 records of 10 bytes, or 32
// records of 74 bytes with the loggers' names when `withNames`.
class CDownloadRecordingSetsDlg : public QDialog
{
    Q_OBJECT

public:
    CDownloadRecordingSetsDlg(const QByteArray& directory, bool withNames, RecordingSetTable& table,
                              QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    const std::vector<RecordingSetRow>& Rows() const { return m_rows; }
    RecordingSetRow& Row(int index) { return m_rows[std::size_t(index)]; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* ConfigureButton() const { return m_configure; }

    // Refills the list from the rows.
    void FillList();
    // Configures the first selected set.
    void OnEdit();
    void OnOK();

    // The job file name of a set that started at this time: year, month,
    // day, hour, minute and second, two digits each, joined by underscores.
    static QString SetFileName(int year, int month, int day, int hour, int minute, int second);
    // The folder sets' job files go to unless the user names another:
    // "Default Open Path".
    static QString DefaultFolder();

private:
    // The marked sets' job files may be written: no two share one, and the
    // user agreed to replace every one that exists.
    bool JobFilesAccepted();

    bool m_withNames;
    RecordingSetTable& m_table;
    std::vector<RecordingSetRow> m_rows;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_configure = nullptr;
};
