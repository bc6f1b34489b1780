// tools/datagen/features.cpp
#include "tools/datagen/features.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/datagen/art.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/world_art.h"
#include "tools/datagen/war_zones.h"

namespace datagen {

// Surface types and render modes of the faces written.
enum : uint8_t { lake = 2, ocean = 3, road = 4, runway = 6 };
enum : uint8_t { mode_flat = 2, mode_lake = 4, mode_textured = 15 };

struct point {
    double x, y;                        // steps of 2^18 from the (super) sector's corner
};

// A face: mode, surface type, colour, texture and its corners in clockwise order seen from
// above (x east, y north).
struct face {
    uint8_t mode, type, colour;
    int32_t texture;
    std::vector<point> corners;
};

static std::vector<point> rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

static std::vector<point> rectangle(const sector_rectangle& r)
{
    return rectangle(r.x0, r.y0, r.x1, r.y1);
}

// An octagon inside the square, clockwise.
static std::vector<point> octagon(const sector_rectangle& r)
{
    double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, radius = (r.x1 - r.x0) / 2;
    std::vector<point> p;
    for (int32_t i = 0; i < 8; i++) {
        double a = M_PI / 2 - i * M_PI / 4;   // from north, turning east
        // Whole medium steps (1/64 of a large one) so that the corners are exact.
        p.push_back({std::round((cx + radius * std::cos(a)) * 64) / 64, std::round((cy + radius * std::sin(a)) * 64) / 64});
    }
    return p;
}

// The first four bytes of a face (and the texture number of a textured one).
static void face_head(byte_writer& list, const face& f)
{
    list.u8(f.mode);
    list.u8(f.type);
    list.u8(static_cast<uint32_t>(f.corners.size()));
    list.u8(f.colour);
    if (f.mode == mode_textured)
        list.u8(static_cast<uint32_t>(f.texture));
}

// The record head (vertex list, face list, no third block), then both lists.
static std::vector<uint8_t> record_of(int32_t count, const byte_writer& vertices, const byte_writer& list)
{
    byte_writer record;
    record.u32le(12);
    record.u32le(static_cast<uint32_t>(12 + 2 + vertices.size()));
    record.u32le(0);
    record.u16le(static_cast<uint32_t>(count));
    record.bytes(vertices.data);
    record.bytes(list.data);
    return record.data;
}

// A sector feature vertex: the nearest large step, and the medium steps (-32..31) from it when
// the corner lies between large steps.
static void sector_vertex(byte_writer& w, const point& p)
{
    int32_t x = static_cast<int32_t>(std::lround(p.x * 64)), y = static_cast<int32_t>(std::lround(p.y * 64));
    int32_t lx = (x + 32) / 64, ly = (y + 32) / 64;
    bool fine = x != 64 * lx || y != 64 * ly;
    w.u8(fine ? 1 << 2 : 0);
    w.u8(static_cast<uint32_t>(128 + lx));
    w.u8(static_cast<uint32_t>(128 + ly));
    if (fine) {
        w.u8(static_cast<uint32_t>(32 + x - 64 * lx));
        w.u8(static_cast<uint32_t>(32 + y - 64 * ly));
    }
}

// A super feature vertex, in whole steps 0..256 over the super sector.
static void super_vertex(byte_writer& w, const point& p)
{
    int32_t xy[2] = {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
    int32_t ss[2], q[2];
    for (int32_t k = 0; k < 2; k++) {
        ss[k] = xy[k] >= 128 ? 9 : 8;
        q[k] = 128 + xy[k] - 256 * (ss[k] - 8);
    }
    w.u8(0);
    w.u8(static_cast<uint32_t>(ss[0]));
    w.u8(static_cast<uint32_t>(ss[1]));
    w.u8(static_cast<uint32_t>(q[0]));
    w.u8(static_cast<uint32_t>(q[1]));
}

// A textured face's texture place of a corner: one copy of the texture per 4,096 feet, laid by
// world position; a runway's is laid along it, one copy across its width and the copies one
// after the other down its length, so that the centre-line dashes run down its middle.
static void texture_place(const face& f, const point& p, float uv[2])
{
    if (f.type != runway) {
        uv[0] = static_cast<float>(p.x / 4);
        uv[1] = static_cast<float>(p.y / 4);
        return;
    }
    double x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (const point& c : f.corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    bool north_south = y1 - y0 >= x1 - x0;
    double across = north_south ? (p.x - x0) / (x1 - x0) : (p.y - y0) / (y1 - y0);
    double along = north_south ? (p.y - y0) / (x1 - x0) : (p.x - x0) / (y1 - y0);
    uv[0] = static_cast<float>(across);
    uv[1] = static_cast<float>(along);
}

// One record: the vertices of every face in turn, then the faces.
static std::vector<uint8_t> feature_record(const std::vector<face>& faces, void (*vertex)(byte_writer&, const point&))
{
    byte_writer vertices, list;
    int32_t count = 0;
    list.u16le(static_cast<uint32_t>(faces.size()));
    for (const face& f : faces) {
        face_head(list, f);
        for (const point& p : f.corners) {
            vertex(vertices, p);
            list.u8(static_cast<uint32_t>(count++));
            if (f.mode != mode_textured)
                continue;
            float uv[2];
            texture_place(f, p, uv);
            for (float t : uv) {
                uint32_t bits;
                std::memcpy(&bits, &t, 4);
                list.u32le(bits);
            }
        }
    }
    return record_of(count, vertices, list);
}

// The relocatable file: count, offsets, records.
static std::vector<uint8_t> feature_file(const std::vector<std::vector<uint8_t>>& records)
{
    byte_writer w;
    w.u32le(static_cast<uint32_t>(records.size()));
    uint32_t at = static_cast<uint32_t>(4 + 4 * records.size());
    for (const std::vector<uint8_t>& r : records) {
        w.u32le(at);
        at += static_cast<uint32_t>(r.size());
    }
    for (const std::vector<uint8_t>& r : records)
        w.bytes(r);
    return w.data;
}

static std::vector<uint8_t> layer_file(const std::vector<int32_t>& numbers)
{
    byte_writer w;
    for (int32_t n : numbers)
        w.u32le(static_cast<uint32_t>(n));
    return w.data;
}

struct zone_features {
    std::vector<std::vector<uint8_t>> sector_records, super_records;
    std::vector<int32_t> layer = std::vector<int32_t>(64 * 64, 0);
    std::vector<int32_t> super_layer = std::vector<int32_t>(16 * 16, 0);

    void sector(int32_t sx, int32_t sy, const std::vector<face>& faces)
    {
        sector_records.push_back(feature_record(faces, sector_vertex));
        layer[sx * 64 + sy] = static_cast<int32_t>(sector_records.size());
    }
    int32_t super(const std::vector<face>& faces)
    {
        super_records.push_back(feature_record(faces, super_vertex));
        return static_cast<int32_t>(super_records.size());
    }
    bool write(const std::string& folder, const std::string& zone) const
    {
        std::string dir = zone + "/";
        bool ok = save_file(folder, dir + "FEATURES.BIN", feature_file(sector_records));
        ok = save_file(folder, dir + "FEATURE1.LYR", layer_file(layer)) && ok;
        ok = save_file(folder, dir + "SUPER.BIN", feature_file(super_records)) && ok;
        return save_file(folder, dir + "SUPER1.LYR", layer_file(super_layer)) && ok;
    }
};

static face ocean_piece(double x0, double y0, double x1, double y1)
{
    return {mode_lake, ocean, 0, 0, rectangle(x0, y0, x1, y1)};
}

// The island's square, posts 120 to 136, lies across the corner of super sectors 7 and 8 on both
// axes (their shared corner is post 128): each of the four keeps the ocean off its quarter with
// two convex pieces, in steps of 2^18 over the super sector.
static zone_features island_features()
{
    zone_features z;
    z.sector(island_runway.sx, island_runway.sy, {{mode_textured, runway, 0, runway_texture, rectangle(island_runway)}});
    z.sector(island_road.sx, island_road.sy,
             {{mode_textured, road, 0, road_texture, rectangle(island_road)},
              {mode_flat, lake, 5, 0, rectangle(island_patched_face)}});
    z.sector(island_lake.sx, island_lake.sy, {{mode_textured, lake, 0, lake_texture, octagon(island_lake)}});

    int32_t sea = z.super({ocean_piece(0, 0, 256, 256)});
    for (int32_t& n : z.super_layer)
        n = sea;
    const sector_rectangle& l = island_super_lake;
    // The lake's sector from super sector (7, 8)'s corner (sector 16, 32), in steps.
    double lx = (l.sx - 16) * 16, ly = (l.sy - 32) * 16;
    face super_lake = {mode_lake, lake, 0, 0, rectangle(lx + l.x0, ly + l.y0, lx + l.x1, ly + l.y1)};
    z.super_layer[7 * 16 + 7] = z.super({ocean_piece(0, 0, 224, 256), ocean_piece(224, 0, 256, 224)});
    z.super_layer[8 * 16 + 7] = z.super({ocean_piece(32, 0, 256, 256), ocean_piece(0, 0, 32, 224)});
    z.super_layer[7 * 16 + 8] = z.super({super_lake, ocean_piece(0, 0, 224, 256), ocean_piece(224, 32, 256, 256)});
    z.super_layer[8 * 16 + 8] = z.super({ocean_piece(32, 0, 256, 256), ocean_piece(0, 32, 32, 256)});
    return z;
}

// Land over the whole map: a road through every third sector, a runway beside it every eighth
// sector, and the ocean off the map.
static zone_features bench_features()
{
    zone_features z;
    for (int32_t sx = 0; sx < 64; sx++)
        for (int32_t sy = 0; sy < 64; sy++) {
            if ((sx + sy) % 3 != 0 && (sx % 8 != 0 || sy % 8 != 0))
                continue;
            std::vector<face> faces = {{mode_textured, road, 0, road_texture, rectangle(0, 7, 16, 8)},
                                       {mode_textured, road, 0, road_texture, rectangle(7, 0, 8, 16)}};
            if (sx % 8 == 0 && sy % 8 == 0)
                faces.push_back({mode_textured, runway, 0, runway_texture, rectangle(10, 1, 11.5, 15)});
            z.sector(sx, sy, faces);
        }
    int32_t sea = z.super({ocean_piece(0, 0, 256, 256)});
    for (int32_t x = 0; x < 16; x++)
        for (int32_t y = 0; y < 16; y++)
            if (x < 6 || x > 9 || y < 6 || y > 9)
                z.super_layer[x * 16 + y] = sea;
    return z;
}

// The day (GRDCOLD<n>.BIN) and dusk (GRDCOLS<n>.BIN) colourings of a war zone's posts by their
// height, read back from its NVGRDPST.BIN (elevation in feet in each 24-byte post's first word).
static bool write_colour_maps(const std::string& folder, const std::string& zone)
{
    constexpr size_t posts = 257 * 257;
    std::ifstream in(folder + "/" + zone + "/NVGRDPST.BIN", std::ios::binary);
    std::vector<uint8_t> grid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (grid.size() < posts * 24) {
        std::fprintf(stderr, "skarn-datagen: no terrain grid in %s for its colour maps\n", zone.c_str());
        return false;
    }
    std::vector<uint8_t> day, dusk;
    for (size_t i = 0; i < posts; i++) {
        double h = std::min(1.0, (grid[i * 24] | grid[i * 24 + 1] << 8) / 3000.0);
        // Day: green-grey lowlands to white tops; dusk: the same warmer and darker.
        const double d[3] = {170 + 85 * h, 190 + 65 * h, 160 + 95 * h};
        const double e[3] = {150 + 60 * h, 100 + 50 * h, 80 + 40 * h};
        if (presentable_art()) {
            for (bool evening : {false, true}) {
                uint32_t c = colour_map_art(h, static_cast<int32_t>(i / 257), static_cast<int32_t>(i % 257), evening);
                for (int32_t shift : {16, 8, 0})
                    (evening ? dusk : day).push_back(static_cast<uint8_t>(c >> shift));
            }
            continue;
        }
        for (int c = 0; c < 3; c++) {
            day.push_back(static_cast<uint8_t>(d[c]));
            dusk.push_back(static_cast<uint8_t>(e[c]));
        }
    }
    // The same pair in every colour-map set the weathers name (0 to 5).
    bool ok = true;
    for (int32_t set = 0; set <= 5; set++) {
        ok = save_file(folder, zone + "/GRDCOLD" + std::to_string(set) + ".BIN", day) && ok;
        ok = save_file(folder, zone + "/GRDCOLS" + std::to_string(set) + ".BIN", dusk) && ok;
    }
    return ok;
}

bool write_features(const std::string& folder)
{
    bool ok = island_features().write(folder, fixture_war_zone);
    ok = bench_features().write(folder, bench_war_zone) && ok;
    for (const char* zone : {fixture_war_zone, bench_war_zone})
        ok = write_colour_maps(folder, zone) && ok;
    return ok;
}

} // namespace datagen
