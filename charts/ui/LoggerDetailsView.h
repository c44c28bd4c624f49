#pragma once

#include "platform/docview/View.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

class CBellvaneDoc;
class CLoggerDetailsFrame;
class CRecording;
class QTreeWidget;
class QTreeWidgetItem;

// The recording headers of one recording key, one row per logger that holds
// it and one column per header item. The clock-drift column is measured
// against a reference recording: the first logger's at first, then the one
// of whichever row the user double-clicks.
class CLoggerDetailsView : public tw::docview::View
{
    Q_OBJECT

public:
    CLoggerDetailsView(CBellvaneDoc* document, const QByteArray& key, QWidget* parent = nullptr);
    ~CLoggerDetailsView() override;

    QByteArray GetKey() const { return m_key; }
    QTreeWidget* GetList() const { return m_list; }
    // The frame that the view tells of its end; set by the frame.
    void SetFrame(CLoggerDetailsFrame* frame);

    // One column per header item, titled and sized from the first logger
    // (in logger order) that holds the key.
    void BuildColumns();
    // Fills the rows again, the clock drift measured against `reference`;
    // without one, against the first logger's recording of the key.
    void FillRows(const CRecording* reference = nullptr);
    // Takes the row's logger's recording as the reference.
    void OnDoubleClick(QTreeWidgetItem* item);

private:
    QByteArray m_key;
    QPointer<CBellvaneDoc> m_document;
    QPointer<CLoggerDetailsFrame> m_frame;
    QTreeWidget* m_list;
    // Kept while the rows show drifts against it, even if the logger drops it.
    std::shared_ptr<const CRecording> m_reference;
};
