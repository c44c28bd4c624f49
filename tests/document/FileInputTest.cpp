#include "document/FileInput.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

// A file cut short after it was opened fails the read that misses its
// bytes, with the reason, instead of handing over what it no longer holds;
// the bytes read before stay as they were.
TEST(FileInput, AFileThatBecomesShorterWhileItIsReadFailsTheReadThatMissesItsBytes)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    folder.write("job.twd", QByteArray(600 * 1024, 'x'));
    CFileInput input;
    ASSERT_TRUE(input.Open(path));
    EXPECT_EQ(input.Size(), 600 * 1024);
    QByteArray first(1024, '\0');
    ASSERT_TRUE(input.ReadInto(first.data(), first.size()));
    EXPECT_EQ(first, QByteArray(1024, 'x'));
    // The first fill holds 256 kB; the file now ends inside the second.
    ASSERT_TRUE(QFile::resize(path, 300 * 1024));
    qint64 taken = 0;
    EXPECT_FALSE(input.Read(input.Size() - first.size(), [&taken](QByteArrayView piece) { taken += piece.size(); }));
    EXPECT_EQ(taken, 300 * 1024 - first.size());
    EXPECT_EQ(input.ErrorString(), QStringLiteral("the file became shorter while it was read"));
}
