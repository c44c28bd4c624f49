#pragma once

#include "launcher/LaunchGuard.h"
#include "launcher/PackageList.h"

#include <QString>
#include <QStringList>

// What the launcher window does without the window: it reads the packages
// of its folder and starts their setup programs, one click at a time.
class CPackageLauncher
{
public:
    struct LaunchResult
    {
        // The click came within the guard time of the last launch.
        bool ignored = false;
        QStringList started;
        // The setup programs that could not be started, as their packages
        // name them.
        QStringList failed;
    };

    explicit CPackageLauncher(CLaunchGuard::Clock clock = {});

    void LoadPackageList(const QString& folder) { m_packages.LoadPackageList(folder); }
    const CPackageList& GetPackages() const { return m_packages; }

    // Starts the setup program of every package named as the one of button
    // `button` (1 to 16), each on its own, not waited for, in the packages'
    // folder. A button without a package starts nothing.
    LaunchResult LaunchPackage(int button);

private:
    CPackageList m_packages;
    CLaunchGuard m_guard;
};
