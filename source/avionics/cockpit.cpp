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

int32_t cockpit_mode;
int32_t disable_pnvs_blinding;
int32_t extended_talkdown;
int32_t enable_extended_talkdown;
int32_t vcockpit_hud_on = 1, vcockpit_lddi_on = 1, vcockpit_rddi_on = 1, vcockpit_ufc_on = 1, vcockpit_ifei_on = 1,
        vcockpit_mpcd_on = 1, vcockpit_ahorizon_on = 1, vcockpit_compass_on = 1;
int32_t vcockpit_invert_mouse;

void set_cockpit_mode(int32_t mode) { cockpit_mode = choose_cockpit_resolution(mode); }

int32_t cool_movie_sequence_stage;

void init_virtual_cockpit_view_modes() { note_call("init_virtual_cockpit_view_modes"); }

void get_pilots_view_mode_position(binary_angle* heading, binary_angle* pitch)
{
    *heading = 0;
    *pitch = 0;
}

void get_virtual_cockpit_viewpoint(viewpoint* out)
{
    make_special_head(0, 3513, 744, 0, 0xFDDDDDDEu, 0);
    *out = head_vp;
}

void stop_looking_at_mfd_really_closely() { note_call("stop_looking_at_mfd_really_closely"); }

int32_t carrier_landing_clearance;
int32_t carrier_data_landing_reset;

} // namespace skarn
