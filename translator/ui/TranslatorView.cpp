/*
 * Shows the document's words in a two-column grid and writes changed translations back. Row 0 is
 * the header and row n stands for entry n - 1 of the word list. FillGrid carries data from the
 * document to the grid; OnCellEdited carries it back, and RefreshFromGrid sends each row's
 * translation through it after a paste. Colours are worked out from the document's bytes, both on
 * filling and after an accepted edit.
 */
#include "translator/ui/TranslatorView.h"

#include "common/WordFile.h"
#include "platform/grid/GridCellBase.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"
#include "translator/FormatSpecifiers.h"
#include "translator/TranslatorDoc.h"
#include "translator/ui/TranslatorGrid.h"

#include <QVBoxLayout>

using tw::grid::GridCellBase;

const QColor CTranslatorView::kWhite(255, 255, 255);
const QColor CTranslatorView::kBlack(0, 0, 0);
const QColor CTranslatorView::kRed(255, 0, 0);

namespace {

constexpr int kWordBreak = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
constexpr int kSingleLine = Qt::AlignLeft | Qt::AlignVCenter | GridCellBase::kEllipsis;

QString shown(const QByteArray& text)
{
    return tw::text::decodeCp1252(text);
}

}

CTranslatorView::CTranslatorView(CTranslatorDoc& document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CTranslatorGrid(this, this);
    m_grid->setObjectName(QStringLiteral("wordGrid"));
    layout->addWidget(m_grid);
}

CTranslatorView::~CTranslatorView() = default;

void CTranslatorView::OnInitialUpdate()
{
    FillGrid();
}

void CTranslatorView::FillGrid()
{
    // Emptied before anything else, so a document without words leaves a blank grid and no rows of
    // an earlier one remain.
    m_grid->deleteAllItems();
    if (!m_document.HasWords()) {
        m_grid->redrawAll();
        return;
    }
    m_grid->setListMode(true);
    // One row more than there are words, for the header: 3 words give 4 rows, with the words in
    // rows 1 to 3.
    m_grid->setRowCount(m_document.GetWordCount() + 1);
    m_grid->setColumnCount(2);
    m_grid->setFixedRowCount(1);
    m_grid->setFixedColumnCount(1);
    m_grid->setRowResize(false);
    // Has to follow setColumnCount, because SizeColumns does nothing unless there are two columns.
    SizeColumns();
    FillGridRow(0, nullptr, m_document.GetLanguageName());
    const auto& words = m_document.GetWords();
    for (int row = 1; row <= m_document.GetWordCount(); ++row)
        FillGridRow(row, &words[size_t(row - 1)], QByteArray());
    m_grid->redrawAll();
}

void CTranslatorView::FillGridRow(int row, const CWordEntry* entry, const QByteArray& languageName)
{
    // Resets both cells to black on white; for a word row colourTranslation then sets the
    // translation's final colours.
    for (int column = 0; column < 2; ++column) {
        m_grid->setItemBkColour(row, column, kWhite);
        m_grid->setItemFgColour(row, column, kBlack);
    }
    if (!entry) {
        m_grid->setItemText(row, 0, QStringLiteral("English"));
        m_grid->setItemText(row, 1, shown(languageName));
        m_grid->setItemFormat(row, 0, kWordBreak);
        m_grid->setItemFormat(row, 1, kWordBreak);
        return;
    }
    // Item data: the entry's position in the list plus one, so that 0 means
    // no entry.
    const qintptr data = row;
    m_grid->setItemText(row, 0, shown(entry->english));
    m_grid->setItemFormat(row, 0, kWordBreak);
    m_grid->setItemData(row, 0, data);
    m_grid->setItemText(row, 1, shown(entry->translation));
    m_grid->setItemFormat(row, 1, kSingleLine);
    m_grid->setItemData(row, 1, data);
    colourTranslation(row, *entry);
}

void CTranslatorView::colourTranslation(int row, const CWordEntry& entry)
{
    // Equality is tested first: identical texts have the same specifiers too, so in the other
    // order an untranslated word would look finished. Two empty texts count as identical and are
    // red as well.
    if (entry.translation == entry.english) {
        m_grid->setItemFgColour(row, 1, kRed);
        m_grid->setItemBkColour(row, 1, kWhite);
    } else if (SpecifiersMatchBothWays(entry.english, entry.translation)) {
        m_grid->setItemFgColour(row, 1, kBlack);
        m_grid->setItemBkColour(row, 1, kWhite);
    } else {
        m_grid->setItemFgColour(row, 1, kBlack);
        m_grid->setItemBkColour(row, 1, kRed);
    }
    m_grid->redrawCell(row, 1);
}

void CTranslatorView::SizeColumns()
{
    if (m_grid->getColumnCount() != 2)
        return;
    // Whole elevenths, rounded down: a viewport of 1100 gives 500 for each column and leaves 100
    // free.
    const int width = (m_grid->viewport()->width() / 11) * 5;
    m_grid->setColumnWidth(0, width);
    m_grid->setColumnWidth(1, width);
}

void CTranslatorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SizeColumns();
}

const CWordEntry* CTranslatorView::entryOfRow(int row) const
{
    // The item data must equal the row, as FillGridRow stored it. The header and rows outside the
    // word list give null, so an edit there cannot reach a word.
    if (row < 1 || row > m_document.GetWordCount() || m_grid->getItemData(row, 0) != row)
        return nullptr;
    return &m_document.GetWords()[size_t(row - 1)];
}

void CTranslatorView::OnCellEdited(int row, int column, const QString& text)
{
    const CWordEntry* entry = entryOfRow(row);
    if (!entry)
        return;
    if (column == 0) {
        m_grid->setItemText(row, 0, shown(entry->english));
        return;
    }
    // Compared as shown text, so an unchanged cell is never encoded again and its bytes stay as
    // loaded. This also makes RefreshFromGrid cheap, since it passes every row through here.
    if (column != 1 || text == shown(entry->translation))
        return;
    const QByteArray bytes = tw::text::encodeCp1252(text);
    QString refusal;
    // A round trip finds what Windows-1252 lacks: such a character cannot come back the same after
    // encoding and decoding. The length is then checked on the encoded bytes, and a text of
    // exactly kMaxWordStringLength is still taken.
    if (shown(bytes) != text)
        refusal = QStringLiteral("The translation holds characters that word files cannot store; it was not taken.");
    else if (bytes.size() > kMaxWordStringLength)
        refusal = QStringLiteral("The translation is longer than %1 characters; it was not taken.")
                      .arg(kMaxWordStringLength);
    if (!refusal.isEmpty()) {
        // The old text is put back before the message appears, so grid and document agree while it
        // is open.
        m_grid->setItemText(row, 1, shown(entry->translation));
        tw::ui::messageService().showMessage(QStringLiteral("Error"), refusal, tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Error, this);
        return;
    }
    // The list counts from 0, so row 1 changes entry 0. The colouring below reads the new text
    // through entry, which points into the document's list; it must therefore come second, and
    // SetTranslation must not move the entries.
    m_document.SetTranslation(row - 1, bytes);
    colourTranslation(row, *entry);
}

void CTranslatorView::RefreshFromGrid()
{
    // A paste can change many cells at once, so all rows are gone through; each refused
    // translation brings its own message.
    for (int row = 1; row <= m_document.GetWordCount(); ++row)
        OnCellEdited(row, 1, m_grid->getItemText(row, 1));
}
