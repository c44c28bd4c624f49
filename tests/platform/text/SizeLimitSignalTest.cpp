#include "platform/text/SafeSave.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using tw::test::TempFolder;

namespace {

constexpr qint64 kLimit = 4096;

// What a write() of `size` bytes to `file` did: its count, or "EFBIG" and
// the like.
QByteArray WriteOutcome(int file, qsizetype size)
{
    const QByteArray bytes(size, 'x');
    const ssize_t written = ::write(file, bytes.constData(), size_t(bytes.size()));
    if (written >= 0)
        return QByteArray::number(qint64(written));
    return errno == EFBIG ? QByteArrayLiteral("EFBIG") : QByteArray("errno ") + QByteArray::number(errno);
}

bool SizeLimitSignalIsCaught()
{
    struct sigaction now {};
    ::sigaction(SIGXFSZ, nullptr, &now);
    return now.sa_handler != SIG_IGN && now.sa_handler != SIG_DFL && (now.sa_flags & SA_RESTART) != 0;
}

}

// Under `ulimit -f` a save of the suite that goes past the limit fails and
// says why, and the program lives on: a write that reaches the limit writes
// up to it, the next one fails with EFBIG.
TEST(WritesPastTheSizeLimit, FailInTheSuitesOwnProgramsWithTheirReason)
{
    const TempFolder folder;
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    const QByteArray written = QFile::encodeName(folder.filePath(QStringLiteral("written.bin")));
    const auto report = tw::test::RunWithFileSizeLimit(kLimit, [&] {
        tw::text::letWritesPastTheSizeLimitFail();
        QByteArray outcome = SizeLimitSignalIsCaught() ? "caught" : "not caught";
        QString error;
        outcome += tw::text::saveFileAtomically(saved, QByteArray(4 * kLimit, 'x'), &error) ? "\nsaved"
                                                                                          : "\n" + error.toUtf8();
        const int file = ::open(written.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        outcome += '\n' + WriteOutcome(file, kLimit + 100);
        outcome += '\n' + WriteOutcome(file, 100);
        ::close(file);
        return outcome;
    });
    ASSERT_TRUE(report) << "the size-limit signal ended the program";
    const QList<QByteArray> lines = report->split('\n');
    ASSERT_EQ(lines.size(), 4) << report->constData();
    EXPECT_EQ(lines[0], "caught");
    EXPECT_TRUE(lines[1].contains(std::strerror(EFBIG))) << lines[1].constData();
    EXPECT_FALSE(QFile::exists(saved)) << "no part of the file is left";
    EXPECT_EQ(lines[2], QByteArray::number(kLimit)) << "the write stops at the limit";
    EXPECT_EQ(lines[3], "EFBIG");
}

// A program the suite starts meets the limit as it would started from a
// shell: its SIGXFSZ is not ignored, and a write past `ulimit -f` ends it by
// the signal. So too when the suite was itself started with it ignored.
TEST(WritesPastTheSizeLimit, EndAProgramTheSuiteStartsAsItWouldAnywhere)
{
    const TempFolder folder;
    const tw::test::KeptSizeLimitSignal kept;
    for (const bool startedIgnoring : {false, true}) {
        SCOPED_TRACE(startedIgnoring ? "started ignoring it" : "started with the default");
        std::signal(SIGXFSZ, startedIgnoring ? SIG_IGN : SIG_DFL);
        tw::text::letWritesPastTheSizeLimitFail();

        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status; "
                                    "(ulimit -f 1; exec head -c 8192 /dev/zero > \"$0/past-the-limit\"); echo $?"),
                     folder.path()});
        ASSERT_TRUE(shell.waitForFinished(60000));
        const QList<QByteArray> lines = shell.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2);
        bool read = false;
        const qulonglong ignored = lines[0].toULongLong(&read, 16);
        ASSERT_TRUE(read) << lines[0].constData();
        EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << "the started program ignores SIGXFSZ";
        EXPECT_EQ(lines[1], QByteArray::number(128 + SIGXFSZ)) << "the write past the limit ended it by the signal";
    }
}
