/*
 * Keeps a report table as one list of rows, with each section holding the range of rows it owns.
 * Rows are only ever appended, and only to the last section, so the ranges follow one another
 * without gaps. Lookups outside the table return a neutral value instead of failing.
 */
#include "document/ReportCells.h"

#include <algorithm>

void CReportCells::Clear()
{
    m_rows.clear();
    m_sections.clear();
}

void CReportCells::AddSection(int columns)
{
    // The spacer goes in before the new section exists, so it belongs to the previous one. After
    // rows 0 to 2, it becomes row 3, the old section ends at 4 and the new one starts at 4.
    if (!m_rows.empty())
        AddRow(kSpacerRow);
    Section section;
    section.firstRow = GetRowCount();
    section.endRow = section.firstRow;
    section.columns = std::max(columns, 0);
    m_sections.push_back(section);
}

int CReportCells::AddRow(int style)
{
    // Every caller opens a section first; a row without one would have no
    // columns to measure, so none is made.
    if (m_sections.empty())
        return -1;
    Section& section = m_sections.back();
    Row row;
    for (int column = 0; column < section.columns; ++column)
        row.cells.append(QString());
    row.style = style;
    row.section = GetSectionCount() - 1;
    m_rows.push_back(std::move(row));
    section.endRow = GetRowCount();
    return GetRowCount() - 1;
}

bool CReportCells::HasCell(int column, int row) const
{
    return row >= 0 && row < GetRowCount() && column >= 0 && column < m_rows[row].cells.size();
}

bool CReportCells::SetCell(int column, int row, const QString& text)
{
    if (!HasCell(column, row))
        return false;
    m_rows[row].cells[column] = text;
    return true;
}

QString CReportCells::GetCell(int column, int row) const
{
    return HasCell(column, row) ? m_rows[row].cells[column] : QString();
}

int CReportCells::GetRowStyle(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows[row].style : 0;
}

int CReportCells::GetRowSection(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rows[row].section : -1;
}

int CReportCells::GetSectionColumns(int section) const
{
    return section >= 0 && section < GetSectionCount() ? m_sections[section].columns : 0;
}

int CReportCells::GetSectionFirstRow(int section) const
{
    return section >= 0 && section < GetSectionCount() ? m_sections[section].firstRow : 0;
}

int CReportCells::GetSectionEndRow(int section) const
{
    // An unknown section gets 0 for both first and end row, so a loop over its rows does nothing.
    return section >= 0 && section < GetSectionCount() ? m_sections[section].endRow : 0;
}
