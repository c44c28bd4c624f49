#pragma once

#include <QtGlobal>
#include <termios.h>

namespace tw::serial {

// Frame-type codes of the logger links: parity and data bits; every frame has
// one stop bit. Codes outside the table mean the first row.
//   0 none, 8 bits   1 even, 7 bits   2 even, 8 bits
//   3 odd, 8 bits    4 none, 7 bits   5 odd, 7 bits
//
// Turns `settings` into a raw binary line of that frame type: no echo, no
// translation of CR or LF, no software or hardware flow control, the modem
// status lines ignored, and reads that return at once with what is there.
// Bytes received with a parity, framing or break error are dropped, as the
// framing above the port layer resends what it misses.
void applyFrameType(termios& settings, int frameType);

// The speed constant for a rate the terminal interface names, or B0 when it
// names none (such rates are programmed with applyCustomBaudRate).
speed_t standardSpeed(quint32 baudRate);

// Programs any rate in bits per second into the open line; false when the
// driver refuses it.
bool applyCustomBaudRate(int descriptor, quint32 baudRate);

}
