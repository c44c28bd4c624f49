/*
 * Cleans the typed names first and checks the cleaned forms, so the checks apply to what is
 * stored. The first failed check returns its message, and the choice is filled in only after all
 * have passed.
 */
#include "translator/LanguageChoice.h"

#include "common/WordTable.h"
#include "platform/text/Cp1252.h"

#include <QDir>

QString CleanShortName(const QString& typed)
{
    QString cleaned = typed.toUpper();
    static const QString removed = QStringLiteral(" .*?,;\\");
    cleaned.removeIf([](QChar c) { return removed.contains(c); });
    return cleaned;
}

QString NormaliseLanguageName(const QString& typed)
{
    qsizetype start = 0;
    // Only leading spaces go; trailing ones and tabs stay.
    while (start < typed.size() && typed[start] == QLatin1Char(' '))
        ++start;
    QString name = typed.mid(start).toLower();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString MakeLanguageChoice(const QString& folder, const QString& baseName, const QString& languageName,
                           const QString& shortName, LanguageChoice& choice)
{
    const QString cleaned = CleanShortName(shortName);
    // Tested after cleaning, so "e.ng" is caught too. Otherwise the translation would have the
    // path of the English master.
    if (cleaned == QStringLiteral("ENG"))
        return QStringLiteral("ENG is not an allowed Short Name");
    if (cleaned.size() != 3)
        return QStringLiteral("Short Name must be 3 characters");
    // The short name becomes a file extension and the programs' language
    // selector: nothing but letters and digits may lead it elsewhere.
    if (!CWordTable::IsPlainExtension(cleaned.toLatin1()))
        return QStringLiteral("Short Name must be letters and digits only");
    const QString name = NormaliseLanguageName(languageName);
    if (name.isEmpty())
        return QStringLiteral("A Language name must be entered");
    const QByteArray encodedName = tw::text::encodeCp1252(name);
    // Encoding and decoding again must give the same name; a difference shows a character that was
    // lost.
    if (tw::text::decodeCp1252(encodedName) != name)
        return QStringLiteral("The Language name holds characters that word files cannot store");

    // Nothing above writes to `choice`, so after a failed check it still holds its earlier values.
    const QDir dir(folder);
    choice.englishPath = dir.filePath(baseName + QStringLiteral(".ENG"));
    choice.translationPath = dir.filePath(baseName + QLatin1Char('.') + cleaned);
    choice.languageName = encodedName;
    choice.shortName = cleaned;
    return {};
}
