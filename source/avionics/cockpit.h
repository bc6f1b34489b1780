// source/avionics/cockpit.h
#pragma once
#include <cstdint>

// The cockpit pictures and the panoramic cockpit, for their callers.
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/vchead.h"
#include "source/avionics/lights.h"
#include "source/avionics/dials.h"
#include "source/avionics/switches.h"

namespace skarn {

// The cockpit's resolution row 0-4 (the cockpit pictures and bitmap lists of one display size).
constexpr int32_t cockpit_modes = cockpit_resolution_rows;
extern int32_t cockpit_mode;
void set_cockpit_mode(int32_t mode);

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

// The stage of the autoland film sequence.
extern int32_t cool_movie_sequence_stage;

} // namespace skarn
