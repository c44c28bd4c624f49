#pragma once

#include <functional>

namespace tw::sound {

// The main frame polls for newly plugged USB serial devices once a second.
// While sound plays (and while other timing-sensitive work runs) that watch
// is paused: windows call these with their own address as the holder, and
// the main frame installs what they do. The watch runs only while no holder
// suspends it; a holder's resume releases only its own suspension. Without
// hooks they do nothing.
struct DeviceWatchHooks
{
    std::function<void(const void* holder)> suspend;
    std::function<void(const void* holder)> resume;
};

// Returns the hooks set before.
DeviceWatchHooks SetDeviceWatchHooks(DeviceWatchHooks hooks);
void SuspendDeviceWatch(const void* holder);
void ResumeDeviceWatch(const void* holder);

}
