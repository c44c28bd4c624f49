/*
 * Keeps the shared settings as one flat byte record and reads or writes its fields at fixed
 * offsets. Load puts in the daylight rows and defaults first, lets the configuration file
 * overwrite the stretches of kStretches, may then switch to a per-user data folder, and finally
 * reads the database index in whichever folder resulted. The order matters, since each step builds
 * on what the earlier ones left. Text, date and daylight getters decode the record on each call,
 * while the data folder, port names and version results are members of their own.
 */
#include "translator/SystemSettings.h"

#include "common/TaggedFile.h"
#include "common/WordTable.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"
#include "platform/ui/MessageService.h"
#include "translator/ComPortList.h"
#include "translator/DaylightSavingTable.h"
#include "translator/LoggerDate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

// Not owned: nothing here deletes it, so the object must outlive its use through GetSystemSettings
// or be replaced by null first.
CSystemSettings* g_systemSettings = nullptr;

// Where the fields the translator uses lie in the configuration record.
constexpr int kDateOrderOffset = 0;
constexpr int kDataFolderOffset = 1;
constexpr int kDataFolderWidth = 129;
constexpr int kFixedDaylightOffset = 14950;
constexpr int kDatabasePathOffset = 15726;
constexpr int kDatabasePathWidth = 258;
constexpr int kHelpBarOffset = 32839;
// A flag byte, a name and two texts lie back to back: 1 + 201 + 258 + 48 = 508 bytes, the length
// of the subtype 99 stretch.
constexpr int kPerUserOffset = 32860;
constexpr int kPerUserNameOffset = kPerUserOffset + 1;
constexpr int kPerUserNameWidth = 201;
constexpr int kPerUserText2Offset = kPerUserOffset + 202;
constexpr int kPerUserText2Width = 258;
constexpr int kPerUserText3Offset = kPerUserOffset + 460;
constexpr int kPerUserText3Width = 48;
constexpr int kAutomaticDaylightOffset = 33368;
constexpr int kDaylightRowsOffset = 64824;
constexpr int kDaylightRowSize = 28;
// Room for 141 whole rows: 141 * 28 = 3948, and the last 4 bytes belong to no row.
constexpr int kDaylightRowsLength = 3952;
constexpr int kDaylightRowsKept = CDaylightSavingTable::kBuiltInRows;

// Each record of "fenmor.cfg" the translator relies on: its subtype and the
// stretch of the configuration record it holds.
struct ConfigStretch
{
    quint8 subtype;
    int offset;
    int length;
};
// ExchangeConfigFile hands out pointers into the record for these, so each stretch must end within
// kRecordSize; the furthest ends at 64824 + 3952 = 68776.
constexpr ConfigStretch kStretches[] = {
    {0, 0, 150},
    {32, kFixedDaylightOffset, 4},
    {40, kDatabasePathOffset, kDatabasePathWidth},
    {98, kHelpBarOffset, 21},
    {99, kPerUserOffset, 508},
    {102, kAutomaticDaylightOffset, 624},
    {119, kDaylightRowsOffset, kDaylightRowsLength},
};
constexpr quint8 kDatabasePathSubtype = 40;

// The index of the logger database: its field widths and its format version
// as a float (3.1 for version 310).
constexpr int kIndexHeaderSize = 132;
constexpr int kIndexNameWidthOffset = 122;
constexpr int kIndexSuffixWidthOffset = 123;
constexpr int kIndexVersionOffset = 124;
constexpr int kVersionWithWidths = 210;

QByteArray fieldText(const QByteArray& record, int offset, int width)
{
    // Stops at the first zero byte, or after width bytes when there is none, so a completely
    // filled field does not run into the next one.
    const char* field = record.constData() + offset;
    return QByteArray(field, std::find(field, field + width, '\0') - field);
}

void putFieldText(QByteArray& record, int offset, int width, const QByteArray& text)
{
    // Clearing first removes the tail of a longer old text, and copying at most width - 1 bytes
    // leaves a closing zero. Longer text is cut without notice, so callers check the length
    // beforehand.
    std::memset(record.data() + offset, 0, size_t(width));
    std::memcpy(record.data() + offset, text.constData(), size_t(std::min<qsizetype>(text.size(), width - 1)));
}

qint32 readInt32(const char* bytes)
{
    quint32 value = 0;
    // The lowest byte comes first in the record, whatever the machine's own order: 36 01 00 00 in
    // hexadecimal gives 310. The cast to quint8 keeps a byte above 7F from spreading its sign.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[i]);
    return qint32(value);
}

void writeInt16(char* bytes, int value)
{
    // Low byte first, as readInt16 expects; -60 is stored as C4 FF and comes back as -60.
    bytes[0] = char(value & 0xFF);
    bytes[1] = char((value >> 8) & 0xFF);
}

qint16 readInt16(const char* bytes)
{
    return qint16(quint16(quint8(bytes[0]) | (quint8(bytes[1]) << 8)));
}

// A folder name from free text: anything but letters and digits becomes '_'.
QString plainFolderName(const QByteArray& text)
{
    QByteArray plain = text;
    // Separators and dots are replaced too, so the result is always a single path component: "Lab
    // 2/b" becomes "Lab_2_b".
    for (char& c : plain) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            c = '_';
    }
    return QString::fromLatin1(plain);
}

QString decodePath(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

}

CSystemSettings* GetSystemSettings()
{
    return g_systemSettings;
}

void SetSystemSettings(CSystemSettings* settings)
{
    g_systemSettings = settings;
}

CSystemSettings::CSystemSettings(const QString& programFolder)
    : m_record(kRecordSize, '\0'),
      m_programFolder(programFolder.isEmpty() ? QDir::currentPath() : programFolder)
{
}

QString CSystemSettings::configPath(const QString& folder) const
{
    const QString where = folder.isEmpty() ? m_programFolder : folder;
    const QString found = tw::text::findFileIgnoringCase(where, QString::fromLatin1(kConfigFileName));
    // With no match in any case, the plain name is returned, which gives SetDatabasePath a file to
    // create.
    return found.isEmpty() ? QDir(where).filePath(QString::fromLatin1(kConfigFileName)) : found;
}

bool CSystemSettings::Load(const QString& folder)
{
    copyDaylightRows();
    m_portNames = CComPortList(kPortCount).Names();
    setDefaults();
    m_loadResult = ExchangeConfigFile(folder);
    applyPerUserDataFolder();
    // The outcome stays in the version and width members; Load's own result speaks of the
    // configuration file alone.
    CheckDatabaseVersion(nullptr);
    return m_loadResult;
}

void CSystemSettings::copyDaylightRows()
{
    const CDaylightSavingTable table;
    // Only the first 8 bytes of each 28-byte row are written below; the other 20 stay zero.
    std::memset(m_record.data() + kDaylightRowsOffset, 0, kDaylightRowsLength);
    for (int i = 0; i < kDaylightRowsKept; ++i) {
        const DaylightSavingRow& row = table.Rows()[size_t(i)];
        char* bytes = m_record.data() + kDaylightRowsOffset + i * kDaylightRowSize;
        writeInt16(bytes, row.day);
        writeInt16(bytes + 2, row.month);
        writeInt16(bytes + 4, row.year);
        writeInt16(bytes + 6, row.offset);
    }
}

void CSystemSettings::setDefaults()
{
    m_record[kDateOrderOffset] = char(DetectDateOrder());
    m_dataFolder = QDir(m_programFolder).filePath(QStringLiteral("DATA"));
    // The record's field is narrower than a path may be: it holds the folder
    // only when the whole of it fits; the full folder stays in m_dataFolder.
    const QByteArray dataFolder = tw::text::encodeCp1252(m_dataFolder);
    putFieldText(m_record, kDataFolderOffset, kDataFolderWidth,
                 dataFolder.size() < kDataFolderWidth ? dataFolder : QByteArray());
    std::memset(m_record.data() + kFixedDaylightOffset, 0, 4);
    std::memset(m_record.data() + kDatabasePathOffset, 0, kDatabasePathWidth);
    m_record[kHelpBarOffset] = 1;
    // This also clears the per-user flag, so without a record from the file applyPerUserDataFolder
    // changes nothing.
    std::memset(m_record.data() + kPerUserOffset, 0, 508);
    m_record[kAutomaticDaylightOffset] = 0;
}

bool CSystemSettings::ExchangeConfigFile(const QString& folder)
{
    TaggedFieldList fields;
    for (const ConfigStretch& stretch : kStretches)
        fields.add(quint8(kRecordType), stretch.subtype, m_record.data() + stretch.offset, stretch.length, 1);
    const bool read = CTaggedFile::ReadRecords(configPath(folder), fields) == 0;
    if (read) {
        const QByteArray dataFolder = fieldText(m_record, kDataFolderOffset, kDataFolderWidth);
        // An empty field keeps the current folder. That is how a default too long for the record
        // survives a file that brings no folder.
        if (!dataFolder.isEmpty())
            m_dataFolder = decodePath(dataFolder);
    }
    // The subtype 0 stretch includes this byte, so a read may have replaced it with the date order
    // stored in the file.
    m_record[kDateOrderOffset] = char(DetectDateOrder());
    return read;
}

void CSystemSettings::applyPerUserDataFolder()
{
    if (m_record[kPerUserOffset] != 1)
        return;
    const QString userFolder = plainFolderName(fieldText(m_record, kPerUserNameOffset, kPerUserNameWidth));
    const QString last = decodePath(fieldText(m_record, kPerUserText2Offset, kPerUserText2Width) +
                                    fieldText(m_record, kPerUserText3Offset, kPerUserText3Width));
    // With program folder /opt/suite, name "Lab 2" and the texts "DA" and "TA", the data folder
    // becomes /opt/suite/Lab_2/DATA. The two texts are joined without a separator, as halves of
    // one.
    m_dataFolder = m_programFolder + QLatin1Char('/') + userFolder + QLatin1Char('/') + last;
}

bool CSystemSettings::SetDatabasePath(const QString& path, const QString& folder)
{
    const QByteArray bytes = tw::text::encodeCp1252(path);
    // An unchanged path succeeds before the file is looked at, so even a damaged file does not
    // matter here.
    if (bytes == fieldText(m_record, kDatabasePathOffset, kDatabasePathWidth))
        return true;
    // Decoding the bytes again and comparing reveals characters the code page lacks. A zero byte
    // is refused because fieldText would end the path there.
    if (bytes.size() > kMaxDatabasePath || tw::text::decodeCp1252(bytes) != path || bytes.contains('\0'))
        return false;
    const QString file = configPath(folder);
    // Asked before the record changes, so a refused file leaves the stored path as it was.
    if (!CTaggedFile::CanUpdate(file))
        return false;
    putFieldText(m_record, kDatabasePathOffset, kDatabasePathWidth, bytes);
    TaggedFieldList fields;
    // The whole field goes out, zero padding included, with the same length that kStretches
    // expects when reading it.
    fields.add(quint8(kRecordType), kDatabasePathSubtype, m_record.data() + kDatabasePathOffset, kDatabasePathWidth,
               1);
    return CTaggedFile::WriteRecords(file, fields, true);
}

QString CSystemSettings::GetDatabasePath() const
{
    return decodePath(fieldText(m_record, kDatabasePathOffset, kDatabasePathWidth));
}

int CSystemSettings::DetectDateOrder()
{
    return DateOrderOf(QLocale().toString(QDate(2011, 10, 30), QLocale::ShortFormat));
}

int CSystemSettings::DateOrderOf(const QString& formattedDate)
{
    const QString text = formattedDate.left(50);
    // A part that is not found counts as standing before all others.
    const auto position = [&text](const char* part) { return text.indexOf(QLatin1String(part)); };
    const qsizetype month = position("10");
    const qsizetype day = position("30");
    const qsizetype fourDigitYear = position("2011");
    qsizetype year = position("11");
    if (year < 0)
        year = fourDigitYear;
    const bool hasFourDigits = fourDigitYear >= 0;
    // The parts 10, 30 and 11 differ, so their positions tell the order. "10/30/11" has month 0,
    // day 3, year 6 and gives 1; "2011-10-30" has month 5, day 8, year 2 and gives 5. With the day
    // first the year's place is not considered: "30.10.2011" gives 3.
    if (month < day) {
        if (day < year)
            return hasFourDigits ? 4 : 1;
        return hasFourDigits ? 5 : 2;
    }
    return hasFourDigits ? 3 : 0;
}

int CSystemSettings::GetDateOrder() const
{
    return quint8(m_record[kDateOrderOffset]);
}

QString CSystemSettings::DateFormatOf(int dateOrder)
{
    // Orders 0 to 2 have a two-digit year; adding 3 gives the same sequence with a four-digit one.
    // The default serves order 3 and any value out of range.
    switch (dateOrder) {
    case 0:
        return QStringLiteral("%d/%m/%y");
    case 1:
        return QStringLiteral("%m/%d/%y");
    case 2:
        return QStringLiteral("%y/%m/%d");
    case 4:
        return QStringLiteral("%m/%d/%Y");
    case 5:
        return QStringLiteral("%Y/%m/%d");
    default:
        return QStringLiteral("%d/%m/%Y");
    }
}

QString CSystemSettings::GetDateFormatString() const
{
    return DateFormatOf(GetDateOrder());
}

CSystemSettings::Row CSystemSettings::GetDaylightRow(int index) const
{
    // Index 140 ends at 3948 and passes; 141 would end at 3976 and gets the zero row.
    if (index < 0 || (index + 1) * kDaylightRowSize > kDaylightRowsLength)
        return {0, 0, 0, 0};
    const char* bytes = m_record.constData() + kDaylightRowsOffset + index * kDaylightRowSize;
    return {readInt16(bytes), readInt16(bytes + 2), readInt16(bytes + 4), readInt16(bytes + 6)};
}

int CSystemSettings::GetDaylightOffset() const
{
    if (m_record[kAutomaticDaylightOffset] == 0)
        return readInt32(m_record.constData() + kFixedDaylightOffset);
    // Local wall-clock time counted as if UTC, the same scale DateToTime uses for the rows, so the
    // two compare directly.
    const qint64 now = GetZoneTime(nullptr, 0);
    // Two neighbouring rows bound a period, start included and end excluded, so the last kept row
    // only closes the one before it. The rows must be in date order. An offset of 60 minutes
    // returns -3600 seconds.
    for (int i = 0; i + 1 < kDaylightRowsKept; ++i) {
        const Row from = GetDaylightRow(i);
        const Row to = GetDaylightRow(i + 1);
        // Clocks change at 01:00.
        const qint64 start = CLoggerDate::DateToTime(from.year, from.month, from.day) + 3600;
        const qint64 end = CLoggerDate::DateToTime(to.year, to.month, to.day) + 3600;
        if (start <= now && now < end)
            return from.offset * -60;
    }
    return 0;
}

bool CSystemSettings::IsHelpBarShown() const
{
    return m_record[kHelpBarOffset] != 0;
}

bool CSystemSettings::CheckDatabaseVersion(QWidget* window)
{
    const QString indexName = GetLoggerDbName() + QStringLiteral(".idx");
    QString indexPath = tw::text::findFileIgnoringCase(m_dataFolder, indexName);
    float version = -1.0f;
    QByteArray header;
    if (!indexPath.isEmpty()) {
        QFile index;
        if (tw::text::openRegularFile(index, indexPath, nullptr))
            header = index.read(kIndexHeaderSize);
    }
    // A missing, unreadable or short index leaves version at -1, which becomes -100 below.
    if (header.size() == kIndexHeaderSize) {
        const quint32 bits = quint32(readInt32(header.constData() + kIndexVersionOffset));
        std::memcpy(&version, &bits, sizeof version);
    }
    const double scaled = double(version) * 100.0;
    // Rounding is needed because 3.1 as a float lies just below 3.1, and cutting off would give
    // 309 instead of 310. Infinite, NaN or huge values would not fit an int and count as -100.
    m_databaseVersion = std::isfinite(scaled) && std::fabs(scaled) < 1e9 ? int(std::lround(scaled)) : -100;
    m_supportedVersion = kSupportedDatabaseVersion;
    // A version above 210 implies a complete header, since anything less gave -100, so these bytes
    // exist. Version 210 itself still uses the widths 4 and 3.
    if (m_databaseVersion > kVersionWithWidths) {
        m_nameFieldWidth = quint8(header[kIndexNameWidthOffset]);
        m_suffixFieldWidth = quint8(header[kIndexSuffixWidthOffset]);
    } else {
        m_nameFieldWidth = 4;
        m_suffixFieldWidth = 3;
    }
    if (m_databaseVersion >= 0 && m_databaseVersion <= m_supportedVersion)
        return true;
    if (window) {
        const CWordTable* words = GetWordTable();
        // Any negative version gets the missing-database text, an unreadable index included. The
        // too-new text is formatted with the scaled number, such as 320 for 3.2.
        const QByteArray text =
            m_databaseVersion < 0
                ? (words ? words->GetString(kWordDatabaseMissing) : QByteArray(CWordTable::kMissingText))
                : tw::text::formatChecked(words ? words->GetString(kWordDatabaseTooNew)
                                                : QByteArray(CWordTable::kMissingText),
                                          {m_databaseVersion});
        tw::ui::messageService().showMessage(QString(), tw::text::decodeCp1252(text), tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Error, window);
    }
    return false;
}
