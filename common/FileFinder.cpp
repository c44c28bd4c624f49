/*
 * FindFile reads the folder once and keeps the matching entries in m_found, with m_current at -1,
 * before the first entry. Each FindNextFile moves that index, and the getters read the entry it
 * stands on, so they describe an empty QFileInfo until the first step.
 */
#include "common/FileFinder.h"

#include "common/FilePath.h"

#include <QDir>

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

}

bool CFileFinder::Matches(const QString& name, const QString& pattern)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    // Greedy match with one back-track point: the last '*' seen.
    qsizetype n = 0, p = 0, starPattern = -1, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starPattern >= 0) {
            // The last '*' takes in one more character and matching resumes behind it. For "a*bc"
            // and "abbc", 'c' fails on the second 'b', so the star swallows the first 'b' and "bc"
            // then fits.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool CFileFinder::FindFile(const QString& pattern)
{
    Close();
    const QString folder = CFilePath::GetFolder(pattern);
    QString namePattern = CFilePath::GetName(pattern);
    // A pattern such as "data/" has no name part and finds all entries of its folder.
    if (namePattern.isEmpty())
        namePattern = QStringLiteral("*");
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (Matches(entry.fileName(), namePattern))
            m_found.append(entry);
    }
    return !m_found.isEmpty();
}

bool CFileFinder::FindNextFile()
{
    if (m_current + 1 < m_found.size())
        ++m_current;
    // With one match, the first call steps onto entry 0 and already returns false, though that
    // entry is current.
    return m_current + 1 < m_found.size();
}

void CFileFinder::Close()
{
    m_found.clear();
    m_current = -1;
}

QFileInfo CFileFinder::current() const
{
    return m_current >= 0 ? m_found[m_current] : QFileInfo();
}
