/*
 * Builds package folders for the launcher's tests and reads back which of their scripts ran. A
 * test either copies the ready-made tree or writes single packages, starts programs, and then
 * polls started.log, to which the scripts append. Failures to prepare a file are thrown as
 * exceptions, so a test does not go on with half a package.
 */
#include "launcher/PackageFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <stdexcept>

namespace tw::test {
namespace {

const QFileDevice::Permissions kRunnable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The parent folders are made first, as QFile does not create them. A short write counts as a
    // failure like a failed open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write package file");
}

QStringList readStarts(const QString& root)
{
    QFile log(QDir(root).filePath(QStringLiteral("started.log")));
    // No log yet means no script has written, which is an ordinary state while waiting, so it
    // gives an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}

void copyPackageTree(const QString& target)
{
    const QDir source(QStringLiteral(TW_SOURCE_DIR "/tests/launcher/packages"));
    // Lists files, hidden ones included, but not folders; writeFile makes the folders a file
    // needs, so an empty folder is not copied.
    QDirIterator entries(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString from = entries.next();
        const QString to = QDir(target).filePath(source.relativeFilePath(from));
        QFile file(from);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read package tree");
        writeFile(to, file.readAll());
        // The copy is written as a new file and does not take over the source's permissions.
        if (to.endsWith(QLatin1String(".sh")))
            QFile::setPermissions(to, kRunnable);
    }
}

void writePackage(const QString& root, const QString& folder, const QByteArray& description, const QString& scriptName)
{
    const QDir package(QDir(root).filePath(folder));
    writeFile(package.filePath(QStringLiteral("installinf.txt")), description);
    if (scriptName.isEmpty())
        return;
    // The folder name stands in single quotes, so spaces are fine but it must not contain a single
    // quote itself. Appending to a relative path adds a line for each start, in whichever folder
    // the script was started.
    writeFile(package.filePath(scriptName), "#!/bin/sh\necho '" + folder.toUtf8() + "' >> started.log\n");
    QFile::setPermissions(package.filePath(scriptName), kRunnable);
}

QStringList waitForStarts(const QString& root, int count)
{
    // Polls for up to 30 seconds. The outcome is dropped because the log is read once more below,
    // and the caller's comparison shows what is missing.
    static_cast<void>(QTest::qWaitFor([&] { return readStarts(root).size() >= count; }, 30000));
    return readStarts(root);
}

}
