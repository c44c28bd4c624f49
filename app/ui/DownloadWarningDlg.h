#pragma once

#include <QDialog>

class CBellvaneDoc;
class QPushButton;

// Asked before every recording is downloaded while recordings are still
// scheduled on the loggers: downloading stops them. The user can download
// anyway, look at the schedule first, or cancel.
class CDownloadWarningDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 318;
    static constexpr int kMessageId = 1257;
    static constexpr int kScheduleButtonId = 1299;
    static constexpr int kWordCaption = 504;
    static constexpr int kWordMessage = 505;
    static constexpr int kWordSchedule = 506;
    static constexpr int kWordDownload = 507;
    static constexpr int kWordCancel = 448;

    // `document` is the job whose schedule the schedule button shows; none
    // leaves that button without effect.
    explicit CDownloadWarningDlg(CBellvaneDoc* document, QWidget* parent = nullptr);

    // IDOK when the user chose to download anyway, else IDCANCEL.
    int DoModal();
    // Shows the job's scheduled recordings; the warning stays open.
    void OnViewSchedule();

    QPushButton* ScheduleButton() const { return m_scheduleButton; }

private:
    CBellvaneDoc* m_document;
    QPushButton* m_scheduleButton;
};
