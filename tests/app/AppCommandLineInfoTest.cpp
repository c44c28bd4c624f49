/*
 * Checks how CAppCommandLineInfo sorts program arguments into switches, ignored words and one job
 * file. A table of cases sends each argument list, encoded to bytes, through ParseCommandLine and
 * compares the flags, the file name and the shell command. Separate tests put single words to
 * IsSwitch and parse names given as raw bytes. Each parse gets a fresh object, so no flag carries
 * over from one to the next.
 */
#include "app/AppCommandLineInfo.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    QStringList arguments;
    bool storeLatch;
    bool silent;
    bool correlateExportClose;
    // Empty when no job file is expected; the test then expects FileNew instead of FileOpen.
    QString fileName;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

// Turns the rows' readable text into the bytes ParseCommandLine takes, in the encoding Qt uses for
// file names.
QList<QByteArray> Encoded(const QStringList& arguments)
{
    QList<QByteArray> encoded;
    for (const QString& argument : arguments)
        encoded << QFile::encodeName(argument);
    return encoded;
}

TEST_P(CommandLine, SwitchesAndJobFile)
{
    const CommandLineCase& row = GetParam();
    CAppCommandLineInfo info;
    info.ParseCommandLine(Encoded(row.arguments));
    EXPECT_EQ(info.m_bStoreLatch, row.storeLatch);
    EXPECT_EQ(info.m_bSilent, row.silent);
    EXPECT_EQ(info.m_bCorrelateExportClose, row.correlateExportClose);
    EXPECT_EQ(info.m_strFileName, row.fileName);
    EXPECT_EQ(info.m_nShellCommand, row.fileName.isEmpty() ? CAppCommandLineInfo::FileNew : CAppCommandLineInfo::FileOpen);
}

// The three booleans are storeLatch, silent and correlateExportClose, in that order: "/StoreLatch"
// expects true, true, false, since that switch turns on silent as well. In
// {"CorrelateExportClose", "", "job.twd"} the empty argument is passed over, so job.twd still
// becomes the file.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, false, false, false, {}},
        CommandLineCase{"StoreLatchBareAlsoSilent", {"StoreLatch"}, true, true, false, {}},
        CommandLineCase{"StoreLatchWithSlash", {"/StoreLatch"}, true, true, false, {}},
        CommandLineCase{"StoreLatchWithDash", {"-StoreLatch"}, true, true, false, {}},
        CommandLineCase{"OtherLetterCaseIsAFile", {"storelatch"}, false, false, false, "storelatch"},
        CommandLineCase{"OtherLetterCaseSwitchIsIgnored", {"-SILENT"}, false, false, false, {}},
        CommandLineCase{"SilentAlone", {"Silent"}, false, true, false, {}},
        CommandLineCase{"CorrelateExportCloseWithAbsoluteJob",
                        {"CorrelateExportClose", "/data/jobs/Main Street.twd"}, false, false, true,
                        "/data/jobs/Main Street.twd"},
        CommandLineCase{"JobBeforeSwitch", {"job.twd", "/CorrelateExportClose"}, false, false, true, "job.twd"},
        CommandLineCase{"FirstFileWins", {"a.twd", "b.twd"}, false, false, false, "a.twd"},
        CommandLineCase{"UnknownSwitchesIgnored", {"-p", "--verbose", "job.twd"}, false, false, false, "job.twd"},
        CommandLineCase{"SlashBeforeAnyOtherNameIsAFile", {"CorrelateExportClose", "/nojob.twd"}, false, false, true,
                        "/nojob.twd"},
        CommandLineCase{"SlashBeforeASwitchInOtherCaseIsAFile", {"/silent"}, false, false, false, "/silent"},
        CommandLineCase{"EmptyArgumentNamesNoFile", {"CorrelateExportClose", "", "job.twd"}, false, false, true,
                        "job.twd"},
        CommandLineCase{"EmptyArgumentAloneNamesNothing", {"CorrelateExportClose", ""}, false, false, true, {}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST(CommandLineSwitch, ASlashMakesASwitchOnlyBeforeASwitchName)
{
    EXPECT_TRUE(CAppCommandLineInfo::IsSwitch("/StoreLatch"));
    EXPECT_TRUE(CAppCommandLineInfo::IsSwitch("/CorrelateExportClose"));
    // A dash makes a switch even of an unknown name, where a slash does not.
    EXPECT_TRUE(CAppCommandLineInfo::IsSwitch("-anything"));
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/tmp/job.twd"));
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/nojob.twd")) << "an absolute path at the root";
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/StoreLatch.twd"));
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/"));
}

// A name in another encoding than the file system's (Latin-1 bytes where
// names are UTF-8) is still the job file, marked as one no file call can
// reach under its decoded name; a name in the right encoding is not.
TEST(CommandLineSwitch, AJobNameTheEncodingCannotCarryIsMarked)
{
    CAppCommandLineInfo latin1;
    // The bytes are given directly: Encoded starts from a QString, which could not yield a lone
    // 0xE9 byte where names are UTF-8.
    latin1.ParseCommandLine({"CorrelateExportClose", "/data/caf\xe9.twd"});
    EXPECT_EQ(latin1.m_nShellCommand, CAppCommandLineInfo::FileOpen);
    EXPECT_TRUE(latin1.m_bFileNameUndecodable);

    CAppCommandLineInfo utf8;
    // Both arguments are files and the first one wins, so the second, undecodable name must leave
    // the mark unset.
    utf8.ParseCommandLine({"/data/caf\xc3\xa9.twd", "caf\xe9.twd"});
    EXPECT_EQ(utf8.m_strFileName, QStringLiteral("/data/caf\u00e9.twd"));
    EXPECT_FALSE(utf8.m_bFileNameUndecodable) << "only the job file's own name counts";
}

}
