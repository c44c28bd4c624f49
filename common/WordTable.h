#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The run-time table of user-interface texts: nearly every text the programs
// show is a number looked up here. It loads the English master word file
// (base name + ".eng") and, over it, the translation that the selector file
// "default.lan" names; a translation replaces only the texts it holds.
//
// Texts are kept as the raw Windows-1252 bytes of the word files, so that
// they can serve as printf-style formats and enter byte sums unchanged;
// GetDisplayString decodes one for showing.
class CWordTable
{
public:
    // Results of reading a word file.
    static constexpr int kRead = 0;
    static constexpr int kNoLanguageSelected = 254; // English only: "default.lan" missing or damaged
    static constexpr int kMissingOrDamaged = 255;

    // Shown for a number outside the table or without a loaded text.
    static constexpr char kMissingText[] = "*****";

    static constexpr char kSelectorFileName[] = "default.lan";
    static constexpr char kEnglishExtension[] = "eng";

    // One word file to load: its base name, the number of its first record
    // and how many numbers it may fill. Numbers from `addedFrom` on came
    // with later versions of the file (-1: none did): where the file found
    // ends before one of them, and no translation holds it, it is taken
    // from the program's own file beside the program, so that a file kept
    // from an earlier version never shows "*****" in place of a newer
    // word. The numbers before stay without text past the file's end.
    struct WordFileSpec
    {
        QString baseName;
        int first = 0;
        int count = 0;
        int addedFrom = -1;
    };

    // `folder` (may be empty) is tried first for word files and holds the
    // table's "default.lan".
    explicit CWordTable(const QString& folder = QString());

    // Sizes the table to cover every file listed, then reads each file from
    // the first place that has it whole: the table's folder, the current
    // folder, the program's folder (which then becomes the current folder);
    // then the added words the file found lacks (see WordFileSpec).
    // Entries not loaded stay without text; files passed over because they
    // could not be read at all are kept in Refusals(). Returns the last
    // file's result.
    int Load(const QList<WordFileSpec>& files);
    // The word files and selectors met that could not be read at all (no
    // regular file, far too large for their kind, no right to read them),
    // each once, as "<path>: <reason>", in the order met. A damaged file's
    // contents are not among them: those are passed over as missing.
    const QStringList& Refusals() const { return m_refusals; }

    // Reads the English file and then the selected translation over it from
    // `folder` (empty: the current folder). kRead, kNoLanguageSelected or
    // kMissingOrDamaged; a sum mismatch in one record keeps its text but
    // gives kMissingOrDamaged, and then no translation is read.
    int ReadWordFile(const QString& folder, const QString& baseName, int first, int count);

    // The file's language name when its header is whole and sound.
    static std::optional<QByteArray> CheckWordFile(const QString& path);

    // Reads "default.lan" (the table's folder, else the current folder):
    // true when all 206 bytes were read, the sum matched and the extension
    // is letters and digits only; then fills the outputs (either may be null).
    bool ReadDefaultLanguage(QByteArray* languageName, QByteArray* extension) const;

    // Writes "default.lan" into `folder` (empty: the current folder) so that
    // the programs started there read the translation with `extension`.
    // The extension must be 1 to 3 letters or digits and the name fit its
    // field; false with `error` set otherwise or when the write fails. An
    // existing selector, of whatever case, is replaced whole.
    static bool WriteDefaultLanguage(const QString& folder, QByteArrayView languageName, QByteArrayView extension,
                                     QString* error = nullptr);
    // Whether a word-file extension is letters and digits only.
    static bool IsPlainExtension(QByteArrayView extension);

    // Stores a text as loaded from a word file: its first '&' removed,
    // "<TAB>" turned into TAB and "<CR>" into CR LF.
    void StoreText(QByteArrayView text, int n);
    // Where in GetString(n) the character stood that the removed first '&'
    // marked as a menu accelerator; -1 when the text had none.
    int GetAccelerator(int n) const;

    // The raw text of number n, or "*****" when n is outside the table or has
    // no text. A text loaded empty stays empty.
    QByteArray GetString(int n) const;
    // As GetString, with every backslash-t pair turned into a TAB.
    QByteArray GetText(int n) const;
    // GetString decoded from Windows-1252, for showing.
    QString GetDisplayString(int n) const;

    // Replaces text n by a copy of `text`, taken as it is; ignored outside
    // the table.
    void SetString(int n, QByteArrayView text);

    int GetCount() const { return static_cast<int>(m_texts.size()); }

    // The folder the program was started from; defaults to the executable's
    // folder. Settable so that the third place of Load can be exercised.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    QString GetProgramFolder() const;
    // The program folder of every table given none of its own; empty: the
    // executable's folder. Set where a program runs inside a test program,
    // whose folder is not the program's.
    static void SetDefaultProgramFolder(const QString& folder);

    // A selector holds 206 bytes; a file far larger is none.
    static constexpr qint64 kMaxSelectorFileSize = 64 * 1024;

private:
    int readPass(const QString& path, int first, int count);
    // Takes the file's added words that no place gave from the program's own
    // file.
    void takeAddedWords(const WordFileSpec& file);
    // ReadDefaultLanguage, with why a selector that is there was not read at
    // all in `refusal` (may be null).
    bool readSelector(QByteArray* languageName, QByteArray* extension, QString* refusal) const;
    void refuse(const QString& path, const QString& why);

    std::vector<std::optional<QByteArray>> m_texts;
    // Parallel to m_texts: GetAccelerator's answer for each text.
    std::vector<int> m_accelerators;
    QString m_folder;
    QString m_programFolder;
    QStringList m_refusals;
};

// The program's one word table, set once right after it was loaded; null
// before that.
CWordTable* GetWordTable();
void SetWordTable(CWordTable* table);
