// tests/library/fx/fx_fixture.h
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/direct3d/d3dscene.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "platform/device3d.h"
#include "tests/support/device_view.h"
#include "tests/support/display_setup.h"

namespace fx_test {

constexpr int32_t view_w = 640, view_h = 480;
// The eye over the middle of the map looking north: eye x is world x, depth world y, z world z
// (offsets from the eye).
constexpr int32_t eye_x = 0x08000000, eye_y = 0x08000000, eye_z = 0x00400000;

inline void place_eye()
{
    skarn::viewpoint eye{};
    eye.x = eye_x;
    eye.y = eye_y;
    eye.z = eye_z;
    skarn::mat_identity_3x3(eye.matrix);
    skarn::initialise_3d_viewpoint(&eye);
}

// The world position at an eye-space offset (x right, y ahead, z up).
inline void world_at(int32_t x, int32_t y, int32_t z, int32_t out[3])
{
    out[0] = eye_x + x;
    out[1] = eye_y + y;
    out[2] = eye_z + z;
}

// Screen place of an eye-space point as the view projects it, in doubles.
inline double screen_x(double x, double y)
{
    return view_w / 2.0 + view_w / 2.0 * x * skarn::view_fov_scaler / y;
}
inline double screen_y(double z, double y)
{
    return view_h / 2.0 - view_h / 2.0 * z * skarn::view_fov_scaler * (double(view_w) / view_h) / y;
}

// The game's display with the 3D viewport filling the back buffer, no fog, the eye placed, and
// the configuration as the frame driver starts with it. Without the game textures the effects
// draw in their vertex colours alone, so that their edges are sharp.
inline void set_up_effect_view(bool game_textures = false)
{
    skarn::initialise_maths_library();
    if (game_textures) {
        test_support::load_game_textures();
        skarn::set_3d_viewport(0, 0, view_w, view_h);
        for (uint32_t& s : skarn::current_state)
            s = skarn::render_state_unknown;
        skarn::lasttexture = 0;
    } else {
        test_support::set_up_3d_view(view_w, view_h);
    }
    skarn::fog_min = 0x7FFFFFFF;
    skarn::fog_convert = 0.0f;
    skarn::visual_configuration = skarn::default_visual_config;
    place_eye();
}

// A scene over a cleared target around the drawing, then its pixels, saved as a PNG.
template <typename Draw>
std::vector<uint16_t> draw_frame(const std::string& png, uint32_t clear_colour, Draw&& draw)
{
    EXPECT_EQ(skarn::D3DBeginScene(), 0);
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, clear_colour, 0.0f);
    platform::set_render_state(platform::render_state_dither_enable, 0);
    skarn::set_cached_state(platform::render_state_cull_mode, platform::cull_counter_clockwise);
    draw();
    skarn::D3DEndScene();
    bool saved = false;
    std::vector<uint16_t> frame = test_support::read_and_save_target(view_w, view_h, png, &saved);
    EXPECT_TRUE(saved) << png;
    return frame;
}

inline uint16_t pixel(const std::vector<uint16_t>& frame, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= view_w || y >= view_h)
        return 0;
    return frame[static_cast<size_t>(y) * view_w + x];
}

inline int32_t red(uint16_t p) { return p >> 11; }
inline int32_t green(uint16_t p) { return (p >> 5) & 63; }
inline int32_t blue(uint16_t p) { return p & 31; }
// Red, green and blue fields added: a measure of how bright a pixel is.
inline int32_t brightness(uint16_t p) { return red(p) + green(p) + blue(p); }

// The lit pixel (brightness above the threshold) farthest along a screen direction. The device
// samples a pixel at its integer coordinates.
struct extreme {
    int32_t x = -1, y = -1;
};
inline extreme farthest_lit(const std::vector<uint16_t>& frame, double dx, double dy, int32_t threshold)
{
    extreme best;
    double best_score = -1e30;
    for (int32_t y = 0; y < view_h; y++)
        for (int32_t x = 0; x < view_w; x++) {
            if (brightness(pixel(frame, x, y)) <= threshold)
                continue;
            double score = x * dx + y * dy;
            if (score > best_score) {
                best_score = score;
                best = {x, y};
            }
        }
    return best;
}

} // namespace fx_test
