/*
 * Checks a name and password against a folder's password file, holds the data of the user who
 * logged on, and reads or changes the right bytes kept per user level in the module profile files.
 * In Logon, FindUser scans the records, the password is compared, and only then are the user's
 * members filled and the settings block loaded. Module rights are a separate step:
 * LoadModuleRights has to run with a level before GetModuleRight can answer anything but 0. A
 * profile record is a heading of kProfileHeadingSize bytes followed by the right bytes, and both
 * reading and writing depend on that layout.
 */
#include "common/UserLogon.h"

#include "common/TaggedFile.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Not owned: SetUserLogon only stores the pointer, so whoever set it must replace it before the
// object is destroyed.
CUserLogon* g_userLogon = nullptr;

// The profile file of each module of the logger suite and how many right
// bytes each module has; module 10 is the translator.
struct ModuleProfile
{
    const char* fileName;
    int rightCount;
};
// The position in this table is the profile number used by the other methods, so rows must not be
// reordered: translator.prf has to stay at index 10, which is kTranslatorModule. A list shorter
// than kModuleCount would still compile and leave null file names.
constexpr ModuleProfile kModuleProfiles[CUserLogon::kModuleCount] = {
    {"suite.prf", 1},   {"loggers.prf", 45}, {"download.prf", 12}, {"analysis.prf", 22},
    {"reports.prf", 10}, {"maps.prf", 5},    {"database.prf", 1},  {"setup.prf", 1},
    {"comms.prf", 4},   {"users.prf", 1},    {"translator.prf", 1}, {"utility.prf", 1},
};

// A file of `folder` (empty: the current folder) found whatever its case;
// the plain path when there is none, so that a missing file reads as missing.
QString fileInFolder(const QString& folder, const QString& name)
{
    const QString found = tw::text::findFileIgnoringCase(folder, name);
    if (!found.isEmpty())
        return found;
    // WriteModuleRight also uses this path as the name for a profile that does not exist yet.
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString passwordFilePath(const QString& folder)
{
    return fileInFolder(folder, CUserLogon::GetPasswordFileName());
}

}

CUserLogon* GetUserLogon()
{
    return g_userLogon;
}

void SetUserLogon(CUserLogon* logon)
{
    g_userLogon = logon;
}

CUserLogon::CUserLogon() = default;
CUserLogon::~CUserLogon() = default;

void CUserLogon::SetUserRights(int level, quint32 rights, const password_file::RecordBytes& profileRecord)
{
    m_userLevel = level;
    m_userRights = rights;
    m_rightsProfile = profileRecord;
}

bool CUserLogon::PasswordFileRequiresLogon(const QString& folder)
{
    QFile file;
    if (!tw::text::openRegularFile(file, passwordFilePath(folder), nullptr))
        return true;
    return !password_file::HeaderSaysNoLogon(file.read(password_file::kHeaderSize));
}

CUserLogon::LogonArguments CUserLogon::ParseLogonArguments(const QStringList& arguments)
{
    m_userName.clear();
    LogonArguments found;
    static const QString userPrefix = QStringLiteral("username=");
    static const QString passwordPrefix = QStringLiteral("password=");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The size test makes a bare "username=" count as not given. When an argument is repeated
        // the last one wins: "username=ANN username=BOB" gives BOB.
        if (argument.startsWith(userPrefix) && argument.size() > userPrefix.size())
            found.userName = tw::text::encodeCp1252(argument.mid(userPrefix.size()));
        else if (argument.startsWith(passwordPrefix) && argument.size() > passwordPrefix.size())
            found.password = argument.mid(passwordPrefix.size()).toUtf8();
    }
    if (found.userName)
        m_userName = *found.userName;
    return found;
}

int CUserLogon::FindUser(const QString& folder, const QByteArray& userName, password_file::UserRecord* user,
                         password_file::RecordBytes* rightsProfile, QString* refusal) const
{
    using namespace password_file;
    // Cleared before the first return, so that no failure leaves an earlier user's profile in the
    // buffer. `user`, in contrast, is written only when a record matches.
    if (rightsProfile)
        rightsProfile->fill('\0');
    const QString path = passwordFilePath(folder);
    // Tested apart from the open so that a missing file gives kNoPasswordFile and one that is
    // there but refused gives kOpenError.
    if (!QFileInfo::exists(path))
        return kNoPasswordFile;
    QFile file;
    QString why;
    if (!tw::text::openRegularFile(file, path, kMaxFileSize, &why)) {
        if (refusal)
            *refusal = QFileInfo(path).absoluteFilePath() + QStringLiteral(": ") + why;
        return kOpenError;
    }
    const QByteArray header = file.read(kHeaderSize);
    // Tells a truncated file from one whose header text is wrong, which is the next check.
    if (header.size() < kHeaderSize)
        return kFileShort;
    if (std::strncmp(header.constData(), kHeaderText, sizeof kHeaderText) != 0)
        return kHeaderError;

    int result = kUserNotFound;
    RecordBytes record{};
    // The scan does not stop at a match, because the rights-profile record may come after the user
    // record and a later record of the same name replaces an earlier one. A partial record at the
    // end of the file just ends the loop.
    while (file.read(record.data(), kRecordSize) == kRecordSize) {
        if (const auto found = UserRecord::Decode(record)) {
            if (found->userName == userName) {
                if (user)
                    *user = *found;
                result = kFound;
            }
        } else if (record[0] == kRightsProfileKind) {
            const char* name = record.data() + kProfileUserNameOffset;
            // The length is bounded by the end of the record, as a name that runs up to it has no
            // terminating zero.
            const auto length = strnlen(name, kRecordSize - kProfileUserNameOffset);
            if (rightsProfile && QByteArray(name, qsizetype(length)) == userName)
                *rightsProfile = record;
        }
    }
    // Depends on user records alone: `rightsProfile` may have been filled even when this is
    // kUserNotFound.
    return result;
}

int CUserLogon::Logon(const QString& folder, const QByteArray& userName, const QByteArray& password)
{
    password_file::UserRecord user;
    password_file::RecordBytes rightsProfile{};
    m_fileRefusal.clear();
    const int found = FindUser(folder, userName, &user, &rightsProfile, &m_fileRefusal);
    if (found != kFound)
        return found;
    // Nothing before this point touches the user's members, so a wrong password leaves the
    // previous values in place.
    if (!password_file::PasswordMatches(user.passwordField, password))
        return kWrongPassword;
    if (!password_file::HasCurrentVersion(user.passwordField)) {
        // The password is known good only now: its value is made again under
        // today's work factor. A file that cannot take it keeps the old
        // value, which still lets the user in.
        user.passwordField = password_file::HashPassword(password);
        password_file::WriteUser(folder, user);
    }
    SetUserName(user.userName);
    SetProfileA(user.profileA);
    SetProfileB(user.profileB);
    SetUserRights(user.level, user.rights, rightsProfile);
    // The result is ignored on purpose of the flow: a missing settings record does not fail the
    // logon, it only leaves a block of zeros.
    LoadUserSettings(folder);
    return kFound;
}

int CUserLogon::LoadUserSettings(const QString& folder)
{
    // Filling with a size also resizes the array, which gives ReadRecord the kSettingsSize bytes
    // it is told it may use and removes the previous user's settings.
    m_userSettings.fill('\0', kSettingsSize);
    const int read = CTaggedFile::ReadRecord(fileInFolder(folder, QString::fromLatin1(kSettingsFileName)),
                                             kSettingsRecordType, kSettingsRecordSubtype, m_userSettings.data(),
                                             kSettingsSize, 1, false);
    return read > 0 ? 0 : -1;
}

QString CUserLogon::GetModuleProfileName(int profile)
{
    if (profile < 0 || profile >= kModuleCount)
        return {};
    return QString::fromLatin1(kModuleProfiles[profile].fileName);
}

int CUserLogon::GetModuleRightCount(int profile)
{
    return profile < 0 || profile >= kModuleCount ? 0 : kModuleProfiles[profile].rightCount;
}

bool CUserLogon::ReadModuleProfile(const QString& folder, const QString& profileName, int level, char* out,
                                   int count)
{
    // The whole block is cleared whatever `count` is, so `out` must have room for kModuleBlockSize
    // bytes.
    std::memset(out, 0, kModuleBlockSize);
    // The level is passed on as a single byte; without this check 256 would wrap to 0 and read the
    // record of level 0.
    if (level < 0 || level > 255)
        return false;
    QByteArray record(kProfileRecordSize, '\0');
    const int read = CTaggedFile::ReadRecord(fileInFolder(folder, profileName), kProfileRecordType, quint8(level),
                                             record.data(), kProfileRecordSize, 1, true);
    if (read <= 0)
        return false;
    // The limit is 1200 - 200 = 1000 bytes, which is also kModuleBlockSize, so neither the record
    // nor the block is overrun. A count of 45 copies record bytes 200 to 244. `count` must not be
    // negative, as the cast would make it huge.
    std::memcpy(out, record.constData() + kProfileHeadingSize,
                size_t(std::min(count, kProfileRecordSize - kProfileHeadingSize)));
    return true;
}

bool CUserLogon::WriteModuleRight(const QString& folder, int profile, int level, int index, quint8 value)
{
    const QString name = GetModuleProfileName(profile);
    if (name.isEmpty() || level < 0 || level > 255 || index < 0 ||
        index >= kProfileRecordSize - kProfileHeadingSize)
        return false;
    const QString path = fileInFolder(folder, name);
    // Has to precede the read below, whose result is ignored: a record that cannot be read is
    // taken as missing and starts as zeros, which in a damaged file would wipe the level's other
    // rights.
    if (!CanWriteModuleRight(folder, profile, nullptr))
        return false;
    QByteArray record(kProfileRecordSize, '\0');
    CTaggedFile::ReadRecord(path, kProfileRecordType, quint8(level), record.data(), kProfileRecordSize, 1, true);
    // The whole record is read, changed in one byte and written back; index 3 is record byte 203.
    record[kProfileHeadingSize + index] = char(value);
    TaggedFieldList fields;
    fields.add(kProfileRecordType, quint8(level), record.data(), kProfileRecordSize, 1);
    return CTaggedFile::WriteRecords(path, fields, true);
}

bool CUserLogon::CanWriteModuleRight(const QString& folder, int profile, QString* error)
{
    // Level and index are not looked at here, so WriteModuleRight can still refuse a call after
    // this has answered true.
    const QString name = GetModuleProfileName(profile);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("there is no module profile %1").arg(profile);
        return false;
    }
    const QString path = fileInFolder(folder, name);
    QString why;
    if (CTaggedFile::CanUpdate(path, &why))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

bool CUserLogon::LoadModuleRights(const QString& folder, int level)
{
    // Allocated at the first load and then reused; a null pointer is how GetModuleRight knows that
    // nothing has been loaded.
    if (!m_moduleRights)
        m_moduleRights = std::make_unique<std::array<char, kModuleCount * kModuleBlockSize>>();
    m_moduleRights->fill('\0');
    bool anyRead = false;
    for (int profile = 0; profile < kModuleCount; ++profile) {
        // Each profile has its own slot of 1000 bytes, so profile 10 starts at byte 10000. A
        // profile that cannot be read leaves its slot at zero, and the others are still tried.
        if (ReadModuleProfile(folder, GetModuleProfileName(profile), level,
                              m_moduleRights->data() + profile * kModuleBlockSize, GetModuleRightCount(profile)))
            anyRead = true;
    }
    return anyRead;
}

int CUserLogon::GetModuleRight(int profile, int index) const
{
    // An index inside the slot but past the module's right count also gives 0, since the load
    // copies only that many bytes: profile 1 fills indexes 0 to 44.
    if (!m_moduleRights || profile < 0 || profile >= kModuleCount || index < 0 || index >= kModuleBlockSize)
        return 0;
    // Without the unsigned cast a stored 200 could come back as -56.
    return static_cast<unsigned char>((*m_moduleRights)[size_t(profile * kModuleBlockSize + index)]);
}
