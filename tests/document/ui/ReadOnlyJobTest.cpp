#include "document/ui/BellvaneDoc.h"

#include "common/AppSettings.h"
#include "platform/ui/ScriptedMessageService.h"

#include "document/ModelTestSupport.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

// A job of one logger at `x`, its velocities its own (no database is asked).
void makeJob(CBellvaneDoc& job, int x)
{
    job.GetPipeNetwork().SetVelocitySource(nullptr);
    CLoggerData* logger = nullptr;
    job.GetLoggerMap().GetOrAddLogger("12", logger);
    logger->header.loggerId = "12";
    logger->onLayout = 1;
    logger->x = x;
}

// Opened from `path` and named by it, as the open command opens a job.
bool openJob(CBellvaneDoc& job, const QString& path)
{
    job.GetPipeNetwork().SetVelocitySource(nullptr);
    if (!job.OnOpenDocument(path))
        return false;
    job.SetPathName(path, false);
    return true;
}

// As a user without rights, with a job of their own made read-only: the
// automatic save after a change and Save As of another job onto it are each
// refused with the save's box, which names the job and the system's reason,
// the changed job stays marked modified, and the read-only job keeps its
// bytes, its rights and its file.
TEST(ReadOnlyJob, IsReplacedNeitherByTheAutomaticSaveNorBySaveAs)
{
    tw::test::ScopedModelSettings settings;
    GetAppSettings()->automaticallySaveAfterMajorOperations = 1;
    settings.SetWord(CBellvaneDoc::kWordSaveFailed, "The job could not be saved.");
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "work"));
    const QString job = folder.filePath("work/job.twd");
    const QString other = folder.filePath("work/other.twd");
    for (const auto& [path, x] : {std::pair {job, 40}, std::pair {other, 50}}) {
        CBellvaneDoc made;
        makeJob(made, x);
        ASSERT_TRUE(made.OnSaveDocument(path));
        ASSERT_TRUE(tw::test::GiveToUserWithoutRights(path));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(job).constData(), 0444), 0);
    const QByteArray saved = folder.read("work/job.twd");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(job).constData(), &before), 0);

    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        tw::ui::ScriptedMessageService messages;
        messages.setFailureHandler([](const QString&) {});
        QByteArray told;
        {
            CBellvaneDoc readOnly;
            if (!openJob(readOnly, job))
                return QByteArray("the job did not open");
            messages.expectMessage("could not be saved");
            readOnly.GetLoggerMap().FindLogger("12")->x = 77;
            readOnly.SetModifiedFlag(true);
            told += readOnly.IsModified() ? "still modified" : "saved";
        }
        CBellvaneDoc second;
        if (!openJob(second, other))
            return QByteArray("the other job did not open");
        messages.expectFileChoice(tw::ui::FileRequest::SaveFile, job).expectMessage("could not be saved");
        told += second.DoSave(QString()) ? ", saved as" : ", not saved as";
        told += messages.allShown() ? ", every box shown" : ", boxes: " + messages.failures().join("; ").toUtf8();
        for (const tw::ui::Message& box : messages.shown())
            told += "\n" + box.text.toUtf8();
        return told;
    });
    ASSERT_TRUE(report) << "the child ends normally";
    const QByteArray box = "The job could not be saved. " + QFile::encodeName(job) + ": Permission denied";
    EXPECT_EQ(*report, "still modified, not saved as, every box shown\n" + box + "\n" + box);
    EXPECT_EQ(folder.read("work/job.twd"), saved);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(job).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(QDir(folder.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList {"job.twd", "other.twd"}))
        << "no temporary file is left";
}

}
