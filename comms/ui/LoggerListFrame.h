#pragma once

#include "platform/docview/Frame.h"

#include <QPointer>

class CBellvaneDoc;
class CLoggerListView;
class CSlotMap;
class CSlotRecord;
class QMdiArea;

// The job's logger list window. The job view opens it (Open) and keeps it;
// the window leaves the job before it closes, so that closing it never
// closes the job, and its owner hears of the close through destroyed().
class CLoggerListFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    static constexpr int kWordTitle = 120;
    // Beside the job window, at the top of the work area.
    static constexpr int kLeft = 220;
    static constexpr int kTop = 0;
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 250;

    CLoggerListFrame(CBellvaneDoc* document, CSlotMap& slotMap, QWidget* parent = nullptr);
    ~CLoggerListFrame() override;

    // Makes the window in the area (a top-level window without one), adds
    // its view to the job, shows it and builds its contents, which may run
    // the slot table's refresh job first.
    static CLoggerListFrame* Open(CBellvaneDoc* document, CSlotMap& slotMap, QMdiArea* area, QWidget* owner);

    CLoggerListView* GetView() const;
    QWidget* GetOwner() const { return m_owner; }

    // Word 120, " - #n" for a suitcase above 0, and for a record its count
    // (when it carries one) and version digits; unique among the job's
    // windows.
    void SetTitle(int suitcaseNumber, const CSlotRecord* record);
    static QString TitleText(int suitcaseNumber, const CSlotRecord* record);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<CBellvaneDoc> m_document;
    QPointer<QWidget> m_owner;
    QPointer<CLoggerListView> m_view;
    bool m_closing = false;
};
