// tests/platform/soft3d/span3d_test.cpp
// The span routines that shade several pixels at once against the plain pixel-by-pixel pipeline,
// on scenes of random triangles in random states, large ones and many small ones: the two must
// agree on every pixel and depth.
#include "platform/soft3d/raster3d.h"
#include "platform/soft3d/span3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace platform;

// An odd width, so that spans end in every position of a group of pixels, and rows exactly a
// pitch long, so that a read or write past the last pixel of the target lands outside it.
constexpr int width = 61, height = 37;

struct span_scene_random {
    std::mt19937 engine;
    explicit span_scene_random(uint32_t seed) : engine(seed) {}
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine() % n); }
    bool chance(uint32_t in) { return below(in) == 0; }
    float between(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(engine() % 1000001) / 1e6f; }
    uint32_t word() { return static_cast<uint32_t>(engine()); }
};

struct span_target {
    std::vector<uint16_t> colour;
    std::vector<float> depth;
};

// A target whose pixels and depths start random.
static span_target random_target(span_scene_random& r)
{
    span_target t;
    t.colour.resize(width * height);
    t.depth.resize(width * height);
    for (uint16_t& c : t.colour)
        c = static_cast<uint16_t>(r.word());
    for (float& z : t.depth)
        z = r.between(-0.1f, 1.1f);
    return t;
}

static raster_state random_state(span_scene_random& r, span_target& t, const raster_texture* textures, int texture_count)
{
    const uint8_t blends[] = {blend_zero, blend_one, blend_source_alpha, blend_inverse_source_alpha};
    const uint8_t texture_blends[] = {texture_blend_decal, texture_blend_modulate, texture_blend_modulate_alpha};
    raster_state s{};
    s.colour = t.colour.data();
    s.colour_pitch = width * 2;
    s.depth = r.chance(8) ? nullptr : t.depth.data();
    s.depth_pitch = width * 4;
    s.clip_x1 = static_cast<int32_t>(r.below(6)), s.clip_y1 = static_cast<int32_t>(r.below(6));
    s.clip_x2 = width - static_cast<int32_t>(r.below(2) * r.below(6));
    s.clip_y2 = height - static_cast<int32_t>(r.below(6));
    s.clamp_z = r.chance(2);
    s.z_test = !r.chance(4);
    s.z_write = !r.chance(3);
    s.z_func = static_cast<uint8_t>(r.chance(2) ? compare_greater_equal : compare_never + r.below(8));
    s.z_bias = r.chance(3) ? r.between(-0.1f, 0.1f) : 0.0f;
    s.alpha_test = !r.chance(3);
    s.alpha_func = static_cast<uint8_t>(compare_never + r.below(8));
    s.alpha_ref = static_cast<uint8_t>(r.chance(3) ? 0 : r.chance(3) ? 255 : r.below(256));
    s.blend = r.chance(2);
    bool alpha_blend = r.chance(2);
    s.source_blend = alpha_blend ? uint8_t{blend_source_alpha} : blends[r.below(4)];
    s.dest_blend = alpha_blend ? uint8_t{blend_inverse_source_alpha} : blends[r.below(4)];
    s.fog = r.chance(2);
    s.fog_colour = r.word() & 0xFFFFFF;
    s.specular = r.chance(3);
    s.gouraud = !r.chance(4);
    s.perspective = !r.chance(4);
    s.wrap = r.chance(2);
    s.mag_linear = !r.chance(3);
    s.min_linear = !r.chance(3);
    s.texture_blend = texture_blends[r.below(3)];
    s.texture = r.chance(4) ? nullptr : &textures[r.below(static_cast<uint32_t>(texture_count))];
    s.cull = cull_none;
    s.fill = fill_solid;
    return s;
}

static tl_vertex random_vertex(span_scene_random& r)
{
    // Colours and fog near the ends of their range are common, as are whole alphas.
    auto channel = [&] { return r.chance(4) ? (r.chance(2) ? 0u : 255u) : r.below(256); };
    auto argb = [&] { return channel() << 24 | channel() << 16 | channel() << 8 | channel(); };
    return {r.between(-12.0f, width + 12.0f), r.between(-12.0f, height + 12.0f), r.between(-0.2f, 1.2f),
            r.between(0.05f, 3.0f), argb(), argb(), r.between(-2.0f, 3.0f), r.between(-2.0f, 3.0f)};
}

// A triangle of about 1 to 50 pixels anywhere on the target, as most faces of a distant object are.
static void make_small(span_scene_random& r, tl_vertex& a, tl_vertex& b, tl_vertex& c)
{
    float x = r.between(-3.0f, width + 3.0f), y = r.between(-3.0f, height + 3.0f);
    float size = r.chance(3) ? r.between(0.5f, 2.0f) : r.between(2.0f, 10.0f);
    a.sx = x, a.sy = y;
    b.sx = x + r.between(-size, size), b.sy = y + r.between(-size, size);
    c.sx = x + r.between(-size, size), c.sy = y + r.between(-size, size);
}

// A triangle with a corner or two far off the target, often a sliver, where the rounding of the
// colour planes is at its largest: on either side of the 2^14 pixels within which a triangle's
// spans skip the test of their colours' range, out to the guard band and past it.
static void make_far_reaching(span_scene_random& r, tl_vertex& b, tl_vertex& c)
{
    const float reaches[] = {16000.0f, 20000.0f, 3e6f, 1e7f};
    const float reach = reaches[r.below(4)];
    b.sx = r.between(-reach, reach), b.sy = r.between(-reach, reach);
    if (r.chance(2)) {
        c.sx = b.sx + r.between(-3.0f, 3.0f), c.sy = b.sy + r.between(-3.0f, 3.0f);
    } else {
        c.sx = r.between(-reach, reach), c.sy = r.between(-reach, reach);
    }
}

enum class scene_shape { across, small, far_reaching };

// Draws the scene of this seed, its spans shaded so many pixels at once, into a target whose
// pixels and depths start random: 250 triangles across the target, 2,000 small ones, or 250
// reaching far off it.
static span_target draw_scene(uint32_t seed, uint8_t pixels, scene_shape shape)
{
    const bool small = shape == scene_shape::small;
    span_scene_random r(seed);
    // Wrapped by a mask, by a remainder, a single texel, one too wide for 16-bit texel arithmetic.
    const int sizes[][2] = {{16, 8}, {12, 10}, {1, 1}, {33000, 2}};
    constexpr int count = 4;
    std::vector<uint32_t> texels[count];
    raster_texture textures[count];
    // Laid out as the device lays them, each row's first texel again after its last and the
    // first row after the last, and no texel more: a read past the copied row's end is caught by
    // the address sanitizer.
    for (int i = 0; i < count; ++i) {
        int pitch = sizes[i][0] + 1;
        texels[i].resize(raster_texel_count(sizes[i][0], sizes[i][1]));
        for (int y = 0; y < sizes[i][1]; ++y) {
            uint32_t* row = texels[i].data() + y * pitch;
            for (int x = 0; x < sizes[i][0]; ++x)
                row[x] = r.chance(3) ? r.word() | 0xFF000000u : r.word();
        }
        repeat_texture_edges(texels[i].data(), sizes[i][0], sizes[i][1]);
        textures[i] = {texels[i].data(), sizes[i][0], sizes[i][1], pitch};
    }
    span_target t = random_target(r);
    for (int i = 0; i < (small ? 2000 : 250); ++i) {
        raster_state s = random_state(r, t, textures, count);
        s.pixels = pixels;
        tl_vertex a = random_vertex(r), b = random_vertex(r), c = random_vertex(r);
        if (small)
            make_small(r, a, b, c);
        if (shape == scene_shape::far_reaching)
            make_far_reaching(r, b, c);
        if (r.chance(5)) b.rhw = c.rhw = a.rhw;                 // affine
        if (r.chance(5)) b.sy = a.sy;                           // a flat top or bottom
        raster_triangle(s, whole_target_band, a, b, c);
    }
    return t;
}

// The ways of shading several pixels at once that this processor has: a way it does not have is
// left out, with a message, rather than tested again as the way it falls back to. The message is
// not gtest's skip line: CTest takes a test whose output has one for skipped, failed or not, and
// the ways this processor has are still compared.
static std::vector<uint8_t> ways_of_this_processor()
{
    std::vector<uint8_t> ways = {raster_pixels_widest};
    for (uint8_t pixels : {raster_pixels_four, raster_pixels_eight, raster_pixels_eight_and_four, raster_pixels_eight_masked,
                           raster_pixels_sixteen}) {
        if (span_way(pixels) == pixels)
            ways.push_back(pixels);
        else
            std::printf("[ LEFT OUT ] way %d: this processor does not have it\n", int{pixels});
    }
    return ways;
}

static void expect_same_target(const span_target& fast, const span_target& reference, uint32_t seed, uint8_t pixels)
{
    int colour_differences = 0, depth_differences = 0;
    for (size_t i = 0; i < fast.colour.size(); ++i) {
        colour_differences += fast.colour[i] != reference.colour[i];
        depth_differences += std::memcmp(&fast.depth[i], &reference.depth[i], sizeof(float)) != 0;
    }
    EXPECT_EQ(colour_differences, 0) << "seed " << seed << ", way " << int{pixels};
    EXPECT_EQ(depth_differences, 0) << "seed " << seed << ", way " << int{pixels};
}

static void expect_same_as_pixel_by_pixel(scene_shape shape)
{
    // The widest way is also one of the others, and tested twice.
    const std::vector<uint8_t> ways = ways_of_this_processor();
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        span_target reference = draw_scene(seed, raster_pixels_one, shape);
        for (uint8_t pixels : ways) {
            expect_same_target(draw_scene(seed, pixels, shape), reference, seed, pixels);
        }
    }
}

TEST(span3d, shading_several_pixels_at_once_matches_the_pixel_by_pixel_pipeline)
{
    expect_same_as_pixel_by_pixel(scene_shape::across);
}

TEST(span3d, many_small_triangles_match_the_pixel_by_pixel_pipeline)
{
    expect_same_as_pixel_by_pixel(scene_shape::small);
}

TEST(span3d, triangles_reaching_far_off_the_target_match_the_pixel_by_pixel_pipeline)
{
    expect_same_as_pixel_by_pixel(scene_shape::far_reaching);
}

// Runs of spans set up by hand, with colour planes steep enough to leave 0..255 at the ends of
// some spans and not of others, a channel at a time, which the triangles of the scenes above
// never do: each way must pull in just those rows' channels, as the pixel-by-pixel pipeline does.
static span_target draw_spans_leaving_range(uint32_t seed, uint8_t pixels)
{
    span_scene_random r(seed);
    std::vector<uint32_t> texels(raster_texel_count(16, 8));
    for (uint32_t& texel : texels)
        texel = r.word();
    repeat_texture_edges(texels.data(), 16, 8);
    raster_texture texture = {texels.data(), 16, 8, 17};
    span_target t = random_target(r);
    constexpr int32_t rows_of_run = 32;
    for (int i = 0; i < 300; ++i) {
        raster_state s = random_state(r, t, &texture, 1);
        s.pixels = pixels;
        pixel_setup p;
        make_pixel_setup(s, p);
        triangle_setup set_up{};
        set_up.x0 = r.between(0.0f, width), set_up.y0 = r.between(0.0f, height);
        auto plane = [&](int a, float lo, float hi, float step) {
            set_up.a0[a] = r.between(lo, hi), set_up.dx[a] = r.between(-step, step), set_up.dy[a] = r.between(-step, step);
        };
        plane(a_z, 0.0f, 1.0f, 0.01f);
        plane(a_q, 0.5f, 2.0f, 0.005f);
        plane(a_u, -3.0f, 3.0f, 0.2f);
        plane(a_v, -3.0f, 3.0f, 0.2f);
        for (int a = first_colour; a < a_count; ++a)
            plane(a, -60.0f, 320.0f, r.chance(2) ? 2.0f : 12.0f);
        set_up.perspective = s.perspective && s.texture;
        order_lanes(set_up);
        span_x x[rows_of_run];
        for (span_x& row : x) {
            row.x1 = static_cast<int32_t>(r.below(width));
            row.x2 = row.x1 + static_cast<int32_t>(r.below(static_cast<uint32_t>(width - row.x1) + 1));
        }
        const auto y = static_cast<int32_t>(r.below(height - rows_of_run + 1));
        const span_rows rows = {t.colour.data() + y * width, s.depth ? t.depth.data() + y * width : nullptr, width * 2,
                                s.depth ? width * 4 : 0, y, rows_of_run, x};
        pick_span(s, set_up.perspective)(p, set_up, rows);
    }
    return t;
}

TEST(span3d, colour_planes_leaving_their_range_on_some_rows_are_pulled_in_row_by_row)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        span_target reference = draw_spans_leaving_range(seed, raster_pixels_one);
        for (uint8_t pixels : ways_of_this_processor())
            expect_same_target(draw_spans_leaving_range(seed, pixels), reference, seed, pixels);
    }
}

// Memory that ends where an unreadable page begins, so that any read or write past its end stops
// the test, wide and masked ones too (which the address sanitizer does not see).
struct guarded_memory {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size, mapped;
    uint8_t* base = nullptr;
    explicit guarded_memory(size_t bytes) : size(bytes), mapped((bytes + page - 1) / page * page + page)
    {
        void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return;
        base = static_cast<uint8_t*>(m);
        mprotect(base + mapped - page, page, PROT_NONE);
    }
    ~guarded_memory()
    {
        if (base)
            munmap(base, mapped);
    }
    template <typename T> T* end_aligned() { return reinterpret_cast<T*>(base + mapped - page - size); }
};

TEST(span3d, short_spans_at_the_end_of_the_target_stay_inside_it)
{
    guarded_memory colour_memory(width * height * 2), depth_memory(width * height * 4);
    ASSERT_NE(colour_memory.base, nullptr);
    ASSERT_NE(depth_memory.base, nullptr);
    uint16_t* colour = colour_memory.end_aligned<uint16_t>();
    float* depth = depth_memory.end_aligned<float>();
    span_scene_random r(99);
    std::vector<uint32_t> texels(raster_texel_count(16, 8), 0x80FF8040u);
    raster_texture texture = {texels.data(), 16, 8, 17};
    span_target t;                  // for random_state's pitches; the pointers are replaced
    t.colour.resize(1), t.depth.resize(1);
    std::vector<uint8_t> ways = ways_of_this_processor();
    ways.push_back(raster_pixels_one);
    for (uint8_t pixels : ways) {
        for (int i = 0; i < 3000; ++i) {
            raster_state s = random_state(r, t, &texture, 1);
            s.colour = colour;
            s.depth = s.depth ? depth : nullptr;
            s.clip_x2 = width, s.clip_y2 = height;
            s.pixels = pixels;
            // Slivers of 1 to 17 pixels ending on the last pixels of the last rows: shorter than a
            // group of every way, and a group and a tail.
            tl_vertex a = random_vertex(r), b = random_vertex(r), c = random_vertex(r);
            float x = width - r.between(0.0f, 17.0f), y = height - r.between(0.0f, 3.0f);
            a.sx = x, a.sy = y - 2.0f;
            b.sx = width + 1.0f, b.sy = y;
            c.sx = x + r.between(-2.0f, 2.0f), c.sy = height + 1.0f;
            raster_triangle(s, whole_target_band, a, b, c);
        }
    }
    SUCCEED();                      // a read or write past the end would have stopped the test
}

// A way the processor lacks must never be called (its instructions would stop the program): it
// falls back to the fastest way the processor has, which raster_pixels_widest takes, and each way
// needs what the ones before it in this list need (eight and eight-and-four the same, and the last
// two).
TEST(span3d, a_way_the_processor_lacks_falls_back_to_the_fastest_it_has)
{
    const uint8_t widest = span_way(raster_pixels_widest);
    const uint8_t ranked[] = {raster_pixels_one, raster_pixels_four, raster_pixels_eight, raster_pixels_eight_and_four,
                              raster_pixels_eight_masked, raster_pixels_sixteen};
    const int ranks[] = {0, 1, 2, 2, 3, 3};
    int widest_rank = 0;
    for (int k = 0; k < 6; ++k)
        widest_rank = ranked[k] == widest ? ranks[k] : widest_rank;
    EXPECT_GE(widest_rank, 1) << "the fastest way is at least four at a time";
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(span_way(ranked[k]), ranks[k] <= widest_rank ? ranked[k] : widest) << "way " << int{ranked[k]};
    __builtin_cpu_init();
    bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    EXPECT_EQ(widest_rank == 3, avx512);
    EXPECT_EQ(span_way(200), raster_pixels_one) << "an unknown way is the plain pipeline";
}

// The lane-ordered copies of the colour planes, and each lane's step over a span, which the quick
// span start reads: the same bits as floor_limited gives, at the edges of its clamp, at halves
// and at signed zeros, and for values that are not finite.
TEST(span3d, the_lanes_of_a_set_up_hold_its_colour_planes_and_their_floored_steps)
{
    const double steps[] = {0.0, -0.0, 0.3 / 65536, -0.3 / 65536, 0.5 / 65536, -0.5 / 65536, -0.75 / 65536,
                            2.0 / 65536, -3.0 / 65536, 1.0 / 3, -255.0, 1e15 / 65536, -1e15 / 65536, 1e16,
                            -1e16, 1e300, -1e-300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    const int lanes[8] = {a_b, a_g, a_r, a_a, a_sb, a_sg, a_sr, a_f};
    constexpr size_t count = sizeof steps / sizeof steps[0];
    for (size_t first = 0; first < count; ++first) {
        triangle_setup t{};
        for (int i = 0; i < a_count; ++i) {
            t.a0[i] = 100.0 * i + static_cast<double>(first);
            t.dx[i] = steps[(first + static_cast<size_t>(i)) % count];
            t.dy[i] = -1.5 * i;
        }
        order_lanes(t);
        for (int k = 0; k < 8; ++k) {
            int i = lanes[k];
            EXPECT_EQ(t.lane_a0[k], t.a0[i]);
            EXPECT_EQ(std::memcmp(&t.lane_dx[k], &t.dx[i], sizeof(double)), 0) << "lane " << k;
            EXPECT_EQ(t.lane_dy[k], t.dy[i]);
            double want = floor_limited(t.dx[i] * 65536.0 + 0.5);
            EXPECT_EQ(std::memcmp(&t.lane_step[k], &want, sizeof(double)), 0)
                << "step " << t.dx[i] << ": " << t.lane_step[k] << " against " << want;
        }
    }
}
