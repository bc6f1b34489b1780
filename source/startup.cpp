// source/startup.cpp
#include "source/startup.h"

#include <atomic>

#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/process.h"

namespace skarn {

void application_main()
{
    install_lib32();

    // The display devices are enumerated by the window thread, which owns the window.
    std::atomic_ref<int32_t>(done).store(0);
    platform::post_message(platform::WM_USER, 6, 0);
    sleep_on(&done);
    sleep_on(nullptr);
    platform::trace("start-up done");

    end_system_thread();
}

} // namespace skarn
