#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class CNoiseEnergyCalc;

// The text export of the noise energy window: every logger's calibration,
// then its segment values in one column per logger, so that the levels of
// one recording time can be compared in a spreadsheet.
class CNoiseEnergyExport
{
public:
    static constexpr char kFileName[] = "Tidewhirl Noise Energy.txt";

    struct Entry
    {
        QByteArray loggerId;
        const CNoiseEnergyCalc* calculator = nullptr;
    };

    // "%.2f", except that a text holding ".00" loses it: 12.00 is written
    // 12, and 2.999 (which rounds to 3.00) is written 3.
    static QByteArray FormatNumber(double value);

    // The whole file as it is written, lines ending in LF (the file is
    // written in text mode, so each becomes CR LF on disk).
    static QByteArray Text(const std::vector<Entry>& entries);

    // Creates or replaces the file; false when it cannot be written. The
    // window reports nothing then: the export is a by-product of opening it.
    static bool Write(const QString& path, const std::vector<Entry>& entries);
};
