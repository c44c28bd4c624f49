#pragma once

#include <QtGlobal>

// The far end of a port's reads and writes when it is not a terminal device:
// a device played in the same process, so that the link engine can be run
// against it tick by tick.
class CSerialDevice
{
public:
    virtual ~CSerialDevice() = default;

    // What has arrived, at most `capacity` bytes; returns at once, 0 when
    // nothing is there.
    virtual qint64 ReadAvailable(char* buffer, qint64 capacity) = 0;
    // How many of the bytes the device took, 0 when it took none.
    virtual qint64 WriteSome(const char* bytes, qint64 count) = 0;
};
