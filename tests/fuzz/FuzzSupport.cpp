/*
 * Gives the fuzz targets one shared process environment: settings over an in-memory registry,
 * message boxes that answer themselves, and a scratch folder for files. SetUp builds it once and
 * makes the scratch folder current, so relative file names land there. The file helpers and the
 * targets' own expectations go through Check, which turns a failure into an abort.
 */
#include "FuzzSupport.h"

#include "common/AppSettings.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/ui/MessageService.h"
#include "fixtures/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>

namespace tw::fuzz {

namespace {

class SilentMessages : public tw::ui::MessageService
{
public:
    int message(const tw::ui::Message& message, QWidget*) override
    {
        // Answers at once so that no run waits for a user: Yes where the buttons are Yes/No or
        // Yes/No/Cancel, otherwise OK.
        return message.buttons == tw::ui::MessageButtons::YesNo || message.buttons == tw::ui::MessageButtons::YesNoCancel
                 ? tw::ui::IDYES
                 : tw::ui::IDOK;
    }
    QString chooseFile(const tw::ui::FileRequest&, QWidget*) override { return {}; }
};

struct Environment
{
    // QCoreApplication keeps references to argc and argv, so they live here beside it rather than
    // on a stack.
    int argc = 1;
    char name[8] = "fuzzer";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    SilentMessages messages;
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<tw::test::TempFolder> scratch = std::make_unique<tw::test::TempFolder>();
};

Environment& environment()
{
    static Environment* shared = new Environment;
    return *shared;
}

// The environment is never destroyed; its scratch folder goes at every
// normal exit: the replay's end, and the fuzzer's when its time is up.
void removeScratch()
{
    environment().scratch.reset();
}

}

void Check(bool condition)
{
    // Unlike assert, this also works in release builds; abort skips the atexit handlers, so the
    // scratch folder stays behind.
    if (!condition)
        std::abort();
}

void SetUp()
{
    Environment& shared = environment();
    // The settings pointer doubles as the mark that setup is done, so repeated calls change
    // nothing.
    if (shared.settings)
        return;
    if (!QCoreApplication::instance())
        shared.application = std::make_unique<QCoreApplication>(shared.argc, shared.argv);
    // Installed before the settings load, so a message raised while loading is already answered
    // silently.
    tw::ui::setMessageService(&shared.messages);
    shared.settings = std::make_unique<CAppSettings>(shared.registry);
    shared.settings->LoadDefaultsAndConfig();
    SetAppSettings(shared.settings.get());
    // Loading the words may have made the program's folder current.
    QDir::setCurrent(shared.scratch->path());
    std::atexit(removeScratch);
}

QString ScratchPath(const QString& name)
{
    return QDir(environment().scratch->path()).filePath(name);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SeedCorpus(int argc, char** argv, const std::vector<QByteArray>& seeds)
{
    for (int i = 1; argv && i < argc; ++i) {
        // Skips options; the first other argument decides alone, and is filled only if it is an
        // existing, empty folder.
        if (argv[i][0] == '-')
            continue;
        QDir corpus(QString::fromLocal8Bit(argv[i]));
        if (!corpus.exists() || !corpus.isEmpty())
            return;
        for (std::size_t seed = 0; seed < seeds.size(); ++seed)
            WriteFile(corpus.filePath(QStringLiteral("seed-%1").arg(seed)), seeds[seed]);
        return;
    }
}

}
