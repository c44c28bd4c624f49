#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One text of the word list: the key that pairs it across languages, the
// English text and its translation, all raw Windows-1252 bytes.
struct CWordEntry
{
    QByteArray key;
    QByteArray english;
    QByteArray translation;
};

// What reading one word file into the list found, for the user to see.
struct WordFileReport
{
    QString path;
    // The file is there (whatever became of reading it).
    bool found = false;
    bool opened = false;
    int recordsRead = 0;
    // Why reading stopped before the end; empty when it read the file whole.
    QString damage;
    // Translation records whose key the English master lacks.
    int recordsDropped = 0;

    bool IsWhole() const { return opened && damage.isEmpty(); }
    // A sentence for a message box; empty when there is nothing to tell.
    QString Describe() const;
};

// The translator's document: the English master's word list in file order,
// each entry with its translation, and where both files are.
//
// Loading reads the master, merging pairs a translation with it by key, and
// saving writes the translation file in the master's order. A file that
// could not be read whole is never saved over without the user's say-so:
// SaveNeedsConfirmation tells the caller to ask.
class CTranslatorDoc
{
public:
    static constexpr int kLoaded = 0;
    static constexpr int kFailed = 255;

    CTranslatorDoc();

    // Empties the list and forgets the reports.
    void ClearWords();
    int GetWordCount() const { return int(m_words.size()); }
    bool HasWords() const { return !m_words.empty(); }
    const std::vector<CWordEntry>& GetWords() const { return m_words; }
    // Ignored outside the list.
    void SetTranslation(int index, const QByteArray& translation);

    // Replaces the list by the master's records, each translated as itself.
    // kFailed when the file could not be opened or was damaged; then the
    // records before the damage are kept.
    int LoadEnglishWordFile(const QString& path);

    // Takes each translation record onto the entry of its key: the n-th
    // record of a key onto the n-th entry of that key. Records of keys the
    // master lacks are dropped. The path is kept even when there is no file
    // yet (saving creates it); a file of that name in another case is the
    // one read and later replaced.
    int MergeTranslationFile(const QString& path, const QByteArray& languageName);

    // Writes the translation file: a temporary file renamed over the old one
    // only when every byte was written. False with `error` set when a text is
    // too long or the write failed; the old file is then unchanged.
    bool SaveWordFile(QString* error = nullptr) const;

    // True when the master or the translation was not read whole, or the
    // translation exists but could not be read: saving would then lose texts.
    bool SaveNeedsConfirmation() const;

    const WordFileReport& GetEnglishReport() const { return m_englishReport; }
    const WordFileReport& GetTranslationReport() const { return m_translationReport; }

    QString GetEnglishPath() const { return m_englishPath; }
    QString GetTranslationPath() const { return m_translationPath; }
    QByteArray GetLanguageName() const { return m_languageName; }
    QString GetTitle() const { return m_title; }

    // The folder the file dialog starts in: the current folder at first.
    QString GetProgramFolder() const { return m_programFolder; }
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }

private:
    std::vector<CWordEntry> m_words;
    QString m_englishPath;
    QString m_translationPath;
    QByteArray m_languageName;
    // Always empty in this program.
    QByteArray m_description;
    QString m_programFolder;
    QString m_title;
    WordFileReport m_englishReport;
    WordFileReport m_translationReport;
};
