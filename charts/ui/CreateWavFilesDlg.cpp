/*
 * Shows the user a list of planned file paths and lets them move all of them to another folder
 * before accepting. The list and the length of its folder part are references into the caller's
 * variables, so both have to outlive the dialog. A folder change rewrites them directly and then
 * refills the tree from them.
 */
#include "charts/ui/CreateWavFilesDlg.h"

#include "charts/WaveFileNames.h"
#include "charts/ui/WaveformChart.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CCreateWavFilesDlg::CCreateWavFilesDlg(QStringList& names, int& folderEnd, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget(this)), m_names(names), m_folderEnd(folderEnd),
      m_explanation(new QLabel(this)), m_changeFolder(new QPushButton(this))
{
    setWindowTitle(CWaveformChart::WordText(kWordTitle));
    m_explanation->setText(CWaveformChart::WordText(kWordExplanation));
    m_explanation->setWordWrap(true);
    m_changeFolder->setText(CWaveformChart::WordText(kWordChangeFolder));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(CWaveformChart::WordText(kWordOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(CWaveformChart::WordText(kWordCancel), QDialogButtonBox::RejectRole);
    // ActionRole raises neither accepted nor rejected, so choosing a folder leaves the dialog
    // open.
    buttons->addButton(m_changeFolder, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_changeFolder, &QPushButton::clicked, this, &CCreateWavFilesDlg::OnChangeFolder);

    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QString()});
    m_list->setRootIsDecorated(false);
    // A stretched last section would take its width from the view and override the one FitColumn
    // sets.
    m_list->header()->setStretchLastSection(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_explanation);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(560, 300);
    FillList();
}

void CCreateWavFilesDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list has its real width only now.
    FitColumn();
}

void CCreateWavFilesDlg::FitColumn()
{
    // One column with an empty heading, twice as wide as the list and never
    // narrower than the longest name, so that every path is seen whole by
    // scrolling instead of being cut short.
    m_list->resizeColumnToContents(0);
    // With a 500 pixel viewport, a longest name of 700 gives a column of 1000, and one of 1300
    // gives 1300.
    m_list->setColumnWidth(0, std::max(2 * m_list->viewport()->width(), m_list->columnWidth(0)));
}

void CCreateWavFilesDlg::FillList()
{
    m_list->clear();
    for (const QString& name : m_names)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    FitColumn();
}

void CCreateWavFilesDlg::OnChangeFolder()
{
    // A negative end means the names have no folder part, so the chooser gets no starting folder.
    // An end of 7 on "/sounds/a.wav" gives "/sounds".
    const QString current = m_names.isEmpty() || m_folderEnd < 0 ? QString() : m_names.front().left(m_folderEnd);
    const QString folder = tw::ui::messageService().chooseFolder(CWaveformChart::WordText(kWordFolderTitle), current, this);
    if (folder.isEmpty())
        return;
    // The caller's names change here at once, and Cancel does not bring the old ones back. The new
    // end has to be stored with them, or the next move would cut the paths at the wrong place.
    m_folderEnd = CWaveFileNames::MoveToFolder(m_names, m_folderEnd, folder);
    FillList();
}
