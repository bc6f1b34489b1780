// tools/fuzz/terrain_fuzz.cpp
// A war zone's terrain files of any content: the terrain loads whole or is refused and the one
// in use stays as it was. The first byte picks the file, the rest is its content: 0
// NVGRDPST.BIN, 1 micro.raw, 2 tertext.lst, 3 the texture t24/land.raw. The other files are a
// small valid zone of the fuzzer's own (micro.lst is read once per run, so it is not varied).
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/terrain.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

static const char* const default_tertext = "2\r\nland.raw sea.raw\r\n";

static void write_text(const std::string& path, const std::string& text)
{
    fuzz_write_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The files of the zone every input starts from: the sea everywhere, two textures, micro
// texture 3. By the number of the first byte; 4 for sea.raw.
static void write_default_file(const std::string& zone, int32_t file)
{
    static const std::vector<uint8_t> posts(terrain_file_size, 0);
    static const std::vector<uint8_t> micro(terrain_cells * terrain_cells, 3);
    static const std::vector<uint8_t> land(terrain_texture_bytes, 0x40);
    switch (file) {
    case 0: fuzz_write_file(zone + "NVGRDPST.BIN", posts.data(), posts.size()); break;
    case 1: fuzz_write_file(zone + "micro.raw", micro.data(), micro.size()); break;
    case 2: write_text(zone + "tertext.lst", default_tertext); break;
    case 3: fuzz_write_file(zone + "t24/land.raw", land.data(), land.size()); break;
    default: fuzz_write_file(zone + "t24/sea.raw", land.data(), land.size()); break;
    }
}

// What drawing reads of a loaded terrain: every texture a post names has its pixels.
static void check_terrain()
{
    if (terrain_texture_count < 0 || terrain_texture_count > max_terrain_textures)
        std::abort();
    for (int32_t i = 0; i < terrain_texture_count; i++)
        if (!terrain_detailed_textures[i].pixels)
            std::abort();
    for (int32_t x = 0; x < terrain_cells; x++)
        for (int32_t y = 0; y < terrain_cells; y++)
            for (uint8_t t : grid_post(x, y).texture)
                if (t >= terrain_texture_count)
                    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static visual_initialisation_record record{};
    static const std::string zone = fuzz_data_folder() + "ZONE.WZ/";
    static bool ready = [] {
        std::filesystem::create_directories(zone + "t24");
        std::strcpy(record.war_zone_directory, "ZONE.WZ\\");
        visual_initialisation = &record;
        fuzz_set_up_display();
        // A micro texture the stash refuses to read still gives its slot.
        write_text(zone + "micro.lst", "1\nmicro0.bmp\n");
        write_text(zone + "micro0.bmp", "BM");
        for (int32_t file = 0; file < 5; file++)
            write_default_file(zone, file);
        initialise_terrain();
        check_terrain();
        return true;
    }();
    (void)ready;
    if (!size)
        return 0;
    static const char* const names[] = {"NVGRDPST.BIN", "micro.raw", "tertext.lst", "t24/land.raw"};
    int32_t file = data[0] % 4;
    fuzz_write_file(zone + names[file], data + 1, size - 1);
    initialise_terrain();
    check_terrain();
    write_default_file(zone, file);
    return 0;
}
