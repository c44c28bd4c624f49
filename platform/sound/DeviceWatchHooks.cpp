#include "platform/sound/DeviceWatchHooks.h"

namespace tw::sound {

namespace {

// Used from the user-interface thread only, as the main frame's timer is.
DeviceWatchHooks& Hooks()
{
    static DeviceWatchHooks hooks;
    return hooks;
}

}

DeviceWatchHooks SetDeviceWatchHooks(DeviceWatchHooks hooks)
{
    DeviceWatchHooks previous = Hooks();
    Hooks() = std::move(hooks);
    return previous;
}

void SuspendDeviceWatch(const void* holder)
{
    if (Hooks().suspend)
        Hooks().suspend(holder);
}

void ResumeDeviceWatch(const void* holder)
{
    if (Hooks().resume)
        Hooks().resume(holder);
}

}
