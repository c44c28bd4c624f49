/*
 * Hosts the logger list view in a window of its own and ties that view to the job's document. Open
 * registers the view and fills it, the view calls SetTitle as the shown suitcase changes, and
 * closing or destruction detaches it from the document.
 */
#include "comms/ui/LoggerListFrame.h"

#include "comms/SlotRecord.h"
#include "comms/ui/LoggerListView.h"
#include "comms/ui/QuestionLayout.h"
#include "correlation/ui/JobWindowClose.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QCloseEvent>
#include <QMdiArea>

CLoggerListFrame::CLoggerListFrame(CBellvaneDoc* document, CSlotMap& slotMap, QWidget* parent)
    : Frame(parent)
    , m_document(document)
{
    m_view = new CLoggerListView(document, this, slotMap, this);
    setWidget(m_view);
    SetView(m_view);
}

// The guarded pointers turn null if the document or view dies first, and HasView() skips a view
// that has already been removed.
CLoggerListFrame::~CLoggerListFrame()
{
    if (m_document && m_view && m_document->HasView(m_view))
        m_document->RemoveView(m_view);
}

CLoggerListFrame* CLoggerListFrame::Open(CBellvaneDoc* document, CSlotMap& slotMap, QMdiArea* area, QWidget* owner)
{
    auto* frame = new CLoggerListFrame(document, slotMap);
    // Closing deletes the frame, so the pointer Open returns is valid only until then.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->m_owner = owner;
    if (area)
        area->addSubWindow(frame);
    frame->move(kLeft, kTop);
    frame->resize(kWidth, kHeight);
    if (document)
        document->AddView(frame->m_view);
    frame->show();
    // Create() comes last because it may run a whole logger job; the window is already shown and
    // its view registered by then.
    frame->m_view->Create();
    return frame;
}

// Suitcase 3 with digits 1, 2, 3, 4 and an extra value of 5 adds " - #3 [5/12.34]" to the word;
// without the extra value the bracket is "[12.34]".
QString CLoggerListFrame::TitleText(int suitcaseNumber, const CSlotRecord* record)
{
    QString title = DialogWord(kWordTitle);
    if (suitcaseNumber > 0)
        title += QStringLiteral(" - #%1").arg(suitcaseNumber);
    if (record) {
        title += record->extraPresent ? QStringLiteral(" [%1/").arg(record->extraValue) : QStringLiteral(" [");
        title += CLoggerListView::VersionDigitsText(record->versionDigits) + QLatin1Char(']');
    }
    return title;
}

void CLoggerListFrame::SetTitle(int suitcaseNumber, const CSlotRecord* record)
{
    const QString title = TitleText(suitcaseNumber, record);
    // The frame's own old title must not count as taken.
    SetFrameTitle(QString());
    SetFrameTitle(m_document ? m_document->MakeUniqueFrameTitle(title) : title);
}

void CLoggerListFrame::closeEvent(QCloseEvent* event)
{
    // The base handler runs only when LeaveJobBeforeClosing() returns true; otherwise the event is
    // accepted here and the window closes without it.
    if (LeaveJobBeforeClosing(m_closing, m_document, m_view))
        tw::docview::Frame::closeEvent(event);
    else
        event->accept();
}

CLoggerListView* CLoggerListFrame::GetView() const
{
    return m_view;
}
