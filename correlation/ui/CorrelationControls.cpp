/*
 * Fetches word-table texts as display strings or raw bytes, with the missing-text marker when
 * there is no table. It also holds the single services object, created on first use and shared by
 * all callers.
 */
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationWindowServices.h"

#include "common/WordTable.h"

namespace tw::correlation {

QString WordText(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

QByteArray WordBytes(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetString(number) : QByteArray(CWordTable::kMissingText);
}

}

CorrelationWindowServices& correlationWindowServices()
{
    static CorrelationWindowServices services;
    return services;
}
