#pragma once

#include "app/ui/BellvaneApp.h"
#include "platform/docview/View.h"
#include "platform/settings/MemoryRegistry.h"

#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

class CAppSettings;

namespace tw::test {

// Notes the private messages the job sends to its views, numbered from
// WM_USER.
struct ViewMessageRecorder : tw::docview::View
{
    QList<int> ids;
    void OnViewMessage(const tw::docview::ViewMessage& message) override { ids << message.id - 0x400; }
};

// Notes the hints the job's views are updated with.
struct UpdateRecorder : tw::docview::View
{
    QList<qintptr> hints;
    void OnUpdate(tw::docview::View*, qintptr hint, QObject*) override { hints << hint; }
};

// A job's loggers and the keys of their recordings.
struct JobLogger {
    QByteArray id;
    QList<QByteArray> keys;
};

// Where a job file was damaged: the offset of the chunk's head in the file
// and the chunk's number, counted from 1.
struct DamagedChunk {
    qint64 offset = 0;
    qint64 number = 0;
};

// Damages the job file at `path` part of the way through, as only a
// careful reading can tell: the top byte of its middle chunk's length swaps
// places with the first data byte behind it that is not zero. The file's
// byte sum stays right, while that chunk now runs past the end of the file:
// the damage is found there, before the byte sum is reached. Nothing when
// the file has too few chunks for a middle one.
std::optional<DamagedChunk> DamagePartWay(const QString& path);

// The application object started in-process, offscreen, in a temporary
// current folder with the English word file, an in-memory registry, its own
// recent-file profile, a user data-source file and a home folder of its own.
// The start-up dialog is accepted as soon as it shows.
class ShellTest : public ::testing::Test
{
protected:
    ShellTest();
    ~ShellTest() override;

    // Start-up with these arguments; InitInstance's answer.
    bool Start(const QStringList& arguments = {});
    CBellvaneApp& App() { return *m_app; }
    // Start-up on the demo job, with the technical-support text beside it
    // and the recording chooser answered OK from then on; an empty text
    // when it started, else what went wrong.
    QString StartDemoJob();
    void Stop();

    // A saved job file in the current folder with these loggers, each on the
    // layout and holding a short recording under each of its keys.
    QString MakeJob(const QString& name, const QList<JobLogger>& loggers);
    // A demo job of one recording set of `seconds` in the current folder,
    // "demo.twd", and the database setting naming `database`.
    void WriteDemoWithDatabase(const QString& database, double seconds);
    // Writes a configuration file whose settings `change` edits.
    void WriteConfig(const std::function<void(CAppSettings&)>& change);
    // Runs the event loop, deferred deletions included, until `done` holds
    // or five seconds passed; whether it holds.
    static bool WaitFor(const std::function<bool()>& done);
    QString ProfilePath() const { return m_folder.filePath("profile.ini"); }
    QString DataSourceFile() const { return m_folder.filePath("odbc.ini"); }
    // The user's home folder while the test runs, where the default job
    // folder is.
    QString HomeFolder() const { return m_folder.filePath("home"); }

    TempFolder m_folder{true};
    tw::settings::MemoryRegistry m_registry;
    // A box no test expects fails the test instead of waiting.
    ScriptedMessages m_unexpectedBoxes;
    std::unique_ptr<CBellvaneApp> m_app;
    int m_splashesShown = 0;
    // When set, the recording chooser is answered OK as soon as it shows.
    bool m_acceptRecordingChoice = false;

private:
    QTimer m_dialogCloser;
    QByteArray m_previousOdbcIni;
    QByteArray m_previousHome;
};

}
