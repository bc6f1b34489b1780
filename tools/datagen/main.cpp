// tools/datagen/main.cpp
// Writes a data folder: small, synthetic files in every format the game reads, each written
// byte by byte here so that the game's readers are tested against files they did not make
// themselves. "skarn-datagen FOLDER" writes the presentable form a player runs the game on;
// "skarn-datagen --fixture FOLDER" the fixture form the tests read. Both have the same files
// and layouts: only what is seen differs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/datagen/art.h"
#include "tools/datagen/cockpit.h"
#include "tools/datagen/displays.h"
#include "tools/datagen/onboard_cameras.h"
#include "tools/datagen/colour_tables.h"
#include "tools/datagen/features.h"
#include "tools/datagen/launcher_pictures.h"
#include "tools/datagen/menu_screens.h"
#include "tools/datagen/missions.h"
#include "tools/datagen/object_textures.h"
#include "tools/datagen/pointers.h"
#include "tools/datagen/samples.h"
#include "tools/datagen/shape_variants.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/sky.h"
#include "tools/datagen/sound_bank.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/textures.h"
#include "tools/datagen/ui_pictures.h"
#include "tools/datagen/ui_texts.h"
#include "tools/datagen/war_zones.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/lights.h"
#include "tools/datagen/movement_files.h"
#include "tools/datagen/map_palette.h"

int main(int argc, char** argv)
{
    bool fixture = argc == 3 && std::strcmp(argv[1], "--fixture") == 0;
    if (argc != 2 && !fixture) {
        std::fprintf(stderr, "usage: skarn-datagen [--fixture] FOLDER\n");
        return 2;
    }
    const char* folder = argv[argc - 1];
    datagen::set_presentable_art(!fixture);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "skarn-datagen: cannot create %s: %s\n", folder, ec.message().c_str());
        return 1;
    }
    bool ok = datagen::write_pointer_bitmaps(folder);
    ok = datagen::write_sample_pictures(folder) && ok;
    ok = datagen::write_launcher_pictures(folder) && ok;
    ok = datagen::write_sound_bank(folder) && ok;
    ok = datagen::write_game_textures(folder) && ok;
    ok = datagen::write_menu_screens(folder) && ok;
    ok = datagen::write_shapes(folder) && ok;
    ok = datagen::write_object_textures(folder) && ok;
    ok = datagen::write_shape_variants(folder) && ok;
    ok = datagen::write_terrain(folder) && ok;
    ok = datagen::write_colour_tables(folder) && ok;
    ok = datagen::write_ui_texts(folder) && ok;
    ok = datagen::write_ui_pictures(folder) && ok;
    ok = datagen::write_ground_objects(folder) && ok;
    ok = datagen::write_sky(folder) && ok;
    ok = datagen::write_features(folder) && ok;
    ok = datagen::write_light_lists(folder) && ok;
    ok = datagen::write_movement_files(folder) && ok;
    ok = datagen::write_map_palettes(folder) && ok;
    ok = datagen::write_missions(folder) && ok;
    ok = datagen::write_game_war_zones(folder) && ok;
    ok = datagen::write_cockpit(folder) && ok;
    ok = datagen::write_displays_layout(folder) && ok;
    ok = datagen::write_onboard_cameras(folder) && ok;
    return ok ? 0 : 1;
}
