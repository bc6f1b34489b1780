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
void fudge_gmapping_radar_for_virtual_cockpit() { note_call("fudge_gmapping_radar_for_virtual_cockpit"); }
void unfudge_gmapping_radar_for_virtual_cockpit() { note_call("unfudge_gmapping_radar_for_virtual_cockpit"); }

} // namespace skarn
