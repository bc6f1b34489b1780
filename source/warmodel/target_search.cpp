// source/warmodel/target_search.cpp
#include "source/warmodel/target_search.h"

#include <initializer_list>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/gndobjs.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Finds targets of one side around a position by walking the war model's grid of sectors rather
// than the list of drones. The range functions at the end hand a per-sector search to the_loop,
// which calls it sector by sector and ring by ring until a ring yields something. The per-sector
// searches read the air and ground lists that the war model keeps, or the AAA and SAM slots of
// gameplay_data. They hold no state of their own, but a draw moves the war model's random sequence
// on, and the work done is counted in war_model_reads.
static constexpr int32_t sector_size = 4194304;
// Raising this widens the results array of the_loop through most_ring_results, so the two stay in
// step.
static constexpr int32_t last_ring = 3;
// Heights are in 1/256 ft: 30 * 256 = 7680.
static constexpr int32_t lowest_air_target = 7680;      // 30 ft
// Rings 1 to 3 visit 8k sectors each, corners twice: at most 12 + 20 + 28 results of a ring.
static constexpr int32_t most_ring_results = 8 * last_ring + 4;

// The range in whole sectors, a remainder above half a sector rounding up.
static int32_t range_in_sectors(int32_t range)
{
    // A range of 6291456 is one sector and exactly half of another and gives 1; one unit more
    // gives 2.
    const int32_t whole = range / sector_size, remainder = range % sector_size;
    return whole + (remainder > sector_size / 2 ? 1 : 0);
}

// The two ranges choose rings and nothing more: no result is measured against them, so a caller
// that needs an exact range has to test the target itself. When the minimum's ring lies beyond the
// maximum's, no ring is walked and the result is null.
target_handle* the_loop(sector_search search, const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    // A sector is 2^22 units wide, so the shift gives the sector index; a position left of or
    // below the map gives a negative one.
    const int32_t sx = position->x >> 22, sy = position->y >> 22;
    const int32_t r0 = range_in_sectors(minimum);
    int32_t r1 = range_in_sectors(maximum);
    if (r1 > last_ring)
        r1 = last_ring;
    // The position's own sector is asked without a map check here, so a search has to cope with a
    // sector off the map. A find here ends the search before any ring is walked.
    if (r0 == 0) {
        war_model_reads.cells++;
        target_handle* found = search(position, sx, sy, side);
        if (r1 <= 0 || found)
            return found;
    }
    target_handle* results[most_ring_results];
    for (int32_t k = r0 > 1 ? r0 : 1; k <= r1; k++) {
        int32_t count = 0;
        // Each d takes one sector from each of the four sides. For k = 1, d runs 0 to 2 and makes
        // 12 calls for 8 sectors, so a corner is asked twice and its result has twice the chance
        // in the draw.
        for (int32_t d = 0; d <= 2 * k; d++) {
            const int32_t sides[4][2] = {
                {sx - k, sy - k + d}, {sx - k + d, sy + k}, {sx + k, sy + k - d}, {sx + k - d, sy - k}};
            for (const auto& s : sides) {
                if (s[0] < 0 || s[0] >= war_model_sectors || s[1] < 0 || s[1] >= war_model_sectors)
                    continue;
                war_model_reads.cells++;
                if (target_handle* found = search(position, s[0], s[1], side))
                    results[count++] = found;
            }
        }
        // The draw is among sectors, not drones: a sector with one target weighs as much as one
        // with fifty. A random number is used up only when the ring has a result.
        if (count)
            return results[war_model_random() % count];
    }
    return nullptr;
}

// The side's list of the sector and how many of its entries are filled.
static target_handle* const* sector_list(int32_t x_sector, int32_t y_sector, int32_t side, bool air, int32_t* listed)
{
    *listed = 0;
    // Null for a sector off the map too, which is what lets the_loop ask about its centre sector
    // unchecked.
    const war_model_sector_side* record = get_war_model_sector_side(x_sector, y_sector, side);
    if (!record)
        return nullptr;
    // The count goes on rising past the list's size when a sector is crowded, so it must be capped
    // before it serves as an index limit.
    const int32_t count = air ? record->air_count : record->ground_count;
    *listed = count < war_model_list_size ? count : war_model_list_size;
    war_model_reads.records++;
    return air ? record->air_list : record->ground_list;
}

static bool destroyed(target_handle* handle)
{
    // A handle that yields no drone counts as not destroyed.
    const drone_record* d = get_target_as_drone_func(handle);
    return d && (d->object.flags & instance_destroyed);
}

static bool high_enough(target_handle* handle)
{
    return get_target_pos(handle)->z >= lowest_air_target;
}

// Approximate, as the searches measure: the largest component plus a quarter of the other.
static int32_t horizontal_range(const vec3d* position, int32_t x, int32_t y)
{
    // The subtraction is done unsigned because a signed overflow would be undefined for points far
    // apart.
    return get_approx_2d_range(static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(position->x)),
                               static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(position->y)));
}

// The list may be null as long as listed is 0. A null test accepts every entry, and of two equally
// near entries the earlier in the list is kept.
static target_handle* closest_in_list(const vec3d* position, target_handle* const* list, int32_t listed,
                                      bool (*wanted)(target_handle*))
{
    target_handle* best = nullptr;
    int32_t best_range = 0;
    war_model_reads.entries += listed;
    for (int32_t i = 0; i < listed; i++) {
        if (wanted && !wanted(list[i]))
            continue;
        const vec3d* at = get_target_pos(list[i]);
        const int32_t range = horizontal_range(position, at->x, at->y);
        if (!best || range < best_range) {
            best = list[i];
            best_range = range;
        }
    }
    return best;
}

target_handle* get_closest_air_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side)
{
    int32_t listed;
    target_handle* const* list = sector_list(x_sector, y_sector, side, true, &listed);
    return closest_in_list(position, list, listed, high_enough);
}

target_handle* get_closest_ground_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side)
{
    int32_t listed;
    target_handle* const* list = sector_list(x_sector, y_sector, side, false, &listed);
    return closest_in_list(position, list, listed, nullptr);
}

// One draw, then the tests: a failed draw returns null even if other entries would do, and
// the_loop then treats the sector as empty.
target_handle* get_random_air_target_in_sector(const vec3d*, int32_t x_sector, int32_t y_sector, int32_t side)
{
    int32_t listed;
    target_handle* const* list = sector_list(x_sector, y_sector, side, true, &listed);
    if (listed == 0)
        return nullptr;
    war_model_reads.entries++;
    target_handle* drawn = list[war_model_random() % listed];
    return destroyed(drawn) || !high_enough(drawn) ? nullptr : drawn;
}

// The position is not read, so null may be passed, as move_fire_drone_action does. Destroyed
// drones can be returned.
target_handle* get_random_ground_target_in_sector(const vec3d*, int32_t x_sector, int32_t y_sector, int32_t side)
{
    int32_t listed;
    target_handle* const* list = sector_list(x_sector, y_sector, side, false, &listed);
    if (listed == 0)
        return nullptr;
    war_model_reads.entries++;
    return list[war_model_random() % listed];
}

// The variant for the ring search, which would otherwise end on a ring whose result is a wreck.
target_handle* get_rndm_grnd_trgt_in_sctr(const vec3d* position, int32_t x_sector, int32_t y_sector, int32_t side)
{
    target_handle* drawn = get_random_ground_target_in_sector(position, x_sector, y_sector, side);
    return drawn && destroyed(drawn) ? nullptr : drawn;
}

static bool mobile_air_defence(target_handle* handle)
{
    // The kind is checked first, so the task type is asked of mobile objects only.
    const drone_record* d = handle->type == target_kind_mobile_object ? get_target_as_drone_func(handle) : nullptr;
    return d && get_effective_task_type(d) == 19;
}

target_handle* get_closest_mobile_air_defense_target_in_sector(const vec3d* position, int32_t x_sector,
                                                               int32_t y_sector, int32_t side)
{
    int32_t listed;
    target_handle* const* list = sector_list(x_sector, y_sector, side, false, &listed);
    return closest_in_list(position, list, listed, mobile_air_defence);
}

target_handle* get_random_mobile_air_defense_target_in_sector(const vec3d*, int32_t x_sector, int32_t y_sector,
                                                              int32_t side)
{
    int32_t listed;
    target_handle* const* list = sector_list(x_sector, y_sector, side, false, &listed);
    // Candidates are gathered before the draw, so a listed site is found whenever there is one, at
    // the cost of reading the whole list.
    target_handle* collected[war_model_list_size];
    int32_t count = 0;
    war_model_reads.entries += listed;
    for (int32_t i = 0; i < listed; i++)
        if (mobile_air_defence(list[i]))
            collected[count++] = list[i];
    return count ? collected[war_model_random() % count] : nullptr;
}

// The sector's static sites when the sector is the wanted side's (sides 1 and 2 only): its AAA
// slots, then its SAM slots, each pair read up to its first empty slot. Returns the count.
static int32_t static_sites_of(int32_t x_sector, int32_t y_sector, int32_t side, gameplay_object* out[4])
{
    // gameplay_data is indexed directly below, so the bounds have to be checked here first.
    if (x_sector < 0 || x_sector >= war_model_sectors || y_sector < 0 || y_sector >= war_model_sectors)
        return 0;
    if ((side != 1 && side != 2) || (gameplay_data[x_sector][y_sector].side & 7) != side)
        return 0;
    int32_t count = 0;
    const gameplay_sector& sites = gameplay_data[x_sector][y_sector];
    // The out array must hold both slot arrays in full; it and the callers' arrays of 4 have to
    // grow with gameplay_aaa_slots.
    for (gameplay_object* const* pair : {sites.aaa, sites.sam})
        for (int32_t i = 0; i < gameplay_aaa_slots && pair[i]; i++)
            out[count++] = pair[i];
    return count;
}

static bool site_ground_object_destroyed(const gameplay_object* site)
{
    // A site without a handle, or with one of no kind, counts as destroyed, which keeps null
    // handles out of the random draw. A handle of another kind, or without an object, counts as
    // standing.
    const target_handle* own = site->handle;
    if (!own || own->type == target_kind_none)
        return true;
    if (own->type != target_kind_ground_object || !own->object)
        return false;
    return (ground_object_flags(static_cast<const ground_object_entry*>(own->object)) & ground_object_destroyed) != 0;
}

target_handle* get_closest_static_air_defense_target_in_sector(const vec3d* position, int32_t x_sector,
                                                               int32_t y_sector, int32_t side)
{
    gameplay_object* sites[4];
    const int32_t count = static_sites_of(x_sector, y_sector, side, sites);
    target_handle* best = nullptr;
    int32_t best_range = 0;
    for (int32_t i = 0; i < count; i++) {
        if (get_target_status(sites[i]->handle) == 1)
            continue;
        // Measured to the site's own coordinates, not to the position its handle reports.
        const int32_t range = horizontal_range(position, sites[i]->x, sites[i]->y);
        if (!best || range < best_range) {
            best = sites[i]->handle;
            best_range = range;
        }
    }
    return best;
}

target_handle* get_random_static_air_defense_target_in_sector(const vec3d*, int32_t x_sector, int32_t y_sector,
                                                              int32_t side)
{
    gameplay_object* sites[4];
    const int32_t count = static_sites_of(x_sector, y_sector, side, sites);
    target_handle* collected[4];
    int32_t live = 0;
    for (int32_t i = 0; i < count; i++)
        if (!site_ground_object_destroyed(sites[i]))
            collected[live++] = sites[i]->handle;
    return live ? collected[war_model_random() % live] : nullptr;
}

target_handle* get_closest_air_defense_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector,
                                                        int32_t side)
{
    // A standing static site wins even when a mobile one is nearer.
    if (target_handle* site = get_closest_static_air_defense_target_in_sector(position, x_sector, y_sector, side))
        return site;
    return get_closest_mobile_air_defense_target_in_sector(position, x_sector, y_sector, side);
}

target_handle* get_random_air_defense_target_in_sector(const vec3d* position, int32_t x_sector, int32_t y_sector,
                                                       int32_t side)
{
    // Each of the two draws only when it has a candidate, so at most one random number is used.
    if (target_handle* site = get_random_mobile_air_defense_target_in_sector(position, x_sector, y_sector, side))
        return site;
    return get_random_static_air_defense_target_in_sector(position, x_sector, y_sector, side);
}

// Within the position's own sector this is the nearest target; from a ring it is the nearest of
// one sector drawn at random, and another sector of that ring may hold a nearer one.
target_handle* get_closest_air_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return the_loop(get_closest_air_target_in_sector, position, side, minimum, maximum);
}

target_handle* get_closest_ground_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return the_loop(get_closest_ground_target_in_sector, position, side, minimum, maximum);
}

target_handle* get_random_air_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return the_loop(get_random_air_target_in_sector, position, side, minimum, maximum);
}

target_handle* get_random_ground_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return the_loop(get_rndm_grnd_trgt_in_sctr, position, side, minimum, maximum);
}

target_handle* get_closest_air_defense_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return the_loop(get_closest_air_defense_target_in_sector, position, side, minimum, maximum);
}

target_handle* get_random_air_defense_target(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return the_loop(get_random_air_defense_target_in_sector, position, side, minimum, maximum);
}

} // namespace skarn
