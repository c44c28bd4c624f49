#pragma once

#include <QtGlobal>

// The rate in bits per second that the kernel holds for a terminal, read on
// any side of it (a pseudo-terminal's master reports its slave's settings).
quint32 kernelLineSpeed(int descriptor);
