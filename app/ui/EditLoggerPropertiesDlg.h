#pragma once

#include <QByteArray>
#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// One logger's user-defined ID (at most 8 characters), its site text (at
// most 128 characters, lines separated by CR) and its serial number, which
// only "Software Mode" 1 lets the user change. OK refuses an ID that is
// empty once its leading '0' characters are gone, one that `idTaken` says
// another logger holds, and a serial number a logger cannot hold. The ID
// comes back as the loggers keep it.
class CEditLoggerPropertiesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 199;
    static constexpr quint32 kMaxSerialNumber = 65535;

    explicit CEditLoggerPropertiesDlg(QWidget* parent = nullptr);

    // Set before DoModal, read after IDOK.
    QByteArray m_loggerId;
    QByteArray m_siteText;
    quint32 m_serialNumber = 0;
    // Whether another logger holds the (normalised) ID; none: no check.
    std::function<bool(const QByteArray& id)> m_idTaken;

    int DoModal();
    void OnOK();

    QLineEdit* IdEdit() const { return m_idEdit; }
    QPlainTextEdit* SiteEdit() const { return m_siteEdit; }
    QLineEdit* SerialEdit() const { return m_serialEdit; }

private:
    void OnInitDialog();
    // Refuses the value with `text`, the focus on `control`.
    void Refuse(const QString& text, QWidget* control);

    QLineEdit* m_idEdit;
    QPlainTextEdit* m_siteEdit;
    QLineEdit* m_serialEdit;
};
