// tests/support/display_setup.h
#pragma once
#include <atomic>

#include "library/graphics/ddraw.h"
#include "library/system/start2.h"
#include "platform/display.h"

namespace test_support {

// The display as the game sets it up: the window active, the devices enumerated, the user's
// device selected at 640 x 480 x 16.
inline void set_up_display()
{
    std::atomic_ref<int32_t>(skarn::app_active).store(1);
    skarn::EnumDirectDrawObjects();
    skarn::DDSelectUserDevice();
}

} // namespace test_support
