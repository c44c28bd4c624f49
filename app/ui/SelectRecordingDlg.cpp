/*
 * Merges the recording keys of all loggers into one list without duplicates, sorted by start time,
 * and returns the chosen key. The constructor fills the list, so DoModal only runs the dialog.
 * OnOK is the one place that sets the key; a cancel leaves it as it was.
 */
#include "app/ui/SelectRecordingDlg.h"

#include "app/ui/AppWords.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each item carries its recording's start time, the low 32 bits of the
// seconds since 1970 as a signed number, and the key it was made from.
constexpr int kStartTimeRole = Qt::UserRole;
// The key is kept as its original bytes, so the result need not be converted back from the
// displayed text.
constexpr int kKeyRole = Qt::UserRole + 1;

// sortItems compares through this operator; without it the rows would be ordered by their text
// instead of by time.
class RecordingItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        return data(kStartTimeRole).toInt() < other.data(kStartTimeRole).toInt();
    }
};

// A key that can't be read as a date counts as 0 and sorts ahead of positive start times.
qint32 startTimeOf(const QByteArray& key)
{
    const QDateTime time = CDataConvert::ParseDateText(key);
    return qint32(quint32(time.isValid() ? time.toSecsSinceEpoch() : 0));
}

}

// `document` must not be null, as filling the list reads its logger map at once. The unnamed
// selection mode has no effect.
CSelectRecordingDlg::CSelectRecordingDlg(CBellvaneDoc* document, int, QWidget* parent)
    : QDialog(parent), m_document(document), m_list(new QListWidget(this)), m_prompt(new QLabel(this)),
      m_okButton(new QPushButton(this)), m_cancelButton(new QPushButton(this))
{
    m_list->setObjectName(QString::number(kListId));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    // The item under the mouse is highlighted and becomes the selection.
    m_list->setMouseTracking(true);
    connect(m_list, &QListWidget::itemEntered, m_list, [this](QListWidgetItem* item) { m_list->setCurrentItem(item); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    connect(m_okButton, &QPushButton::clicked, this, &CSelectRecordingDlg::OnOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_okButton->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto* listAndPrompt = new QVBoxLayout;
    listAndPrompt->addWidget(m_prompt);
    listAndPrompt->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(listAndPrompt, 1);
    layout->addLayout(buttons);
    // 175 x 125 dialog units.
    resize(350, 250);
    OnInitDialog();
}

// Stops at the first logger with a recording. The box belongs to the dialog's parent, because the
// dialog itself isn't open yet when this is asked.
bool CSelectRecordingDlg::HasRecordings() const
{
    CLoggerMap& loggers = m_document->GetLoggerMap();
    for (const QByteArray& id : loggers.GetStoredIds()) {
        if (loggers.FindLogger(id)->GetRecordingCount() > 0)
            return true;
    }
    tw::ui::messageService().showMessage(AppWord(kWordNoRecordingsCaption), AppWord(kWordNoRecordings),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, parentWidget());
    return false;
}

void CSelectRecordingDlg::OnInitDialog()
{
    setWindowTitle(AppWord(kWordCaption));
    m_prompt->setText(AppWord(kWordCaption));
    m_okButton->setText(AppWord(kWordOk));
    m_cancelButton->setText(AppWord(kWordCancel));
    CLoggerIterator loggers(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        int inserted = 0;
        for (const QByteArray& key : logger->GetRecordingKeys()) {
            // Recordings with the same key share one row: loggers holding 10:00, 11:00 and 11:00,
            // 12:00 give three rows, not four.
            if (!m_list->findItems(tw::text::decodeCp1252(key), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
                continue;
            auto* item = new RecordingItem(tw::text::decodeCp1252(key), m_list);
            item->setData(kStartTimeRole, startTimeOf(key));
            item->setData(kKeyRole, key);
            // Each logger's first new time is selected; the last one wins.
            if (inserted++ == 0)
                m_list->setCurrentItem(item);
        }
        // Sorted only after the loop, since an item enters the list before its start time is set.
        // Sorting moves the items without replacing them, so the current one stays current.
        m_list->sortItems(Qt::AscendingOrder);
    }
}

int CSelectRecordingDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CSelectRecordingDlg::OnOK()
{
    const QListWidgetItem* selected = m_list->currentItem();
    // The current item can be unselected, for instance after a Ctrl+click on it, so having one
    // isn't enough.
    if (!selected || !selected->isSelected()) {
        reject();
        return;
    }
    m_recordingKey = selected->data(kKeyRole).toByteArray();
    accept();
}
