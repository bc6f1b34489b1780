// library/3dvisual/texload.cpp
#include "library/3dvisual/texload.h"

#include "library/3dvisual/clouds.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/smoke.h"
#include "library/debug/debug.h"
#include "library/direct3d/texture.h"
#include "library/fx/lensflare.h"
#include "library/fx/overlay.h"
#include "library/fx/tracer.h"
#include "library/fx/water.h"
#include "library/graphics/ddraw.h"

namespace skarn {

// Loads the effect pictures into the texture stash and hands out their slots. DDLoadGameTextures
// walks this table in order and stores each slot in the entry's word, if it has one;
// get_game_texture_slot later turns such a word plus an offset into a stash entry. Entries with a
// null word are reached by offset from an earlier one, so order matters: smoke3.raw is smoke_index
// + 3, and a picture inserted before it would shift it.
texture_load_entry textures[game_texture_count] = {
    {"3ddata\\smoke.raw", &smoke_index, 1},
    {"3ddata\\smoke1.raw", nullptr, 1},
    {"3ddata\\smoke2.raw", nullptr, 1},
    {"3ddata\\smoke3.raw", nullptr, 1},
    {"3ddata\\smoke4.raw", nullptr, 1},
    {"3ddata\\steam.raw", &steam_index, 1},
    {"3ddata\\explode.raw", &explode_index, 1},
    {"3ddata\\expl1.raw", nullptr, 1},
    {"3ddata\\expl2.raw", nullptr, 1},
    {"3ddata\\expl3.raw", nullptr, 1},
    {"3ddata\\expl4.raw", nullptr, 1},
    {"3ddata\\expl5.raw", nullptr, 1},
    {"3ddata\\expl6.raw", nullptr, 1},
    {"3ddata\\expl7.raw", nullptr, 1},
    {"3ddata\\expl8.raw", nullptr, 1},
    {"3ddata\\expl9.raw", nullptr, 1},
    {"3ddata\\expl10.raw", nullptr, 1},
    {"3ddata\\expl11.raw", nullptr, 1},
    {"3ddata\\expl12.raw", nullptr, 1},
    {"3ddata\\expl13.raw", nullptr, 1},
    {"3ddata\\expl14.raw", nullptr, 1},
    {"3ddata\\expl15.raw", nullptr, 1},
    {"3ddata\\moon.raw", &moon_texture_index, 2},
    {"3ddata\\sun.raw", &sun_texture_index, 2},
    {"3ddata\\tracer.raw", &tracer_index, 1},
    {"3ddata\\endbit.raw", nullptr, 1},
    {"3ddata\\lens.raw", &flare_index, 1},
    {"3ddata\\circle1.raw", nullptr, 1},
    {"3ddata\\circle2.raw", nullptr, 1},
    {"3ddata\\circle3.raw", nullptr, 1},
    {"3ddata\\hex1.raw", nullptr, 1},
    {"3ddata\\hex2.raw", nullptr, 1},
    {"3ddata\\hex3.raw", nullptr, 1},
    {"3ddata\\atrail.raw", nullptr, 1},
    {"3ddata\\bow.raw", nullptr, 1},
    {"3ddata\\mwake.raw", nullptr, 1},
    {"3ddata\\spout.raw", nullptr, 1},
    {"3ddata\\misty.raw", &splash_texture_index, 1},
    {"3ddata\\ripples.raw", nullptr, 1},
    {"3ddata\\spout.raw", nullptr, 1},
    {"3ddata\\blackout.bmp", &black_out_texture, 0},
    {"3ddata\\redout.bmp", &red_out_blotch_texture, 0},
    {"3ddata\\nightv.bmp", &night_v_texture, 0},
    {"3ddata\\rain.bmp", &rain_texture_index, 0},
    {"3ddata\\snow.bmp", &snow_texture_index, 0},
};

void DDLoadGameTextures()
{
    // The clouds go in before the table's pictures, so they take their slots first.
    load_cloud_textures();
    TextureStash* stash = DDGetTexTextures();
    // The table has no end marker: the walk stops at its last entry or at a null name.
    for (int32_t i = 0; i < game_texture_count && textures[i].name; i++) {
        const texture_load_entry& t = textures[i];
        int32_t slot;
        switch (t.type) {
        case 0: slot = AddTextureToStash(stash, t.name, 0); break;
        case 1: slot = AddAlphaTextureToStash(stash, t.name, 0); break;
        case 2: slot = AddMaskedTextureToStash(stash, t.name, 0); break;
        default:
            // An unknown kind ends the whole load; entries after it keep their slot words
            // unchanged.
            debug_log_fatal_long("Unknown texture type adding %s", "\\library\\3dvisual\\texload", 146, t.name);
            return;
        }
        if (t.handle)
            *t.handle = slot;
    }
}

Gtex* get_game_texture_slot(int32_t index, int32_t offset)
{
    TextureStash* stash = DDGetTexTextures();
    // The offset is taken from the capacity rather than added to the index, so a huge index cannot
    // overflow the sum. With a capacity of 100 and offset 4, index 95 gives the last slot and 96
    // gives null. A slot word of -1 is refused here as well.
    if (!stash || !stash->slots || index < 0 || offset < 0 || index >= stash->capacity - offset)
        return nullptr;
    return &stash->slots[index + offset];
}

} // namespace skarn
