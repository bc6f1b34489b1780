// source/warmodel/ewr.cpp
#include "source/warmodel/ewr.h"

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Spreads each radar's cover over a grid of patches and answers questions about it.
// insert_radar_in_war_model finds the radar's own patch and walks outwards in square rings,
// calling insert_radar_data for each patch. That derives the floor from the neighbour one step
// nearer the radar and stores it in the side's sector record. The queries read the same records
// back, side 1 for allied and 2 for enemy, and treat a missing record as no cover.
constexpr int32_t sector_size = 4194304;

// The shape of the radar a handle stands for: a ground object's from its entry, a drone's from
// its 3D object.
static int32_t radar_shape(target_handle* radar)
{
    // A ground-object handle with no object behind it takes the general lookup below instead.
    if (radar->type == target_kind_ground_object && radar->object)
        return ground_object_shape(static_cast<const ground_object_entry*>(radar->object));
    return get_target_object_number(radar);
}

static war_model_sector_side* side_record(int32_t side, int32_t x_sector, int32_t y_sector)
{
    return get_war_model_sector_side(x_sector, y_sector, side);
}

static bool patch_on_map(int32_t px, int32_t py)
{
    return px >= 0 && px < ewr_patches && py >= 0 && py < ewr_patches;
}

// The side's stored floor of a patch; no cover for a patch of a sector the side has no record of.
static int32_t patch_floor(int32_t side, int32_t px, int32_t py)
{
    if (!patch_on_map(px, py))
        return no_radar_cover;
    // Three patches make a sector along each axis: patch 7 lies in sector 2 (7 / 3), column 1 (7 %
    // 3).
    const war_model_sector_side* record = side_record(side, px / 3, py / 3);
    return record ? record->radar_floors[px % 3][py % 3] : no_radar_cover;
}

static int32_t sign(int32_t v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

int32_t get_EWR_patch_terrain_elevation(int32_t px, int32_t py)
{
    // Patch 0 has its centre at 699,050. The sums are 64-bit so that a patch far off the map gives
    // height 0 instead of a wrapped position.
    const int64_t x = int64_t{px} * ewr_patch_size + ewr_patch_size / 2;
    const int64_t y = int64_t{py} * ewr_patch_size + ewr_patch_size / 2;
    if (x < 0 || y < 0 || x > 0x7FFFFFFF || y > 0x7FFFFFFF)
        return 0;
    return get_approx_terrain_elevation(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void insert_radar_data(int32_t side, target_handle* radar, int32_t ox, int32_t oy, int32_t px, int32_t py)
{
    if (!patch_on_map(px, py))
        return;
    if (side == 1)
        initialise_war_model_allied_sector(px / 3, py / 3);
    else
        initialise_war_model_enemy_sector(px / 3, py / 3);
    // The sector has to be initialised first, because the record is used below without a null
    // test.
    war_model_sector_side* record = side_record(side, px / 3, py / 3);

    const int32_t own_floor = get_object_radar_floor(radar_shape(radar));
    int64_t g = own_floor;
    if (px != ox || py != oy) {
        const int32_t dx = ox - px, dy = oy - py;
        const int64_t h = get_approx_2d_range(dx, dy);
        // One step toward the radar, diagonal while both offsets are non-zero: from (7, 8) with
        // the radar in (10, 10) it is (8, 9). This patch must already hold its floor.
        const int32_t l = px + sign(dx), m = py + sign(dy);
        const int32_t inner_terrain = get_EWR_patch_terrain_elevation(l, m);
        g = patch_floor(side, l, m);
        if (g == no_radar_cover)
            g = inner_terrain;
        if (l != ox || m != oy) {
            // A floor raised by terrain in the way rises in proportion to the distance from the
            // radar; the division comes first, as the cover has always been worked out.
            const int64_t t = get_approx_2d_range(ox - l, oy - m);
            // A floor equal to the neighbour's terrain or the radar's own floor passes on
            // unscaled. With ranges h = 3 and t = 2, a floor of 901 becomes 3 * (901 / 2) = 1,350.
            if (g != inner_terrain && g != own_floor)
                g = h * (g / t);
        }
    }
    const int32_t terrain = get_EWR_patch_terrain_elevation(px, py);
    if (g < terrain)
        g = terrain;
    if (g < own_floor)
        g = own_floor;
    // The top value is reserved for no cover, so a worked-out floor stops one short of it and fits
    // 32 bits again.
    if (g >= no_radar_cover)
        g = no_radar_cover - 1;

    int32_t& stored = record->radar_floors[px % 3][py % 3];
    // A record without an owner accepts its first floor whatever is stored. After that a tie
    // changes nothing, so the earlier radar stays the owner.
    if (record->ewr_owner && g >= stored)
        return;
    record->ewr_owner = radar;
    stored = static_cast<int32_t>(g);
}

void insert_radar_in_war_model(int32_t x_sector, int32_t y_sector, target_handle* radar)
{
    if (!radar || x_sector < 0 || x_sector >= war_model_sectors || y_sector < 0 || y_sector >= war_model_sectors)
        return;
    const int32_t side = gameplay_data[x_sector][y_sector].side & 7;
    if (side != 1 && side != 2)
        return;
    int32_t at[3];
    get_target_position(radar, at);
    const int32_t ox = 3 * x_sector + (at[0] - x_sector * sector_size) / ewr_patch_size;
    const int32_t oy = 3 * y_sector + (at[1] - y_sector * sector_size) / ewr_patch_size;
    // The halving drops the remainder before the tripling: ranges 4 and 5 both give 2 * 3 + 1 = 7
    // rings.
    const int32_t rings = get_object_radar_range(radar_shape(radar)) / 2 * 3 + 1;

    insert_radar_data(side, radar, ox, oy, ox, oy);
    // Ring by ring outwards, so that every patch's neighbour toward the radar is done first; the
    // corners are set twice.
    for (int32_t k = 1; k <= rings; k++)
        for (int32_t i = 0; i <= 2 * k; i++) {
            // The four calls walk the four sides of ring k at once. Patches beyond the map's edge
            // are dropped by insert_radar_data, so the rings need no clipping here.
            insert_radar_data(side, radar, ox, oy, ox - k, oy - k + i);
            insert_radar_data(side, radar, ox, oy, ox - k + i, oy + k);
            insert_radar_data(side, radar, ox, oy, ox + k, oy + k - i);
            insert_radar_data(side, radar, ox, oy, ox + k - i, oy - k);
        }
}

static int32_t ewr_floor(int32_t side, int32_t x, int32_t y)
{
    // Division rounds toward zero, so without this test a slightly negative position would read
    // patch 0.
    if (x < 0 || y < 0)
        return no_radar_cover;
    return patch_floor(side, x / ewr_patch_size, y / ewr_patch_size);
}

int32_t get_allied_EWR_floor(int32_t x, int32_t y) { return ewr_floor(1, x, y); }
int32_t get_enemy_EWR_floor(int32_t x, int32_t y) { return ewr_floor(2, x, y); }

static target_handle* ewr_owner(int32_t side, int32_t x, int32_t y)
{
    // One owner stands for all nine patches of the sector, so it need not be the radar that set
    // the floor at this position.
    const war_model_sector_side* record = side_record(side, x >> 22, y >> 22);
    return record ? record->ewr_owner : nullptr;
}

target_handle* get_allied_EWR(int32_t x, int32_t y) { return ewr_owner(1, x, y); }
target_handle* get_enemy_EWR(int32_t x, int32_t y) { return ewr_owner(2, x, y); }

static int32_t ewr_status(int32_t side, int32_t x_sector, int32_t y_sector)
{
    const war_model_sector_side* record = side_record(side, x_sector, y_sector);
    if (!record || !record->ewr_owner)
        return 1;
    return get_target_status(record->ewr_owner);
}

int32_t get_allied_EWR_status(int32_t x_sector, int32_t y_sector) { return ewr_status(1, x_sector, y_sector); }
int32_t get_enemy_EWR_status(int32_t x_sector, int32_t y_sector) { return ewr_status(2, x_sector, y_sector); }

} // namespace skarn
