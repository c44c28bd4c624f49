/*
 * Makes a private copy of the program's folder and runs the program from it as a child process
 * with an environment of its own. A run passes through Launch, which prepares and starts the
 * child, and Finish, which waits for it and collects its outcome; Start joins the two, while runs
 * side by side call them apart. Settings are written by the test process itself, through the
 * program's settings class, so they must be saved before the run that is to read them starts.
 */
#include "endtoend/ProgramFolder.h"

#include "common/AppSettings.h"
#include "fixtures/FileSizeLimit.h"
#include "platform/settings/MemoryRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tw::test {

namespace {

// Far beyond a run's time on a busy machine; a run still going then waits
// on something it must not.
constexpr int kRunTimeoutMs = 600000;

// The exit code of a child that could not get its mounts or its user: it ends before the shell
// starts.
constexpr int kChildSetupFailed = 120;

// The shell command that starts `words`, each made byte for byte by printf.
QByteArray ExactCommand(const QList<QByteArray>& words)
{
    // The program takes the shell's place and keeps its process id, so a signal sent to the
    // QProcess's id reaches the program itself.
    QByteArray command = "exec";
    for (const QByteArray& word : words) {
        command += " \"$(printf '%b' '";
        // Each byte becomes a backslash and four octal digits: 'A' is 65, octal 101, written
        // \0101. The cast keeps bytes above 127 from turning negative: 0xff gives \0377.
        for (const char byte : word)
            command += '\\' + QByteArray::number(quint8(byte), 8).rightJustified(4, '0');
        command += "')\"";
    }
    return command;
}

}

// m_path is made from m_folder, so m_folder must stay declared before it.
ProgramFolder::ProgramFolder(const QString& name)
    : m_path(name.isEmpty() ? m_folder.path() : m_folder.filePath(name))
{
    EXPECT_TRUE(QDir().mkpath(m_path)) << m_path.toStdString();
    for (const char* name : {"Tidewhirl", "twhlword.eng", "PipeMaterials.db"}) {
        const QString source = QStringLiteral(TW_PROGRAM_DIR "/") + QLatin1String(name);
        const QString target = filePath(QLatin1String(name));
        // A hard link keeps the program's own folder the copy's.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            // Linking fails across file systems, for one. Where it succeeds, the file shares its
            // content with the original: a test may rename or remove it here, but not write into
            // it.
            EXPECT_TRUE(QFile::copy(source, target)) << name;
        }
    }
}

// The current folder belongs to the whole process, so nothing else may rely on it while `use`
// runs.
void ProgramFolder::WithSettings(const std::function<void(CAppSettings&)>& use) const
{
    tw::settings::MemoryRegistry registry;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_path);
    {
        // The inner scope ends the settings before their registry goes and before the former
        // folder is current again.
        CAppSettings settings(registry);
        settings.LoadDefaultsAndConfig();
        use(settings);
    }
    QDir::setCurrent(previous);
}

void ProgramFolder::WriteSettings(bool multiThread, const QString& database) const
{
    WithSettings([&](CAppSettings& settings) {
        // The default names the test program's folder; the copy's is meant.
        settings.pipeMaterialsDatabaseFilename =
            QFile::encodeName(database.isEmpty() ? filePath(QStringLiteral("PipeMaterials.db")) : database);
        settings.useMultiThread = multiThread ? 1 : 0;
        settings.exhaustiveCorrelationTotalCover = 1;
        settings.SaveConfig();
    });
}

ProgramFolder::Run ProgramFolder::CorrelateExportClose(const QString& job, const Options& options,
                                                       const std::function<void(QProcess&)>& whileRunning) const
{
    return Start({QByteArrayLiteral("CorrelateExportClose"), QFile::encodeName(job)}, options, whileRunning);
}

ProgramFolder::Run ProgramFolder::Start(const QList<QByteArray>& arguments, const Options& options,
                                        const std::function<void(QProcess&)>& whileRunning) const
{
    const std::unique_ptr<QProcess> process = Launch(arguments, options);
    // The time limit in Finish starts only once `whileRunning` has returned.
    if (whileRunning && process->waitForStarted())
        whileRunning(*process);
    return Finish(*process);
}

// Returns without waiting for the start. The caller must keep the object until Finish, as
// destroying a QProcess kills its run.
std::unique_ptr<QProcess> ProgramFolder::Launch(const QList<QByteArray>& arguments, const Options& options) const
{
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier([maxFileSize = options.maxFileSize, user = options.user,
                                      withoutProc = options.withoutProc] {
        // The program lives on past the limit by its own doing.
        if (maxFileSize)
            SetFileSizeLimit(*maxFileSize);
        // A run that crashes leaves no core behind.
        const rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Mounts made in the namespace stay in it: the machine's /proc is
        // untouched.
        if (withoutProc
            && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0))
            ::_exit(kChildSetupFailed);
        // Comes after the mounts, which need the superuser's rights. Groups go first and the user
        // last, since after setuid the others would be refused. The one number serves as user and
        // group: 1000 gives both 1000.
        if (user && *user != ::geteuid() && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
            ::_exit(kChildSetupFailed);
    });
    process->setWorkingDirectory(options.workingFolder.isEmpty() ? m_path : options.workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ODBCINI"), filePath(QStringLiteral("odbc.ini")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), filePath(QStringLiteral("config")));
    // Start-up makes the default job folder in the home folder.
    environment.insert(QStringLiteral("HOME"), m_path);
    // Applied last, so that a test's own HOME or ODBCINI wins over those above.
    for (auto change = options.environment.cbegin(); change != options.environment.cend(); ++change) {
        if (change.value().isNull())
            environment.remove(change.key());
        else
            environment.insert(change.key(), change.value());
    }
    process->setProcessEnvironment(environment);
    QList<QByteArray> words {options.program.isEmpty() ? QFile::encodeName(filePath(QStringLiteral("Tidewhirl")))
                                                        : options.program};
    words += arguments;
    // The command is plain ASCII by now, so its way through QString changes no byte.
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(ExactCommand(words))});
    return process;
}

ProgramFolder::Run ProgramFolder::Finish(QProcess& process)
{
    Run run;
    run.finished = process.waitForFinished(kRunTimeoutMs);
    // Also reached when the program never started. A killed run counts as a crash, so its exit
    // code is -1.
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.status = process.exitStatus();
    run.exitCode = run.status == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    return run;
}

}
