// library/3dvisual/terrcol.cpp
#include "library/3dvisual/terrcol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/graphics/loadgfx.h"
#include "library/ltrunks/metfx.h"
#include "library/os/file.h"

namespace skarn {

// Mixes two colour maps, three bytes per post, into a third and copies the result into the posts'
// lighting colours. The mix runs either in one go through do_terrain_colourblend or in slices:
// setup_terrain_colourblend, then do_next_terrain_blend until is_terrain_blend_done says so.
// Installing is a separate step in both cases. The factor and source maps are read afresh for each
// post, so changing them during a sliced blend would mix two states. A palette loader at the end
// works independently of this.
static const char source[] = "\\library\\3dvisual\\terrcol";

uint8_t terrain_lighting_map1[terrain_colourmap_size];
uint8_t terrain_lighting_map2[terrain_colourmap_size];
uint8_t terrain_lighting_map_final[terrain_colourmap_size];
double terrain_blend_factor;
int32_t terrain_blend_x, terrain_blend_y;
int32_t terrain_blend_done;

static void load_map(const char* pattern, int32_t n, uint8_t* map)
{
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    const char* dir = visual_initialisation ? visual_initialisation->war_zone_directory : "";
    std::string path = std::string(dir) + name;
    int32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(load_variable_length_file_verbose(path.c_str(), &size, source, __LINE__));
    // On failure the map keeps its previous contents.
    if (!data)
        return;
    // A short file is refused so that the copy cannot read past its end; a longer one is accepted
    // and its tail ignored.
    if (size < terrain_colourmap_size) {
        std::free(data);
        debug_log_fatal_long("Terrain colour map %s is %d bytes, %d expected", source, __LINE__, path.c_str(), size,
                             terrain_colourmap_size);
        return;
    }
    std::memcpy(map, data, terrain_colourmap_size);
    std::free(data);
}

void load_terrain_colourmaps(int32_t n)
{
    load_map("GRDCOLD%d.BIN", n, terrain_lighting_map1);
    load_map("GRDCOLS%d.BIN", n, terrain_lighting_map2);
}

void setup_terrain_colourblend(double factor)
{
    terrain_blend_factor = factor;
    // The position is kept between calls, so setting up again restarts a blend that is under way.
    terrain_blend_x = 0;
    terrain_blend_y = 0;
    terrain_blend_done = 0;
}

static void blend_post(int32_t x, int32_t y)
{
    // The maps use the same order as terrain_grid, x first: post (1, 2) starts at byte (257 + 2) x
    // 3 = 777.
    int32_t at = (x * terrain_grid_size + y) * 3;
    const uint8_t* a = terrain_lighting_map1 + at;
    const uint8_t* b = terrain_lighting_map2 + at;
    calculate_colour_composite(a[0], a[1], a[2], b[0], b[1], b[2], terrain_blend_factor);
    // The composite comes back in the shared comp_r, comp_g and comp_b, so it has to be stored
    // before the next post is blended.
    terrain_lighting_map_final[at] = static_cast<uint8_t>(comp_r);
    terrain_lighting_map_final[at + 1] = static_cast<uint8_t>(comp_g);
    terrain_lighting_map_final[at + 2] = static_cast<uint8_t>(comp_b);
}

void do_next_terrain_blend()
{
    // Each call blends a limited number of posts, which spreads the work. Once done is set,
    // further calls do nothing until the next setup.
    for (int32_t i = 0; i < terrain_blend_steps_per_call && !terrain_blend_done; i++) {
        blend_post(terrain_blend_x, terrain_blend_y);
        if (++terrain_blend_x < terrain_grid_size)
            continue;
        terrain_blend_x = 0;
        if (++terrain_blend_y < terrain_grid_size)
            continue;
        terrain_blend_done = 1;
    }
}

int32_t is_terrain_blend_done()
{
    return terrain_blend_done;
}

void do_terrain_colourblend()
{
    for (int32_t x = 0; x < terrain_grid_size; x++)
        for (int32_t y = 0; y < terrain_grid_size; y++)
            blend_post(x, y);
    // Also ends a sliced blend in progress, whose position is left where it was.
    terrain_blend_done = 1;
}

void install_blended_terrain_colourmap()
{
    // Copies whatever the final map holds without looking at the done flag, so the caller has to
    // wait for a sliced blend to finish.
    for (int32_t x = 0; x < terrain_grid_size; x++)
        for (int32_t y = 0; y < terrain_grid_size; y++)
            std::memcpy(grid_post(x, y).rgb, terrain_lighting_map_final + (x * terrain_grid_size + y) * 3, 3);
}

void do_a_terrain_blend_test(double factor)
{
    terrain_blend_factor = factor;
    do_terrain_colourblend();
    install_blended_terrain_colourmap();
}

void load_JASC_palette_into_ARGB_table(const char* path, uint32_t* table)
{
    if (!file_exists(path))
        return;
    uint8_t rgb[256 * 3];
    // The table's present colours go in first, so an entry the palette loader leaves unwritten
    // comes back with the colour it had.
    for (int32_t i = 0; i < 256; i++) {
        rgb[3 * i] = static_cast<uint8_t>(table[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(table[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(table[i]);
    }
    load_JASC_palette_into_rgb_table(path, rgb);
    // The top byte of each entry becomes 0, whatever it held before.
    for (int32_t i = 0; i < 256; i++)
        table[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
}

} // namespace skarn
