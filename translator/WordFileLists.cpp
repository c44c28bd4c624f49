/*
 * Finds the word files of a folder in two steps: filesMatching selects names by pattern, in name
 * order, and each listing then opens the candidates and keeps those whose header can be read.
 */
#include "translator/WordFileLists.h"

#include "common/WordFile.h"
#include "common/WordTable.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QStringList filesMatching(const QString& folder, const QRegularExpression& pattern)
{
    QStringList found;
    // A folder that does not exist gives an empty list, and so no files.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (pattern.match(name).hasMatch())
            found.append(name);
    }
    return found;
}

}

QList<EnglishMasterFile> ListEnglishMasters(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^.{4}word\\.eng$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<EnglishMasterFile> masters;
    for (const QString& name : filesMatching(folder, pattern)) {
        QByteArray description;
        if (ReadWordFileDescription(QDir(folder).filePath(name), &description))
            masters.append(EnglishMasterFile{name.toUpper().chopped(4), description});
    }
    return masters;
}

QList<TranslationFile> ListTranslations(const QString& folder, const QString& baseName)
{
    // Escaping makes a dot or bracket in the base name match only itself. The extension must be
    // exactly three characters without a dot.
    const QRegularExpression pattern(QStringLiteral("^%1\\.[^.]{3}$").arg(QRegularExpression::escape(baseName)),
                                     QRegularExpression::CaseInsensitiveOption);
    QList<TranslationFile> translations;
    for (const QString& name : filesMatching(folder, pattern)) {
        const QString upper = name.toUpper();
        // Tested on the upper-cased name, so the English master is skipped however its extension
        // is written.
        if (upper.endsWith(QStringLiteral(".ENG")))
            continue;
        if (const auto language = CWordTable::CheckWordFile(QDir(folder).filePath(name)))
            translations.append(TranslationFile{upper, *language});
    }
    return translations;
}
