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

QString StandardCheckText(tw::ui::DataExchange::Check check, const QStringList& values)
{
    using Check = tw::ui::DataExchange::Check;
    int word = 0;
    switch (check) {
    case Check::Integer: word = 739; break;
    case Check::PositiveInteger: word = 820; break;
    case Check::Number: word = 821; break;
    case Check::IntegerRange: word = 822; break;
    case Check::NumberRange: word = 823; break;
    case Check::MaxChars: word = 824; break;
    }
    // A range has two ends, the characters one count.
    switch (values.size()) {
    case 0: return AppSentence(word);
    case 1: return AppSentence(word, values[0]);
    default: return AppSentence(word, values[0], values[1]);
    }
}
