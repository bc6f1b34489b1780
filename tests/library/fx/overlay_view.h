// tests/library/fx/overlay_view.h
// The game's display with its textures and colour tables, the engine started with nothing to
// load and one frame drawn, as the overlays find the device after a frame; and the device's
// pixel arithmetic in the open, to work out what a blended overlay must leave.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/device_view.h"
#include "tests/support/display_setup.h"

namespace overlay_test {

struct rgb {
    int32_t r, g, b;
};

// A 5-6-5 pixel widened as the device widens its destination: the top bits repeated.
inline rgb widened(uint16_t p)
{
    int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

inline uint16_t packed(rgb c)
{
    return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

// The product of two 0..255 values and the blend of source over destination by a 0..255 alpha,
// as the device forms them.
inline int32_t mul8(int32_t a, int32_t b)
{
    return (a * b + 255) >> 8;
}

inline rgb blend(rgb source, rgb dest, int32_t alpha)
{
    int32_t w = alpha + (alpha >> 7);
    auto mix = [w](int32_t s, int32_t d) { return (s * w + d * (256 - w)) >> 8; };
    return {mix(source.r, dest.r), mix(source.g, dest.g), mix(source.b, dest.b)};
}

// An ARGB diffuse colour over a texel (alpha 255), then over the destination.
inline uint16_t textured_result(uint32_t diffuse, rgb texel, uint16_t dest)
{
    rgb c = {mul8(texel.r, diffuse >> 16 & 255), mul8(texel.g, diffuse >> 8 & 255), mul8(texel.b, diffuse & 255)};
    return packed(blend(c, widened(dest), mul8(255, static_cast<int32_t>(diffuse >> 24))));
}

inline int32_t field_distance(uint16_t a, uint16_t b)
{
    return std::max({std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                      std::abs((a & 31) - (b & 31))});
}

// A stash texture's texels, widened, row by row; empty when it cannot be read.
struct texels {
    int32_t width = 0, height = 0;
    std::vector<rgb> t;
    const rgb& at(int32_t x, int32_t y, bool wrap) const
    {
        if (wrap) {
            x = ((x % width) + width) % width;
            y = ((y % height) + height) % height;
        } else {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
        }
        return t[static_cast<size_t>(y) * width + x];
    }
};

inline texels read_texels(int32_t slot)
{
    texels out;
    skarn::TextureStash* stash = skarn::DDGetTexTextures();
    if (!stash || slot < 0 || slot >= stash->capacity)
        return out;
    platform::texture_lock lock{};
    if (platform::lock_texture(stash->slots[slot].texture_in_use, &lock) != platform::device_ok)
        return out;
    if (lock.format == platform::texture_format::r5g6b5) {
        out.width = lock.width;
        out.height = lock.height;
        for (int32_t y = 0; y < lock.height; y++)
            for (int32_t x = 0; x < lock.width; x++)
                out.t.push_back(widened(reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(lock.memory) +
                                                                          y * lock.pitch)[x]));
    }
    platform::unlock_texture(stash->slots[slot].texture_in_use);
    return out;
}

// Texture coordinates over the screen rectangle, affine from its first, second and fourth corners.
struct uv_map {
    double u0, v0, du_dx, dv_dx, du_dy, dv_dy;
};

struct check_counts {
    int32_t exact = 0, bounded = 0, wrong = 0;     // fields checked each way; pixels wrong
};

// Every pixel of the frame against the textured overlay over the background. Each field is
// exact where the texels the filter reaches give it one value, and lies between the results of
// the darkest and the brightest of them elsewhere.
inline check_counts check_textured(const std::vector<uint16_t>& frame, const std::vector<uint16_t>& background,
                                   int32_t width, int32_t height, uint32_t diffuse, const texels& tex, uv_map m,
                                   bool wrap)
{
    check_counts n;
    // The filter's two texels a side, and their neighbour where the sample lies within a tenth
    // of a texel of the next pair.
    auto reach = [](double t, int32_t* first, int32_t* last) {
        *first = static_cast<int32_t>(std::floor(t - 0.1));
        *last = static_cast<int32_t>(std::floor(t + 0.1)) + 1;
    };
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            double u = m.u0 + m.du_dx * (x + 0.5) + m.du_dy * (y + 0.5);
            double v = m.v0 + m.dv_dx * (x + 0.5) + m.dv_dy * (y + 0.5);
            int32_t x0, x1, y0, y1;
            reach(u * tex.width - 0.5, &x0, &x1);
            reach(v * tex.height - 0.5, &y0, &y1);
            rgb lo = {255, 255, 255}, hi = {0, 0, 0};
            for (int32_t j = y0; j <= y1; j++)
                for (int32_t i = x0; i <= x1; i++) {
                    const rgb& t = tex.at(i, j, wrap);
                    lo = {std::min(lo.r, t.r), std::min(lo.g, t.g), std::min(lo.b, t.b)};
                    hi = {std::max(hi.r, t.r), std::max(hi.g, t.g), std::max(hi.b, t.b)};
                }
            size_t at = static_cast<size_t>(y) * width + x;
            uint16_t got = frame[at];
            uint16_t low = textured_result(diffuse, lo, background[at]);
            uint16_t high = textured_result(diffuse, hi, background[at]);
            bool ok = true;
            const int32_t shifts[3] = {11, 5, 0}, masks[3] = {31, 63, 31};
            for (int f = 0; f < 3; f++) {
                int32_t g = got >> shifts[f] & masks[f], a = low >> shifts[f] & masks[f], b = high >> shifts[f] & masks[f];
                if (a == b) {
                    ok = ok && g == a;
                    n.exact++;
                } else {
                    ok = ok && g >= std::min(a, b) && g <= std::max(a, b);
                    n.bounded++;
                }
            }
            if (!ok && n.wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got << " not " << low << ".." << high;
        }
    return n;
}

// The display as the game has it after one frame of an empty world: 640 x 480, the 3D viewport
// over it, every overlay texture loaded.
struct overlay_view : testing::Test {
    skarn::visual_initialisation_record record{};
    skarn::viewpoint eye{};
    int32_t width = 0, height = 0;

    void SetUp() override
    {
        skarn::initialise_maths_library();
        test_support::load_game_textures();
        skarn::create_conv_table();
        skarn::create_lighting_trunks();
        width = skarn::DDGet_Width();
        height = skarn::DDGet_Height();
        skarn::set_3d_viewport(0, 0, width, height);
        skarn::initialise_3d_visual(&record);
        eye.x = 0x8000000;
        eye.y = 0x8000000;
        eye.z = 2000 * 256;
        skarn::mat_identity_3x3(eye.matrix);
        skarn::draw_3d_visual(&eye);
    }

    // Eight vertical bands of colour, depth cleared to the far end.
    std::vector<uint16_t> paint_background()
    {
        static const uint32_t colours[8] = {0xFF000000, 0xFFFFFFFF, 0xFF2080C0, 0xFFC04020,
                                            0xFF808080, 0xFF10F010, 0xFFF0E060, 0xFF4000A0};
        platform::begin_scene();
        for (int32_t i = 0; i < 8; i++) {
            platform::clear_rect r = {i * width / 8, 0, (i + 1) * width / 8, height};
            platform::clear(1, &r, platform::clear_target | platform::clear_z_buffer, colours[i], 0.0f);
        }
        platform::end_scene();
        return read_frame();
    }

    std::vector<uint16_t> read_frame() const
    {
        std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                frame[static_cast<size_t>(y) * width + x] = platform::read_target_pixel(x, y);
        return frame;
    }

    std::vector<uint16_t> read_and_save(const std::string& name) const
    {
        bool saved = false;
        std::vector<uint16_t> frame = test_support::read_and_save_target(width, height, name, &saved);
        EXPECT_TRUE(saved) << name;
        return frame;
    }

    static uint32_t state(uint32_t s)
    {
        uint32_t v = 0xDEADu;
        platform::get_render_state(s, &v);
        return v;
    }
};

} // namespace overlay_test
