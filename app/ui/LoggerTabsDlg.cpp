/*
 * Builds a tab bar over a list for loggers and leaves the rows of each tab to the derived class's
 * FillList. Both widgets start hidden and stay so until ShowList. Requests go through RunRequests,
 * and FillTabs then adds a tab for each logger its test accepts. Selecting another tab calls
 * FillList, where GetTabLogger can turn the tab's text back into an ID and its logger; that text
 * is the only link kept between the two.
 */
#include "app/ui/LoggerTabsDlg.h"

#include "app/ui/AppWords.h"
#include "document/LoggerIterator.h"
#include "document/LoggerJob.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWordOk = 447;
constexpr int kIdLength = 8;

}

CLoggerTabsDlg::CLoggerTabsDlg(CBellvaneDoc* document, int captionWord, int skipDuplicateCheck,
                               int clockMismatchMode, int firstSuitcaseOnly, QWidget* parent)
    : QDialog(parent), m_document(document),
      m_job(MakeLoggerJob(document, skipDuplicateCheck, clockMismatchMode, firstSuitcaseOnly)),
      m_tabs(new QTabBar(this)), m_list(new QTreeWidget(this)), m_menu(new QMenu(this))
{
    setWindowTitle(AppWord(captionWord));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list reports the point in its viewport's coordinates, which begin below the header, so
    // the viewport does the mapping.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { m_menu->popup(m_list->viewport()->mapToGlobal(point)); });
    // No tab exists yet, so this cannot reach the pure virtual FillList while the base class is
    // still being constructed.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { FillList(); });
    m_tabs->hide();
    m_list->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordOk));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(m_list, 1);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // 442 x 218 dialog units.
    resize(760, 420);
}

// Defined here, where CLoggerJob is a complete type, as the unique_ptr needs to delete it; the
// header only declares the class.
CLoggerTabsDlg::~CLoggerTabsDlg() = default;

const QList<int> CLoggerTabsDlg::kRecordingColumnWords = {272, 273, 274, 275, 276, 277};

QString CLoggerTabsDlg::HertzText(quint32 hertz)
{
    return QStringLiteral("%1Hz").arg(hertz);
}

bool CLoggerTabsDlg::GetTabLogger(QByteArray& id, CLoggerData*& logger)
{
    // Cleared first, so with no tab selected the caller gets a null logger, while `id` keeps its
    // old value.
    logger = nullptr;
    if (m_tabs->currentIndex() < 0)
        return false;
    id = tw::text::encodeCp1252(m_tabs->tabText(m_tabs->currentIndex())).left(kIdLength);
    return m_document->GetLoggerMap().GetOrAddLogger(id, logger);
}

int CLoggerTabsDlg::SelectionMark() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

bool CLoggerTabsDlg::RunRequests(const std::function<bool(CLoggerJob&)>& queue)
{
    // The tests run left to right: with no job, or a refused request, RunJob is not called.
    return m_job && queue(*m_job) && m_job->RunJob(1) == CLoggerJob::kJobDone;
}

bool CLoggerTabsDlg::FillTabs(const QList<int>& headingWords, const std::function<bool(const CLoggerData&)>& read)
{
    QStringList headings;
    for (const int word : headingWords)
        headings << AppWord(word);
    m_list->setHeaderLabels(headings);
    // The first tab added becomes current and would fire FillList in mid-loop. With signals
    // blocked until return, the caller must fill the first list itself.
    const QSignalBlocker quiet(m_tabs);
    CLoggerIterator loggers(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        if (read(*logger))
            m_tabs->addTab(tw::text::decodeCp1252(id));
    }
    return m_tabs->count() > 0;
}

void CLoggerTabsDlg::ShowList()
{
    // Widths come from the rows present now, so the list has to be filled before this call.
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
    m_list->show();
    m_tabs->show();
}

int CLoggerTabsDlg::Exec()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}
