// tools/fuzz/warzone_fuzz.cpp
// A war zone's feature, ground-object and colour-map files of any content: each loads whole or
// is refused, and the surface-type and ground-object queries then read only what loaded. The
// first byte picks the file, the rest is its content: 0 FEATURES.BIN, 1 FEATURE1.LYR, 2
// SUPER.BIN, 3 SUPER1.LYR, 4 GNDOBJS.BIN, 5 GRDCOLD0.BIN. The other files are an empty zone of
// the fuzzer's own.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrcol.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

static const char* const names[] = {"FEATURES.BIN", "FEATURE1.LYR", "SUPER.BIN",
                                    "SUPER1.LYR",   "GNDOBJS.BIN",  "GRDCOLD0.BIN"};

// The empty zone: no feature records, layers naming none, no ground objects, black maps.
static void write_default_file(const std::string& zone, int32_t file)
{
    static const std::vector<uint8_t> no_records(4, 0);
    static const std::vector<uint8_t> layer(64 * 64 * 4, 0), super_layer(16 * 16 * 4, 0);
    static const std::vector<uint8_t> no_objects(ground_object_table_size, 0);
    static const std::vector<uint8_t> map(terrain_colourmap_size, 0);
    const std::vector<uint8_t>* files[] = {&no_records, &layer, &no_records, &super_layer, &no_objects, &map};
    fuzz_write_file(zone + names[file], files[file]->data(), files[file]->size());
}

// Reads every surface type of the map on a coarse grid and every ground object near it.
static uint32_t run_queries()
{
    uint32_t sum = 0;
    for (int32_t x = -(1 << 24); x < (64 << 22) + (1 << 24); x += 3 << 21)
        for (int32_t y = -(1 << 24); y < (64 << 22) + (1 << 24); y += 3 << 21)
            sum += static_cast<uint32_t>(get_surface_type(x + 12345, y + 54321));
    for (int32_t sx = 0; sx < ground_object_sectors; sx += 3)
        for (int32_t sy = 0; sy < ground_object_sectors; sy += 3) {
            vec3d point{(sx << 22) + (1 << 21), (sy << 22) + (1 << 21), 0};
            vec3d end{point.x + (1 << 22), point.y, 0};
            vec3d at{};
            sum += ground_object_point_collision_test(&point, &at, nullptr) ? 1u : 0u;
            sum += ground_object_line_collision_test(&point, &end, &at, nullptr) ? 1u : 0u;
            sum += locate_ground_object(&point) ? 1u : 0u;
            for (ground_object_entry* e = get_ground_object_in_range(&point, 1 << 22, &at, 0); e;
                 e = get_ground_object_in_range(&point, 1 << 22, &at, 1))
                sum += ground_object_shape(e);
        }
    for (int32_t i = 0; i < terrain_colourmap_size; i += 4099)
        sum += terrain_lighting_map1[i];
    return sum;
}

// What the queries add up to, kept so that they are not left out.
static volatile uint32_t sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static visual_initialisation_record record{};
    static const std::string zone = fuzz_data_folder() + "ZONE.WZ/";
    static bool ready = [] {
        std::filesystem::create_directories(zone);
        std::strcpy(record.war_zone_directory, "ZONE.WZ\\");
        visual_initialisation = &record;
        for (int32_t file = 0; file < 6; file++)
            write_default_file(zone, file);
        return true;
    }();
    (void)ready;
    if (!size)
        return 0;
    int32_t file = data[0] % 6;
    fuzz_write_file(zone + names[file], data + 1, size - 1);
    initialise_features();
    initialise_ground_objects();
    load_terrain_colourmaps(0);
    sink = run_queries();
    write_default_file(zone, file);
    return 0;
}
