/*
 * Lets the user choose a folder and one English master in it. The folder field is the single way
 * in: typing, SetFolder and Browse all change its text, and the textChanged handler then updates
 * m_folder and refills the list. OK and a double click on a row both end in accept(), which stores
 * the selected base name for the caller to read afterwards.
 */
#include "translator/ui/SelectFileDlg.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"
#include "translator/WordFileLists.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

CSelectFileDlg::CSelectFileDlg(const QString& folder, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_folderEdit(new QLineEdit(this)), m_list(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Select File To Translate"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("File Path:"), this), 0, 0);
    layout->addWidget(m_folderEdit, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    // Push buttons in a dialog are auto-default unless told otherwise; this keeps Browse from
    // becoming the button that Enter presses.
    browse->setAutoDefault(false);
    layout->addWidget(browse, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Files to be translated:"), this), 1, 0, 1, 3);
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_list, 2, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 3, 0, 1, 3);
    resize(540, 300);

    m_folderEdit->setText(QDir::toNativeSeparators(folder));
    // Connected after the first setText, so the initial folder does not trigger a fill here; the
    // constructor fills the list once at its end.
    connect(m_folderEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_folder = QDir::fromNativeSeparators(text);
        FillFileList();
    });
    connect(browse, &QPushButton::clicked, this, &CSelectFileDlg::OnBrowse);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CSelectFileDlg::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectFileDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectFileDlg::reject);
    FillFileList();
}

void CSelectFileDlg::SetFolder(const QString& folder)
{
    // QLineEdit emits textChanged only when the text differs, so setting the folder already shown
    // does not read it again.
    m_folderEdit->setText(QDir::toNativeSeparators(folder));
}

void CSelectFileDlg::FillFileList()
{
    m_list->clear();
    for (const EnglishMasterFile& master : ListEnglishMasters(m_folder))
        m_list->addTopLevelItem(new QTreeWidgetItem({master.baseName, tw::text::decodeCp1252(master.description)}));
}

void CSelectFileDlg::OnBrowse()
{
    const QString chosen = tw::ui::messageService().chooseFolder(QStringLiteral("Select the Fenmor Program Folder:"),
                                                                 m_folder, this);
    if (!chosen.isEmpty())
        SetFolder(chosen);
}

void CSelectFileDlg::accept()
{
    // Without a selected row the dialog stays open and m_fileName keeps its old value, so a dialog
    // closed by OK has a row behind its name.
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (m_list->topLevelItemCount() == 0 || selected.isEmpty())
        return;
    m_fileName = selected.first()->text(0);
    QDialog::accept();
}

void CSelectFileDlg::sizeColumns()
{
    // The division comes first and drops the remainder: a width of 500 gives 83 per sixth, so the
    // columns get 166 and 249 and about a sixth stays free.
    const int width = m_list->viewport()->width();
    m_list->setColumnWidth(0, 2 * (width / 6));
    m_list->setColumnWidth(1, 3 * (width / 6));
}

// The list's columns share its width, which is known once it is laid out.
void CSelectFileDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    sizeColumns();
}

void CSelectFileDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    sizeColumns();
}
