// source/avionics/threat.h
#pragma once
#include <cstdint>

namespace skarn {

// The threat warning: the radars and missiles that threaten the player, by sector.
// Stand-ins until the warning is built: each notes its call (source/calllog.h) but the
// refresh, which runs twice a second.
struct target_handle;
// The HARM's threat list, cleared before each refresh of the sectors.
extern target_handle* harm_list;
void initialise_threat_warnings();
void update_threat_sector_list();
// Ticks to impact of the soonest missile on the player; 12,000 with none.
constexpr int32_t no_missile_time = 12000;
int32_t how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound();
// After every cockpit draw the missile lists are emptied.
void reset_missile_warning_counter();

// The panel's lamps, one bit each: 1 ECM, 2 surface radar lit, 3 infrared missile, 4 radar-guided
// missile, 5 airborne radar lit. Until the panel is drawn the lamps are only kept.
enum : uint8_t {
    threat_lamp_ecm = 1 << 1,
};
extern uint8_t thrt_warn_lights;

} // namespace skarn
