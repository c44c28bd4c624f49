#pragma once

#include <QByteArray>
#include <QDialog>

#include <memory>

class CBellvaneDoc;
class CLoggerJob;
class CLoggerRequest;
class QPushButton;
class QTreeWidget;

// The connected loggers' user-defined IDs and site texts. It reads the
// loggers when it opens, lists them by bus address (sensor type 0) or by
// suitcase and position (the suitcase types), and writes one logger's new
// ID, site text and (in "Software Mode" 1) serial number, or the first
// logger's site text to all the others. The job document follows only what
// the loggers took: a renamed logger keeps its pipes, leak results and
// table entries under the new ID.
class CUserDefinedLoggerParamsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 162;
    static constexpr int kCopySiteButton = 286;

    explicit CUserDefinedLoggerParamsDlg(CBellvaneDoc* document, QWidget* parent = nullptr);
    ~CUserDefinedLoggerParamsDlg() override;

    // IDCANCEL at once when the loggers could not be read (the job said
    // why); otherwise IDOK or IDCANCEL.
    int DoModal();

    void FillByAddress();
    void FillBySlot();
    // The row's logger in the Edit Logger Properties dialog, then written
    // to the row's address (bus) or suitcase and position.
    void EditRow(int row);
    // The site text of the first row's logger to the logger of every other
    // row that names one, one job per row.
    void CopySite();

    QTreeWidget* List() const { return m_list; }
    QPushButton* CopySiteButton() const { return m_copyButton; }

private:
    bool IsBus() const;
    bool ReadLoggers();
    void Fill();
    void ResizeColumns();
    // The Edit Logger Properties dialog for the logger `id`: false when the
    // user cancelled, else its values.
    bool AskForIdentity(const QByteArray& id, QByteArray& newId, QByteArray& siteText, quint32& serialNumber);
    // Runs the requests in one job; true when all were done.
    // `showResult`: a success ends with the job's summary of the configured
    // loggers.
    bool Run(const QList<CLoggerRequest>& requests, bool showResult = true);
    // After the loggers took it: the job's logger, its slot or address
    // entry and the row follow.
    void ApplyIdentity(int row, const QByteArray& oldId, const QByteArray& newId, const QByteArray& siteText);
    void ApplySiteText(const QByteArray& id, const QByteArray& siteText);
    void ShowRow(int row, const QByteArray& id, const QByteArray& siteText);
    // The ID the row shows.
    QByteArray RowId(int row) const;

    CBellvaneDoc* m_document;
    std::unique_ptr<CLoggerJob> m_job;
    QTreeWidget* m_list;
    QPushButton* m_copyButton;
};
