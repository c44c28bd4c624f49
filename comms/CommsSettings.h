#pragma once

#include "platform/serial/PortMap.h"

#include <QtGlobal>

namespace tw::settings {
class Registry;
}

// The settings a logger job runs by, read once when the job is made: how the
// loggers are reached ("Sensor Type": 0 a direct bus, 1 and 2 suitcases
// chained on the port, 3 suitcases on USB), which port at which rate, the
// bus's address range, and which device file stands behind each "COMn".
struct CommsSettings
{
    int sensorType = 2;
    // "COMn" number, 1 to 32.
    int portNumber = 1;
    quint32 baudRate = 9600;
    int busStartAddress = 1;
    int busEndAddress = 1;
    CPortMap portMap;

    // From the program's settings object and the "Comms Port Map" values of
    // its settings key; defaults when start-up has not made the settings.
    static CommsSettings FromProgram(tw::settings::Registry& registry);
};

// The "Comms Port Map" section of the program's settings key: a string value
// "COM<n>" holding the device path of port n, for every port the user pointed
// elsewhere. Missing section: the built-in map.
CPortMap ReadPortMap(tw::settings::Registry& registry);
