// source/avionics/cockpit.h
#pragma once
#include <cstdint>

namespace skarn {

// The cockpit's resolution row 0-4 (the cockpit pictures and bitmap lists of one display size).
constexpr int32_t cockpit_modes = 5;
extern int32_t cockpit_mode;
void set_cockpit_mode(int32_t mode);

extern int32_t disable_pnvs_blinding;   // 1: the night-vision sight does not blind
extern int32_t extended_talkdown;

// The virtual cockpit's parts the player shows.
extern int32_t vcockpit_hud_on, vcockpit_lddi_on, vcockpit_rddi_on, vcockpit_ufc_on, vcockpit_ifei_on,
    vcockpit_mpcd_on, vcockpit_ahorizon_on, vcockpit_compass_on;
extern int32_t vcockpit_invert_mouse;

} // namespace skarn
