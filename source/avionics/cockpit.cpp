// source/avionics/cockpit.cpp
#include "source/avionics/cockpit.h"

#include <cstdio>

#include "source/calllog.h"
#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/qlnet/qlnet.h"
#include "source/startup.h"

namespace skarn {

// Holds cockpit state as plain globals that other code shares, with one setter that passes the
// requested mode through a resolution chooser.
int32_t cockpit_mode;
int32_t disable_pnvs_blinding;
int32_t extended_talkdown;
int32_t enable_extended_talkdown;
// These start at 1, so each part is on until something clears its flag.
int32_t vcockpit_hud_on = 1, vcockpit_lddi_on = 1, vcockpit_rddi_on = 1, vcockpit_ufc_on = 1, vcockpit_ifei_on = 1,
        vcockpit_mpcd_on = 1, vcockpit_ahorizon_on = 1, vcockpit_compass_on = 1;
int32_t vcockpit_invert_mouse;

// Stores what the chooser returns, not the argument, so read cockpit_mode afterwards.
void set_cockpit_mode(int32_t mode) { cockpit_mode = choose_cockpit_resolution(mode); }

int32_t cool_movie_sequence_stage;

int32_t carrier_landing_clearance;
int32_t carrier_data_landing_reset;

} // namespace skarn
