/*
 * Shows the recording schedules read from the loggers and sends an edited entry, or a series of
 * entries, back to them. DoModal runs the reading job, fills the tabs and the list, and then shows
 * the dialog. OnEditEntry and OnSetupSeries both take the schedule of the current tab's logger as
 * their starting point, put the user's input into a ScheduleChange and pass it to Program. A
 * cancelled input or a failed programming job leaves the dialog open.
 */
#include "app/ui/RecordingSetupDlg.h"

#include "app/RecordingSettings.h"
#include "app/ui/AppWords.h"
#include "app/ui/EditRecordingSettingsDlg.h"
#include "app/ui/SetupRecordingSeriesDlg.h"
#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/LoggerJob.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

constexpr int kWordCaption = 154;
constexpr int kWordSetClocks = 271;
constexpr int kWordConfirm = 249;
constexpr int kWordSetupSeries = 278;
constexpr int kWordEditEntry = 279;
constexpr int kClockRequest = 4;
constexpr int kPauseRequest = 19;

}

CRecordingSetupDlg::CRecordingSetupDlg(CBellvaneDoc* document, QWidget* parent)
    : CLoggerTabsDlg(document, kWordCaption, 0, 2, 1, parent)
{
    setObjectName(QString::number(kDialogId));
    // The clicked item is not passed on: OnEditEntry finds its row through SelectionMark, so the
    // double click and the menu item act on an entry in the same way.
    connect(List(), &QTreeWidget::itemDoubleClicked, this, [this] { OnEditEntry(); });
    QAction* series = ContextMenu()->addAction(AppWord(kWordSetupSeries), this, &CRecordingSetupDlg::OnSetupSeries);
    series->setData(kCommandSetupSeries);
    QAction* edit = ContextMenu()->addAction(AppWord(kWordEditEntry), this, &CRecordingSetupDlg::OnEditEntry);
    edit->setData(kCommandEditEntry);
}

int CRecordingSetupDlg::DoModal()
{
    if (!ReadLoggers())
        return 0;
    // Only loggers with jobFlag0 set get a tab. This has to come before FillList, which asks for
    // the logger of the current tab.
    FillTabs(kRecordingColumnWords, [](const CLoggerData& logger) { return logger.jobFlag0 != 0; });
    FillList();
    return Exec();
}

bool CRecordingSetupDlg::ReadLoggers()
{
    bool setClocks = true;
    // With the confirmation switched off the clocks are set without a question. Answering No does
    // not cancel the reading; it only leaves the clock requests out.
    if (GetAppSettings()->confirmSynchronisationDetailedSetup) {
        setClocks = tw::ui::messageService().showMessage(AppWord(kWordConfirm), AppWord(kWordSetClocks),
                                                         tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::Question,
                                                         parentWidget())
                    == tw::ui::IDYES;
    }
    return RunRequests([setClocks](CLoggerJob& job) {
        if (setClocks) {
            // The clock request goes in ahead of the mode requests, and for a USB sensor a pause
            // follows it. The pause belongs to setting the clock, so it is left out as well when
            // the clocks are not set. A refused request ends the queueing with false.
            if (!job.AddRequest(CLoggerRequest(kClockRequest)))
                return false;
            if (GetAppSettings()->sensorType == kUsbSensorType && !job.AddRequest(CLoggerRequest(kPauseRequest)))
                return false;
        }
        return job.QueueModeRequests();
    });
}

void CRecordingSetupDlg::FillList()
{
    QByteArray id;
    CLoggerData* logger = nullptr;
    if (GetTabLogger(id, logger)) {
        List()->clear();
        int number = 1;
        for (const ScheduleEntry& entry : logger->header.schedule) {
            // The entry's rate and filters are converted to plain frequencies for display, while
            // its start time and sample count are taken straight from the entry.
            const RecordingSettings settings = RecordingSettings::FromEntry(entry);
            new QTreeWidgetItem(List(), {QString::number(number++),
                                         tw::text::decodeCp1252(CDataConvert::FormatDateText(entry.startTime)),
                                         HertzText(quint32(settings.sampleFrequency)), QString::number(entry.samples),
                                         HertzText(quint32(settings.notchFrequency)),
                                         HertzText(quint32(settings.lowPassFrequency))});
        }
    }
    ShowList();
}

void CRecordingSetupDlg::OnEditEntry()
{
    const int entry = SelectionMark();
    QByteArray id;
    CLoggerData* logger = nullptr;
    // The index is checked before it is used on the schedule: without a logger on the tab, or with
    // a mark outside 0 to kScheduleEntries - 1, nothing happens.
    if (!GetTabLogger(id, logger) || entry < 0 || entry >= CLoggerHeader::kScheduleEntries)
        return;
    CEditRecordingSettingsDlg edit(m_document, id, entry, nullptr,
                                   RecordingSettings::FromEntry(logger->header.schedule[std::size_t(entry)]));
    if (edit.DoModal() != tw::ui::IDOK)
        return;
    // The change starts from the schedule of this tab's logger and has one entry replaced. Program
    // then sends it to the other connected loggers too, not just to this one.
    ScheduleChange change(logger->header.schedule);
    change.SetEntry(entry, edit.GetSettings());
    Program(change);
}

void CRecordingSetupDlg::OnSetupSeries()
{
    const int entry = SelectionMark();
    QByteArray id;
    CLoggerData* logger = nullptr;
    if (!GetTabLogger(id, logger) || entry < 0 || entry >= CLoggerHeader::kScheduleEntries)
        return;
    const RecordingSettings settings = RecordingSettings::FromEntry(logger->header.schedule[std::size_t(entry)]);
    // The series dialog counts slots from 1, so index 4 is passed as slot 5. The selected entry's
    // settings serve as its starting values.
    CSetupRecordingSeriesDlg series(entry + 1, this, settings.startTime, settings.sampleFrequency, settings.samples,
                                    settings.notchFrequency, settings.lowPassFrequency);
    if (series.DoModal() != tw::ui::IDOK)
        return;
    ScheduleChange change(logger->header.schedule);
    // GetFirstSlot is read back from the dialog, so the series need not start at the selected
    // entry. A series that SetSeries refuses is not programmed, and the dialog stays open.
    if (change.SetSeries(series.GetFirstSlot(), series.GetRecordingCount(), series.GetIntervalMinutes(),
                         series.GetSettings()))
        Program(change);
}

void CRecordingSetupDlg::Program(const ScheduleChange& change)
{
    // done ends the Exec call in DoModal, which is how IDOK reaches the caller. After a failed job
    // the dialog stays open and the user can try again.
    if (RunRequests([&change](CLoggerJob& job) { return job.AddRequest(change.BuildRequest()); }))
        done(tw::ui::IDOK);
}
