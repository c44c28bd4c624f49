/*
 * Builds the whole export in memory and writes it in one call. Text() walks the entries twice in
 * the same order, first for the calibration blocks, then for a comma-separated table with a row
 * per segment. Each entry's calculator is borrowed, so it must be set and stay alive during the
 * call.
 */
#include "correlation/NoiseEnergyExport.h"

#include "correlation/NoiseEnergyCalc.h"
#include "document/Recording.h"
#include "document/TextFileWriter.h"

#include <algorithm>

QByteArray CNoiseEnergyExport::FormatNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 2);
    // With two decimals this can only match at the end: 2.50 keeps its zero, while 0.004 becomes
    // 0.
    const qsizetype zeros = text.indexOf(".00");
    if (zeros >= 0)
        text.remove(zeros, 3);
    return text;
}

QByteArray CNoiseEnergyExport::Text(const std::vector<Entry>& entries)
{
    QByteArray text;
    for (const Entry& entry : entries) {
        const CNoiseEnergyCalc& calculator = *entry.calculator;
        text += "Logger ID: " + entry.loggerId + '\n';
        text += "Calibration Range: " + QByteArray::number(calculator.GetCalibrationRange()) + '\n';
        text += "Calibration Gain: " + QByteArray::number(calculator.GetCalibrationGain()) + '\n';
        text += "K: " + FormatNumber(calculator.GetK()) + '\n';
        const unsigned recordingGain =
            calculator.GetRecording() ? calculator.GetRecording()->params.firstStageGain : 0u;
        text += "Recording Gain: " + QByteArray::number(recordingGain) + '\n';
        text += '\n';
    }
    text += '\n';

    std::uint32_t rows = 0;
    for (const Entry& entry : entries) {
        text += entry.loggerId + ',';
        rows = std::max(rows, entry.calculator->GetSegmentCount());
    }
    text += '\n';
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (const Entry& entry : entries) {
            const std::vector<float>& values = entry.calculator->GetResults();
            // A logger with fewer segments leaves its cell empty but keeps the comma, so later
            // columns stay aligned. Both bounds matter because CalcBand() stores a result without
            // counting a segment.
            if (row < entry.calculator->GetSegmentCount() && row < values.size())
                text += FormatNumber(values[row]);
            text += ',';
        }
        text += '\n';
    }
    return text;
}

bool CNoiseEnergyExport::Write(const QString& path, const std::vector<Entry>& entries)
{
    CTextFileWriter file(path);
    // Stops at the first failure; a failed close also returns false.
    return file.IsOpen() && file.WriteLine(Text(entries)) && file.Close();
}
