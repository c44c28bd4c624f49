#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Shows one data file being imported and asks which logger it belongs to.
// The ID is taken as IDs read from loggers are (at most 8 characters, no
// leading '0'); OK refuses one that is empty once that is done.
class CAssociateDataFileDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 144;
    static constexpr int kMaxIdLength = 8;

    explicit CAssociateDataFileDlg(QWidget* parent = nullptr);

    // Set before DoModal.
    QString m_fileName;

    // IDOK with the logger ID set, or IDCANCEL.
    int DoModal();
    void OnOK();
    QByteArray GetLoggerId() const { return m_loggerId; }

    QLineEdit* FileEdit() const { return m_fileEdit; }
    QLineEdit* IdEdit() const { return m_idEdit; }
    QPushButton* OkButton() const { return m_okButton; }

private:
    void OnInitDialog();

    QByteArray m_loggerId;
    QString m_fileLabel;
    QString m_idLabel;

    QLineEdit* m_fileEdit;
    QLineEdit* m_idEdit;
    QLabel* m_fileText;
    QLabel* m_idText;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};
