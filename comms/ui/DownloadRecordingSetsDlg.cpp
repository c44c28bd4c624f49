/*
 * Decodes a suitcase's raw directory into rows, lets the user edit them and writes the marked ones
 * to the caller's table. The constructor parses the records once into m_rows; from then on the
 * rows are the working copy and FillList redraws the list from them. A row's index is its record's
 * position in the directory, gaps included, and both the list items and the stored set numbers
 * derive from it. The table is held by reference, so it must outlive the dialog, and it stays
 * untouched until OnOK has passed JobFilesAccepted.
 */
#include "comms/ui/DownloadRecordingSetsDlg.h"

#include "charts/DateFormat.h"
#include "comms/ui/ConfigureRecordingSetDnldDlg.h"
#include "comms/ui/QuestionLayout.h"
#include "common/AppSettings.h"
#include "common/WordSentence.h"
#include "document/ModelServices.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;
constexpr int kWordCaption = 622;
constexpr int kWordInformation = 623;
constexpr int kWordConfigure = 624;
constexpr int kWordSetColumn = 628;
constexpr int kWordStartColumn = 629;
constexpr int kWordFileColumn = 630;
constexpr int kWordSetsLabel = 631;
constexpr int kWordSameJobFile = 730;
constexpr int kWordReplaceJobFile = 731;

// Record fields: set present (32-bit), then second, minute, hour, day, month
// and two-digit year.
constexpr int kStartOffset = 4;

}

// The setting is held as bytes in the file system's encoding, hence decodeName. Missing settings
// and an empty path both lead to the current directory.
QString CDownloadRecordingSetsDlg::DefaultFolder()
{
    const CAppSettings* settings = GetAppSettings();
    const QString folder = settings ? QFile::decodeName(settings->defaultOpenPath) : QString();
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

CDownloadRecordingSetsDlg::CDownloadRecordingSetsDlg(const QByteArray& directory, bool withNames,
                                                     RecordingSetTable& table, QWidget* parent)
    : QDialog(parent)
    , m_withNames(withNames)
    , m_table(table)
    , m_rows(RecordingSetTable::kEntries)
{
    const int size = RecordingDirectory::RecordSize(withNames);
    const QDir folder(DefaultFolder());
    // k indexes m_rows unchecked, so the record count must not exceed kEntries.
    for (int k = 0; k < RecordingDirectory::Records(withNames); ++k) {
        // mid() returns fewer bytes, or none, past the end, so a truncated directory gives no rows
        // for the records it lacks. The size test must come first: it keeps the 32-bit read inside
        // the record.
        const QByteArray record = directory.mid(k * size, size);
        if (record.size() < size || qFromLittleEndian<quint32>(record.constData()) == 0)
            continue;
        // The unsigned cast matters where char is signed: a byte of 200 would otherwise come out
        // as -56. Field 0 is record byte 4, so field 5, the year, is byte 9.
        const auto byte = [&record](int field) { return int(std::uint8_t(record[kStartOffset + field])); };
        const int year = byte(5) % 100;
        RecordingSetRow& row = m_rows[std::size_t(k)];
        row.holdsSet = true;
        row.download = true;
        QString date;
        CDateFormat::FormatDateParts(year, byte(4), byte(3), date, CDateFormat::DayMonthShortYear);
        row.dateTime = date + QLatin1Char(' ')
            + QString::asprintf("%02d:%02d:%02d", byte(2), byte(1), byte(0));
        // This is only the proposed file; Configure can replace it, and OnOK uses whatever the row
        // then holds.
        row.path = folder.filePath(SetFileName(year, byte(4), byte(3), byte(2), byte(1), byte(0)));
        // Without names the loop ends at once and the row keeps its empty names.
        for (int n = 0; withNames && n < RecordingSetEntry::kNames; ++n)
            row.names[std::size_t(n)] = RecordingDirectory::NameAt(directory, k, n);
    }

    setWindowTitle(DialogWord(kWordCaption));
    auto* information = new QPlainTextEdit(DialogWord(kWordInformation), this);
    information->setReadOnly(true);
    information->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    information->setMaximumHeight(fontMetrics().lineSpacing() * 3 + 12);
    auto* label = new QLabel(DialogWord(kWordSetsLabel), this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({DialogWord(kWordSetColumn), DialogWord(kWordStartColumn), DialogWord(kWordFileColumn)});
    m_list->setMinimumSize(560, 220);
    // OnEdit works from the selection, which the first press of the double click has already set.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    m_configure = new QPushButton(DialogWord(kWordConfigure), this);
    connect(m_configure, &QPushButton::clicked, this, &CDownloadRecordingSetsDlg::OnEdit);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(DialogWord(kWordOk), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(DialogWord(kWordCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // OK goes to OnOK instead of accept(), so a refused file keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, &CDownloadRecordingSetsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QHBoxLayout;
    side->addWidget(m_list, 1);
    auto* sideButtons = new QVBoxLayout;
    sideButtons->addWidget(m_configure);
    sideButtons->addStretch();
    side->addLayout(sideButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(information);
    layout->addWidget(label);
    layout->addLayout(side);
    layout->addWidget(buttons);

    // The rows must exist before the columns are sized, because the sizes are measured from their
    // contents.
    FillList();
    // The number beside its mark and the start time whole; the file name
    // in the room left.
    const int unit = m_list->viewport()->width() / 12;
    m_list->resizeColumnToContents(0);
    // The first column gets at least a sixth of the width: a viewport of 600 gives a unit of 50
    // and a minimum of 100.
    m_list->setColumnWidth(0, std::max(2 * unit, m_list->columnWidth(0)));
    m_list->resizeColumnToContents(1);
}

// Accepts a two-digit or a full year: 2024, 3, 5, 14, 7, 9 gives "24_03_05_14_07_09.twd". With the
// year first, names sort by start time within a century.
QString CDownloadRecordingSetsDlg::SetFileName(int year, int month, int day, int hour, int minute, int second)
{
    return QString::asprintf("%02d_%02d_%02d_%02d_%02d_%02d.twd", year % 100, month, day, hour, minute, second);
}

int CDownloadRecordingSetsDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

// Every item is deleted and made anew, so the selection is lost and item pointers from before the
// call are invalid.
void CDownloadRecordingSetsDlg::FillList()
{
    const QIcon marked = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon unmarked = style()->standardIcon(QStyle::SP_DialogCancelButton);
    m_list->clear();
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const RecordingSetRow& row = m_rows[k];
        if (!row.holdsSet)
            continue;
        auto* item = new QTreeWidgetItem(m_list, {QString::number(k + 1), row.dateTime, row.path});
        item->setIcon(0, row.download ? marked : unmarked);
        // The item's place in the list differs from its row index when records are empty. With
        // sets in records 0 and 4, the second item shows 5 and stores 4, which OnEdit passes to
        // Row().
        item->setData(0, Qt::UserRole, int(k));
    }
}

void CDownloadRecordingSetsDlg::OnEdit()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The dialog receives a reference into m_rows; the vector keeps its size after construction,
    // so the reference stays valid while the dialog runs.
    CConfigureRecordingSetDnldDlg configure(Row(selected.first()->data(0, Qt::UserRole).toInt()));
    if (configure.exec() == QDialog::Accepted)
        FillList();
}

// Works in two passes so that the user is asked about replacing files only once the selection is
// known to have no duplicates.
bool CDownloadRecordingSetsDlg::JobFilesAccepted()
{
    QStringList files;
    for (const RecordingSetRow& row : m_rows) {
        if (!row.holdsSet || !row.download)
            continue;
        // Paths are made absolute and cleaned so that different spellings match: "a/../b.twd" and
        // "b.twd" count as one file.
        const QString file = QDir::cleanPath(QFileInfo(row.path).absoluteFilePath());
        // The later set would be saved over the earlier one.
        if (files.contains(file)) {
            tw::ui::messageService().showMessage(
                windowTitle(), tw::words::WordSentence(tw::document::WordText(kWordSameJobFile), file),
                tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning, this);
            return false;
        }
        files << file;
    }
    // The first answer other than Yes ends the check. Nothing has been written by then, so earlier
    // agreements have no effect and are asked for again on the next OK.
    for (const QString& file : std::as_const(files)) {
        if (QFileInfo::exists(file)
            && tw::ui::messageService().showMessage(
                   windowTitle(), tw::words::WordSentence(tw::document::WordText(kWordReplaceJobFile), file),
                   tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::Question, this)
                != tw::ui::IDYES)
            return false;
    }
    return true;
}

void CDownloadRecordingSetsDlg::OnOK()
{
    if (!JobFilesAccepted())
        return;
    // Clearing waits until the checks have passed, so a refusal leaves the table's old contents.
    // With no set marked, the table ends up empty and the dialog is still accepted.
    m_table.Clear();
    m_table.current = 0;
    std::size_t next = 0;
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const RecordingSetRow& row = m_rows[k];
        if (!row.holdsSet || !row.download)
            continue;
        // Entries are packed without gaps while setNumber keeps the directory position: rows 0 and
        // 2 marked become entries 0 and 1 with set numbers 1 and 3.
        RecordingSetEntry& entry = m_table.entries[next++];
        entry.setNumber = int(k) + 1;
        entry.path = row.path;
        entry.namesPresent = m_withNames;
        entry.names = row.names;
    }
    accept();
}
