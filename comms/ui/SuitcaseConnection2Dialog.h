#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Move USB Connector": asks the user to plug the cable into the next
// suitcase. With allow-cancel it offers OK and Cancel; without, one button
// labelled OK that (like Escape and the close box) confirms. The caller reads
// GetResult: IDOK, or IDCANCEL when cancelled.
class CSuitcaseConnection2Dialog : public QDialog
{
    Q_OBJECT

public:
    CSuitcaseConnection2Dialog(const QString& message, bool allowCancel, QWidget* parent = nullptr);

    int GetResult() const { return m_result; }
    QString GetMessageText() const;
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void OnOK();
    // Cancel, Escape and the close box.
    void reject() override;

private:
    QLabel* m_message = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_allowCancel;
    int m_result;
};
