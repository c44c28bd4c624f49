#pragma once

#include <QByteArray>
#include <QString>

class CRecording;

// Two recordings of a pair are correlated sample against sample, so they must
// have been recorded at one rate: the correlation of a 4800 Hz recording
// against a 9600 Hz one, read as if both had the first one's rate, would
// place a leak that is not there. Empty when the rates agree, else the
// message that refuses the pair, naming both loggers and both rates: word
// kWordMixedSampleRates.
inline constexpr int kWordMixedSampleRates = 801;
QString MixedSampleRatesText(const QByteArray& firstLogger, const CRecording& first, const QByteArray& secondLogger,
                             const CRecording& second);
