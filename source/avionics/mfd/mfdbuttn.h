// source/avionics/mfd/mfdbuttn.h
#pragma once

namespace skarn {

// The DDIs' push buttons, pressed with the mouse or the HOTAS cursor.
// Stand-ins until they are built: each notes its call (source/calllog.h).
void initialise_mfd_button_system();
void scan_for_mouse_selected_mfd_button();
void scan_for_hotas_selected_mfd_button();

} // namespace skarn
