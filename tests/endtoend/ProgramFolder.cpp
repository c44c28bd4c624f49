#include "endtoend/ProgramFolder.h"

#include "common/AppSettings.h"
#include "fixtures/FileSizeLimit.h"
#include "platform/settings/MemoryRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tw::test {

namespace {

constexpr int kRunTimeoutMs = 180000;

}

ProgramFolder::ProgramFolder()
{
    for (const char* name : {"Tidewhirl", "twhlword.eng", "PipeMaterials.db"}) {
        const QString source = QStringLiteral(TW_PROGRAM_DIR "/") + QLatin1String(name);
        const QString target = m_folder.filePath(QLatin1String(name));
        // A hard link keeps the program's own folder the copy's.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(source, target)) << name;
        }
    }
}

void ProgramFolder::WriteSettings(bool multiThread, const QString& database)
{
    tw::settings::MemoryRegistry registry;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_folder.path());
    CAppSettings settings(registry);
    settings.LoadDefaultsAndConfig();
    // The default names the test program's folder; the copy's is meant.
    settings.pipeMaterialsDatabaseFilename =
        QFile::encodeName(database.isEmpty() ? m_folder.filePath(QStringLiteral("PipeMaterials.db")) : database);
    settings.useMultiThread = multiThread ? 1 : 0;
    settings.exhaustiveCorrelationTotalCover = 1;
    settings.SaveConfig();
    QDir::setCurrent(previous);
}

ProgramFolder::Run ProgramFolder::CorrelateExportClose(const QString& job, const QString& workingFolder,
                                                       std::optional<qint64> maxFileSize) const
{
    return Start({QByteArrayLiteral("CorrelateExportClose"), QFile::encodeName(job)}, workingFolder, maxFileSize);
}

ProgramFolder::Run ProgramFolder::Start(const QList<QByteArray>& arguments, const QString& workingFolder,
                                        std::optional<qint64> maxFileSize,
                                        const std::function<void(QProcess&)>& whileRunning) const
{
    QList<QByteArray> words{QFile::encodeName(filePath(QStringLiteral("Tidewhirl")))};
    words += arguments;
    QByteArray command = "exec";
    for (const QByteArray& word : words) {
        command += " \"$(printf '%b' '";
        for (const char byte : word)
            command += '\\' + QByteArray::number(quint8(byte), 8).rightJustified(4, '0');
        command += "')\"";
    }
    QProcess process;
    if (maxFileSize)
        LimitFileSize(process, *maxFileSize);
    process.setWorkingDirectory(workingFolder.isEmpty() ? m_folder.path() : workingFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ODBCINI"), m_folder.filePath(QStringLiteral("odbc.ini")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    // Start-up makes the default job folder in the home folder.
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(command)});
    if (whileRunning && process.waitForStarted())
        whileRunning(process);
    Run run;
    run.finished = process.waitForFinished(kRunTimeoutMs);
    if (!run.finished)
        process.kill();
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError();
    return run;
}

}
