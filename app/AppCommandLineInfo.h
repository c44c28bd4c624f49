#pragma once

#include <QString>
#include <QStringList>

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

    // Parses the arguments after the program's name, from which Qt's own
    // options were already taken out.
    void ParseCommandLine(const QStringList& arguments);
    // One argument: `flag` when it was written as a switch (its leading dash
    // or slash already removed), `last` for the final argument.
    void ParseParam(const QString& text, bool flag, bool last);

    // Whether an argument is written as a switch. A leading dash always
    // makes one. A leading slash does too, unless the argument is an absolute
    // path: one with a further slash, or the name of an existing file.
    static bool IsSwitch(const QString& argument);

    bool m_bStoreLatch = false;
    bool m_bSilent = false;
    bool m_bCorrelateExportClose = false;
    QString m_strFileName;
    ShellCommand m_nShellCommand = FileNew;

private:
    void ParseFrameworkParam(const QString& text, bool flag);
};
