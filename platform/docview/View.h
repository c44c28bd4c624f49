#pragma once

#include "platform/docview/Document.h"

#include <QPointer>
#include <QWidget>

namespace tw::docview {

class Frame;

// A window that shows a document. It belongs to the document from AddView
// until it is destroyed.
class View : public QWidget
{
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const { return m_document; }
    // The frame the view sits in, when it sits in one.
    Frame* GetParentFrame() const;

    // Called once, when the frame is first shown.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    // The document changed; `hint` says how.
    virtual void OnUpdate(View* sender, qintptr hint, QObject* hintObject);
    // A private message from the document.
    virtual void OnViewMessage(const ViewMessage& message);

private:
    friend class Document;
    QPointer<Document> m_document;
};

}
