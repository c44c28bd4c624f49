#pragma once

#include <QString>

// One USB serial port of a connected suitcase: its COM number (1 for COM1)
// and where it sits, as shown next to the port number.
struct UsbPortEntry
{
    int portNumber = 0;
    QString location;

    friend bool operator==(const UsbPortEntry&, const UsbPortEntry&) = default;
};
