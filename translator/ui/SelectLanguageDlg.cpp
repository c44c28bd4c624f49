/*
 * Collects the language to translate a given master into, either an existing translation or a new
 * one. A double click on a listed translation only copies its name and short name into the two
 * fields, where they can still be edited. OK reads those fields and not the list, and
 * MakeLanguageChoice turns them into m_choice or returns the text of a problem, which keeps the
 * dialog open.
 */
#include "translator/ui/SelectLanguageDlg.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"
#include "translator/WordFileLists.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

CSelectLanguageDlg::CSelectLanguageDlg(const QString& folder, const QString& baseName, QWidget* parent)
    : QDialog(parent),
      m_folder(folder),
      m_baseName(baseName),
      m_list(new QTreeWidget(this)),
      m_nameEdit(new QLineEdit(this)),
      m_shortNameEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Select/Enter New Language"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Translate File:"), this), 0, 0);
    layout->addWidget(new QLabel(baseName, this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Existing Language Files - Select file to be updated:"), this), 1, 0,
                      1, 2);
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_list, 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Language Name:"), this), 3, 0);
    // The limit also cuts text set by code, so a longer name taken from the list is shortened to
    // what the field may hold.
    m_nameEdit->setMaxLength(kLanguageNameLimit);
    layout->addWidget(m_nameEdit, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Short Name ( 3 characters ):"), this), 4, 0);
    m_shortNameEdit->setMaxLength(kShortNameLimit);
    layout->addWidget(m_shortNameEdit, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 5, 0, 1, 2);
    resize(480, 360);

    // Unlike a double click that accepts, this one leaves the dialog open; the language is settled
    // only by OK.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CSelectLanguageDlg::TakeSelectedLanguage);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectLanguageDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectLanguageDlg::reject);
    FillLanguageList();
}

void CSelectLanguageDlg::FillLanguageList()
{
    // Cleared first, since the method is public and a second call would otherwise list each
    // translation twice.
    m_list->clear();
    for (const TranslationFile& file : ListTranslations(m_folder, m_baseName))
        m_list->addTopLevelItem(new QTreeWidgetItem({file.fileName, tw::text::decodeCp1252(file.languageName)}));
}

void CSelectLanguageDlg::TakeSelectedLanguage()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const QString fileName = selected.first()->text(0);
    m_nameEdit->setText(selected.first()->text(1));
    // The short name is what follows the first dot: in "abcdword.ger" the dot is at 8, so mid(9)
    // gives "ger". Without a dot indexOf returns -1 and mid(0) yields the whole name, which the
    // field cuts to three characters.
    m_shortNameEdit->setText(fileName.mid(fileName.indexOf(QLatin1Char('.')) + 1));
}

void CSelectLanguageDlg::accept()
{
    // An empty string means success. After a problem the fields stay as typed, so the user can
    // correct them and press OK again; GetChoice() is meant to be read only once the dialog was
    // accepted.
    const QString problem =
        MakeLanguageChoice(m_folder, m_baseName, m_nameEdit->text(), m_shortNameEdit->text(), m_choice);
    if (!problem.isEmpty()) {
        tw::ui::messageService().showMessage(QStringLiteral("Error"), problem, tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Error, this);
        return;
    }
    QDialog::accept();
}

void CSelectLanguageDlg::sizeColumns()
{
    // Two equal halves, rounded down to whole quarters: a width of 450 gives 112 per quarter and
    // 224 for each column.
    const int width = m_list->viewport()->width();
    m_list->setColumnWidth(0, 2 * (width / 4));
    m_list->setColumnWidth(1, 2 * (width / 4));
}

// The list's columns share its width, which is known once it is laid out.
void CSelectLanguageDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    sizeColumns();
}

void CSelectLanguageDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    sizeColumns();
}
