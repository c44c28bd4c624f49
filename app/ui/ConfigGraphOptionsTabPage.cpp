/*
 * Edits the graph display switches and the default graph type as working copies of the settings.
 * Two tables drive the page: the constructor builds a list row from each entry, and Validate turns
 * the rows back into flags and a type number. OnOK stores the copies, so it relies on Validate
 * having run first.
 */
#include "app/ui/ConfigGraphOptionsTabPage.h"

#include "app/ui/AppWords.h"
#include "common/AppSettings.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The switches' texts, in list order, and which flag each sets.
struct FlagItem
{
    int word;
    // A pointer to member lets the same loops read and write whichever flag the entry names.
    quint8 GraphFlags::*flag;
};
// Validate finds a flag by its row number, so the list must keep this order and hold no other
// rows.
constexpr FlagItem kFlagItems[] = {{593, &GraphFlags::cursorLine},
                                   {594, &GraphFlags::showGrid},
                                   {595, &GraphFlags::textNotes},
                                   {596, &GraphFlags::fontScaling}};
// The chart graph types offered, as word and type number.
constexpr std::pair<int, int> kStyleItems[] = {{459, 8}, {460, 0}, {461, 3}, {462, 9},
                                               {659, 10}, {609, 2}, {463, 4}, {464, 5}};
constexpr int kWordDisplay = 592;
constexpr int kWordGraphType = 675;
constexpr int kWordDefaultType = 676;

}

CConfigGraphOptionsTabPage::CConfigGraphOptionsTabPage(QWidget* parent)
    : COptionsPage(kDialogId, parent), m_flags(GetAppSettings()->GetGraphFlags()),
      m_graphStyle(GetAppSettings()->correlationGraphStyle), m_flagList(Numbered(kFlagList, new QListWidget(this))),
      m_styleList(Numbered(kStyleList, new QListWidget(this)))
{
    for (const FlagItem& entry : kFlagItems) {
        auto* item = new QListWidgetItem(AppWord(entry.word), m_flagList);
        // Leaving out the selectable flag means a row can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The grid switch has been kept with other bits beside it.
        const quint8 value = m_flags.*entry.flag;
        // Only bit 0 counts for the grid: a stored 2 shows it off and 3 shows it on, while 2 in
        // another flag counts as on.
        const bool on = entry.flag == &GraphFlags::showGrid ? (value & 1) != 0 : value != 0;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    for (const auto& [word, style] : kStyleItems) {
        auto* item = new QListWidgetItem(AppWord(word), m_styleList);
        // The row differs from the type number (the first row is type 8), so the number travels
        // with the item.
        item->setData(Qt::UserRole, style);
        if (style == m_graphStyle)
            m_styleList->setCurrentItem(item);
    }
    auto* display = AddGroup(1364, kWordDisplay);
    (new QVBoxLayout(display))->addWidget(m_flagList);
    auto* type = AddGroup(1396, kWordGraphType);
    auto* typeLayout = new QVBoxLayout(type);
    typeLayout->addWidget(AddLabel(1397, kWordDefaultType));
    typeLayout->addWidget(m_styleList);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(display);
    layout->addWidget(type);
}

bool CConfigGraphOptionsTabPage::Validate()
{
    for (int row = 0; row < m_flagList->count(); ++row)
        m_flags.*kFlagItems[row].flag = m_flagList->item(row)->checkState() == Qt::Checked ? 1 : 0;
    // Keyboard focus can make a row current without selecting it, so both are checked; otherwise a
    // stored type not in the list could be replaced by the first row's.
    if (const QListWidgetItem* selected = m_styleList->currentItem(); selected && selected->isSelected())
        m_graphStyle = selected->data(Qt::UserRole).toInt();
    return true;
}

void CConfigGraphOptionsTabPage::OnOK()
{
    GetAppSettings()->SetGraphFlags(m_flags);
    GetAppSettings()->correlationGraphStyle = m_graphStyle;
}
