/*
 * Translates a frame-type code and a baud rate into the terms of the terminal interface.
 * applyFrameType changes only the caller's structure, and nothing reaches a line until the caller
 * applies it. It leaves the speed alone, which standardSpeed looks up separately.
 */
#include "platform/serial/LineSettings.h"

namespace tw::serial {

namespace {

struct FrameFormat
{
    tcflag_t parity;
    tcflag_t dataBits;
};

FrameFormat frameFormat(int frameType)
{
    switch (frameType) {
    case 1:
        return {PARENB, CS7};
    case 2:
        return {PARENB, CS8};
    case 3:
        return {PARENB | PARODD, CS8};
    case 4:
        return {0, CS7};
    case 5:
        return {PARENB | PARODD, CS7};
    default:
        return {0, CS8};
    }
}

}

void applyFrameType(termios& settings, int frameType)
{
    const FrameFormat format = frameFormat(frameType);
    settings.c_iflag &= ~tcflag_t(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    settings.c_iflag |= IGNBRK | IGNPAR;
    // IGNPAR drops bytes of wrong parity only while INPCK has the driver check them; types 0 and 4
    // carry no parity to check.
    if (format.parity != 0)
        settings.c_iflag |= INPCK;
    settings.c_oflag &= ~tcflag_t(OPOST);
    settings.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CSIZE masks the whole size field, which must be cleared before CS7 or CS8 is merged in.
    settings.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    settings.c_cflag |= format.parity | format.dataBits | CREAD | CLOCAL;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

speed_t standardSpeed(quint32 baudRate)
{
    switch (baudRate) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    // As an output speed B0 means hang up, so callers must test for it before setting a speed.
    default:
        return B0;
    }
}

}
