#include "charts/WaveFileNames.h"

namespace {

// Trims from the right while the last character is one of `characters`.
QString TrimRightOf(QString text, const QString& characters)
{
    while (!text.isEmpty() && characters.contains(text.back()))
        text.chop(1);
    return text;
}

bool IsAsciiLetterOrDigit(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
}

}

QString CWaveFileNames::BaseName(const QString& jobPath, const QString& jobExtension,
                                 const QString& defaultFolderPattern)
{
    const QString letters = jobExtension.startsWith('.') ? jobExtension.mid(1) : jobExtension;
    if (!jobPath.isEmpty())
        return TrimRightOf(TrimRightOf(jobPath, letters), QStringLiteral("."));
    const QString folder = TrimRightOf(TrimRightOf(TrimRightOf(defaultFolderPattern, letters), QStringLiteral(".")),
                                       QStringLiteral("*"));
    return folder + QStringLiteral("Untitled");
}

QString CWaveFileNames::KeyPart(const QByteArray& key)
{
    QByteArray safe = key;
    for (char& character : safe) {
        if (!IsAsciiLetterOrDigit(character))
            character = '_';
    }
    return QString::fromLatin1(safe);
}

QString CWaveFileNames::LoggerPart(const QString& seriesName, const QString& loggerWord)
{
    qsizetype start = 0;
    while (start < seriesName.size() && loggerWord.contains(seriesName[start]))
        ++start;
    // A logger ID comes from imported files too: it must not lead the file
    // out of the folder the user chose.
    QString part = seriesName.mid(start);
    part.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return part;
}

QString CWaveFileNames::FileName(const QString& base, const QByteArray& key, const QString& seriesName,
                                 const QString& loggerWord)
{
    return base + ' ' + KeyPart(key) + LoggerPart(seriesName, loggerWord) + QStringLiteral(".wav");
}

int CWaveFileNames::FolderEnd(const QString& name)
{
    return static_cast<int>(name.lastIndexOf('/'));
}

int CWaveFileNames::MoveToFolder(QStringList& names, int folderEnd, const QString& folder)
{
    const QString target = TrimRightOf(folder, QStringLiteral("/"));
    for (QString& name : names) {
        // A name without a folder part gets its separator here, so that it
        // lands inside the folder and not beside it.
        QString fileName = folderEnd >= 0 ? name.mid(folderEnd) : name;
        if (!fileName.startsWith('/'))
            fileName.prepend('/');
        name = target + fileName;
    }
    return static_cast<int>(target.size());
}
