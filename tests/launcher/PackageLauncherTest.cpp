/*
 * Runs CPackageLauncher against real package folders and real shell scripts. The fixture holds a
 * temporary root, a clock value and a launcher reading that clock; a test writes packages, calls
 * load, then clicks buttons. What the launcher reports at once, started, failed or ignored, is
 * checked apart from what the scripts later write to started.log, since they run on their own.
 * Packages must be written before load, which builds the list that the buttons refer to.
 */
#include "launcher/PackageLauncher.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/TempFolder.h"
#include "launcher/PackageFolders.h"
#include "platform/text/SafeSave.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;
using tw::test::TempFolder;

namespace {

// A launcher on a stepped clock, so that the guard time passes at once.
class PackageLauncherTest : public ::testing::Test
{
protected:
    PackageLauncherTest() : launcher([this] { return now; }) {}

    void load() { launcher.LoadPackageList(root.path()); }
    // Steps past the guard and clicks button `button`.
    CPackageLauncher::LaunchResult click(int button)
    {
        // Ten seconds is well past the three the guard holds, so a click made this way is not
        // ignored.
        now += 10s;
        return launcher.LaunchPackage(button);
    }

    TempFolder root;
    // Must stay declared before `launcher`: members are initialised in order, and the launcher's
    // clock reads this one.
    std::chrono::milliseconds now = 0ms;
    CPackageLauncher launcher;
};

// Puts each key on a line of its own, so that a value taken from one does not hide the next. The
// texts go in unchanged, backslashes included.
QByteArray description(const QByteArray& name, const QByteArray& program, const QByteArray& priority)
{
    return "DisplayName=\"" + name + "\"\nInstallExeName=\"" + program + "\"\nListPriority=\"" + priority + "\"\n";
}

}

TEST_F(PackageLauncherTest, StartsTheSetupProgramInThePackagesFolder)
{
    tw::test::copyPackageTree(root.path());
    load();
    // Button 4 is Survey Tools, whose program is written "Bin\Setup.sh".
    const CPackageLauncher::LaunchResult result = click(4);
    EXPECT_FALSE(result.ignored);
    EXPECT_TRUE(result.failed.isEmpty());
    // The backslash is taken as a folder separator, and the names come out in the letter case they
    // have on disk.
    EXPECT_EQ(result.started, QStringList{QDir(root.path()).filePath("survey tools/bin/setup.sh")});
    // The script writes its log into its working folder: the packages' one.
    EXPECT_EQ(tw::test::waitForStarts(root.path(), 1), QStringList{"Survey Tools"});
}

TEST_F(PackageLauncherTest, IgnoresClicksWithinTheGuardTime)
{
    tw::test::writePackage(root.path(), "a", description("A", "setup.sh", "1"), "setup.sh");
    tw::test::writePackage(root.path(), "b", description("B", "setup.sh", "2"), "setup.sh");
    load();
    // The clock stands at 10 s here. The click at 13 s is exactly three seconds later and still
    // refused; one more millisecond lets the next through. Package "b" therefore never appears in
    // the log.
    EXPECT_EQ(click(1).started.size(), 1);
    now += 3s;
    const CPackageLauncher::LaunchResult second = launcher.LaunchPackage(2);
    EXPECT_TRUE(second.ignored) << "the guard holds for every button";
    EXPECT_TRUE(second.started.isEmpty());
    now += 1ms;
    EXPECT_EQ(launcher.LaunchPackage(1).started.size(), 1) << "after the guard time the package starts again";
    EXPECT_EQ(tw::test::waitForStarts(root.path(), 2), (QStringList{"a", "a"}));
}

TEST_F(PackageLauncherTest, OneClickStartsEveryPackageOfTheSameName)
{
    tw::test::writePackage(root.path(), "first", description("Tools", "setup.sh", "1"), "setup.sh");
    tw::test::writePackage(root.path(), "other", description("Other", "setup.sh", "2"), "setup.sh");
    tw::test::writePackage(root.path(), "second", description("Tools", "setup.sh", "3"), "setup.sh");
    load();
    // Button 3 is the second "Tools" package, yet the first one starts as well, and "Other"
    // between them does not.
    EXPECT_EQ(click(3).started.size(), 2);
    QStringList started = tw::test::waitForStarts(root.path(), 2);
    // The two scripts run side by side and may write in either order.
    started.sort();
    EXPECT_EQ(started, (QStringList{"first", "second"}));
}

TEST_F(PackageLauncherTest, ListsTheProgramsThatCouldNotStart)
{
    // Three ways to fail under one name, so that a single click meets them all: a script that may
    // not be executed, a program that does not exist, and a path leading out of its package's
    // folder.
    tw::test::writePackage(root.path(), "locked", description("Tools", "setup.sh", "1"), "setup.sh");
    QFile::setPermissions(QDir(root.path()).filePath("locked/setup.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    tw::test::writePackage(root.path(), "missing", description("Tools", "Bin\\setup.sh", "2"));
    tw::test::writePackage(root.path(), "escaping", description("Tools", "..\\locked\\setup.sh", "3"));
    load();
    const CPackageLauncher::LaunchResult result = click(1);
    EXPECT_TRUE(result.started.isEmpty());
    // Failures are listed in priority order as folder and program, with the program spelled as in
    // its description, backslashes kept.
    EXPECT_EQ(result.failed, (QStringList{"locked/setup.sh", "missing/Bin\\setup.sh", "escaping/..\\locked\\setup.sh"}));
}

TEST_F(PackageLauncherTest, AButtonWithoutAPackageStartsNothing)
{
    tw::test::writePackage(root.path(), "a", description("A", "setup.sh", "1"), "setup.sh");
    load();
    // The only package sits on button 1. Each click moves the clock on, so the empty results are
    // not the guard's doing.
    for (int button : {0, 2, 16, 17}) {
        const CPackageLauncher::LaunchResult result = click(button);
        EXPECT_TRUE(result.started.isEmpty()) << button;
        EXPECT_TRUE(result.failed.isEmpty()) << button;
    }
}

// The launcher lets its own writes past a file-size limit fail; the setup
// programs it starts are not told to: a write of theirs past `ulimit -f`
// ends them by SIGXFSZ, as it would started from a shell.
TEST_F(PackageLauncherTest, TheProgramsItStartsMeetTheFileSizeLimitAsAnywhere)
{
    // Made before the next line changes how this process meets the limit. A signal that is ignored
    // stays ignored in a program started by exec, so a started script could inherit that unless
    // the launcher undoes it.
    const tw::test::KeptSizeLimitSignal kept;
    tw::text::letWritesPastTheSizeLimitFail();
    tw::test::writePackage(root.path(), "a", description("A", "setup.sh", "1"), "setup.sh");
    // Truncating replaces the script's text but keeps the file, and with it the permission to run
    // that writePackage set.
    QFile script(QDir(root.path()).filePath("a/setup.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The limit is set in a subshell, so the outer shell can still write its log. One block is far
    // below the 8192 bytes asked for, and `exec` puts head in the subshell's place, so `$?` tells
    // how head ended.
    script.write("#!/bin/sh\n(ulimit -f 1; exec head -c 8192 /dev/zero > past-the-limit)\necho $? >> started.log\n");
    // Closed before the launch, both to flush the text and because Linux refuses to execute a file
    // that is open for writing.
    script.close();
    load();
    EXPECT_EQ(click(1).started.size(), 1);
    // A shell reports death by a signal as 128 plus its number. Had the signal been ignored, the
    // write would fail and head would leave an ordinary error status instead.
    EXPECT_EQ(tw::test::waitForStarts(root.path(), 1), QStringList{QString::number(128 + SIGXFSZ)});
}
