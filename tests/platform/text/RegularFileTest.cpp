#include "platform/text/RegularFile.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxSize = 100;

struct ReadCase
{
    const char* what;
    // Makes the file in the folder; returns the path to read.
    std::function<QString(const tw::test::TempFolder&)> make;
    // The contents read, or the start of the reason given.
    QByteArray contents;
    const char* refusal;
};

// The whole file, or the reason: read on a thread of its own, so that a read
// that waits fails the test rather than holding it.
struct Outcome
{
    bool waited = false;
    std::optional<QByteArray> contents;
    QString error;
};

Outcome readAside(const QString& path)
{
    auto reading = std::async(std::launch::async, [path] {
        Outcome outcome;
        outcome.contents = tw::text::readRegularFile(path, kMaxSize, &outcome.error);
        return outcome;
    });
    if (reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        // Lets a reader that waits on a FIFO go on, so the test ends.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        Outcome outcome = reading.get();
        outcome.waited = true;
        return outcome;
    }
    return reading.get();
}

}

// A reader takes a regular file whole up to the size its kind allows, and
// refuses anything else at once, before a byte is read.
TEST(RegularFile, ReadsRegularFilesWholeAndRefusesTheRestAtOnce)
{
    const ReadCase cases[] = {
        {"a small file", [](const tw::test::TempFolder& f) { f.write("a", "settings"); return f.filePath("a"); },
         "settings", nullptr},
        {"an empty file", [](const tw::test::TempFolder& f) { f.write("e", ""); return f.filePath("e"); }, "",
         nullptr},
        {"a file of the largest size allowed",
         [](const tw::test::TempFolder& f) { f.write("m", QByteArray(kMaxSize, 'm')); return f.filePath("m"); },
         QByteArray(kMaxSize, 'm'), nullptr},
        {"a file one byte larger",
         [](const tw::test::TempFolder& f) { f.write("l", QByteArray(kMaxSize + 1, 'l')); return f.filePath("l"); },
         {}, "too large: 101 bytes"},
        {"a FIFO without a writer",
         [](const tw::test::TempFolder& f) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(f.filePath("fifo")).constData(), 0600), 0);
             return f.filePath("fifo");
         },
         {}, "not a regular file"},
        {"a link to /dev/zero",
         [](const tw::test::TempFolder& f) {
             EXPECT_EQ(::symlink("/dev/zero", QFile::encodeName(f.filePath("zero")).constData()), 0);
             return f.filePath("zero");
         },
         {}, "not a regular file"},
        {"a folder", [](const tw::test::TempFolder& f) { return f.path(); }, {}, "not a regular file"},
        {"a missing file", [](const tw::test::TempFolder& f) { return f.filePath("missing"); }, {},
         "No such file"},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const Outcome outcome = readAside(row.make(folder));
        EXPECT_FALSE(outcome.waited) << "the reader waited";
        if (row.refusal) {
            EXPECT_FALSE(outcome.contents);
            EXPECT_TRUE(outcome.error.startsWith(QLatin1String(row.refusal))) << outcome.error.toStdString();
        } else {
            ASSERT_TRUE(outcome.contents) << outcome.error.toStdString();
            EXPECT_EQ(*outcome.contents, row.contents);
        }
    }
}
