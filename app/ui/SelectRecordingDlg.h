#pragma once

#include <QByteArray>
#include <QDialog>

class CBellvaneDoc;
class QListWidget;
class QListWidgetItem;
class QLabel;
class QPushButton;

// The recording chooser: every distinct recording time of the job, oldest
// first; the chosen one comes back as its key. Callers ask HasRecordings
// first and open the dialog only when it answers true. It changes nothing in
// the job.
class CSelectRecordingDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kListId = 241;
    static constexpr int kWordCaption = 153;
    static constexpr int kWordOk = 447;
    static constexpr int kWordCancel = 448;
    static constexpr int kWordNoRecordings = 528;
    static constexpr int kWordNoRecordingsCaption = 522;
    // Every caller chooses one recording.
    static constexpr int kSingleSelection = 0;

    // Every caller passes kSingleSelection, the one mode there is.
    CSelectRecordingDlg(CBellvaneDoc* document, int selectionMode = kSingleSelection, QWidget* parent = nullptr);

    // Whether any logger of the job holds a recording; otherwise says so in
    // a box and answers false.
    bool HasRecordings() const;
    // IDOK with the chosen key set, or IDCANCEL.
    int DoModal();
    QByteArray GetRecordingKey() const { return m_recordingKey; }

    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_okButton; }
    // The line above the list that says what to do, where a window manager
    // may show no caption.
    QLabel* Prompt() const { return m_prompt; }

    // OK, also a double click: the selected recording, or a cancel when the
    // list has no selection.
    void OnOK();

private:
    void OnInitDialog();

    CBellvaneDoc* m_document;
    QListWidget* m_list;
    QLabel* m_prompt;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QByteArray m_recordingKey;
};
