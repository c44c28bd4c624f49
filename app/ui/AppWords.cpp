#include "app/ui/AppWords.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"

QString AppWord(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

QString AppProductName()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? QString::fromLatin1(settings->GetProductName()) : QStringLiteral("Tidewhirl");
}

QString AppCaption(int word)
{
    return AppProductName() + QLatin1Char(' ') + AppWord(word);
}

QByteArray AppWordBytes(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetString(number) : QByteArray(CWordTable::kMissingText);
}
