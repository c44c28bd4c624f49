#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The main program's command line: a job file to open and the unattended
// switches. Switches are case-sensitive and may be written bare, with a
// leading dash or with a leading slash; "StoreLatch" also makes the run
// silent. Anything else goes to the framework's parsing: the first
// non-switch argument is the job file, other switches are ignored.
class CAppCommandLineInfo
{
public:
    // What start-up does with the command line once it is parsed.
    enum ShellCommand { FileNew, FileOpen };

    static constexpr char kStoreLatch[] = "StoreLatch";
    static constexpr char kSilent[] = "Silent";
    static constexpr char kCorrelateExportClose[] = "CorrelateExportClose";

    // Parses the arguments after the program's name as the system passed
    // them (bytes of the file system's encoding), from which Qt's own
    // options were already taken out.
    void ParseCommandLine(const QList<QByteArray>& arguments);
    // One argument: `flag` when it was written as a switch (its leading dash
    // or slash already removed), `last` for the final argument.
    void ParseParam(const QString& text, bool flag, bool last);

    // Whether an argument is written as a switch. A leading dash always
    // makes one. A leading slash makes one only before the name of one of
    // the three switches: any other argument that starts with a slash is an
    // absolute path.
    static bool IsSwitch(const QString& argument);

    bool m_bStoreLatch = false;
    bool m_bSilent = false;
    bool m_bCorrelateExportClose = false;
    QString m_strFileName;
    ShellCommand m_nShellCommand = FileNew;
    // The job file's name holds bytes that the file system's encoding does
    // not decode: no file call can reach the file under the name above.
    bool m_bFileNameUndecodable = false;

private:
    static bool IsSwitchName(const QString& text);
    void ParseFrameworkParam(const QString& text, bool flag);
};
