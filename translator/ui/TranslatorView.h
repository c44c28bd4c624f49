#pragma once

#include <QByteArray>
#include <QColor>
#include <QWidget>

class CTranslatorDoc;
class CTranslatorGrid;
struct CWordEntry;

// The word grid over the whole window: English on the left (read-only),
// the translation on the right. A translation still identical to its
// English text shows red; one whose '%' specifiers disagree with the
// English text's shows on red, since it would break formatted messages.
//
// Texts stay bytes in the document: a cell is encoded again only when the
// user changed it, and a text with characters that word files cannot hold
// (Windows-1252), or too long for a record, is refused and the old text
// comes back.
class CTranslatorView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kGridId = 100;
    static const QColor kWhite;
    static const QColor kBlack;
    static const QColor kRed;

    CTranslatorView(CTranslatorDoc& document, QWidget* parent = nullptr);
    ~CTranslatorView() override;

    CTranslatorDoc& GetDocument() const { return m_document; }
    CTranslatorGrid* Grid() const { return m_grid; }

    void OnInitialUpdate();
    // Rebuilds the whole grid from the document.
    void FillGrid();
    // The header row when `entry` is null.
    void FillGridRow(int row, const CWordEntry* entry, const QByteArray& languageName);
    // Both columns 5/11 of the width.
    void SizeColumns();

    // An edit of a cell ended: the document takes a changed translation, the
    // English side is put back.
    void OnCellEdited(int row, int column, const QString& text);
    // After a paste: every translation cell is applied again.
    void RefreshFromGrid();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void colourTranslation(int row, const CWordEntry& entry);
    const CWordEntry* entryOfRow(int row) const;

    CTranslatorDoc& m_document;
    CTranslatorGrid* m_grid = nullptr;
};
