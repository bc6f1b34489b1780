// source/avionics/avionics.h
#pragma once
#include <cstdint>

namespace skarn {

// The avionics update and draw cycle, navigation aids and the in-flight mouse.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern int32_t target_track_mode;       // padlock view mode, 0 off
extern int32_t cursor_control_mfd;      // which display has the cursor, 0 none
extern int32_t autoland_on;
// The landing-weight cautions for a carrier and a field landing; raised by the cautions once
// they are built.
extern int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;

void initialise_avionics_systems();
void update_avionics_systems();
void draw_avionics_displays();
void register_avionics_keys();
void register_visual_detail_keys();
void tacan_beacon_list__clear();
void find_tacan_beacons_from_map_data_and_initialise_them();
void initialise_airfield_number();
void initialise_flight_plan_extents();
void compile_EWR_threats();
void reset_ingame_mouse();
void update_ingame_mouse();
void init_gforce_faders();
void deinit_gforce_faders();
void update_g_force_effects();
void draw_gforce_effects();
// The war zone's runway beacons, read when a zone is chosen.
void load_ils_data();

} // namespace skarn
