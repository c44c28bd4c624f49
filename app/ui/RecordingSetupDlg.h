#pragma once

#include "app/ui/LoggerTabsDlg.h"

struct ScheduleChange;

// The detailed editor of the recording schedules held in the loggers. It
// reads the connected loggers' headers when it opens (setting their clocks
// first when the user agrees), shows each logger's 32 schedule entries on a
// tab of its own, and programs a changed entry, or a series of entries, into
// every connected logger at once. A change that was programmed ends the
// dialog with IDOK; the loggers' headers in the job then hold the new
// schedule.
class CRecordingSetupDlg : public CLoggerTabsDlg
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 138;
    static constexpr int kCommandEditEntry = 104;
    static constexpr int kCommandSetupSeries = 118;

    CRecordingSetupDlg(CBellvaneDoc* document, QWidget* parent = nullptr);

    // 0 when the loggers could not be read (the job said why); else IDOK
    // after a programmed change, IDCANCEL otherwise.
    int DoModal();

    void OnEditEntry();
    // A series of equal recordings from the selected entry on.
    void OnSetupSeries();

private:
    bool ReadLoggers();
    void FillList() override;
    // Programs the change into every connected logger; a change that was
    // programmed ends the dialog.
    void Program(const ScheduleChange& change);
};
