#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Package folders for the launcher's tests. Every setup script they hold
// appends its package's name to "started.log" in the folder it was started
// in, so a test sees which programs ran, and where.
namespace tw::test {

// The tree of tests/launcher/packages copied into `target`, setup scripts
// runnable.
void copyPackageTree(const QString& target);

// A package folder `folder` in `root` with this description file; with
// `scriptName`, also a runnable setup script of that name.
void writePackage(const QString& root, const QString& folder, const QByteArray& description,
                  const QString& scriptName = {});

// The lines of started.log in `root` once it holds `count` of them, or
// whatever it holds when the started programs have not written them after a
// generous wait.
QStringList waitForStarts(const QString& root, int count);

}
