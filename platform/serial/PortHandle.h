#pragma once

#include <QString>

// Results of opening a port. They are small negative ints because the callers
// keep them next to their own result codes and show a text for each.
enum PortResult : int {
    PortOpened = 0,
    PortFailed = -1,
    PortNotFound = -5,
    PortAccessDenied = -9,
};

// A serial device held by this program alone, or nothing.
//
// Two loggers' transfers sharing one line would corrupt each other, so a port
// is never shared: the device is locked with an advisory lock (which every
// opener of this program honours, root included) and put into exclusive mode
// (which refuses further opens by other programs). A port already held either
// way answers PortAccessDenied.
class CPortHandle
{
public:
    CPortHandle() = default;
    ~CPortHandle();

    CPortHandle(const CPortHandle&) = delete;
    CPortHandle& operator=(const CPortHandle&) = delete;

    // Opens the device for reading and writing without waiting for carrier
    // and without making it a controlling terminal. Anything already open is
    // closed first. A path that is not a terminal gives PortFailed.
    int Open(const QString& devicePath);

    // Releases the device; false when the system reported an error on close.
    // The descriptor is gone either way, so the handle is always left closed.
    bool Close();

    bool IsOpen() const { return m_descriptor >= 0; }
    int GetDescriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};
