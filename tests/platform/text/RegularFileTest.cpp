#include "platform/text/RegularFile.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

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

// The whole file, or the reason given.
struct Outcome
{
    std::optional<QByteArray> contents;
    QString error;
};

// Read on a thread of its own, so that a read that waits fails the test
// rather than holding it: nothing when it waited.
std::optional<Outcome> readWithoutWaiting(const QString& path)
{
    return tw::test::RunWithoutWaitingOn<Outcome>(path, [path] {
        Outcome outcome;
        outcome.contents = tw::text::readRegularFile(path, kMaxSize, &outcome.error);
        return outcome;
    });
}

// The file no reader may take, made as `unreadable` says.
ReadCase unreadableCase(const tw::test::UnreadableFile& unreadable)
{
    return {unreadable.what,
            [kind = unreadable.kind](const tw::test::TempFolder& f) {
                EXPECT_TRUE(tw::test::MakeUnreadableFile(kind, f.filePath("unreadable"), kMaxSize + 1));
                return f.filePath("unreadable");
            },
            {}, unreadable.reason};
}

}

// A reader takes a regular file whole up to the size its kind allows, and
// refuses anything else at once, before a byte is read.
TEST(RegularFile, ReadsRegularFilesWholeAndRefusesTheRestAtOnce)
{
    std::vector<ReadCase> cases = {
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
        {"a missing file", [](const tw::test::TempFolder& f) { return f.filePath("missing"); }, {},
         "No such file"},
    };
    for (const tw::test::UnreadableFile& unreadable : tw::test::kUnreadableFiles)
        cases.push_back(unreadableCase(unreadable));
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const std::optional<Outcome> outcome = readWithoutWaiting(row.make(folder));
        ASSERT_TRUE(outcome) << "the reader waited";
        if (row.refusal) {
            EXPECT_FALSE(outcome->contents);
            EXPECT_TRUE(outcome->error.startsWith(QLatin1String(row.refusal))) << outcome->error.toStdString();
        } else {
            ASSERT_TRUE(outcome->contents) << outcome->error.toStdString();
            EXPECT_EQ(*outcome->contents, row.contents);
        }
    }
}
