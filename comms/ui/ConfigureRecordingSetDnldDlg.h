#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct RecordingSetRow;

// "Configure Recording Set": whether one recording set is downloaded, and
// the job file it is saved in. OK with an empty name keeps the dialog open;
// otherwise the file's name is lower-cased and given the job extension, and
// a name without an absolute folder is taken in "Default Open Path".
class CConfigureRecordingSetDnldDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CConfigureRecordingSetDnldDlg(RecordingSetRow& row, QWidget* parent = nullptr);

    QCheckBox* DownloadBox() const { return m_download; }
    QLineEdit* FileEdit() const { return m_file; }
    QPushButton* BrowseButton() const { return m_browse; }

    void OnOK();

    // The job file a typed name stands for: its file name in lower case with
    // the job extension, in `folder` unless the name gives an absolute one.
    static QString JobFileFor(const QString& typed, const QString& folder);

private:
    RecordingSetRow& m_row;
    QCheckBox* m_download = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
};
