// library/3dvisual/map2d.h
#pragma once
#include <cstdint>

namespace skarn {

// The 2D terrain map's drawing style: 1 the new style, which the front end chooses before it
// builds the menus.
extern int32_t use_new_2d_map;

} // namespace skarn
