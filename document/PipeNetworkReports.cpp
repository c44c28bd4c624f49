/*
 * Fills the report tables of pipes and of leak results, five columns each. Both reports open a
 * section, add a heading when the network has something to list, then write a row for each entry
 * that an optional path lets through. Cells built as Cp1252 bytes go through FillRow, which
 * decodes them; the pipe rows, whose range and material are already QStrings, go straight to
 * FillTextRow.
 */
#include "document/PipeNetwork.h"

#include "document/ModelServices.h"
#include "document/PipeDatabase.h"
#include "document/PipeDiameterTbl.h"
#include "document/PipeMaterialTbl.h"
#include "document/ReportCells.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/Cp1252.h"

#include <QCoreApplication>

namespace {

constexpr int kReportColumns = 5;
// Word texts of the column headings.
constexpr int kPipeHeadingWords[kReportColumns] = {56, 201, 203, 202, 204};
constexpr int kResultHeadingWords[kReportColumns] = {60, 59, 58, 57, 162};
// "from", between a result's distance and the logger it is measured from.
constexpr int kWordFrom = 106;

void FillTextRow(CReportCells& table, const QStringList& cells)
{
    const int row = table.AddRow(0);
    for (int column = 0; column < cells.size(); ++column)
        table.SetCell(column, row, cells[column]);
}

void FillRow(CReportCells& table, const QList<QByteArray>& cells)
{
    QStringList texts;
    for (const QByteArray& cell : cells)
        texts.append(tw::text::decodeCp1252(cell));
    FillTextRow(table, texts);
}

void AddHeading(CReportCells& table, const int (&words)[kReportColumns])
{
    QList<QByteArray> cells;
    for (int word : words)
        cells.append(tw::document::WordText(word));
    FillRow(table, cells);
}

// The formatter's return value is not looked at: when it writes nothing, the cell is empty.
QByteArray Formatted(bool (*format)(float, QByteArray&), float value)
{
    QByteArray text;
    format(value, text);
    return text;
}

}

// A null `path` lists every pipe, an empty one lists none.
void CPipeNetwork::FillPipeReport(CReportCells& table, const QList<qint16>* path) const
{
    table.AddSection(kReportColumns);
    CPipeDiameterTbl diameters;
    CPipeMaterialTbl materials;
    // One try covers both tables: when the diameter table fails, the material table is not opened
    // either, and the rows below are still written.
    try {
        diameters.Open();
        materials.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        // A print-out without range and material names is still worth having.
        if (const QString text = tw::document::DatabaseExceptionText(exception); !text.isEmpty())
            tw::ui::messageService().showMessage(QCoreApplication::applicationName(), text,
                                                 tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
    }
    if (HasPipes())
        AddHeading(table, kPipeHeadingWords);
    for (qsizetype index = 0; index < pipes.size(); ++index) {
        if (path && !path->contains(qint16(index)))
            continue;
        const PipeRecord& pipe = pipes[index];
        QString range;
        diameters.GetRangeText(pipe.diameterRangeId, tw::document::JobMeasurementUnits(), range);
        QString material;
        materials.GetDescription(pipe.materialId, material);
        const QByteArray length = Formatted(&CDataConvert::FormatLength, pipe.length);
        const QByteArray velocity = Formatted(&CDataConvert::FormatVelocity, pipe.soundVelocity);
        // The number is the pipe's place in the network, not in the table: a path of indexes 2 and
        // 5 prints P3 and P6.
        FillTextRow(table, {QStringLiteral("P%1").arg(index + 1), tw::text::decodeCp1252(length), range, material,
                        tw::text::decodeCp1252(velocity)});
    }
    diameters.Close();
    materials.Close();
}

void CPipeNetwork::FillResultReport(CReportCells& table, const QList<qint16>* path) const
{
    table.AddSection(kReportColumns);
    if (!leakResults.isEmpty())
        AddHeading(table, kResultHeadingWords);
    // Read once, so that all rows are judged by the same confidence range.
    const LeakCheckSettings range = LeakCheckSettings::FromAppSettings();
    for (qsizetype index = 0; index < leakResults.size(); ++index) {
        const LeakResult& result = leakResults[index];
        if ((path && !IsPipeOnPath(result.pipe, *path)) || !range.IsInRange(result.confidence))
            continue;
        const QByteArray distance = Formatted(&CDataConvert::FormatLength, result.distanceFromA) + ' ' +
                                    tw::document::WordText(kWordFrom) + ' ' + result.pair.loggerA;
        // The number is the place in the full list: with the first three results left out, the
        // table starts at L4. The confidence is printed as held, 87.5 as "87.5%", without scaling.
        FillRow(table, {"L" + QByteArray::number(index + 1), distance,
                        result.pair.loggerA + " -> " + result.pair.loggerB,
                        tw::document::FormatC("%.1f%%", double(result.confidence)), result.label});
    }
}
