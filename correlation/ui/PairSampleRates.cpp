/*
 * Compares the sample rates of two recordings and words the refusal when they differ; an empty
 * result means the pair may go on.
 */
#include "correlation/ui/PairSampleRates.h"

#include "correlation/ui/CorrelationControls.h"
#include "document/Recording.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"

QString MixedSampleRatesText(const QByteArray& firstLogger, const CRecording& first, const QByteArray& secondLogger,
                             const CRecording& second)
{
    const int firstRate = first.params.sampleFrequency;
    const int secondRate = second.params.sampleFrequency;
    if (firstRate == secondRate)
        return QString();
    // The loggers are passed twice, first as the pair, then each before its rate; this order must
    // match the word's placeholders.
    return tw::text::decodeCp1252(tw::text::formatChecked(
        tw::correlation::WordBytes(kWordMixedSampleRates),
        {firstLogger, secondLogger, firstLogger, firstRate, secondLogger, secondRate}));
}
