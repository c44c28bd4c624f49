#include "ShellFixture.h"

#include "app/ExitCode.h"
#include "app/ui/ProgramApplication.h"
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/ui/MessageService.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/AddressSpaceLimit.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tw::test {
namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A window that makes a buffer for what it is about to show, as a chart or
// a layout does, larger than the limit leaves.
class BufferingWindow : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_buffer = std::make_unique<char[]>(512 * kMiB);
        return true;
    }

private:
    std::unique_ptr<char[]> m_buffer;
};

// Boxes drawn as the window system draws them, each into a picture of its
// own of `pictureBytes`.
class DrawnBoxes : public tw::ui::MessageService
{
public:
    explicit DrawnBoxes(std::size_t pictureBytes)
        : m_pictureBytes(pictureBytes)
        , m_previous(tw::ui::setMessageService(this))
    {
    }
    ~DrawnBoxes() override { tw::ui::setMessageService(m_previous); }

    int message(const tw::ui::Message& message, QWidget*) override
    {
        m_picture = std::make_unique<char[]>(m_pictureBytes);
        m_texts << message.text;
        return tw::ui::IDOK;
    }
    QString chooseFile(const tw::ui::FileRequest&, QWidget*) override { return QString(); }

    QStringList m_texts;

private:
    std::size_t m_pictureBytes;
    std::unique_ptr<char[]> m_picture;
    tw::ui::MessageService* m_previous;
};

// Exit codes of a child that did not get as far as the test wanted.
constexpr int kNotLimited = 90;
constexpr int kNotCaught = 91;
constexpr int kNotStarted = 92;
constexpr int kRunEndedTooSoon = 93;

// Two windows fail, one after the other, for lack of memory under a real
// limit; 0 when the user was told once, from the event loop after both had
// failed, and the program went on. The box needs `boxBytes` itself.
int WindowsShortOfMemory(std::size_t boxBytes)
{
    // The box says the English word file's text.
    CWordTable words(QStringLiteral(TW_PROGRAM_DIR));
    words.Load({{QStringLiteral("twhlword"), 0, CAppSettings::kWordCount}});
    SetWordTable(&words);
    const auto forgetWords = qScopeGuard([] { SetWordTable(nullptr); });
    DrawnBoxes boxes(boxBytes);
    if (!LimitAddressSpace(64 * kMiB))
        return kNotLimited;
    BufferingWindow chart;
    BufferingWindow layout;
    QEvent show(QEvent::User);
    QCoreApplication::sendEvent(&chart, &show);
    QCoreApplication::sendEvent(&layout, &show);
    if (!boxes.m_texts.isEmpty())
        return 1;
    // Due after the box, which was asked for first.
    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    QObject::connect(&next, &QTimer::timeout, &loop, &QEventLoop::quit);
    next.start(0);
    loop.exec();
    const QStringList told{QStringLiteral("There is not enough memory to complete the operation.")};
    return boxes.m_texts == (boxBytes < kMiB ? told : QStringList()) ? 0 : 2;
}

// In a process of its own, as the limit binds the whole process.
TEST(ProgramApplication, AWindowShortOfMemoryIsToldOnceAndTheProgramGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(WindowsShortOfMemory(4096)), ::testing::ExitedWithCode(0), "");
}

// The box that says so cannot be drawn either: it becomes a line on standard
// error, and the program still goes on.
TEST(ProgramApplication, ABoxThatFindsNoMemoryEitherBecomesALine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(WindowsShortOfMemory(512 * kMiB)), ::testing::ExitedWithCode(0),
                "Tidewhirl: There is not enough memory to complete the operation.");
}

// A "CorrelateExportClose" run on a short job whose folder holds an older
// topography file; each test ends it in a child process for lack of memory.
class UnattendedRunShortOfMemory : public ShellTest
{
protected:
    UnattendedRunShortOfMemory()
    {
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(m_job, &error)) << error.toStdString();
        m_folder.write("job.twt", kOlder);
        // The child shares the test's folder and leaves it to the test.
        GTEST_FLAG_SET(death_test_style, "fast");
    }

    // A window fails under a real limit; the process ends in the catch, or
    // else with kNotCaught.
    [[noreturn]] static void RunOutOfMemory()
    {
        if (!LimitAddressSpace(64 * kMiB))
            std::_Exit(kNotLimited);
        BufferingWindow window;
        QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
        QMetaObject::invokeMethod(&window, [] { std::_Exit(kNotCaught); }, Qt::QueuedConnection);
        QEventLoop().exec();
        std::_Exit(kNotCaught);
    }

    [[noreturn]] void RunOutOfMemoryWhileCorrelating()
    {
        if (!Start({"CorrelateExportClose", m_job}))
            std::_Exit(kNotStarted);
        if (CBellvaneDoc::GetUnattendedRunResult() != CBellvaneDoc::UnattendedRunResult::NotFinished)
            std::_Exit(kRunEndedTooSoon);
        RunOutOfMemory();
    }

    // As soon as the run has written its topography file, before or after
    // its window closed.
    [[noreturn]] void RunOutOfMemoryOnceExported()
    {
        if (!Start({"CorrelateExportClose", m_job}))
            std::_Exit(kNotStarted);
        while (CBellvaneDoc::GetUnattendedRunResult() == CBellvaneDoc::UnattendedRunResult::NotFinished
               && !App().HasEnded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        RunOutOfMemory();
    }

    static constexpr char kOlder[] = "[FileType]\r\nan older topography file\r\n";
    const QString m_job = m_folder.filePath("job.twd");
};

TEST_F(UnattendedRunShortOfMemory, BeforeItsExportEndsWithNothingWritten)
{
    EXPECT_EXIT(RunOutOfMemoryWhileCorrelating(), ::testing::ExitedWithCode(kExitNotEnoughMemory),
                "Tidewhirl: the run could not go on: not enough memory; nothing was written\n");
    EXPECT_EQ(m_folder.read("job.twt"), QByteArray(kOlder));
}

// The topography file is written whole: the run's code and last line keep
// saying so.
TEST_F(UnattendedRunShortOfMemory, AfterItsExportKeepsItsCode)
{
    EXPECT_EXIT(RunOutOfMemoryOnceExported(), ::testing::ExitedWithCode(kExitDone),
                "Tidewhirl: not enough memory after the run had written its files; they stay as written\n");
    const QByteArray written = m_folder.read("job.twt");
    EXPECT_TRUE(written.contains("[Leaks]")) << written.toStdString();
}

}
}

// The program's own application object, which every test here is about.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    CProgramApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
