#pragma once

#include "common/PasswordFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// Who is logged on, for the programs that ask for a logon: the user's name,
// profile texts, level and rights from the password file, the user's
// rights-profile record and settings block, and the user's rights in each
// module of the logger suite.
//
// The password typed at logon is checked and never kept.
class CUserLogon
{
public:
    // Results of FindUser and Logon.
    enum Result {
        kFound = 0,
        kWrongPassword = 250,
        kNoPasswordFile = 251,
        kHeaderError = 252,
        kFileShort = 253,
        kOpenError = 254,
        kUserNotFound = 255,
    };

    // Longest texts of the logon form, in the characters its edits count
    // (UTF-16 code units). A name fills its field of the password file; a
    // password is stored as a one-way value, so its limit is the form's
    // alone, and a longer one could never be typed or given as an argument.
    static constexpr int kUserNameLimit = password_file::kUserNameWidth - 1;
    static constexpr int kPasswordLimit = 50;

    static constexpr char kSettingsFileName[] = "fenmor.dbs";
    static constexpr int kSettingsSize = 19296;
    static constexpr int kSettingsRecordType = 87; // 'W'
    static constexpr int kSettingsRecordSubtype = 1;

    // Module rights: one profile file per module, one record per user level.
    static constexpr int kModuleCount = 12;
    static constexpr int kModuleBlockSize = 1000;
    static constexpr int kTranslatorModule = 10;
    static constexpr int kProfileRecordType = 82; // 'R'
    static constexpr int kProfileRecordSize = 1200;
    static constexpr int kProfileHeadingSize = 200;

    CUserLogon();
    ~CUserLogon();

    CUserLogon(const CUserLogon&) = delete;
    CUserLogon& operator=(const CUserLogon&) = delete;

    void SetUserName(const QByteArray& name) { m_userName = name; }
    QByteArray GetUserName() const { return m_userName; }
    void SetProfileA(const QByteArray& text) { m_profileA = text; }
    void SetProfileB(const QByteArray& text) { m_profileB = text; }
    QByteArray GetProfileA() const { return m_profileA; }
    QByteArray GetProfileB() const { return m_profileB; }
    void SetUserRights(int level, quint32 rights, const password_file::RecordBytes& profileRecord);
    int GetUserLevel() const { return m_userLevel; }
    quint32 GetUserRights() const { return m_userRights; }
    const password_file::RecordBytes& GetRightsProfile() const { return m_rightsProfile; }

    void SetLogonRequired(bool required) { m_logonRequired = required; }
    bool GetLogonRequired() const { return m_logonRequired; }

    static QString GetPasswordFileName() { return QString::fromLatin1(password_file::kFileName); }
    static QByteArray GetPasswordFileHeader() { return password_file::kHeaderText; }

    // Whether the password file of `folder` (empty: the current folder) asks
    // for a logon: true unless it exists, opens and its header says no.
    static bool PasswordFileRequiresLogon(const QString& folder);

    // The "username=" and "password=" arguments after the program's name
    // (case-sensitive prefixes, values of at least one character); the held
    // user name is cleared first. Names are Windows-1252 bytes as in the
    // password file; passwords are UTF-8.
    struct LogonArguments
    {
        std::optional<QByteArray> userName;
        std::optional<QByteArray> password;
    };
    LogonArguments ParseLogonArguments(const QStringList& arguments);

    // Looks the user up in the password file of `folder`: kFound with the
    // last user record of that name (and the last rights-profile record of
    // that name, else all zero), or one of kNoPasswordFile to kUserNotFound.
    // A file that is there but no regular file, or larger than any password
    // file (password_file::kMaxFileSize), is kOpenError before a record is
    // read, with "<path>: <reason>" in `refusal` (may be null).
    int FindUser(const QString& folder, const QByteArray& userName, password_file::UserRecord* user,
                 password_file::RecordBytes* rightsProfile, QString* refusal = nullptr) const;

    // Checks name and password against the password file of `folder`; on
    // success takes the user's data and settings and returns kFound, else
    // kWrongPassword or FindUser's code. Nothing is taken on failure. A
    // password value of an older work factor is rewritten under today's.
    int Logon(const QString& folder, const QByteArray& userName, const QByteArray& password);
    // Why the last Logon could not read the password file, as FindUser
    // gives it; empty when it could.
    const QString& GetFileRefusal() const { return m_fileRefusal; }

    // Reads the user settings record of `folder` into the settings block:
    // 0 when read, -1 otherwise (the block is then all zero).
    int LoadUserSettings(const QString& folder);
    const QByteArray& GetUserSettings() const { return m_userSettings; }

    // The file name of module profile `profile` (0-11); empty outside.
    static QString GetModuleProfileName(int profile);
    // How many right bytes are kept of that profile.
    static int GetModuleRightCount(int profile);

    // Copies `count` right bytes of the record of `level` from the profile
    // file into `out` (the first kModuleBlockSize bytes are cleared first);
    // false when the file is missing or damaged or holds no record of that
    // level that fits.
    static bool ReadModuleProfile(const QString& folder, const QString& profileName, int level, char* out,
                                  int count);
    // Sets right byte `index` of `level` in the profile file of `folder` to
    // `value`, creating the file or the level's record when missing and
    // keeping the record's other bytes. A damaged profile file is left alone
    // (false).
    static bool WriteModuleRight(const QString& folder, int profile, int level, int index, quint8 value);
    // Whether WriteModuleRight may change profile `profile` of `folder`:
    // false, with the file and the reason in `error` (may be null), for a
    // profile outside 0-11 or a file that is damaged or cannot be read (no
    // regular file, far too large for a profile).
    static bool CanWriteModuleRight(const QString& folder, int profile, QString* error);
    // Clears every right and reads all twelve profiles; true when at least
    // one was read.
    bool LoadModuleRights(const QString& folder, int level);
    // A right byte; 0 (denied) before any load, for a profile outside 0-11
    // or a byte outside 0-999.
    int GetModuleRight(int profile, int index) const;

private:
    QByteArray m_userName;
    QByteArray m_profileA;
    QByteArray m_profileB;
    bool m_logonRequired = true;
    int m_userLevel = 0;
    quint32 m_userRights = 0;
    password_file::RecordBytes m_rightsProfile{};
    QByteArray m_userSettings;
    QString m_fileRefusal;
    std::unique_ptr<std::array<char, kModuleCount * kModuleBlockSize>> m_moduleRights;
};

// The program's one logon user store; null in a program that asks for no
// logon.
CUserLogon* GetUserLogon();
void SetUserLogon(CUserLogon* logon);
