// source/gameplay/gameplay.cpp
#include "source/gameplay/gameplay.h"

#include <cstdint>
#include <initializer_list>

#include "library/3dvisual/gndobjs.h"
#include "source/calllog.h"

namespace skarn {

uint8_t* dynamic_sector_lists[dynamic_sector_count];

uint8_t gameplay_data[dynamic_sector_count];

int32_t get_gameplay_side(int32_t x, int32_t y)
{
    int32_t sx = x >> 22, sy = y >> 22;
    if (sx < 0 || sx >= 64 || sy < 0 || sy >= 64) return 0;
    return gameplay_data[sx * 64 + sy];
}

gameplay_sector_sites gameplay_sites[dynamic_sector_count];

void clear_gameplay_sites()
{
    for (gameplay_sector_sites& sector : gameplay_sites)
        sector = {};
}

void remove_all_gameplay_destroyed() {}

void setup_killed_drones_in_task_list(task_record*) { note_call("setup_killed_drones_in_task_list"); }

void setup_killed_gameplay_drones() { note_call("setup_killed_gameplay_drones"); }
void initialise_front_distances() { note_call("initialise_front_distances"); }
void place_dynamic_gameplay_objects() { note_call("place_dynamic_gameplay_objects"); }

// ---- Gameplay sectors and objects -------------------------------------------------------------------

static int32_t gameplay_sides[gameplay_sectors][gameplay_sectors];
static gameplay_object gameplay_objects[max_gameplay_objects];
static int32_t gameplay_object_count;
static int32_t gameplay_reserves[3][5];

void destroy_all_gameplay_data()
{
    clear_gameplay_sites();
    for (auto& row : gameplay_sides)
        for (int32_t& side : row)
            side = 0;
    gameplay_object_count = 0;
    for (auto& side : gameplay_reserves)
        for (int32_t& r : side)
            r = 0;
}

void clear_dynamic_ground_objects() {}

static bool sector_of(int32_t x, int32_t y, int32_t* sx, int32_t* sy)
{
    if (x < 0 || y < 0)
        return false;
    *sx = x >> 22;
    *sy = y >> 22;
    return *sx < gameplay_sectors && *sy < gameplay_sectors;
}

void set_gameplay_side(int32_t side, int32_t x, int32_t y)
{
    int32_t sx, sy;
    if (sector_of(x, y, &sx, &sy))
        gameplay_sides[sx][sy] = side;
}

int32_t get_gameplay_sector_side(int32_t sx, int32_t sy)
{
    if (sx < 0 || sy < 0 || sx >= gameplay_sectors || sy >= gameplay_sectors)
        return 0;
    return gameplay_sides[sx][sy];
}

static void keep_object(int32_t kind, int32_t x, int32_t y, int32_t destroyed)
{
    if (gameplay_object_count >= max_gameplay_objects)
        return;
    gameplay_objects[gameplay_object_count++] = {kind, x, y, destroyed};
}

void add_gameplay_object(int32_t kind, int32_t x, int32_t y)
{
    keep_object(kind, x, y, 0);
}

void add_gameplay_destroyed(int32_t kind, int32_t x, int32_t y)
{
    keep_object(kind, x, y, 1);
}

int32_t get_gameplay_object_count()
{
    return gameplay_object_count;
}

const gameplay_object* get_gameplay_object(int32_t index)
{
    return index >= 0 && index < gameplay_object_count ? &gameplay_objects[index] : nullptr;
}

gameplay_object* find_gameplay_object_at(int32_t category, int32_t x, int32_t y)
{
    const int32_t first_kind = category == 18 ? 1 : category == 19 ? 2 : 3;
    const int32_t last_kind = category == 18 ? 1 : category == 19 ? 2 : 4;
    for (int32_t kind = first_kind; kind <= last_kind; kind++)
        for (int32_t i = 0; i < gameplay_object_count; i++) {
            gameplay_object& o = gameplay_objects[i];
            if (!o.destroyed && o.type == kind && o.x == x && o.y == y)
                return &o;
        }
    return nullptr;
}

void set_gameplay_reserve(int32_t side, int32_t kind, int32_t count)
{
    if (side >= 1 && side <= 2 && kind >= 1 && kind <= 4)
        gameplay_reserves[side][kind] = count;
}

int32_t get_gameplay_reserve(int32_t side, int32_t kind)
{
    return side >= 1 && side <= 2 && kind >= 1 && kind <= 4 ? gameplay_reserves[side][kind] : 0;
}

ground_object_entry* get_nearest_target_object(int32_t x, int32_t y)
{
    int32_t sx, sy;
    if (!sector_of(x, y, &sx, &sy))
        return nullptr;
    constexpr int64_t range = 100 * 256;
    ground_object_entry* best = nullptr;
    int64_t best_distance = range * range + 1;
    for (ground_object_list list : {get_dynamic_sector_list(sx, sy), get_static_sector_list(sx, sy)}) {
        for (int32_t i = 0; i < list.count; i++) {
            ground_object_entry* e = &list.entries[i];
            uint16_t shape = ground_object_shape(e);
            if (shape == 0 || shape == 13 || shape == 19 || shape == 141 || shape == 144)
                continue;
            int64_t ex = (static_cast<int64_t>(sx) << 22) +
                         static_cast<int64_t>(ground_object_field_value(e, ground_object_x_field)) * 256;
            int64_t ey = (static_cast<int64_t>(sy) << 22) +
                         static_cast<int64_t>(ground_object_field_value(e, ground_object_y_field)) * 256;
            int64_t d = (ex - x) * (ex - x) + (ey - y) * (ey - y);
            if (d < best_distance) {
                best_distance = d;
                best = e;
            }
        }
        if (best)
            return best;
    }
    return best;
}

} // namespace skarn
