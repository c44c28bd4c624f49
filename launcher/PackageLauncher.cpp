/*
 * Turns a button click into detached program starts: the guard decides first, then the package
 * list gives the slots to start, and each slot's program ends up in started or failed.
 */
#include "launcher/PackageLauncher.h"

#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <utility>

CPackageLauncher::CPackageLauncher(CLaunchGuard::Clock clock) : m_guard(std::move(clock))
{
}

CPackageLauncher::LaunchResult CPackageLauncher::LaunchPackage(int button)
{
    LaunchResult result;
    // The guard notes the time before the slots are looked up, so a button without a package also
    // starts the wait.
    if (!m_guard.AllowLaunch()) {
        result.ignored = true;
        return result;
    }
    const QString workingFolder = QFileInfo(m_packages.GetFolder()).absoluteFilePath();
    // Buttons count from 1 and slots from 0: button 1 asks for slot 0.
    for (int slot : m_packages.SlotsNamedAs(button - 1)) {
        const PackageRecord& record = m_packages.GetSlots()[slot];
        const QString path = m_packages.GetPackagePath(record);
        // An absolute path, so that a bare name is never looked for along PATH.
        const QString program = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
        if (!program.isEmpty() && QProcess::startDetached(program, {}, workingFolder))
            result.started.append(program);
        else
            result.failed.append(QDir(record.folder).filePath(tw::text::decodeCp1252(record.program)));
    }
    return result;
}
