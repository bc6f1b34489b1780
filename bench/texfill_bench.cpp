// bench/texfill_bench.cpp
// The perspective-correct software fill divides twice at every pixel. It is held against the
// textured span filler over the same outline, which steps its texture coordinates linearly and
// divides not at all: two 64-bit divisions a pixel may cost up to twenty times as much.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/ratio.h"
#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/poly3d.h"
#include "library/3dvisual/texfill.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"

using namespace skarn;

namespace {

struct fill_scene {
    std::vector<uint16_t> memory = std::vector<uint16_t>(640 * 480);
    screen_record* screen = assign_screen(640, 480, 0, memory.data());
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64);
    software_texture texture = {2, 0, nullptr};
    vertex_record square[4];
    vertex_record origin{}, u_end{}, v_end{};

    fill_scene()
    {
        initialise_maths_library();
        set_active_screen(screen);
        set_3d_viewport(0, 0, 640, 480);
        for (size_t i = 0; i < texels.size(); i++)
            texels[i] = static_cast<uint8_t>(i * 7);
        texture.texels = texels.data();
        // A receding square across the screen from row 60 to row 420, the texture in its plane.
        const int32_t corners[4][3] = {{-3000, 2000, 1125}, {3000, 2000, 1125}, {3000, 4000, -2250}, {-3000, 4000, -2250}};
        for (int i = 0; i < 4; i++) {
            square[i] = {};
            square[i].x = corners[i][0];
            square[i].y = corners[i][1];
            square[i].z = corners[i][2];
            square[i].next = i < 3 ? &square[i + 1] : nullptr;
        }
        origin.y = 2000;
        origin.z = 1125;
        u_end = origin;
        u_end.x = 700;
        v_end = origin;
        v_end.y = 2400;
        v_end.z = 450;
    }
    ~fill_scene() { destroy_screen(screen); }
};

} // namespace

static void bench_perfect_texture_fill(benchmark::State& state)
{
    fill_scene s;
    // The same outline through the linear filler: projected and clipped once, its texture
    // coordinates spread over the texture.
    std::vector<vertex_record> outline;
    for (vertex_record* v = clip_3d_polygon(s.square); v; v = v->next)
        outline.push_back(*v);
    for (size_t i = 0; i < outline.size(); i++) {
        outline[i].next = i + 1 < outline.size() ? &outline[i + 1] : nullptr;
        outline[i].u = static_cast<int32_t>(i % 2) << 22;
        outline[i].v = static_cast<int32_t>(i / 2) << 22;
    }
    ratio_of(
        state, [&] { fill_3d_perfect_textured_polygon(&s.origin, &s.u_end, &s.v_end, s.square, &s.texture); },
        [&] { fill_textured_polygon(outline.data(), &s.texture); }, 20, 20.0);
}
BENCHMARK(bench_perfect_texture_fill)->Name("fill_3d_perfect_textured_polygon / fill_textured_polygon");
