#pragma once

#include "fixtures/TempFolder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class CAppSettings;

namespace tw::test {

// How one run of the program in a ProgramFolder is started, beside its
// arguments.
struct ProgramRunOptions
{
    // The folder the run starts in; the program's folder when empty.
    QString workingFolder;
    // No file the program writes may grow past it, as under a shell's
    // `ulimit -f`: SIGXFSZ is left as the shell leaves it.
    std::optional<qint64> maxFileSize;
    // Variables of the environment set over the copy's own, or removed
    // where the value is null (an empty text sets the variable empty).
    QMap<QString, QString> environment;
    // The user the program runs as; the test's own when none is given, or
    // when the test is not the superuser's, who alone can become another.
    std::optional<uid_t> user;
    // The program runs without /proc, as in a container that mounts none:
    // in a mount namespace of its own, an empty file system over /proc.
    // Only the superuser may start such a run.
    bool withoutProc = false;
    // The program started, by its bytes (a copy in a folder whose name is
    // no text); the folder's own when empty.
    QByteArray program;
};

// A copy of the program folder (the program, its word file and the
// pipe-materials database) in a temporary folder: the program's settings
// file and the data source it registers stay there, one per test.
class ProgramFolder
{
public:
    // The copy in a folder of that name inside the temporary one, when a
    // name is given.
    explicit ProgramFolder(const QString& name = {});

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + u'/' + name; }

    // The settings of the file the program reads at start-up, loaded from
    // the defaults and that file, for `use` to read or save.
    void WithSettings(const std::function<void(CAppSettings&)>& use) const;

    // The settings file the program reads at start-up, from the defaults,
    // with "Exhaustive Correlation Total Cover" on. The database is the
    // copy's unless another file is named.
    void WriteSettings(bool multiThread, const QString& database = {}) const;

    using Options = ProgramRunOptions;

    struct Run
    {
        bool finished = false;
        QProcess::ExitStatus status = QProcess::CrashExit;
        // -1 unless the program ended by itself.
        int exitCode = -1;
        QByteArray errors;
    };

    // The unattended run of `job`; `whileRunning` as with Start().
    Run CorrelateExportClose(const QString& job, const Options& options = {},
                             const std::function<void(QProcess&)>& whileRunning = {}) const;

    // The program with these arguments, byte for byte: a shell's printf
    // makes each word of the command, so that names in any encoding reach
    // the program as they are. `whileRunning`, when given, is called with
    // the started program.
    Run Start(const QList<QByteArray>& arguments, const Options& options = {},
              const std::function<void(QProcess&)>& whileRunning = {}) const;

    // The same program started and left running, for runs side by side.
    std::unique_ptr<QProcess> Launch(const QList<QByteArray>& arguments, const Options& options = {}) const;

    // Waits for the run to end, ending it when it never does.
    static Run Finish(QProcess& process);

private:
    TempFolder m_folder;
    QString m_path;
};

}
