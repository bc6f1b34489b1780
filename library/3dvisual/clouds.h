// library/3dvisual/clouds.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/clip3d.h"

namespace skarn {

// The sky dome and the cloud layer are one grid of rays cast from the eye through the screen
// onto a flattened dome around it: 13 rows from the top-right corner ray down to the
// bottom-right one, 11 columns across to the left, drawn as 12 x 10 screen-space quads.
constexpr int32_t cloud_grid_rows = 13;
constexpr int32_t cloud_grid_columns = 11;
// Horizontal radius of the dome in world units; its vertical semi-axis is this x OOSphereSquash.
constexpr double cloud_dome_radius = 2097152.0;
// The cloud texture moves with the eye once per this many world units (four sectors).
constexpr double cloud_texture_travel = 16777215.0;

// ---- Layer, dome and colours ----------------------------------------------------------------

extern float lowerlayer, upperlayer, layerdiff, midlayer, halflayerdiff;  // world units
extern double SphereSquash, OOSphereSquash, TextureScale;
extern int32_t abovesky;                    // 1 while the eye is above the cloud top

// 0..255 scale: the sky's horizon colour and overhead minus horizon; the cloud underside minus
// the clouds at the horizon, and the cloud tops minus the tops at the horizon.
extern float sky_bottom_r, sky_bottom_g, sky_bottom_b;
extern float sky_colour_diff_r, sky_colour_diff_g, sky_colour_diff_b;
extern float cloud_diff_r, cloud_diff_g, cloud_diff_b;
extern float cloud_diff_above_r, cloud_diff_above_g, cloud_diff_above_b;

// ---- Rays and grid ----------------------------------------------------------------------------

extern double pos[3];
extern double ViewRays[4][3];       // top right, bottom right, top left, bottom left; eye axes
extern double ViewRaysOut[4][3];    // the same in world axes, made safe by MakeSafeBeams
extern int32_t OutCode[4];
extern int32_t GlobalOutCode;       // 1 when a corner looks onto the layer's side of the horizon
extern double Beams[cloud_grid_rows][cloud_grid_columns][3];        // height squashed
extern double Intersects[cloud_grid_rows][cloud_grid_columns][3];   // the same normalised
extern vertex_record clvert[cloud_grid_rows][cloud_grid_columns];
extern uint32_t skycol[cloud_grid_rows][cloud_grid_columns];        // ARGB

// ---- Cloud textures ------------------------------------------------------------------------

extern int32_t cloud_texture_index;     // stash slot of cloud picture 0
extern int32_t cloud_texture;           // the slot drawn
extern int32_t cloud_thickness;         // as the weather chose it; nothing reads it
extern int32_t cloud_textures_loaded;   // 1 once the five pictures are in the stash

// Reads "3ddata\clouds\clouds.dta" and adds the five cloud pictures to the texture device's
// stash in consecutive slots; 0 and nothing loaded when the file does not exist.
int32_t load_cloud_textures();
void set_metfx_cloud(int32_t n);

// ---- The layer ------------------------------------------------------------------------------

void set_sky_parameters(const visual_configuration_record* configuration);
void set_sky_colours(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2);
void ChangeSkyHeight(double squash);
void ChangeTextureScale(double scale);
float OneOverSqrt(float x);

int32_t MakeSafeBeams(double ray[3]);
void MakeViewPointRays(const viewpoint* eye);
void MakeInterRays();
void RasteriseScreen();
void RasteriseBlueSky();

// The cloud layer, and the sky dome under everything else of the frame.
void DisplayNewSky(const viewpoint* eye);
void DisplayBlueSky(const viewpoint* eye);

// The frame driver's calls with the clouds flag set: the layer before the terrain while the eye
// is below the cloud base, after the objects otherwise.
void do_pre_terrain_cloud_check(const viewpoint* eye);
void do_post_terrain_cloud_check(const viewpoint* eye);

// What is left of an older cloud drawer: both draw nothing.
void draw_clouds();
object_buffer_entry* draw_cloud_object(object_buffer_entry* entry);

} // namespace skarn
