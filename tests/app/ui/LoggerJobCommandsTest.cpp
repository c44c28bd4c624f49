#include "ShellFixture.h"

#include "common/AppSettings.h"
#include "platform/commands/CommandTable.h"
#include "comms/FrameCodec.h"
#include "document/TextExports.h"
#include "document/ui/BellvaneDoc.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/mount.h>
#include <sys/stat.h>

namespace tw::test {
namespace {

// The program with chained suitcases behind COM1: the simulator on a
// pseudo-terminal that the settings' port map names.
class ShellWithLoggers : public ShellTest
{
protected:
    void SetUp() override
    {
        SimOptions options;
        options.mode = LinkMode::Chained;
        options.blockType = BlockType::Data16;
        options.blockSize = 4096;
        options.ackTimeoutMs = 300;
        m_simulator = std::make_unique<CLoggerSimulator>(options);
        m_simulator->AddSuitcase(SimSuitcase::Example(1, 2, HeaderLayout::StoredLong));
        QString error;
        ASSERT_TRUE(m_terminal.Open(&error)) << error.toStdString();
        m_simulator->Start(m_terminal.MasterFd());
        m_registry.setValue("Tarvek Technologies", "Tidewhirl", "Comms Port Map", "COM1",
                            tw::settings::RegistryValue::string(QFile::encodeName(m_terminal.SlavePath())));
        WriteConfig([](CAppSettings& settings) {
            settings.sensorType = 2;
            settings.portNumber = 1;
            settings.baudRate = 115200;
        });
    }

    void TearDown() override { m_simulator->Stop(); }

    QList<char> Letters() const
    {
        QList<char> letters;
        for (const SimCommand& command : m_simulator->Commands())
            letters.append(command.letter);
        return letters;
    }

    CPseudoTerminal m_terminal;
    std::unique_ptr<CLoggerSimulator> m_simulator;
};

TEST_F(ShellWithLoggers, StoreLatchReadsTheLoggersAndWritesTheCounterFiles)
{
    ASSERT_TRUE(Start({"StoreLatch"}));
    EXPECT_TRUE(App().HasEnded());
    EXPECT_EQ(App().ExitCode(), kExitDone);
    // Latch, identification, headers, then the temperature logs.
    EXPECT_EQ(Letters(), (QList<char>{'R', 'I', 'P', 'H', 'H', 'T', 'T'}));
    EXPECT_TRUE(QFile::exists(m_folder.filePath(QLatin1String(tw::document::kCounterReportFileName))));
    EXPECT_TRUE(QFile::exists(m_folder.filePath(QLatin1String(tw::document::kLoggerCounterFileName))));
}

// A counter file that cannot be written ends the run with its own code and
// one line on standard error naming the file with the system's reason; the
// files that could be written are there. A FIFO would hold a reader until
// somebody wrote to it: it is refused at once.
TEST_F(ShellWithLoggers, StoreLatchNamesTheCounterFileItCouldNotWriteAndWhy)
{
    const QString fifo = m_folder.filePath(QLatin1String(tw::document::kCounterReportFileName));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Start({"StoreLatch"}));
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(App().ExitCode(), kExitOutputNotWritable);
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(fifo + ": Not a regular file\n")) << errors.toStdString();
    EXPECT_TRUE(QFile::exists(m_folder.filePath(QLatin1String(tw::document::kLoggerCounterFileName))));
}

// A working folder with no room left: a file system of 256 KiB of its own,
// filled to its last block, holding the words and the settings the run
// starts with. Mounting needs the right to mount; where the test has none
// it says so and is skipped.
class FullFolder
{
public:
    explicit FullFolder(const QString& path)
        : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool IsMounted() const { return m_mounted; }
    // Copies `files` from `from`, then fills what room is left.
    bool Fill(const QString& from, const QStringList& files) const
    {
        for (const QString& name : files) {
            if (!QFile::copy(QDir(from).filePath(name), QDir(m_path).filePath(name)))
                return false;
        }
        QFile filler(QDir(m_path).filePath("filler"));
        const QByteArray block(4096, 'x');
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return filler.error() == QFileDevice::WriteError || filler.error() == QFileDevice::ResourceError;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

// The replies the run could not keep name the file that refused them and
// why, on one line.
TEST_F(ShellWithLoggers, StoreLatchInAFullFolderNamesTheFileAndWhyOnOneLine)
{
    const QString full = m_folder.filePath("full");
    FullFolder folder(full);
    if (!folder.IsMounted())
        GTEST_SKIP() << "no right to mount a file system here";
    ASSERT_TRUE(folder.Fill(m_folder.path(), {"twhlword.eng", "Tidewhirl.cfg"}));
    ASSERT_TRUE(QDir::setCurrent(full));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Start({"StoreLatch"}));
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(App().ExitCode(), kExitRunFailed);
    // Nothing is left open on the folder that goes.
    Stop();
    QDir::setCurrent(m_folder.path());
    EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
    const QRegularExpression named(QRegularExpression::escape(full) + "/coma\\d{4}\\.tmp\": No space left on device\\)\n$");
    EXPECT_TRUE(named.match(errors).hasMatch()) << errors.toStdString();
}

TEST_F(ShellWithLoggers, TheClockCommandSetsEveryLoggersClock)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(GetCurrentDocument(), nullptr);
    m_unexpectedBoxes.expectMessage(QStringLiteral("Store the latch of every logger now?"), tw::ui::IDYES)
        .expectMessage(QStringLiteral("The loggers' latches were stored."));
    EXPECT_TRUE(App().GetCommands().execute(166));
    EXPECT_EQ(Letters(), (QList<char>{'S'}));
}

TEST_F(ShellWithLoggers, TheClockCommandAnsweredNoSendsNothing)
{
    ASSERT_TRUE(Start());
    m_unexpectedBoxes.expectMessage(QStringLiteral("Store the latch of every logger now?"), tw::ui::IDNO);
    EXPECT_TRUE(App().GetCommands().execute(166));
    EXPECT_TRUE(Letters().isEmpty());
}

}
}
