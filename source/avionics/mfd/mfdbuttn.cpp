// source/avionics/mfd/mfdbuttn.cpp
#include "source/avionics/mfd/mfdbuttn.h"

#include "source/calllog.h"

namespace skarn {

void initialise_mfd_button_system() { note_call("initialise_mfd_button_system"); }
void scan_for_mouse_selected_mfd_button() { note_call("scan_for_mouse_selected_mfd_button"); }
void scan_for_hotas_selected_mfd_button() { note_call("scan_for_hotas_selected_mfd_button"); }

} // namespace skarn
