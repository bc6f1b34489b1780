// source/avionics/mfd/gmapping.cpp
#include "source/avionics/mfd/gmapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/models/model.h"
#include "source/radar/agradar.h"
#include "source/radar/scanvol.h"

namespace skarn {

// Paints a synthetic ground radar picture from the terrain and copies it in green to the screen.
// In a drawn frame scan_ground_mapping_radar checks the geometry, show_radar_scan turns the swept
// angle into beams, update_scan_beam writes brightness into the two byte buffers, and
// copy_radar_image shows and fades a window of one of them. These steps share the geometry
// globals, which come from the cockpit multiplier or from the 140-pixel texture. The geometry must
// be set before painting, and a picture whose side exceeds the allocated side is neither painted
// nor copied.
uint8_t* vradar;
uint8_t* radintensity;
int32_t gmapping_radar_size;
int32_t gmapping_radar_half_size;
int32_t gmapping_radar_length2d;
float gmapping_radar_reclength2d;
int32_t gmapping_radar_minx, gmapping_radar_maxx, gmapping_radar_miny, gmapping_radar_maxy;
int32_t gmapping_last_scan_azimuth;

// The side the buffers were allocated for: never under the texture's 140.
static int32_t gmapping_buffer_side;
// The multiplier the geometry was computed for, and whether the virtual cockpit's is in use.
static float gmapping_geometry_multiplier;
// While set, scan_ground_mapping_radar ignores a changed multiplier, so the texture geometry stays
// until the multiplier's is set again.
static bool gmapping_fudged;

static constexpr int32_t texture_side = 140;

static void free_gmapping_buffers()
{
    std::free(vradar);
    std::free(radintensity);
    vradar = radintensity = nullptr;
    gmapping_buffer_side = 0;
}

static void zero_gmapping_buffers()
{
    if (!vradar || !radintensity)
        return;
    const size_t bytes = static_cast<size_t>(gmapping_buffer_side) * static_cast<size_t>(gmapping_buffer_side);
    std::memset(vradar, 0, bytes);
    std::memset(radintensity, 0, bytes);
}

// Both buffers at least side x side bytes, reallocated when a larger cockpit needs more.
static void size_gmapping_buffers(int32_t side)
{
    // Buffers grow but do not shrink: a side of 280 needs 78400 bytes apiece, and a later side of
    // 140 keeps them. Callers clear them, since kept buffers still hold the old picture.
    const int32_t needed = std::max(side, texture_side);
    if (vradar && radintensity && gmapping_buffer_side >= needed)
        return;
    free_gmapping_buffers();
    const size_t bytes = static_cast<size_t>(needed) * static_cast<size_t>(needed);
    vradar = static_cast<uint8_t*>(std::calloc(bytes, 1));
    radintensity = static_cast<uint8_t*>(std::calloc(bytes, 1));
    // One failed allocation drops the other too, so the buffers exist as a pair or not at all.
    if (!vradar || !radintensity) {
        free_gmapping_buffers();
        return;
    }
    gmapping_buffer_side = needed;
}

// The multiplier's geometry: [v x multiplier] of the 640 x 480 values.
static void set_gmapping_geometry_from_multiplier()
{
    // With a multiplier of 1 the side is 140, the beam 100 pixels, and the shown window columns 19
    // to 118 and rows 39 to 139, as both maxima are exclusive.
    gmapping_radar_size = cockpit_scaled(140);
    gmapping_radar_half_size = gmapping_radar_size / 2;
    // At least 1, because the reciprocal below and the step lengths in update_scan_beam divide by
    // it.
    gmapping_radar_length2d = std::max(cockpit_scaled(100), 1);
    gmapping_radar_reclength2d = 1.0f / static_cast<float>(gmapping_radar_length2d);
    gmapping_radar_minx = cockpit_scaled(19);
    gmapping_radar_maxx = cockpit_scaled(119);
    gmapping_radar_miny = cockpit_scaled(39);
    gmapping_radar_maxy = cockpit_scaled(140);
    gmapping_geometry_multiplier = cockpit_multiplier;
    gmapping_fudged = false;
    size_gmapping_buffers(gmapping_radar_size);
}

void initialise_gmapping_radar()
{
    note_call("initialise_gmapping_radar");
    static int32_t exit_registered;
    set_gmapping_geometry_from_multiplier();
    clear_gmapping_radar_buffer();
    if (!exit_registered)
        register_exit(deinitialise_gmapping_radar);
    exit_registered = 1;
}

void deinitialise_gmapping_radar()
{
    free_gmapping_buffers();
}

void clear_gmapping_radar_buffer()
{
    note_call("clear_gmapping_radar_buffer");
    zero_gmapping_buffers();
}

void fudge_gmapping_radar_for_virtual_cockpit()
{
    note_call("fudge_gmapping_radar_for_virtual_cockpit");
    // The radar page insets the texture's 140 pixels by [20 x multiplier] on every side, as it
    // does the cockpit's display: the beam spans that inner area.
    const int32_t length = std::max(texture_side - 2 * cockpit_scaled(20), 1);
    // A multiplier of 1 gives length 100 and the same window as the cockpit's. A multiplier of 2
    // gives length 60, columns 39 to 98 and rows 79 to 139.
    gmapping_radar_size = texture_side;
    gmapping_radar_half_size = texture_side / 2;
    gmapping_radar_length2d = length;
    gmapping_radar_reclength2d = 1.0f / static_cast<float>(length);
    gmapping_radar_minx = gmapping_radar_half_size - length / 2 - 1;
    gmapping_radar_maxx = gmapping_radar_half_size + length / 2 - 1;
    gmapping_radar_miny = texture_side - 1 - length;
    gmapping_radar_maxy = texture_side;
    gmapping_fudged = true;
    size_gmapping_buffers(texture_side);
    zero_gmapping_buffers();
}

void unfudge_gmapping_radar_for_virtual_cockpit()
{
    note_call("unfudge_gmapping_radar_for_virtual_cockpit");
    set_gmapping_geometry_from_multiplier();
    zero_gmapping_buffers();
}

// ---- Painting -----------------------------------------------------------------------------------

void update_scan_beam(double azimuth_degrees, double range)
{
    if (!model_vp || !vradar || !radintensity)
        return;
    const int32_t side = gmapping_radar_size;
    if (side <= 0 || side > gmapping_buffer_side)
        return;
    const int32_t steps = gmapping_radar_length2d;
    // The picture turns with the whole-degree heading.
    const double heading = static_cast<double>(model_heading / static_cast<int32_t>(angle_per_degree));
    // Ground samples follow h, which includes the heading, while pixels follow a, which does not;
    // that puts the heading at the top. Heading 90 with azimuth 0 samples towards +x but paints
    // straight up.
    const double h = (heading + azimuth_degrees) * std::numbers::pi / 180.0;
    const double a = azimuth_degrees * std::numbers::pi / 180.0;
    const double step_x = range * std::sin(h) / steps, step_y = range * std::cos(h) / steps;
    const double step_u = std::sin(a), step_v = -std::cos(a);
    const int32_t from[3] = {model_vp->x, model_vp->y, model_vp->z};
    double wx = from[0], wy = from[1];
    // v starts one row below the picture, so the first step of a beam straight ahead lands on the
    // bottom row, 139 of 140.
    double u = gmapping_radar_half_size, v = side;
    int32_t previous = from[2];
    int32_t lit = 0;
    for (int32_t i = 0; i < steps; i++) {
        wx += step_x;
        wy += step_y;
        u += step_u;
        v += step_v;
        if (!(u >= 0.0 && u < side && v >= 0.0 && v < side))
            continue;
        const int32_t px = static_cast<int32_t>(wx), py = static_cast<int32_t>(wy);
        const int32_t e = get_terrain_elevation(px, py);
        const int32_t to[3] = {px, py, e};
        int32_t unused[3];
        int32_t value;
        if (terrain_weighted_los_clear_position(from, to, unused, 4)) {
            // Visible ground: a nonzero surface type paints 1, zero elevation 70 to 101, ground
            // lower than the previous height 150 to 213, level or rising ground 190 to 253. The
            // low bits of position or height vary the shade, and the sums stay within a byte.
            if (get_surface_type(px, py) != 0)
                value = 1;
            else if (e == 0)
                value = 70 + (px & 31);
            else if (e < previous)
                value = 150 + (e & 63);
            else
                value = 190 + (e & 63);
            lit = 1;
            previous = e;
        } else if (!lit) {
            value = 1;      // radar shadow
        } else {
            // The first hidden step past a crest catches the beam's edge.
            value = 255;
            const int32_t e2 = get_terrain_elevation(px, py);
            // Hidden ground lower than the last height ends the bright edge, and later hidden
            // steps paint 1 until ground is visible again. After a visible 500, a hidden 480
            // paints 255 and clears lit; a hidden 520 would paint 255 and keep it set.
            if (e2 < previous)
                lit = 0;
            previous = e2;
        }
        const size_t index = static_cast<size_t>(static_cast<int32_t>(v)) * side + static_cast<int32_t>(u);
        vradar[index] = static_cast<uint8_t>(value);
        radintensity[index] = static_cast<uint8_t>(value);
    }
}

void show_radar_scan()
{
    const int32_t beam = ground_radar_data.beam_azimuth;
    const double range = static_cast<double>(ground_radar_data.range_nm) * world_units_per_nm;
    // The unsigned subtraction wraps and the signed result takes the shorter way round. Beams run
    // from the current azimuth back towards the last one, which is left out when reached exactly:
    // a 2-degree sweep is 3 steps and paints 3 beams. An unmoved beam paints nothing.
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(gmapping_last_scan_azimuth) - static_cast<uint32_t>(beam));
    uint32_t c = static_cast<uint32_t>(beam);
    // Read as signed, so 0xC0000000 becomes -90 degrees, not 270.
    auto degrees = [](uint32_t angle) { return static_cast<int32_t>(angle) * 360.0 / 4294967296.0; };
    if (d > 0) {
        while (d > 0) {
            update_scan_beam(degrees(c), range);
            c += gmapping_beam_step;
            d -= gmapping_beam_step;
        }
    } else {
        while (d < 0) {
            update_scan_beam(degrees(c), range);
            c -= gmapping_beam_step;
            d += gmapping_beam_step;
        }
    }
    gmapping_last_scan_azimuth = beam;
}

// ---- Copies -------------------------------------------------------------------------------------

enum gmapping_pixel_format { gmapping_565, gmapping_555, gmapping_texture_1555 };

// Outside the picture reads as 0, so copy_radar_image can sum neighbours at the edges without
// checks of its own.
static int32_t picture_value(const uint8_t* picture, int32_t side, int32_t row, int32_t column)
{
    if (row < 0 || row >= side || column < 0 || column >= side)
        return 0;
    return picture[static_cast<size_t>(row) * side + column];
}

// The shown window of the picture onto the active screen from the area's corner, clipped to the
// area and the screen; every pixel of the window fades whether it is shown or not.
static void copy_radar_image(const mfd_viewport& area, gmapping_pixel_format format)
{
    const int32_t side = gmapping_radar_size;
    if (!radintensity || side <= 0 || side > gmapping_buffer_side || !screen_buffer)
        return;
    const int32_t pitch = screen_width + screen_modulo;
    const int32_t left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int32_t right = std::min(area.x + area.width, screen_width);
    const int32_t bottom = std::min(area.y + area.height, screen_height);
    uint16_t background;
    int32_t shift;
    uint16_t alpha = 0;
    // The shift fits the sum of four bytes, at most 1020, to the green field: 1020 >> 4 is 63 for
    // six bits, 1020 >> 5 is 31 for five.
    switch (format) {
    case gmapping_565:
        background = GetRGBColour(0, 8, 0);
        shift = 4;
        break;
    case gmapping_555:
        background = GetRGBColour(0, 8, 0);
        shift = 5;
        break;
    default:
        alpha = 0x8000;
        background = static_cast<uint16_t>(alpha | (8 >> 3) << 5);
        shift = 5;
        break;
    }
    const int32_t rows = std::min(gmapping_radar_maxy, side), columns = std::min(gmapping_radar_maxx, side);
    for (int32_t r = std::max(gmapping_radar_miny, 0); r < rows; r++) {
        const int32_t sy = area.y + (r - gmapping_radar_miny);
        for (int32_t c = std::max(gmapping_radar_minx, 0); c < columns; c++) {
            const int32_t sx = area.x + (c - gmapping_radar_minx);
            // The pixel is summed with those above, right and below. Fading happens in place in
            // the same pass, so inside the window the one above has already faded this frame and
            // the other two have not.
            const int32_t s = picture_value(radintensity, side, r, c) + picture_value(radintensity, side, r - 1, c) +
                              picture_value(radintensity, side, r, c + 1) +
                              picture_value(radintensity, side, r + 1, c);
            if (sx >= left && sx < right && sy >= top && sy < bottom) {
                const int32_t g = s >> shift;
                screen_buffer[static_cast<size_t>(sy) * pitch + sx] =
                    g ? static_cast<uint16_t>(alpha | g << 5) : background;
            }
            uint8_t& shown = radintensity[static_cast<size_t>(r) * side + c];
            // Truncation makes a nonzero value drop by at least 1, so the picture does reach 0:
            // 255 becomes 248, and 1 becomes 0.
            shown = static_cast<uint8_t>(shown * 0.975);
        }
    }
}

void display_radar_image(const mfd_viewport& area)
{
    copy_radar_image(area, GetRGBColour(0, 255, 0) == 0x07E0 ? gmapping_565 : gmapping_555);
}

void display_radar_image_in_texture(const mfd_viewport& area)
{
    copy_radar_image(area, gmapping_texture_1555);
}

void scan_ground_mapping_radar(const mfd_viewport& area)
{
    if (!cockpit_visible || gmapping_radar_draw_terrain != 1)
        return;
    // Not set up yet, or a cockpit resolution chosen since the geometry was computed.
    if (!vradar || (!gmapping_fudged && gmapping_geometry_multiplier != cockpit_multiplier)) {
        // If allocation fails, vradar is still null and this is tried again on the next frame,
        // while painting and copying return early.
        set_gmapping_geometry_from_multiplier();
        zero_gmapping_buffers();
    }
    show_radar_scan();
    if (view_mode == 21)
        display_radar_image_in_texture(area);
    else
        display_radar_image(area);
}

} // namespace skarn
