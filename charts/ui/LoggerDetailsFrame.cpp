#include "charts/ui/LoggerDetailsFrame.h"

#include "charts/ui/LoggerDetailsView.h"
#include "document/ui/BellvaneDoc.h"

#include "platform/text/Cp1252.h"

QString CLoggerDetailsFrame::BaseTitle(const QByteArray& key)
{
    return QString::fromLatin1(kTitleName) + QStringLiteral(" ( ") + tw::text::decodeCp1252(key) + QStringLiteral(" )");
}

CLoggerDetailsFrame::CLoggerDetailsFrame(CBellvaneDoc* document, const QByteArray& key, QWidget* parent)
    : CJobViewerFrame(document, parent), m_key(key),
      m_view(new CLoggerDetailsView(document, key))
{
    m_view->SetFrame(this);
    AttachView(m_view);
}

CLoggerDetailsFrame::~CLoggerDetailsFrame()
{
    // The view goes only when the base class deletes its children, when
    // this frame is no longer one: it must not call back.
    if (m_view)
        m_view->SetFrame(nullptr);
}
