// tools/datagen/main.cpp
// Writes the default data folder: small, synthetic files in every format the game reads, each
// written byte by byte here so that the game's readers are tested against files they did not
// make themselves.
#include <cstdio>
#include <filesystem>
#include <system_error>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: skarn-datagen FOLDER\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "skarn-datagen: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    bool ok = datagen::write_pointer_bitmaps(argv[1]);
    ok = datagen::write_sample_pictures(argv[1]) && ok;
    ok = datagen::write_launcher_pictures(argv[1]) && ok;
    ok = datagen::write_sound_bank(argv[1]) && ok;
    ok = datagen::write_game_textures(argv[1]) && ok;
    ok = datagen::write_menu_screens(argv[1]) && ok;
    ok = datagen::write_shapes(argv[1]) && ok;
    ok = datagen::write_object_textures(argv[1]) && ok;
    ok = datagen::write_shape_variants(argv[1]) && ok;
    ok = datagen::write_terrain(argv[1]) && ok;
    ok = datagen::write_colour_tables(argv[1]) && ok;
    ok = datagen::write_ui_texts(argv[1]) && ok;
    ok = datagen::write_ui_pictures(argv[1]) && ok;
    ok = datagen::write_ground_objects(argv[1]) && ok;
    ok = datagen::write_sky(argv[1]) && ok;
    ok = datagen::write_features(argv[1]) && ok;
    ok = datagen::write_light_lists(argv[1]) && ok;
    ok = datagen::write_movement_files(argv[1]) && ok;
    ok = datagen::write_map_palettes(argv[1]) && ok;
    ok = datagen::write_missions(argv[1]) && ok;
    ok = datagen::write_game_war_zones(argv[1]) && ok;
    return ok ? 0 : 1;
}
