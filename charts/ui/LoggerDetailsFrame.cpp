#include "charts/ui/LoggerDetailsFrame.h"

#include "charts/ui/LoggerDetailsView.h"
#include "document/ui/BellvaneDoc.h"

#include "platform/text/Cp1252.h"

#include <QCloseEvent>

QString CLoggerDetailsFrame::BaseTitle(const QByteArray& key)
{
    return QString::fromLatin1(kTitleName) + QStringLiteral(" ( ") + tw::text::decodeCp1252(key) + QStringLiteral(" )");
}

CLoggerDetailsFrame::CLoggerDetailsFrame(CBellvaneDoc* document, const QByteArray& key, QWidget* parent)
    : Frame(parent), m_key(key), m_document(document), m_view(new CLoggerDetailsView(document, key))
{
    SetView(m_view);
    m_view->SetFrame(this);
    if (m_document) {
        m_document->AddView(m_view);
        m_viewCreated = true;
    }
}

CLoggerDetailsFrame::~CLoggerDetailsFrame()
{
    m_closing = true;
    RemoveViewFromDocument();
}

void CLoggerDetailsFrame::RemoveViewFromDocument()
{
    // Leaving the job this way does not close the job, as the job's own
    // closing of a frame would: this window is only a look at it.
    if (m_document && m_view && m_document->HasView(m_view))
        m_document->RemoveView(m_view);
}

void CLoggerDetailsFrame::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        RemoveViewFromDocument();
    }
    Frame::closeEvent(event);
}
