#pragma once

#include <functional>

namespace tw::sound {

// The main frame polls for newly plugged USB serial devices once a second.
// While sound plays (and while other timing-sensitive work runs) that watch
// is paused: windows call these, and the main frame installs what they do.
// Both only set or clear the watch's flag, so calling them more than once
// in a row is harmless. Without hooks they do nothing.
struct DeviceWatchHooks
{
    std::function<void()> suspend;
    std::function<void()> resume;
};

// Returns the hooks set before.
DeviceWatchHooks SetDeviceWatchHooks(DeviceWatchHooks hooks);
void SuspendDeviceWatch();
void ResumeDeviceWatch();

}
