// source/avionics/cockpit.h
#pragma once
#include <cstdint>

// The cockpit pictures and the panoramic cockpit, for their callers.
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/lights.h"
#include "source/avionics/dials.h"
#include "source/avionics/switches.h"

namespace skarn {

// The cockpit's resolution row 0-4 (the cockpit pictures and bitmap lists of one display size).
constexpr int32_t cockpit_modes = cockpit_resolution_rows;
extern int32_t cockpit_mode;
void set_cockpit_mode(int32_t mode);
// The virtual cockpit's look presets, set up at start-up.
void init_virtual_cockpit_view_modes();
// The pilot front view's head angles; nothing sets them, so they stay 0.
void get_pilots_view_mode_position(binary_angle* heading, binary_angle* pitch);
// The virtual cockpit's head (head_vp) for this frame. Until it turns, the eye sits at
// (0, 3513, 744) looking 3 degrees down.
void get_virtual_cockpit_viewpoint(viewpoint* out);
// Ends a close look at a display (none yet).
void stop_looking_at_mfd_really_closely();

extern int32_t disable_pnvs_blinding;   // 1: the night-vision sight does not blind
extern int32_t extended_talkdown;

// The virtual cockpit's parts the player shows.
extern int32_t vcockpit_hud_on, vcockpit_lddi_on, vcockpit_rddi_on, vcockpit_ufc_on, vcockpit_ifei_on,
    vcockpit_mpcd_on, vcockpit_ahorizon_on, vcockpit_compass_on;
extern int32_t vcockpit_invert_mouse;

// The player's carrier landing clearance.
extern int32_t carrier_landing_clearance;
// The extended talk-down, enabled when the landing clearance is granted.
extern int32_t enable_extended_talkdown;
// Set when the player's carrier landing ends (the clearance cancelled); the deck control clears
// it when it ends the deck's landing.
extern int32_t carrier_data_landing_reset;

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).


// The stage of the autoland film sequence.
extern int32_t cool_movie_sequence_stage;



} // namespace skarn
