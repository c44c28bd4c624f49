#include "app/AppCommandLineInfo.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    bool storeLatch;
    bool silent;
    bool correlateExportClose;
    QString fileName;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLine, SwitchesAndJobFile)
{
    const CommandLineCase& row = GetParam();
    CAppCommandLineInfo info;
    info.ParseCommandLine(row.arguments);
    EXPECT_EQ(info.m_bStoreLatch, row.storeLatch);
    EXPECT_EQ(info.m_bSilent, row.silent);
    EXPECT_EQ(info.m_bCorrelateExportClose, row.correlateExportClose);
    EXPECT_EQ(info.m_strFileName, row.fileName);
    EXPECT_EQ(info.m_nShellCommand, row.fileName.isEmpty() ? CAppCommandLineInfo::FileNew : CAppCommandLineInfo::FileOpen);
}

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
        CommandLineCase{"UnknownSwitchesIgnored", {"-p", "/dde", "--verbose", "job.twd"}, false, false, false,
                        "job.twd"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST(CommandLineSwitch, AnExistingFileAtTheRootIsNoSwitch)
{
    EXPECT_TRUE(CAppCommandLineInfo::IsSwitch("/StoreLatch"));
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/tmp/job.twd"));
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/"));
    EXPECT_FALSE(CAppCommandLineInfo::IsSwitch("/bin")) << "an absolute path that exists";
}

}
