#include "correlation/ui/PairSampleRates.h"

#include "document/Recording.h"
#include "platform/text/Cp1252.h"

QString MixedSampleRatesText(const QByteArray& firstLogger, const CRecording& first, const QByteArray& secondLogger,
                             const CRecording& second)
{
    const int firstRate = first.params.sampleFrequency;
    const int secondRate = second.params.sampleFrequency;
    if (firstRate == secondRate)
        return QString();
    return QStringLiteral("Loggers %1 and %2 cannot be correlated: logger %1 recorded at %3 Hz, logger %2 at %4 Hz.")
        .arg(tw::text::decodeCp1252(firstLogger), tw::text::decodeCp1252(secondLogger), QString::number(firstRate),
             QString::number(secondRate));
}
