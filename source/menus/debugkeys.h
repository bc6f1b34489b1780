// source/menus/debugkeys.h
#pragma once

namespace skarn {

// Alt+Backspace writes a screen shot; the drone views' keys come with the drone views.
void register_debug_keys();

} // namespace skarn
