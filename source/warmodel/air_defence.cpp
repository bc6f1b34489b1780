// source/warmodel/air_defence.cpp
#include "source/warmodel/air_defence.h"

#include <cstdio>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/models/model.h"
#include "source/warmodel/target_search.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Runs the ground sites that shoot at aircraft, one pass over the map per call.
// update_warring_ground_objects works out the window round the player, then puts each held
// sector's indices in x_sec and y_sec before calling update_gameplay_sector, which reads those
// globals rather than taking them as arguments. Each working site then goes through update_site,
// which first finds or keeps a target and then tries to fire. What a site remembers between passes
// is in its gameplay_object: current target, next fire time and shot count.
static const char air_defence_path[] = "\\source\\warmodel\\air_defence";

int32_t xmin, xmax, ymin, ymax;
int32_t x_sec, y_sec;

static ground_object_entry* site_ground_object(const gameplay_object* object)
{
    // Null covers both a missing handle and a handle of another kind, so callers need only one
    // test.
    if (!object->handle || object->handle->type != target_kind_ground_object)
        return nullptr;
    return static_cast<ground_object_entry*>(object->handle->object);
}

static bool destroyed(const ground_object_entry* entry)
{
    return (ground_object_flags(entry) & ground_object_destroyed) != 0;
}

// Where the site stands: its handle's position, at ground level without one.
static vec3d site_position(const gameplay_object* object)
{
    const int32_t z = object->handle ? object->handle->position[2] : 0;
    return {object->x, object->y, z};
}

static int32_t site_range(const gameplay_object* object, target_handle* target)
{
    int32_t at[3];
    get_target_position(target, at);
    const vec3d p = site_position(object);
    return get_approx_3d_range(at[0] - p.x, at[1] - p.y, at[2] - p.z);
}

// The site's side: its handle's, or for a ground object whose handle names none, the side
// holding the sector the site stands in.
static int32_t site_side(const gameplay_object* object)
{
    // The handle must not be null here, as the next line reads its type. update_site is reached
    // only for sites with a ground object, which guarantees it.
    const int32_t side = get_target_side(object->handle);
    if (side != 0 || object->handle->type != target_kind_ground_object)
        return side;
    return get_gameplay_side(object->x, object->y) & 7;
}

void point_gameplay_object_at_target(gameplay_object* object)
{
    int32_t at[3];
    get_target_position(object->current_target, at);
    const binary_angle heading = iarctan360f(at[0] - object->x, at[1] - object->y);
    // The heading is kept as a full 32-bit angle, while the ground object takes its upper 16 bits:
    // a quarter turn, 0x40000000, is stored there as 0x4000.
    object->heading = static_cast<int32_t>(heading);
    if (ground_object_entry* entry = site_ground_object(object))
        set_ground_object_field(entry, ground_object_heading_field, static_cast<uint16_t>(heading >> 16));
}

void gameplay_object_aquire_target(gameplay_object* object, int32_t weapon)
{
    const weapon_record& data = weapons_data[weapon];
    target_handle* previous = object->current_target;
    if (previous) {
        // Only the maximum range is tested for a held target, so one that comes inside the minimum
        // range is still kept.
        if (get_target_status(previous) == 0 && site_range(object, previous) <= data.max_range)
            return;
        object->current_target = nullptr;
    }
    // A lost target is dropped on any frame but replaced only on every fourth, so a site can stand
    // without one for a few frames.
    if (num_frames % 4 != 0)
        return;
    const int32_t side = site_side(object);
    if (side != 1 && side != 2)
        return;
    const vec3d at = site_position(object);
    const int32_t reach = data.max_range < site_search_limit ? data.max_range : site_search_limit;
    target_handle* target = get_random_air_target_in_range(&at, side == 1 ? 2 : 1, data.min_range, reach);
    if (!target)
        return;
    // A new target also resets the fire time, so a site never fires on the strength of the wait
    // left from its previous target.
    object->current_target = target;
    object->next_fire_time = static_cast<uint32_t>(game_clock_time + aquire_randomiser(side));
    // The comparison with the previous target avoids a second warning when the search picks the
    // aircraft that was dropped a moment ago in this same call.
    if (user_drone && target == &user_drone->own_handle && target != previous)
        notify_users_threat_warning_radar_tracked(object->handle);
    point_gameplay_object_at_target(object);
}

static const char* site_shape_name(const gameplay_object* object, char* buffer, size_t size)
{
    const ground_object_entry* entry = site_ground_object(object);
    const int32_t shape = entry ? ground_object_shape(entry) : 0;
    // A shape without a header is named by its number, written into the caller's buffer, which
    // must therefore outlive the returned pointer.
    if (object_3d_header* header = find_3d_object_header(shape))
        return shape_short_name(header);
    std::snprintf(buffer, size, "%d", shape);
    return buffer;
}

void make_gameplay_object_fire(gameplay_object* object, int32_t weapon)
{
    if (!object->current_target)
        return;
    // Turning comes before the time check, so the site follows its target while it waits to fire.
    point_gameplay_object_at_target(object);
    if (game_clock_time < static_cast<int32_t>(object->next_fire_time))
        return;
    const uint8_t kind = weapons_data[weapon].category;
    if (kind != 1 && kind != 2) {
        char shape[16];
        debug_log_fatal_long("Gameplay object %s doesn't know how to fire %s", air_defence_path, __LINE__,
                             site_shape_name(object, shape, sizeof(shape)), weapon_names[weapon]);
        return;
    }
    const drone_shot shot = shoot_at_aircraft(object->handle, object->current_target, weapon, nullptr);
    // A shot that was not fired leaves target and fire time alone, so the site tries again on its
    // next update; a refused one gives up the target.
    if (shot.result == shot_not_fired)
        return;
    if (shot.result == shot_refused) {
        object->current_target = nullptr;
        return;
    }
    // The count goes up first, so the randomiser sees the number of the shot just fired.
    object->shot_count++;
    object->next_fire_time =
        static_cast<uint32_t>(game_clock_time + fire_randomiser(weapon, object->shot_count));
}

static void update_site(gameplay_object* object, const ground_object_entry* entry)
{
    // The weapon follows from the site's shape. A number outside the name table becomes 0, because
    // it is used as an index below.
    int32_t weapon = get_drone_header_main_weapon_type(ground_object_shape(entry));
    if (weapon < 0 || weapon >= weapon_name_count)
        weapon = 0;
    gameplay_object_aquire_target(object, weapon);
    make_gameplay_object_fire(object, weapon);
}

void update_gameplay_sector(gameplay_sector* sector)
{
    const bool in_window = x_sec >= xmin && x_sec <= xmax && y_sec >= ymin && y_sec <= ymax;
    // Slots fill from the front: the first empty one ends the list.
    for (gameplay_object* object : sector->sam) {
        if (!object)
            break;
        if (!object->handle)
            debug_log_fatal_long("Uninitialised gameplay object", air_defence_path, __LINE__);
        const ground_object_entry* entry = site_ground_object(object);
        if (!entry || destroyed(entry) || !in_window)
            continue;
        update_site(object, entry);
    }
    // Here a slot without a ground object ends the list as an empty one does, while a destroyed
    // site is merely passed over.
    for (gameplay_object* object : sector->aaa) {
        const ground_object_entry* entry = object ? site_ground_object(object) : nullptr;
        if (!entry)
            break;
        if (destroyed(entry))
            continue;
        update_site(object, entry);
    }
}

void update_warring_ground_objects()
{
    // A sector is 2^22 units wide, so the shift turns a position into a sector index. Without a
    // viewpoint the window lies round sector 0, 0.
    const int32_t sx = model_vp ? model_vp->x >> 22 : 0;
    const int32_t sy = model_vp ? model_vp->y >> 22 : 0;
    // Clamped to the map: a player in sector 1 gets a lower bound of 0, not -1.
    xmin = sx - 2 > 0 ? sx - 2 : 0;
    xmax = sx + 2 < war_model_sectors - 1 ? sx + 2 : war_model_sectors - 1;
    ymin = sy - 2 > 0 ? sy - 2 : 0;
    ymax = sy + 2 < war_model_sectors - 1 ? sy + 2 : war_model_sectors - 1;
    for (int32_t x = 0; x < war_model_sectors; x++)
        for (int32_t y = 0; y < war_model_sectors; y++) {
            // The side is in the low three bits; a sector of neither side 1 nor 2 is skipped with
            // its sites.
            const int32_t side = gameplay_data[x][y].side & 7;
            if (side != 1 && side != 2)
                continue;
            x_sec = x;
            y_sec = y;
            update_gameplay_sector(&gameplay_data[x][y]);
        }
}

} // namespace skarn
