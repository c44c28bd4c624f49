#pragma once

#include "charts/ui/JobViewerFrame.h"

#include <QByteArray>
#include <QPointer>

class CBellvaneDoc;
class CLoggerDetailsView;

// The child window that lists the recording headers of one recording key
// for every logger that holds it.
//
// Opening one (the job's window command):
//   auto* frame = new CLoggerDetailsFrame(job, key);
//   frame->SetFrameTitle(job->MakeUniqueFrameTitle(CLoggerDetailsFrame::BaseTitle(key)));
//   mdiArea->addSubWindow(frame); frame->setGeometry(0, 0, 750, 400); frame->show();
// The frame makes its view and adds it to the job at construction; the
// caller keeps the port watch paused around it and rebuilds the menu bar
// afterwards, and deletes the frame when HasView() is false.
class CLoggerDetailsFrame : public CJobViewerFrame
{
    Q_OBJECT

public:
    // The name the window's title starts with (its trailing space is kept).
    static constexpr char kTitleName[] = "Recording Parameters ";

    // "<name> ( <key> )", before it is made unique among the job's windows.
    static QString BaseTitle(const QByteArray& key);

    CLoggerDetailsFrame(CBellvaneDoc* document, const QByteArray& key, QWidget* parent = nullptr);
    ~CLoggerDetailsFrame() override;

    QByteArray GetKey() const { return m_key; }
    CLoggerDetailsView* GetView() const { return m_view; }

private:
    QByteArray m_key;
    QPointer<CLoggerDetailsView> m_view;
};
