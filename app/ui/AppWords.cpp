/*
 * Turns word numbers, failed field checks and database reasons into texts for the user. The word
 * table and the settings are fetched at each call, and a fixed text stands in while there are
 * none, so no caller has to test for them first. AppWord gives decoded text to show as it is,
 * while AppWordBytes feeds the functions that fill in a sentence.
 */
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
    // Stays 0 only for a value that none of the cases names.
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
    // Reached with two values or more; those after the second are not used.
    default: return AppSentence(word, values[0], values[1]);
    }
}

QString DatabaseReasonText(tw::odbc::Reason reason)
{
    using Reason = tw::odbc::Reason;
    // Each reason's word and how many names it takes.
    struct Words
    {
        int word;
        // Passed on together with the word, so a text that takes more or fewer names needs its
        // count changed here too.
        int names;
    };
    const Words words = [reason]() -> Words {
        switch (reason) {
        case Reason::UnknownDataSourceError: return {871, 0};
        case Reason::DriverCouldNotOpen: return {872, 1};
        case Reason::RowAt: return {873, 1};
        case Reason::RowOfKeys: return {874, 1};
        case Reason::NoValueInColumn: return {875, 3};
        case Reason::ValueInColumn: return {876, 5};
        case Reason::NotWholeNumber: return {877, 0};
        case Reason::NotNumber: return {878, 0};
        case Reason::NoDriverManager: return {879, 0};
        case Reason::NotRegularFile: return {880, 0};
        case Reason::UnfinishedChange: return {881, 3};
        case Reason::NotSettingsFile: return {882, 1};
        // The numbers do not follow the order of the reasons, so a word cannot be worked out from
        // its neighbour's.
        case Reason::UnnamedDataSourceFile: return {891, 1};
        case Reason::ValueRefusedByDriver: return {883, 3};
        case Reason::SqliteDriverPathLimit: return {884, 2};
        case Reason::SqlitePathLimit: return {885, 2};
        case Reason::DriverNotInstalled: return {886, 3};
        case Reason::DriverFileLacksIt: return {887, 0};
        case Reason::NoDriverFile: return {888, 0};
        }
        // A value outside the cases reads like UnknownDataSourceError.
        return {871, 0};
    }();
    // The names themselves are not known here, only their number: RowAt passes the bytes of word
    // 873 and a count of 1.
    return tw::words::ArgumentFormat(AppWordBytes(words.word), words.names);
}
