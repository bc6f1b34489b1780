// tests/support/display_setup.h
#pragma once
#include "library/graphics/ddraw.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/display.h"

namespace test_support {

// The display as the game sets it up: the window active, the devices enumerated, the user's
// device selected at 640 x 480 x 16.
inline void set_up_display()
{
    skarn::store_flag(skarn::app_active, 1);
    skarn::EnumDirectDrawObjects();
    skarn::DDSelectUserDevice();
}

} // namespace test_support
