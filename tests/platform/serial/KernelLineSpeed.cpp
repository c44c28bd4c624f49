// The kernel's terminal structure cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <QtGlobal>

quint32 kernelLineSpeed(int descriptor)
{
    struct termios2 settings {};
    if (::ioctl(descriptor, TCGETS2, &settings) != 0)
        return 0;
    return settings.c_ospeed;
}
