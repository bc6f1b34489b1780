// bench/device_frames.h
// The device benchmarks' frames at 800 x 600: quads laid five deep over the whole target in one of
// four fills, drawn on a device of their own or on the game's.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/device3d.h"

namespace device_frames {

using namespace platform;

constexpr int width = 800, height = 600, overdraw = 5;

enum class fill { flat, gouraud, textured, textured_blended_fogged };

// The 64 x 64 4-4-4-4 texture the frames are drawn with, on whatever device there is.
inline texture_id create_bench_texture()
{
    texture_id texture = 0;
    create_texture(64, 64, texture_pixel_format(texture_format::a4r4g4b4), &texture);
    texture_lock lock;
    lock_texture(texture, &lock);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lock.memory) + y * lock.pitch)[x] =
                static_cast<uint16_t>(0xC000 | ((x ^ y) & 15) << 8 | (x & 15) << 4 | (y & 15));
        }
    }
    unlock_texture(texture);
    return texture;
}

// One device on an 800 x 600 target with a 64 x 64 bilinear texture; frames set their own states.
struct bench_device {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    texture_id texture = 0;

    explicit bench_device(int threads)
    {
        set_device_threads(threads);
        colour_target c = {colour.data(), width * 2, width, height};
        depth_target d = {depth.data(), width * 4, width, height};
        create_device(hal_device_guid, c, &d);
        texture = create_bench_texture();
    }
    ~bench_device()
    {
        release_device();
        release_texture(texture);
        set_device_threads(1);
    }
};

// The quads of a frame: columns x rows cells over the target in each of the five layers, so
// that every frame shades the same 2.4 million pixels however many triangles it takes.
struct bench_frame {
    fill kind;
    std::vector<tl_vertex> quads;

    bench_frame(fill f, int columns, int rows) : kind(f)
    {
        const float cell_w = static_cast<float>(width) / columns, cell_h = static_cast<float>(height) / rows;
        // Nearer layers later, so that every layer passes the depth test and is shaded.
        for (int layer = 0; layer < overdraw; ++layer) {
            float z = 0.1f + 0.15f * layer;
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < columns; ++i) {
                    auto v = [&](int di, int dj, uint32_t diffuse) {
                        float x = cell_w * static_cast<float>(i + di), y = cell_h * static_cast<float>(j + dj);
                        float rhw = 0.5f + 0.001f * y;
                        auto fog = static_cast<uint32_t>(255 - static_cast<int>(x) * 200 / width);
                        return tl_vertex{x, y, z, rhw, diffuse, fog << 24, x / 25.0f, y / 25.0f};
                    };
                    tl_vertex a = v(0, 0, 0xC0FF8040), b = v(1, 0, 0xC040FF80);
                    tl_vertex c = v(1, 1, 0xC08040FF), d = v(0, 1, 0xC0FFFFFF);
                    quads.insert(quads.end(), {a, b, c, a, c, d});
                }
            }
        }
    }
    void states(texture_id texture) const
    {
        set_render_state(render_state_z_enable, 1);
        set_render_state(render_state_z_func, compare_greater_equal);
        set_render_state(render_state_cull_mode, cull_counter_clockwise);
        set_render_state(render_state_alpha_test_enable, 1);
        set_render_state(render_state_alpha_func, compare_greater);
        set_render_state(render_state_source_blend, blend_source_alpha);
        set_render_state(render_state_dest_blend, blend_inverse_source_alpha);
        set_render_state(render_state_shade_mode, kind == fill::flat ? shade_flat : shade_gouraud);
        bool effects = kind == fill::textured_blended_fogged;
        set_render_state(render_state_alpha_blend_enable, effects);
        set_render_state(render_state_fog_enable, effects);
        set_render_state(render_state_fog_colour, 0xFF8090A0);
        set_render_state(render_state_z_write_enable, effects ? 0 : 1);
        set_texture_stage_state(0, stage_state_mag_filter, filter_linear);
        set_texture_stage_state(0, stage_state_min_filter, filter_linear);
        bool textured = kind == fill::textured || effects;
        set_texture(0, textured ? texture : 0);
    }
    void draw(const bench_device& device) const { draw(device.texture); }
    void draw(texture_id texture) const
    {
        states(texture);
        clear(0, nullptr, clear_z_buffer, 0, 0.0f);
        begin_scene();
        draw_primitive(primitive_triangle_list, tl_vertex_format, quads.data(), static_cast<int32_t>(quads.size()),
                       draw_do_not_clip);
        end_scene();
    }
};

// The frames of 50 x 50 pixel cells (1,920 triangles) and of 16 x 15 (20,000 triangles).
constexpr int large_columns = 16, large_rows = 12;
constexpr int small_columns = 50, small_rows = 40;

} // namespace device_frames
