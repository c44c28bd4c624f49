#pragma once

#include <QDialog>

class QLabel;

// "Multiple Suitcases": is the number of connected suitcases that the first
// USB suitcase reported right? The caller reads GetResult after the dialog
// closed: IDYES, IDNO, or IDCANCEL when it was cancelled or closed.
class CSuitcaseConnection1Dialog : public QDialog
{
    Q_OBJECT

public:
    explicit CSuitcaseConnection1Dialog(const QString& message, QWidget* parent = nullptr);

    int GetResult() const { return m_result; }
    QString GetMessageText() const;

    void OnYes();
    void OnNo();

private:
    QLabel* m_message = nullptr;
    int m_result;
};
