/*
 * Fills a table of numbered texts from binary word files and answers look-ups from it. Load sizes
 * two parallel vectors and has ReadWordFile try one folder after another; that runs readPass over
 * the English file, asks readSelector for the chosen extension, and runs readPass again over the
 * translation. Records go in through StoreText, so a later reading overwrites what an earlier one
 * left, and takeAddedWords then fills gaps. The getters check both the range and whether a text
 * was loaded. The selector is written and read through the same offsets, so the two sides must
 * change together.
 */
#include "common/WordTable.h"

#include "common/WordFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// "default.lan": 100 bytes not read, the language name (100), the word-file
// extension without its dot (4), and the signed 16-bit sum of the 204 bytes
// before it.
constexpr int kSelectorSize = 206;
constexpr int kSelectorNameOffset = 100;
constexpr int kSelectorNameWidth = 100;
constexpr int kSelectorExtensionOffset = 200;
constexpr int kSelectorExtensionWidth = 4;
constexpr int kSelectorSumOffset = 204;

CWordTable* s_wordTable = nullptr;
QString s_defaultProgramFolder;

// Settings and installations name the word files without regard to case.
QString wordFilePath(const QString& folder, const QString& fileName)
{
    return tw::text::findFileIgnoringCase(folder, fileName);
}

void replaceMarkers(QByteArray& text)
{
    text.replace("<TAB>", "\t");
    text.replace("<CR>", "\r\n");
}

// Removes the first '&' and answers where the character it marked ends up
// once the other markers are replaced; -1 when there was none.
int takeAccelerator(QByteArray& text)
{
    const qsizetype at = text.indexOf('&');
    if (at < 0)
        return -1;
    text.remove(at, 1);
    // Counting on the prefix with its markers replaced gives the final index: "<TAB>&File" has its
    // '&' at 5, the prefix becomes one TAB, and the answer is 1, the 'F' of the stored text.
    QByteArray before = text.left(at);
    replaceMarkers(before);
    return static_cast<int>(before.size());
}

}

CWordTable::CWordTable(const QString& folder) : m_folder(folder) {}

// The extension becomes part of a file name, so only a plain one is taken.
bool CWordTable::IsPlainExtension(QByteArrayView extension)
{
    // std::all_of is true for no characters at all, so emptiness needs its own test.
    return !extension.isEmpty() && std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool CWordTable::WriteDefaultLanguage(const QString& folder, QByteArrayView languageName, QByteArrayView extension,
                                      QString* error)
{
    if (!IsPlainExtension(extension) || extension.size() >= kSelectorExtensionWidth) {
        if (error)
            *error = QStringLiteral("A language's short name must be 1 to 3 letters or digits");
        return false;
    }
    if (languageName.size() >= kSelectorNameWidth || languageName.contains('\0')) {
        if (error)
            *error = QStringLiteral("The language name is longer than %1 characters").arg(kSelectorNameWidth - 1);
        return false;
    }
    // The zero fill supplies the NULs behind both fields; each replace swaps equal lengths, so the
    // size stays 206.
    QByteArray bytes(kSelectorSize, '\0');
    bytes.replace(kSelectorNameOffset, languageName.size(), languageName.toByteArray());
    bytes.replace(kSelectorExtensionOffset, extension.size(), extension.toByteArray());
    // Taken only after both fields are in place, and as unsigned so that the shift brings in no
    // sign bits: -2 becomes 0xFFFE, stored as FE FF.
    const auto sum = static_cast<quint16>(SignedByteSum16(QByteArrayView(bytes.constData(), kSelectorSumOffset)));
    bytes[kSelectorSumOffset] = static_cast<char>(sum & 0xFF);
    bytes[kSelectorSumOffset + 1] = static_cast<char>(sum >> 8);
    // A selector spelled in another case is overwritten under its own name, so that no second one
    // appears beside it.
    QString path = wordFilePath(folder, QLatin1String(kSelectorFileName));
    if (path.isEmpty())
        path = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).filePath(QLatin1String(kSelectorFileName));
    return tw::text::saveFileAtomically(path, bytes, error);
}

int CWordTable::Load(const QList<WordFileSpec>& files)
{
    // Starting from the present count, a second Load can grow the table but not shrink it; a file
    // with first 100 and count 50 needs 150 places.
    qsizetype size = GetCount();
    for (const WordFileSpec& file : files) {
        if (file.first >= 0 && file.count > 0)
            size = std::max<qsizetype>(size, qsizetype(file.first) + file.count);
    }
    m_texts.assign(static_cast<std::size_t>(size), std::nullopt);
    m_accelerators.assign(static_cast<std::size_t>(size), -1);

    int result = kMissingOrDamaged;
    for (const WordFileSpec& file : files) {
        // Each place is tried only while the files found so far were missing
        // or damaged.
        result = m_folder.isEmpty() ? kMissingOrDamaged : ReadWordFile(m_folder, file.baseName, file.first, file.count);
        // kNoLanguageSelected ends the search just as kRead does. Texts a damaged place already
        // gave stay until a later place overwrites them.
        if (result == kMissingOrDamaged)
            result = ReadWordFile(QString(), file.baseName, file.first, file.count);
        const QString programFolder = GetProgramFolder();
        if (result == kMissingOrDamaged && !programFolder.isEmpty()) {
            // The selector is looked for in m_folder or the current folder, not in the folder
            // passed here, so this reading may find only English; the one after setCurrent looks
            // again.
            result = ReadWordFile(programFolder, file.baseName, file.first, file.count);
            // The program's folder becomes current so that "default.lan" and
            // the translation are found beside the English file.
            if (result != kMissingOrDamaged && QDir::setCurrent(programFolder))
                result = ReadWordFile(QString(), file.baseName, file.first, file.count);
        }
        takeAddedWords(file);
    }
    return result;
}

void CWordTable::takeAddedWords(const WordFileSpec& file)
{
    const int from = std::max(file.first, file.addedFrom);
    const int end = file.first + file.count;
    const auto lacking = [](const std::optional<QByteArray>& text) { return !text; };
    const QString programFolder = GetProgramFolder();
    // The range is tested before none_of, which needs `from` to lie before `end`. When no text is
    // lacking, the program's own file is not opened.
    if (file.addedFrom < 0 || from >= end || programFolder.isEmpty()
        || std::none_of(m_texts.begin() + from, m_texts.begin() + end, lacking))
        return;
    // A table of its own keeps this reading from overwriting texts already found; the equal size
    // makes the numbers agree and lets StoreText accept them.
    CWordTable own;
    own.m_texts.assign(m_texts.size(), std::nullopt);
    own.m_accelerators.assign(m_accelerators.size(), -1);
    own.readPass(wordFilePath(programFolder, file.baseName + QLatin1Char('.') + QLatin1String(kEnglishExtension)),
                 file.first, file.count);
    for (auto n = static_cast<std::size_t>(from); n < static_cast<std::size_t>(end); ++n) {
        if (!m_texts[n]) {
            m_texts[n] = own.m_texts[n];
            m_accelerators[n] = own.m_accelerators[n];
        }
    }
    for (const QString& refusal : own.m_refusals) {
        if (!m_refusals.contains(refusal))
            m_refusals.append(refusal);
    }
}

int CWordTable::ReadWordFile(const QString& folder, const QString& baseName, int first, int count)
{
    const int result = readPass(wordFilePath(folder, baseName + QLatin1Char('.') + QLatin1String(kEnglishExtension)),
                                first, count);
    if (result != kRead)
        return result;
    QByteArray extension;
    QString refusal;
    const bool selected = readSelector(nullptr, &extension, &refusal);
    if (!refusal.isEmpty())
        refuse(wordFilePath(m_folder, QLatin1String(kSelectorFileName)), refusal);
    if (!selected)
        return kNoLanguageSelected;
    // Only numbers the translation holds are overwritten. If it is missing or damaged the English
    // texts stay stored, but the result sends Load on to the next place.
    return readPass(wordFilePath(folder, baseName + QLatin1Char('.') + QString::fromLatin1(extension)), first, count);
}

std::optional<QByteArray> CWordTable::CheckWordFile(const QString& path)
{
    const std::optional<WordFileHeader> header = ReadSoundWordFileHeader(path);
    if (!header)
        return std::nullopt;
    return header->LanguageName();
}

bool CWordTable::ReadDefaultLanguage(QByteArray* languageName, QByteArray* extension) const
{
    return readSelector(languageName, extension, nullptr);
}

bool CWordTable::readSelector(QByteArray* languageName, QByteArray* extension, QString* refusal) const
{
    const QString path = wordFilePath(m_folder, QLatin1String(kSelectorFileName));
    QFile file;
    if (path.isEmpty() || !tw::text::openRegularFile(file, path, kMaxSelectorFileSize, refusal))
        return false;
    std::array<char, kSelectorSize> bytes{};
    if (file.read(bytes.data(), kSelectorSize) != kSelectorSize)
        return false;
    if (SignedByteSum16(QByteArrayView(bytes.data(), kSelectorSumOffset))
        != ReadLittleEndianInt16(bytes.data() + kSelectorSumOffset))
        return false;
    const QByteArray selectedExtension =
        FixedWidthFieldText(bytes.data() + kSelectorExtensionOffset, kSelectorExtensionWidth);
    if (!IsPlainExtension(selectedExtension))
        return false;
    // The outputs are touched only past every check, so on failure the caller's values stay as
    // they were.
    if (languageName)
        *languageName = FixedWidthFieldText(bytes.data() + kSelectorNameOffset, kSelectorNameWidth);
    if (extension)
        *extension = selectedExtension;
    return true;
}

void CWordTable::StoreText(QByteArrayView text, int n)
{
    if (n < 0 || n >= GetCount())
        return;
    // The accelerator comes out first: takeAccelerator expects the markers still unreplaced.
    QByteArray stored = text.toByteArray();
    // The '&' marks a menu accelerator, which only menus show.
    m_accelerators[static_cast<std::size_t>(n)] = takeAccelerator(stored);
    replaceMarkers(stored);
    m_texts[static_cast<std::size_t>(n)] = stored;
}

int CWordTable::GetAccelerator(int n) const
{
    if (n < 0 || n >= GetCount() || !m_texts[static_cast<std::size_t>(n)])
        return -1;
    return m_accelerators[static_cast<std::size_t>(n)];
}

QByteArray CWordTable::GetString(int n) const
{
    if (n < 0 || n >= GetCount() || !m_texts[static_cast<std::size_t>(n)])
        return QByteArray(kMissingText);
    return *m_texts[static_cast<std::size_t>(n)];
}

QByteArray CWordTable::GetText(int n) const
{
    return GetString(n).replace("\\t", "\t");
}

QString CWordTable::GetDisplayString(int n) const
{
    return tw::text::decodeCp1252(GetString(n));
}

void CWordTable::SetString(int n, QByteArrayView text)
{
    if (n >= 0 && n < GetCount()) {
        m_texts[static_cast<std::size_t>(n)] = text.toByteArray();
        // The '&' and the markers of this text are left in, so the index found for the old text
        // must not outlive it.
        m_accelerators[static_cast<std::size_t>(n)] = -1;
    }
}

QString CWordTable::GetProgramFolder() const
{
    if (!m_programFolder.isEmpty())
        return m_programFolder;
    if (!s_defaultProgramFolder.isEmpty())
        return s_defaultProgramFolder;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Qt gives the folder only once an application object exists; until then Linux's link to the
    // running executable does: "/opt/app/bin/tool" loses its last part and gives "/opt/app/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

void CWordTable::SetDefaultProgramFolder(const QString& folder)
{
    s_defaultProgramFolder = folder;
}

void CWordTable::refuse(const QString& path, const QString& why)
{
    // Absolute, because Load may change the current folder and a relative path would then name
    // another file.
    const QString line = QFileInfo(path).absoluteFilePath() + QStringLiteral(": ") + why;
    if (!m_refusals.contains(line))
        m_refusals.append(line);
}

int CWordTable::readPass(const QString& path, int first, int count)
{
    if (path.isEmpty())
        return kMissingOrDamaged;
    QFile file;
    QString why;
    if (!tw::text::openRegularFile(file, path, kMaxWordFileSize, &why)) {
        refuse(path, why);
        return kMissingOrDamaged;
    }
    // CheckWordFile opens the path itself and leaves this file's position alone, so the seek is
    // what passes the header.
    if (!CheckWordFile(path) || !file.seek(WordFileHeader::kSize))
        return kMissingOrDamaged;
    // Limits each record's lengths: in a 320-byte file the first head ends at 310, so lengths 4
    // and 7 ask for 11 bytes where 10 are left.
    const qint64 fileSize = file.size();
    int result = kRead;
    for (qint64 n = 0;; ++n) {
        std::array<char, WordRecordHead::kSize> headBytes{};
        if (file.read(headBytes.data(), WordRecordHead::kSize) != WordRecordHead::kSize)
            break;
        const WordRecordHead head = WordRecordHead::Decode(headBytes.data());
        // Lengths that are negative or reach past the end of the file can
        // only come from damage; nothing after them can be trusted.
        if (head.keyLength < 0 || head.textLength < 0
            || qint64(head.keyLength) + head.textLength > fileSize - file.pos())
            return kMissingOrDamaged;
        // The key is read to move past it and to check its sum; the table goes by position alone.
        const QByteArray key = file.read(head.keyLength);
        const QByteArray text = file.read(head.textLength);
        if (key.size() != head.keyLength || text.size() != head.textLength)
            return kMissingOrDamaged;
        // A record with a bad sum still gives its text, but marks the file
        // damaged so that the next place is tried.
        if (WordStringSum(key) != head.keySum || WordStringSum(text) != head.textSum)
            result = kMissingOrDamaged;
        // Records past `count` are still checked but not stored, lest they run into another file's
        // numbers: with first 200 and count 50, record 49 becomes 249 and record 50 is dropped.
        if (n < count)
            StoreText(text, static_cast<int>(first + n));
    }
    return result;
}

CWordTable* GetWordTable()
{
    return s_wordTable;
}

void SetWordTable(CWordTable* table)
{
    s_wordTable = table;
}
