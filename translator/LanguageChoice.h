#pragma once

#include <QByteArray>
#include <QString>

// The English master and the translation chosen in the language dialog, and
// the checks of what the user typed there.
struct LanguageChoice
{
    QString englishPath;
    QString translationPath;
    // As stored in the translation's header: Windows-1252 bytes.
    QByteArray languageName;
    QString shortName;
};

// The short name as it is checked: upper-cased, without blanks and the
// characters . * ? , ; and backslash.
QString CleanShortName(const QString& typed);

// The language name as it is stored: without leading blanks, lower-cased
// with its first letter upper-cased.
QString NormaliseLanguageName(const QString& typed);

// Checks the typed names for the master `baseName` of `folder`. Returns the
// message to show, or an empty text with `choice` filled in.
QString MakeLanguageChoice(const QString& folder, const QString& baseName, const QString& languageName,
                           const QString& shortName, LanguageChoice& choice);
