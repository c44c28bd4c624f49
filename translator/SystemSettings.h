#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

// The settings the programs of the logger suite share, kept in the suite's
// configuration file "fenmor.cfg" (a tagged record file of type-64 records,
// each one stretch of one large configuration record). The translator reads
// it at start-up for its clock's date order and whether its help bar shows,
// and after a logon writes back one record: the database path.
//
// A configuration file that fails its check is never written to: its other
// records belong to the suite's other programs.
class CSystemSettings
{
public:
    static constexpr char kConfigFileName[] = "fenmor.cfg";
    static constexpr int kRecordSize = 83368;
    static constexpr int kRecordType = 64;
    static constexpr int kPortCount = 32;
    // The longest database path the record holds (its field is 258 bytes).
    static constexpr int kMaxDatabasePath = 257;
    static constexpr int kSupportedDatabaseVersion = 310;
    // Words of the version check's messages.
    static constexpr int kWordDatabaseMissing = 545;
    static constexpr int kWordDatabaseTooNew = 542;

    // `programFolder` empty: the current folder.
    explicit CSystemSettings(const QString& programFolder = QString());

    // Builds the daylight-saving rows and port names, sets the defaults and
    // reads the configuration file of `folder` (empty: the program folder);
    // true when the file was read. Then checks the logger database's version
    // without a window.
    bool Load(const QString& folder = QString());
    // Reads the records the translator relies on; a missing or damaged file
    // leaves the defaults. The date order always follows this system.
    bool ExchangeConfigFile(const QString& folder = QString());

    // Stores the path and writes its record into the configuration file of
    // `folder`, creating the file when missing; nothing when the path is
    // already the stored one. False, with nothing stored or written, for a
    // path longer than kMaxDatabasePath bytes or with characters the suite's
    // code page lacks, and for a damaged file; false too when the write
    // failed.
    bool SetDatabasePath(const QString& path, const QString& folder = QString());
    QString GetDatabasePath() const;

    // 0 to 5, from how this system writes 30 October 2011 in its short date
    // format.
    static int DetectDateOrder();
    // The same, from a formatted 30 October 2011.
    static int DateOrderOf(const QString& formattedDate);
    int GetDateOrder() const;
    // A strftime date format for the date order in effect.
    QString GetDateFormatString() const;
    static QString DateFormatOf(int dateOrder);

    // Seconds to add to local time for the logger clocks: the fixed offset,
    // or, with automatic change, minus the daylight-saving offset in force.
    int GetDaylightOffset() const;
    // A daylight-saving row of the record (0-140): day, month, year, minutes.
    struct Row
    {
        int day, month, year, offset;
    };
    Row GetDaylightRow(int index) const;

    bool IsHelpBarShown() const;
    QString GetDataFolder() const { return m_dataFolder; }
    const QStringList& GetPortNames() const { return m_portNames; }
    bool GetLoadResult() const { return m_loadResult; }

    static QString GetLoggerDbName() { return QStringLiteral("loggerdb"); }
    // Reads the version of the logger database's index in the data folder;
    // true when it is present and not newer than this program supports.
    // With a window, a failure is also shown in a box owned by it.
    bool CheckDatabaseVersion(QWidget* window);
    int GetDatabaseVersion() const { return m_databaseVersion; }
    int GetNameFieldWidth() const { return m_nameFieldWidth; }
    int GetSuffixFieldWidth() const { return m_suffixFieldWidth; }

    // The configuration record, for tests and for the suite's other fields.
    const QByteArray& Record() const { return m_record; }

private:
    QString configPath(const QString& folder) const;
    void setDefaults();
    void copyDaylightRows();
    void applyPerUserDataFolder();

    QByteArray m_record;
    QString m_programFolder;
    QString m_dataFolder;
    QStringList m_portNames;
    bool m_loadResult = false;
    int m_nameFieldWidth = 4;
    int m_suffixFieldWidth = 3;
    int m_databaseVersion = -1;
    int m_supportedVersion = -1;
};

// The program's one settings module; null before start-up made it.
CSystemSettings* GetSystemSettings();
void SetSystemSettings(CSystemSettings* settings);
