// tests/source/avionics/hud/cue_glass.h
// The weapon cues' tests: the HUD glass as draw_hud_display sets it (223 x 180 pixels for
// -16 .. 16 by -12.8 .. 12.8), the cockpit view's projection of the 640 x 480 panorama, and the
// player's aircraft at the given height, level and northbound.
#pragma once
#include <cstdint>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dview.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/support/raster_screen.h"

namespace cue_glass {

constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
constexpr uint16_t ink_colour = 0x07E0;

inline void set_up(skarn::viewpoint* aircraft, int32_t height)
{
    using namespace skarn;
    initialise_maths_library();
    initialise_weapon_data();
    set_2d_viewport_and_window(0, 0, 223, 180, hu(-16), hu(-12.8), hu(16), hu(12.8));
    set_2d_rotation(0);
    hud_colour = ink_colour;
    set_text_colour(ink_colour);
    small_hud_font = &rgb_3x5;
    large_hud_font = &rgb_5x9;
    set_text_font(small_hud_font);
    cockpit_display_values = {};
    cockpit_display_values.airspeed = 400;
    *aircraft = {};
    aircraft->x = 1 << 26;
    aircraft->y = 1 << 26;
    aircraft->z = height;
    mat_identity_3x3(aircraft->matrix);
    model_vp = aircraft;
    model = model_record{};
    for (int32_t i = 0; i < 3; i++)
        model.attitude_matrix[i][i] = 1.0;
    view_fov_scaler = 1.0;
    cockpit_multiplier = 1.0f;
    cockpit_screen_w = 640;
    cockpit_screen_h = 480;
    virtual_offset_x = 0;
    virtual_offset_y = 81;
    pilots_panoramic_cockpit_offset_x = 320;
    pilots_panoramic_cockpit_offset_y = 81;
    view_mode = 0;
    hud_viewport = hud_viewport_640;
    hud_flash_25_value = 1;
    current_target = {};
}

// Any pixel of the screen lit within r pixels of the HUD point.
inline bool lit_near(test_support::raster_screen& screen, double x, double y, int32_t r)
{
    int32_t sx, sy;
    skarn::transform_2d_point(hu(x), hu(y), &sx, &sy);
    for (int32_t py = sy - r; py <= sy + r; py++)
        for (int32_t px = sx - r; px <= sx + r; px++)
            if (px >= 0 && py >= 0 && px < screen.width && py < screen.height && screen.at(px, py))
                return true;
    return false;
}

} // namespace cue_glass
