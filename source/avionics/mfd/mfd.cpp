// source/avionics/mfd/mfd.cpp
#include "source/avionics/mfd/mfd.h"

#include "source/calllog.h"

namespace skarn {

Flir flir_display;

void Flir__update(Flir* flir)
{
    (void)flir;
    note_call("Flir__update");
}

void draw_mfd_3d_displays() { note_call("draw_mfd_3d_displays"); }
void register_mfd_keys() { note_call("register_mfd_keys"); }
void deinitialise_mfds() { note_call("deinitialise_mfds"); }
int32_t mfd_sms_mode_lock;
void switch_mfd_sms_mode_lock(int32_t on) { mfd_sms_mode_lock = on ? 1 : 0; }
void initialise_gmapping_radar() { note_call("initialise_gmapping_radar"); }

int32_t pilot_lhs_mfd_mode, pilot_rhs_mfd_mode;
int32_t left_mfd_display_mode = 2, right_mfd_display_mode = 2;
int32_t moving_map_range;

void initialise_mfds()
{
    note_call("initialise_mfds");
    left_mfd_display_mode = right_mfd_display_mode = 2;
}
void draw_pilot_mfds() { note_call("draw_pilot_mfds"); }
void reset_mfd_3d_displays() { note_call("reset_mfd_3d_displays"); }

} // namespace skarn
