#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The cells of a printed report table: text cells in rows, grouped into
// sections that each have their own number of columns. The pipe network
// fills them; the printing code measures and draws them.
class CReportCells
{
public:
    // A spacer row is not drawn but keeps its place: one empty band.
    static constexpr int kSpacerRow = 1;

    void Clear();
    // When the table already has rows, the current section first gets a
    // spacer row, so sections stand apart by one empty band.
    void AddSection(int columns);
    // Appends a row with empty cells to the last section and returns its
    // index; -1 (and no row) while there is no section.
    int AddRow(int style = 0);
    // False, changing nothing, when the row or the column does not exist.
    bool SetCell(int column, int row, const QString& text);
    QString GetCell(int column, int row) const;

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    int GetRowStyle(int row) const;
    int GetRowSection(int row) const;
    int GetSectionColumns(int section) const;
    // The section's rows run from its first row up to (not including) its end row.
    int GetSectionFirstRow(int section) const;
    int GetSectionEndRow(int section) const;

private:
    struct Row
    {
        QStringList cells;
        int style = 0;
        int section = 0;
    };
    struct Section
    {
        int firstRow = 0;
        int endRow = 0;
        int columns = 0;
    };

    bool HasCell(int column, int row) const;

    std::vector<Row> m_rows;
    std::vector<Section> m_sections;
};
