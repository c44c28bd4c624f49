// The kernel's own terminal structure carries the rate as a number; it cannot
// share a translation unit with the C library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <QtGlobal>

namespace tw::serial {

bool applyCustomBaudRate(int descriptor, quint32 baudRate)
{
    struct termios2 settings {};
    if (::ioctl(descriptor, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ospeed = baudRate;
    settings.c_ispeed = baudRate;
    return ::ioctl(descriptor, TCSETS2, &settings) == 0;
}

}
