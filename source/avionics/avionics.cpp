// source/avionics/avionics.cpp
#include "source/avionics/avionics.h"

#include "source/calllog.h"

namespace skarn {

int32_t carrier_landing_weight_warning_on, field_landing_weight_warning_on;

int32_t target_track_mode;
int32_t cursor_control_mfd;
int32_t autoland_on;

void initialise_avionics_systems() { note_call("initialise_avionics_systems"); }
void update_avionics_systems() { note_call("update_avionics_systems"); }
void draw_avionics_displays() { note_call("draw_avionics_displays"); }
void register_avionics_keys() { note_call("register_avionics_keys"); }
void register_visual_detail_keys() { note_call("register_visual_detail_keys"); }
void tacan_beacon_list__clear() { note_call("tacan_beacon_list__clear"); }
void find_tacan_beacons_from_map_data_and_initialise_them() { note_call("find_tacan_beacons_from_map_data_and_initialise_them"); }
void initialise_airfield_number() { note_call("initialise_airfield_number"); }
void initialise_flight_plan_extents() { note_call("initialise_flight_plan_extents"); }
void compile_EWR_threats() { note_call("compile_EWR_threats"); }
void reset_ingame_mouse() { note_call("reset_ingame_mouse"); }
void update_ingame_mouse() { note_call("update_ingame_mouse"); }
void init_gforce_faders() { note_call("init_gforce_faders"); }
void deinit_gforce_faders() { note_call("deinit_gforce_faders"); }
void update_g_force_effects() { note_call("update_g_force_effects"); }
void draw_gforce_effects() { note_call("draw_gforce_effects"); }
void load_ils_data() { note_call("load_ils_data"); }

} // namespace skarn
