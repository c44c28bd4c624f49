#pragma once

#include <QByteArray>
#include <QDialog>

class CBellvaneDoc;
class QComboBox;
class QLabel;
class QPushButton;

// The logger chooser of the pipe layout: the IDs of every logger of the job,
// sorted as text, none chosen at first. The chosen ID is what the list shows
// when the dialog closes, after Cancel too; callers use it only after OK,
// where it may be empty (OK with nothing chosen). It changes nothing in the
// job.
class CLoggerPropertiesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 148;
    static constexpr int kLoggerListId = 217;
    static constexpr int kLabelId = 1111;

    // `document` must outlive the dialog.
    explicit CLoggerPropertiesDlg(CBellvaneDoc* document, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    QByteArray GetLoggerId() const { return m_loggerId; }

    QComboBox* LoggerList() const { return m_loggers; }
    QLabel* Label() const { return m_label; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void done(int result) override;

private:
    void OnInitDialog();

    QByteArray m_loggerId;
    QComboBox* m_loggers;
    QLabel* m_label;
    CBellvaneDoc* m_document;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
