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
void initialise_gmapping_radar() { note_call("initialise_gmapping_radar"); }

} // namespace skarn
