// source/avionics/mfd/agradar_page.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfddraw.h"

namespace skarn {

// ---- The air-to-ground radar page ---------------------------------------------------------------
// Least form until the page is built: the MENU key alone, the frame's text, an empty scope.
extern mfd_key_set mfd_ag_button_set;

void initialise_ag_radar_mfd();
void draw_ag_radar_key_set(int32_t side);
void draw_ag_radar_text();
void draw_ag_radar_symbology(const mfd_viewport& area);

// The ground-mapping picture: notes its call (source/calllog.h).
void clear_gmapping_radar_buffer();

} // namespace skarn
