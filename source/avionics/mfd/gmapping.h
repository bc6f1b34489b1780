// source/avionics/mfd/gmapping.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"      // mfd_viewport

namespace skarn {

// ---- The ground-mapping picture -----------------------------------------------------------------
// The MAP mode's synthetic radar picture: each frame the beam's sweep since the last frame is
// painted from the terrain into a square byte picture (side x side, bottom centre under the
// aircraft, heading up), which is copied onto the radar page's inner area in green and fades by
// 2.5 % a drawn frame. Two buffers: vradar keeps what was painted, radintensity what is shown.

extern uint8_t* vradar;
extern uint8_t* radintensity;
// The geometry in use: the multiplier's, or the virtual cockpit's 140-pixel texture while fudged.
extern int32_t gmapping_radar_size;         // the picture's side
extern int32_t gmapping_radar_half_size;
extern int32_t gmapping_radar_length2d;     // the beam's length in pixels (the inner area's side)
extern float gmapping_radar_reclength2d;
extern int32_t gmapping_radar_minx, gmapping_radar_maxx, gmapping_radar_miny, gmapping_radar_maxy;
// The beam azimuth (binary angle, relative to the heading) the picture has been painted up to.
extern int32_t gmapping_last_scan_azimuth;

// Program start: the geometry of the cockpit resolution, both buffers allocated and cleared, the
// exit handler that frees them registered.
void initialise_gmapping_radar();
void deinitialise_gmapping_radar();
// Both buffers zeroed (also when MAP is selected).
void clear_gmapping_radar_buffer();
// The virtual cockpit's display texture, and back to the multiplier's geometry; both clear the
// picture, whose row pitch changes.
void fudge_gmapping_radar_for_virtual_cockpit();
void unfudge_gmapping_radar_for_virtual_cockpit();

// Each drawn frame in MAP, with the radar page's inner area: paints and copies the picture while
// the cockpit is shown and the terrain is drawn (TER).
void scan_ground_mapping_radar(const mfd_viewport& area);
// The strip swept since the last frame, in beams 2/3 degree apart.
void show_radar_scan();
// One beam at an azimuth in degrees relative to the heading, reaching the range (world units).
void update_scan_beam(double azimuth_degrees, double range);
// The picture onto the active screen with the display's pixels, its window's top-left at the
// area's corner, clipped to the area and the screen; and the same in the texture's 1-5-5-5.
void display_radar_image(const mfd_viewport& area);
void display_radar_image_in_texture(const mfd_viewport& area);

// The beam's 2/3-degree step (binary angle).
constexpr int32_t gmapping_beam_step = 0x795CEB;

} // namespace skarn
