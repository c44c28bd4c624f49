/*
 * Holds the master's texts as an ordered list, lays a translation over them by key and writes the
 * list out as the translation file. The master must be loaded before a translation is merged,
 * because merging fills only existing entries and loading empties the list. Both steps leave a
 * report of what was read, and SaveNeedsConfirmation judges by these. SaveWordFile does not
 * consult it, so the caller has to ask first.
 */
#include "translator/TranslatorDoc.h"

#include "common/WordFile.h"
#include "platform/text/FileLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

WordFileReport readInto(const QString& path, QList<WordFileRecord>& records)
{
    WordFileReport report;
    report.path = path;
    // Kept apart from opened so that Describe can tell a file that cannot be read from one that is
    // simply absent, about which it says nothing.
    report.found = QFileInfo::exists(path);
    WordFileContents contents = ReadWordFileRecords(path);
    report.opened = contents.opened;
    report.recordsRead = int(contents.records.size());
    report.damage = contents.damage;
    records = std::move(contents.records);
    return report;
}

}

QString WordFileReport::Describe() const
{
    if (found && !opened)
        return QStringLiteral("%1 exists but cannot be read.").arg(QDir::toNativeSeparators(path));
    QString text;
    if (opened && !damage.isEmpty())
        text = QStringLiteral("%1 is damaged: %2. Only the %3 records before it were read.")
                   .arg(QDir::toNativeSeparators(path), damage)
                   .arg(recordsRead);
    if (recordsDropped > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("%1 texts of %2 have keys that the English file lacks; they were dropped.")
                    .arg(recordsDropped)
                    .arg(QDir::toNativeSeparators(path));
    }
    return text;
}

CTranslatorDoc::CTranslatorDoc() : m_programFolder(QDir::currentPath()) {}

void CTranslatorDoc::ClearWords()
{
    m_words.clear();
    m_englishReport = {};
    m_translationReport = {};
}

void CTranslatorDoc::SetTranslation(int index, const QByteArray& translation)
{
    if (index >= 0 && index < GetWordCount())
        m_words[size_t(index)].translation = translation;
}

int CTranslatorDoc::LoadEnglishWordFile(const QString& path)
{
    // Forgets the report of an earlier merge as well, but leaves the translation path and language
    // name in place.
    ClearWords();
    m_englishPath = tw::text::resolvePathIgnoringCase(path);
    if (m_englishPath.isEmpty())
        m_englishPath = path;
    m_title = m_englishPath;
    QList<WordFileRecord> records;
    m_englishReport = readInto(m_englishPath, records);
    m_words.reserve(size_t(records.size()));
    // Each translation starts as the English text, so an entry the translation file does not cover
    // is saved in English.
    for (WordFileRecord& record : records)
        m_words.push_back(CWordEntry{record.key, record.text, record.text});
    return m_englishReport.IsWhole() ? kLoaded : kFailed;
}

int CTranslatorDoc::MergeTranslationFile(const QString& path, const QByteArray& languageName)
{
    m_translationPath = tw::text::resolvePathIgnoringCase(path);
    // When the lookup finds nothing, the given path is kept as the place SaveWordFile will write
    // to.
    if (m_translationPath.isEmpty())
        m_translationPath = path;
    m_languageName = languageName;
    m_title = m_translationPath;
    QList<WordFileRecord> records;
    m_translationReport = readInto(m_translationPath, records);
    if (!m_translationReport.opened)
        return kFailed;

    // Entries of each key in list order, and how many records of that key
    // were taken so far: a repeated key keeps its translations apart.
    QHash<QByteArray, std::vector<size_t>> entriesOfKey;
    for (size_t i = 0; i < m_words.size(); ++i)
        entriesOfKey[m_words[i].key].push_back(i);
    QHash<QByteArray, size_t> taken;
    for (const WordFileRecord& record : records) {
        const auto entries = entriesOfKey.constFind(record.key);
        size_t& next = taken[record.key];
        // If a key stands at entries 2 and 5, its first record goes to 2, its second to 5, and a
        // third is dropped like a record of an unknown key.
        if (entries == entriesOfKey.cend() || next >= entries->size()) {
            ++m_translationReport.recordsDropped;
            continue;
        }
        m_words[(*entries)[next++]].translation = record.text;
    }
    // Dropped records do not count as failure. After damage, the records before it have already
    // been merged although kFailed is returned.
    return m_translationReport.IsWhole() ? kLoaded : kFailed;
}

bool CTranslatorDoc::SaveWordFile(QString* error) const
{
    WordFileHeader header;
    BuildWordFileHeader(header, m_languageName, m_description);
    QList<WordFileRecord> records;
    records.reserve(qsizetype(m_words.size()));
    for (const CWordEntry& entry : m_words)
        records.append(WordFileRecord{entry.key, entry.translation});
    return WriteWordFile(m_translationPath, header, records, error);
}

bool CTranslatorDoc::SaveNeedsConfirmation() const
{
    // A translation file that does not exist yet needs no question, as there is nothing to lose.
    // Without a loaded master the answer is true.
    const bool translationUnreadable = m_translationReport.found && !m_translationReport.IsWhole();
    return !m_englishReport.IsWhole() || translationUnreadable;
}
