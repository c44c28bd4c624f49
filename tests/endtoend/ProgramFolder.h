#pragma once

#include "fixtures/TempFolder.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

namespace tw::test {

// A copy of the program folder (the program, its word file and the
// pipe-materials database) in a temporary folder: the program's settings
// file and the data source it registers stay there, one per test.
class ProgramFolder
{
public:
    ProgramFolder();

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // The settings file the program reads at start-up, from the defaults,
    // with "Exhaustive Correlation Total Cover" on. The database is the
    // copy's unless another file is named.
    void WriteSettings(bool multiThread, const QString& database = {});

    struct Run
    {
        bool finished = false;
        QProcess::ExitStatus status = QProcess::CrashExit;
        int exitCode = -1;
        QByteArray errors;
    };

    // Started in `workingFolder`, the program's folder when none is given;
    // with `maxFileSize`, no file the program writes may grow past it.
    Run CorrelateExportClose(const QString& job, const QString& workingFolder = {},
                             std::optional<qint64> maxFileSize = std::nullopt) const;

    // The program with these arguments, byte for byte: a shell's printf
    // makes each word of the command, so that names in any encoding reach
    // the program as they are. `whileRunning`, when given, is called with
    // the started program.
    Run Start(const QList<QByteArray>& arguments, const QString& workingFolder = {},
              std::optional<qint64> maxFileSize = std::nullopt,
              const std::function<void(QProcess&)>& whileRunning = {}) const;

private:
    TempFolder m_folder;
};

}
