// tests/support/cockpit_pictures.h
// The cockpit pictures of a data tree loaded as the start-up loads them, at a resolution row,
// for tests that draw the panel's lights and instruments.
#pragma once
#include "library/graphics/convtab.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"

namespace test_support {

// The player's folder is the tree's (empty: reads find the data folder); the display set up with
// its primary colours, the display layout and the pictures of the row.
inline void load_cockpit_pictures(const file_tree& user, const char* data, int32_t mode)
{
    platform::set_user_folder(user.root.c_str());
    skarn::register_read_only_path(data);
    set_up_display();
    skarn::create_conv_table();
    skarn::UsePrimaryCols();
    skarn::set_cockpit_mode(mode);
    skarn::load_avionics_display_positions();
    skarn::initialise_cockpit_graphics();
}

inline void release_cockpit_pictures()
{
    skarn::deinitialise_cockpit_graphics();
    skarn::set_cockpit_mode(0);
}

} // namespace test_support
