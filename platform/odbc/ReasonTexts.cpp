/*
 * Turns a reason code into the sentence template shown to the user, leaving the %1, %2... markers
 * for the caller to fill. One process-wide function object decides the wording: while it is empty
 * the built-in English is used, and once a program installs its own, that one answers for every
 * reason. Reads and replacement of it take no lock, so the order of calls must keep them apart.
 */
#include "platform/odbc/ReasonTexts.h"

namespace tw::odbc {

namespace {

// Set at start-up and at the end, while no record set is read.
ReasonTexts& installedTexts()
{
    // Built empty on the first call, so it is ready however early that call comes.
    static ReasonTexts texts;
    return texts;
}

QString EnglishText(Reason reason)
{
    switch (reason) {
    case Reason::UnknownDataSourceError: return QStringLiteral("unknown data source error");
    case Reason::DriverCouldNotOpen: return QStringLiteral("the ODBC driver could not open it (%1)");
    case Reason::RowAt: return QStringLiteral("row %1");
    case Reason::RowOfKeys: return QStringLiteral("the row of %1");
    case Reason::NoValueInColumn:
        return QStringLiteral("table %1 holds no value in column %2 of %3, which must hold a number");
    // The last marker takes one of the two clauses below, as in: table [T] holds "abc" in column
    // [D] of row 3, which is not a number.
    case Reason::ValueInColumn: return QStringLiteral("table %1 holds \"%2\" in column %3 of %4, %5");
    case Reason::NotWholeNumber: return QStringLiteral("which is not a whole number from -2147483648 to 2147483647");
    case Reason::NotNumber: return QStringLiteral("which is not a number");
    case Reason::NoDriverManager: return QStringLiteral("the ODBC driver manager could not be started");
    case Reason::NotRegularFile: return QStringLiteral("not a regular file");
    case Reason::UnfinishedChange:
        return QStringLiteral("%1: a writer left a change to it unfinished (%2-journal), which only a program that may "
                              "write it can undo (%3)");
    case Reason::NotSettingsFile: return QStringLiteral("\"%1\": not a regular file of a settings size");
    case Reason::UnnamedDataSourceFile:
        return QStringLiteral("\"%1\" (the user data-source file: its name is not UTF-8 text, in which the program "
                              "names its files)");
    case Reason::ValueRefusedByDriver:
        return QStringLiteral("%1: the ODBC driver \"%2\" cannot be given a %3 holding ';' or beginning with a blank");
    case Reason::SqliteDriverPathLimit:
        return QStringLiteral("the SQLite ODBC driver takes a path of at most %1 bytes, and this one is %2 (each '%', "
                              "'?', '#' and ';' counting three)");
    case Reason::SqlitePathLimit:
        return QStringLiteral("SQLite opens a path of at most %1 bytes, links followed, and this one is %2");
    case Reason::DriverNotInstalled: return QStringLiteral("the ODBC driver \"%1\" is not installed: %2 %3");
    case Reason::DriverFileLacksIt: return QStringLiteral("does not name it");
    case Reason::NoDriverFile: return QStringLiteral("is not there");
    }
    // Reached only by a value outside the enumeration; an enumerator added without a case would
    // also give an empty text.
    return QString();
}

}

QString ReasonText(Reason reason)
{
    const ReasonTexts& texts = installedTexts();
    // An installed function's answer is returned as it is, with no fall back to English when it is
    // empty.
    return texts ? texts(reason) : EnglishText(reason);
}

void SetReasonTexts(ReasonTexts texts)
{
    installedTexts() = std::move(texts);
}

}
