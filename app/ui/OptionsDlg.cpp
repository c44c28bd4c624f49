/*
 * Builds the settings sheet, changes the description as the user moves between tabs, and carries
 * out OK. The constructor fills two lists in step, the pages and their description words, and
 * OnSelChangeTab reads both by tab number. OnOK puts the pages in an order of its own, asks them
 * in turn to validate until one refuses, and lets them write to the shared settings object only
 * when none did.
 */
#include "app/ui/OptionsDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/CommsOptionsPage.h"
#include "app/ui/ConfigGraphOptionsTabPage.h"
#include "app/ui/CorrelationOptionsPage.h"
#include "app/ui/GeneralOptionsPage.h"
#include "app/ui/GraphColoursPage.h"
#include "app/ui/LayoutOptionsPage.h"
#include "app/ui/PeakDetectionPage.h"
#include "app/ui/RecordingDurationsPage.h"
#include "common/AppSettings.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWordCaption = 199;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;
// The peak page's description goes on with the correlation graph.
constexpr int kWordPeakDescriptionEnd = 650;

}

COptionsDlg::COptionsDlg(const Services& services, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_description(new QPlainTextEdit(this))
{
    setObjectName(QString::number(kDialogId));
    m_tabs->setObjectName(QString::number(kTabControl));
    m_description->setObjectName(QString::number(kDescriptionEdit));
    m_description->setReadOnly(true);
    // Room for two lines of text plus 12 pixels: a font 15 pixels high gives 42.
    m_description->setMaximumHeight(m_description->fontMetrics().height() * 2 + 12);
    // Strips a menu-style ampersand and dots, so a word like "&Setup..." would read "Setup" in the
    // title.
    setWindowTitle(AppWord(kWordCaption).remove(QLatin1Char('&')).remove(QStringLiteral("...")));

    // A row's position becomes its tab number. A new page also needs its id in the list in OnOK,
    // or it is neither checked nor stored. The port scanner is dereferenced here and so must be
    // set, unlike the document.
    const struct
    {
        int captionWord;
        int descriptionWord;
        COptionsPage* page;
    } tabs[] = {
        {240, 601, new CGeneralOptionsPage(services.document, services.defaultFolderChanged, this)},
        {242, 602, new CCommsOptionsPage(*services.portScanner, this)},
        {243, 603, new CRecordingDurationsPage(this)},
        {227, 604, new CLayoutOptionsPage(this)},
        {515, 605, new CPeakDetectionPage(this)},
        {516, 606, new CCorrelationOptionsPage(this)},
        {599, 597, new CGraphColoursPage(this)},
        {600, 598, new CConfigGraphOptionsTabPage(this)},
    };
    for (const auto& tab : tabs) {
        m_tabs->addTab(tab.page, AppWord(tab.captionWord));
        m_pages.append(tab.page);
        m_descriptionWords.append(tab.descriptionWord);
    }
    // Connected after the loop, so adding the first tab does not call the slot; the call at the
    // end of the constructor fills in the first description instead.
    connect(m_tabs, &QTabWidget::currentChanged, this, &COptionsDlg::OnSelChangeTab);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppWord(kWordCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_description);
    layout->addWidget(buttons);
    // Every tab's caption in view at once.
    resize(860, 600);
    OnSelChangeTab(0);
}

int COptionsDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void COptionsDlg::OnSelChangeTab(int tab)
{
    // Qt reports -1 when no tab is current.
    if (tab < 0 || tab >= m_pages.size())
        return;
    QString text = m_tabs->tabText(tab) + QStringLiteral(" - ") + AppWord(m_descriptionWords[tab]);
    if (m_pages[tab]->DialogId() == CPeakDetectionPage::kDialogId)
        text += AppWord(kWordPeakDescriptionEnd);
    m_description->setPlainText(text);
    m_tabs->setFocus();
}

QString COptionsDlg::Description() const
{
    return m_description->toPlainText();
}

bool COptionsDlg::OnOK()
{
    // General first and the graph pages last: the units are converted
    // before anything else is stored.
    const int order[] = {CGeneralOptionsPage::kDialogId,     CCommsOptionsPage::kDialogId,
                         CLayoutOptionsPage::kDialogId,
                         CRecordingDurationsPage::kDialogId, CPeakDetectionPage::kDialogId,
                         CCorrelationOptionsPage::kDialogId, CGraphColoursPage::kDialogId,
                         CConfigGraphOptionsTabPage::kDialogId};
    QList<COptionsPage*> pages;
    for (int id : order) {
        // Looked up by dialog id, so tabs can be rearranged without changing the order of storing;
        // an id with no page is passed over.
        auto page = std::find_if(m_pages.cbegin(), m_pages.cend(), [id](COptionsPage* p) { return p->DialogId() == id; });
        if (page != m_pages.cend())
            pages.append(*page);
    }
    for (COptionsPage* page : pages) {
        if (!page->Validate()) {
            m_tabs->setCurrentWidget(page);
            return false;
        }
    }
    // Storing waits for a loop of its own: a page stored before a later one refused could not be
    // taken back.
    for (COptionsPage* page : pages)
        page->OnOK();
    GetAppSettings()->Save();
    accept();
    return true;
}
