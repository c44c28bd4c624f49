#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QProcess;

namespace tw::test {

// What the kernel tells of the files of one folder, from the moment this is
// made: each file closed after reading, each file renamed into the folder.
class FolderEvents
{
public:
    explicit FolderEvents(const QString& folder);
    ~FolderEvents();

    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // Waits until a process has read the file `name` and closed it, while
    // `process` runs; false when the process ended first.
    bool WaitForRead(const QByteArray& name, const QProcess& process);

    // The files renamed into the folder as `name` since the last call.
    int Replacements(const QByteArray& name);

private:
    int Take(uint32_t mask, const QByteArray& name);

    int m_watch;
};

}
