// library/3dvisual/objview.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"

namespace skarn {

struct object_3d_instance;
struct ground_object_entry;

// ---- Reduced scenes for a small display -----------------------------------------------------------
// A whole scene in a cheap infrared style (features, nearby ground objects and the mobile objects
// around the eye; no terrain mesh, no sky) and single objects in isolation. Each clears the 3D
// viewport of the active screen first; the palette routine they clear with writes pixel value 0,
// so all of them clear to black. The single-object drawers open no scene: their caller does, as
// for draw_3d_object.

// The engine's second stored configuration: the defaults, but no smoke and flags 0x0002.
extern visual_configuration_record single_object_visual_config;
// 1 while the reduced scene visits a sector more than three from the eye's; read by nothing.
extern int32_t approx_sector;

// The infrared scene: 8 sectors of range, no shadows, the ground layer also in or above clouds.
void draw_mfd_infra_red_3d_visual(const viewpoint* eye, const visual_configuration_record* config);
// The reduced scene from the eye already made, inside a scene of its own.
void draw_3d_mfd_visual(const viewpoint* eye);
// The object alone, lit by the configuration's light.
void draw_single_mobile_object_infra_red_3d_visual(const viewpoint* eye, object_3d_instance* instance,
                                                   const visual_configuration_record* config);
// The ground object of sector (sx, sy) alone.
void draw_single_ground_object_infra_red_3d_visual(const viewpoint* eye, const ground_object_entry* entry,
                                                   int32_t sx, int32_t sy,
                                                   const visual_configuration_record* config);

} // namespace skarn
