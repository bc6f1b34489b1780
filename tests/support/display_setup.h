// tests/support/display_setup.h
#pragma once
#include "library/3dvisual/texload.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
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

// The display set up as above and the game textures loaded from the generated tree, as the
// game has them before its 3D engine starts.
inline void load_game_textures()
{
    skarn::register_read_only_path(SKARN_TEST_DATA);
    set_up_display();
    skarn::DDLoadGameTextures();
}

} // namespace test_support
