// source/weapons/targets.cpp
#include "source/weapons/targets.h"

#include <cmath>
#include <cstring>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/remote_drones.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps the pool of target handles and answers what can be asked of one: place, heading, speed,
// side, damage, class, weapon range and line of sight. A handle's type decides how its object
// pointer is read: a ground object entry, a 3D instance, or nothing for a fixed point. For a 3D
// instance the owner kind in its control word then tells whether the owner is a drone or a round,
// so the queries branch first on type and then on owner. The designate functions fill a pool slot
// for ground objects and fixed points, while a drone is targeted through its own handle and takes
// no slot.
target_handle targets[target_slots];
// Slots in use: raised when a slot is handed out, lowered when a taken one is released.
int32_t number_active_targets;
// One past the slot taken last, where the next search begins. It may equal target_slots; the first
// pass is then empty and the second covers the whole pool.
int32_t last_target_slot;
target_handle current_target;

static const char targets_path[] = "\\source\\weapons\\targets";

static const char text_unknown_type[] = "Trying to get data on target of unknown type";
static const char text_illegal_type[] = "Trying to get data on target of illegal (%d) type";
static const char text_unknown_mobile[] = "Mobile instance of unknown type...";
static const char text_unknown_user[] = "Weapon targeted on object with unknown user type!";
static const char text_illegal_user[] = "Weapon targeted on object with illegal user type!";

// The owner kinds of an instance's control word (bits 6-8).
enum : int32_t {
    // Also the answer of owner_kind for a mobile handle without an object, so a null object ends
    // in the same branch as an unset owner.
    owner_unknown = 0,
    owner_drone = 1,
    owner_round = 2,
};

static object_3d_instance* instance_of(const target_handle* handle)
{
    return static_cast<object_3d_instance*>(handle->object);
}

static int32_t owner_kind(const target_handle* handle)
{
    // The field is three bits wide, so kinds 3 to 7 can be read too. A control word holding 2 << 6
    // = 128 gives 128 >> 6 & 7 = 2, a round.
    const object_3d_instance* object = instance_of(handle);
    return object ? static_cast<int32_t>(object->flags >> 6 & 7) : owner_unknown;
}

static ground_object_entry* entry_of(const target_handle* handle)
{
    return static_cast<ground_object_entry*>(handle->object);
}

// The fatal texts of a handle no query can read: type 0, or a type above 3.
static void bad_type(const target_handle* handle, int line)
{
    if (handle->type == target_kind_none)
        debug_log_fatal_long(text_unknown_type, targets_path, line);
    else
        debug_log_fatal_long(text_illegal_type, targets_path, line, handle->type);
}

static bool readable(const target_handle* handle)
{
    // A range test, which holds only while the three usable kinds stay next to each other in
    // number.
    return handle->type >= target_kind_ground_object && handle->type <= target_kind_fixed_point;
}

// ---- The pool -------------------------------------------------------------------------------------

void initialise_targets()
{
    // Zeroing frees each slot, since a free slot is one of type 0. Pointers to pool handles kept
    // elsewhere are not told; they now read a free handle.
    std::memset(targets, 0, sizeof(targets));
    number_active_targets = 0;
    last_target_slot = 0;
}

target_handle* get_next_target_slot()
{
    // Counted before the search, so that a request with all slots taken brings the count to
    // target_slots + 1 and raises the fatal text.
    number_active_targets++;
    if (number_active_targets > target_slots)
        debug_log_fatal_long("No target slots left", targets_path, __LINE__);
    // Two passes make one circular search. With last_target_slot at 5, the first looks at 5 up to
    // the end and the second at 0 to 4, so no slot is looked at twice.
    for (int32_t pass = 0; pass < 2; pass++) {
        const int32_t from = pass == 0 ? last_target_slot : 0;
        const int32_t to = pass == 0 ? target_slots : last_target_slot;
        for (int32_t i = from; i < to; i++) {
            if (targets[i].type != target_kind_none)
                continue;
            // The slot goes out still marked free. The caller must set its type before asking for
            // more, or a search that wraps round can hand out the same slot again.
            last_target_slot = i + 1;
            return &targets[i];
        }
    }
    // The count stays the number of slots in use.
    number_active_targets--;
    return nullptr;
}

void release_target(target_handle* handle)
{
    // A slot already free is not counted twice.
    if (handle->type == target_kind_none)
        return;
    number_active_targets--;
    // The whole handle is cleared, not just its type: a classification left behind would be taken
    // as the answer for the slot's next target.
    std::memset(handle, 0, sizeof(*handle));
}

// Releases a handle whose origin the caller does not know. Ground objects and fixed points go back
// to the pool, a drone's handle is left untouched, and null is accepted.
void release_target_sanely(target_handle* handle)
{
    if (!handle)
        return;
    if (handle->type != target_kind_mobile_object) {
        release_target(handle);
        return;
    }
    switch (owner_kind(handle)) {
    case owner_drone:
        return;     // a drone's own handle lives as long as the drone
    case owner_round:
        debug_log_fatal_long("Trying to release weapon round as target, no AMMs thank you!", targets_path, __LINE__);
        return;
    case owner_unknown:
        debug_log_fatal_long(text_unknown_user, targets_path, __LINE__);
        return;
    }
    // Reached by owner kinds 3 to 7.
    debug_log_fatal_long(text_illegal_user, targets_path, __LINE__);
}

static void copy_position(int32_t to[3], const int32_t from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Takes a pool slot that stays in use until it is released. The classification stays 0, so
// get_target_classification works it out on first use. Returns none when the pool is full.
target_handle* designate_ground_target(ground_object_entry* ground_object, const int32_t position[3])
{
    target_handle* handle = get_next_target_slot();
    if (!handle)
        return nullptr;
    copy_position(handle->position, position);
    handle->type = target_kind_ground_object;
    handle->object = ground_object;
    return handle;
}

target_handle* designate_fixed_point_target(const int32_t position[3])
{
    target_handle* handle = get_next_target_slot();
    if (!handle)
        return nullptr;
    // The class is settled here, so get_target_classification answers 1 for this point without
    // comparing its height with the terrain.
    handle->classification = 1;
    handle->object = nullptr;
    handle->type = target_kind_fixed_point;
    copy_position(handle->position, position);
    return handle;
}

// Hands back the drone's own handle, not a new one: designating the same drone again uses up no
// slots, and release_target_sanely leaves such a handle alone. A null instance is treated as one
// of unknown owner.
target_handle* designate_mobile_target(object_3d_instance* instance)
{
    switch (instance ? static_cast<int32_t>(instance->flags >> 6 & 7) : owner_unknown) {
    case owner_drone:
        return get_drone_as_target(static_cast<drone_record*>(instance->owner));
    case owner_round:
        debug_log_fatal_long("Trying to designate weapon round as target, no AMMs thank you!", targets_path,
                             __LINE__);
        return nullptr;
    case owner_unknown:
        debug_log_fatal_long(text_unknown_user, targets_path, __LINE__);
        return nullptr;
    }
    debug_log_fatal_long(text_illegal_user, targets_path, __LINE__);
    return nullptr;
}

// ---- Queries -----------------------------------------------------------------------------------------

int32_t get_target_position(target_handle* handle, int32_t out_position[3])
{
    switch (handle->type) {
    case target_kind_ground_object:
        out_position[0] = handle->position[0];
        out_position[1] = handle->position[1];
        // The height is given as 0 whatever the handle stores; get_target_pos hands out the stored
        // one.
        out_position[2] = 0;
        return 1;
    case target_kind_mobile_object: {
        // Read from the object's world viewpoint at each call, so the answer follows a moving
        // object. The designate functions store no position for a mobile object.
        const viewpoint* at = instance_of(handle)->world;
        out_position[0] = at->x;
        out_position[1] = at->y;
        out_position[2] = at->z;
        return 1;
    }
    case target_kind_fixed_point:
        copy_position(out_position, handle->position);
        return 1;
    }
    // A free handle reads memory of no object: stopped here as every other query stops.
    bad_type(handle, __LINE__);
    return 0;
}

// Gives a pointer to the coordinates themselves, not a copy: for a mobile object the values change
// as it moves, and writing through the pointer would move the target. The casts need three int32_t
// in a row, laid out as in vec3d.
vec3d* get_target_pos(target_handle* handle)
{
    switch (handle->type) {
    case target_kind_ground_object:
    case target_kind_fixed_point:
        return reinterpret_cast<vec3d*>(handle->position);
    case target_kind_mobile_object:
        return reinterpret_cast<vec3d*>(&instance_of(handle)->world->x);
    }
    bad_type(handle, __LINE__);
    return nullptr;
}

int32_t get_target_heading_vector(target_handle* handle, int32_t out_vector[3])
{
    switch (handle->type) {
    case target_kind_mobile_object: {
        const object_3d_instance* object = instance_of(handle);
        // The player's aircraft is recognised by the address of the instance inside its drone
        // record. It answers with the direction of its velocity from the flight model; other
        // mobile objects answer with the direction of their nose.
        if (user_drone && object == &user_drone->object) {
            vec3d v{};
            get_model_world_velocity_vector(&v);
            // Standing still it has no direction of flight: its nose serves.
            if (v.x || v.y || v.z) {
                get_3d_normalised_unit_vector(&v);
                out_vector[0] = v.x;
                out_vector[1] = v.y;
                out_vector[2] = v.z;
                return 1;
            }
        }
        out_vector[0] = object->world->matrix[3];
        out_vector[1] = object->world->matrix[4];
        out_vector[2] = object->world->matrix[5];
        return 1;
    }
    case target_kind_ground_object: {
        // The shift turns a 16-bit heading into a 32-bit binary angle: 0x4000, a quarter turn,
        // becomes 0x40000000. The cast comes first, so the shift is done in the wider type.
        const binary_angle h = static_cast<binary_angle>(
                                   ground_object_field_value(entry_of(handle), ground_object_heading_field))
                               << 16;
        // Sine goes to x and cosine to y, so heading 0 points along +y, the north of the fixed
        // point below.
        out_vector[0] = table_sine(h);
        out_vector[1] = table_cosine(h);
        out_vector[2] = 0;
        return 1;
    }
    case target_kind_fixed_point:
        // North, its y the integer 1 as the point has no heading of its own.
        out_vector[0] = 0;
        out_vector[1] = 1;
        out_vector[2] = 0;
        return 1;
    }
    bad_type(handle, __LINE__);
    return 0;
}

int32_t get_target_object_number(target_handle* handle)
{
    switch (handle->type) {
    case target_kind_ground_object:
        return ground_object_shape(entry_of(handle));
    case target_kind_mobile_object:
        return instance_of(handle)->shape;
    case target_kind_fixed_point:
        return 0;
    }
    bad_type(handle, __LINE__);
    return 0;
}

int32_t get_target_speed(target_handle* handle)
{
    if (handle->type == target_kind_ground_object || handle->type == target_kind_fixed_point)
        return 0;
    if (handle->type != target_kind_mobile_object) {
        bad_type(handle, __LINE__);
        return 0;
    }
    switch (owner_kind(handle)) {
    case owner_drone: {
        auto* drone = static_cast<drone_record*>(instance_of(handle)->owner);
        // The player's speed comes from the flight model instead of the drone code. At 300 knots
        // this gives 129,600, which is 506.25 ft/s at 256 units to the foot.
        if (drone == user_drone)
            return model_airspeed * 432;    // knots to 1/256 ft/s
        return get_drone_speed(drone);
    }
    case owner_round:
        return static_cast<weapon_round*>(instance_of(handle)->owner)->speed;
    case owner_unknown:
        debug_log_fatal_long(text_unknown_mobile, targets_path, __LINE__);
        return 0;
    }
    debug_log_fatal_long(text_unknown_type, targets_path, __LINE__);
    return 0;
}

int32_t get_target_status(target_handle* handle)
{
    switch (handle->type) {
    case target_kind_none:
        // A free handle gets an answer here instead of a fatal text, so a caller can test a handle
        // that may have been cleared.
        return 1;   // no target counts as destroyed
    case target_kind_ground_object:
        return ground_object_flags(entry_of(handle)) & ground_object_destroyed ? 1 : 0;
    case target_kind_fixed_point:
        return 0;
    case target_kind_mobile_object:
        switch (owner_kind(handle)) {
        case owner_drone:
            return instance_of(handle)->flags & instance_destroyed ? 1 : 0;
        case owner_unknown:
            debug_log_fatal_long(text_unknown_mobile, targets_path, __LINE__);
            return 1;
        }
        // Rounds end here and count as not destroyed.
        return 0;
    }
    bad_type(handle, __LINE__);
    return 1;
}

int32_t get_target_side(target_handle* handle)
{
    switch (handle->type) {
    case target_kind_ground_object:
        // The side is two bits wide in both words, 0 to 3, but sits in bits 1-2 for a ground
        // object and in bits 9-10 for a mobile one.
        return ground_object_flags(entry_of(handle)) >> 1 & 3;
    case target_kind_mobile_object:
        return static_cast<int32_t>(instance_of(handle)->flags >> 9 & 3);
    case target_kind_fixed_point:
        return 0;
    }
    bad_type(handle, __LINE__);
    return 0;
}

// The mobile handle's owner kind, with the fatal texts of a kind the queries cannot read.
static int32_t readable_owner(target_handle* handle, int line)
{
    const int32_t kind = owner_kind(handle);
    if (kind == owner_unknown)
        debug_log_fatal_long(text_unknown_mobile, targets_path, line);
    // The kind is returned after the text as well; should the logger return, the callers go on to
    // their answer of 0.
    return kind;
}

int32_t get_target_damage(target_handle* handle)
{
    switch (handle->type) {
    case target_kind_ground_object:
        // Eight bits, 0 to 255, between the side in bits 1-2 and the laser designation in bit 11.
        return ground_object_flags(entry_of(handle)) >> 3 & 0xFF;
    case target_kind_fixed_point:
        return 0;
    case target_kind_mobile_object:
        if (readable_owner(handle, __LINE__) == owner_drone)
            return static_cast<drone_record*>(instance_of(handle)->owner)->damage;
        return 0;
    }
    bad_type(handle, __LINE__);
    return 0;
}

int32_t target_emits_radar(target_handle* handle)
{
    if (!readable(handle)) {
        bad_type(handle, __LINE__);
        return 0;
    }
    if (handle->type != target_kind_mobile_object)
        return 0;
    if (readable_owner(handle, __LINE__) != owner_drone)
        return 0;
    return drone_has_radar(static_cast<drone_record*>(instance_of(handle)->owner)) ? 1 : 0;
}

// Sorts a target into class 1 or 2; the weapon range queries take 2 as air and anything else as
// ground. The result is written into the handle, so a later change of the target does not alter it
// until the handle is cleared. A result of 0 is not kept and is worked out again at the next call.
int32_t get_target_classification(target_handle* handle)
{
    if (handle->classification)
        return handle->classification;
    int32_t c = 0;
    switch (handle->type) {
    case target_kind_ground_object:
        c = 1;
        break;
    case target_kind_mobile_object:
        switch (readable_owner(handle, __LINE__)) {
        case owner_drone: {
            const int32_t k = static_cast<drone_record*>(instance_of(handle)->owner)->drone_class;
            // Drone classes 1 and 2 count as air, the rest as ground.
            c = k == 1 || k == 2 ? 2 : 1;
            break;
        }
        case owner_round:
            c = 2;
            break;
        }
        break;
    case target_kind_fixed_point:
        // A point exactly at the terrain's elevation is class 1; one unit above or below makes it
        // 2.
        c = handle->position[2] == get_terrain_elevation(handle->position[0], handle->position[1]) ? 1 : 2;
        break;
    default:
        bad_type(handle, __LINE__);
        return 0;
    }
    handle->classification = c;
    return c;
}

// Types and owners without a designation answer 0 with no fatal text, so this may be asked of a
// free handle too.
int32_t target_laser_designated_by_ground_forces(target_handle* handle)
{
    if (handle->type == target_kind_ground_object)
        return ground_object_flags(entry_of(handle)) >> 11 & 1;
    if (handle->type == target_kind_mobile_object && owner_kind(handle) == owner_drone)
        return static_cast<drone_record*>(instance_of(handle)->owner)->flags & drone_flag_laser_designated ? 1 : 0;
    return 0;
}

// Chaff and flares: only a drone decoys; a round may be aimed at only when it is a decoy itself.
static int32_t has_target_decoyed(target_handle* handle, int32_t (*decoyed)(drone_record*), int line)
{
    if (handle->type != target_kind_mobile_object)
        return 0;
    switch (owner_kind(handle)) {
    case owner_drone:
        return decoyed(static_cast<drone_record*>(instance_of(handle)->owner)) ? 1 : 0;
    case owner_round: {
        const int32_t weapon = static_cast<weapon_round*>(instance_of(handle)->owner)->type;
        // Types 7 and 8 pass in silence, any other round type raises the text; the answer is 0 for
        // both.
        if (weapon != 7 && weapon != 8)
            debug_log_fatal_long("Weapon targeted on another weapon! How'd that happen?", targets_path, line);
        return 0;
    }
    case owner_unknown:
        debug_log_fatal_long(text_unknown_user, targets_path, line);
        return 0;
    }
    debug_log_fatal_long(text_illegal_user, targets_path, line);
    return 0;
}

int32_t has_target_chaffed(target_handle* handle)
{
    return has_target_decoyed(handle, get_drone_chaffed, __LINE__);
}

int32_t has_target_flared(target_handle* handle)
{
    return has_target_decoyed(handle, get_drone_flared, __LINE__);
}

// Whether two handles stand for the same thing, even if they are different slots.
int32_t targets_equivalent(const target_handle* a, const target_handle* b)
{
    if (a == b)
        return 1;
    if (a->type != b->type)
        return 0;
    // Fixed points are compared by coordinates, as their object is null and a pointer comparison
    // would make them all equal.
    if (a->type == target_kind_fixed_point)
        return a->position[0] == b->position[0] && a->position[1] == b->position[1] &&
                       a->position[2] == b->position[2]
                   ? 1
                   : 0;
    // Two cleared handles also match here: same type, both objects null.
    return a->object == b->object ? 1 : 0;
}

const char* get_target_name(target_handle* handle, int32_t long_form)
{
    switch (handle->type) {
    case target_kind_none:
        return "No Target";
    case target_kind_fixed_point:
        return "Fixed point target";
    case target_kind_ground_object:
    case target_kind_mobile_object:
        break;
    default:
        return "Illegal target type";
    }
    // A name given to the drone's user comes before the name of its shape; when there is none, the
    // shape names below serve.
    if (handle->type == target_kind_mobile_object && owner_kind(handle) == owner_drone)
        if (const char* name = user_name_for_drone(static_cast<drone_record*>(instance_of(handle)->owner)))
            return name;
    const int32_t shape = handle->type == target_kind_ground_object ? ground_object_shape(entry_of(handle))
                                                                     : instance_of(handle)->shape;
    // A shape without a header takes its name from the patch information, and long_form then makes
    // no difference.
    object_3d_header* h = find_3d_object_header(shape);
    if (!h)
        return get_patch_info_object_name(shape);
    return long_form ? shape_long_name(h) : shape_short_name(h);
}

// A coarse test in whole map sectors: a square around the point's sector, with height ignored.
int32_t target_in_sector_range(target_handle* handle, const vec3d* point, int32_t range)
{
    constexpr int32_t sector = 1 << 22;
    // Rounded to the nearest sector, an exact half going down. A range of 6,400,000 is 1 sector
    // and 2,205,696 over, more than half of 4,194,304, so 2 sectors. A range of up to half a
    // sector gives 0, and then only a target in the point's own sector passes, however near the
    // border it lies.
    const int32_t sectors = range / sector + (range % sector > sector / 2 ? 1 : 0);
    // Zeroed so that a handle get_target_position cannot read leaves defined values behind.
    int32_t at[3] = {};
    get_target_position(handle, at);
    const int32_t dx = (at[0] >> 22) - (point->x >> 22);
    const int32_t dy = (at[1] >> 22) - (point->y >> 22);
    return dx >= -sectors && dx <= sectors && dy >= -sectors && dy <= sectors ? 1 : 0;
}

// ---- Line of sight ---------------------------------------------------------------------------------

static double distance_between(const int32_t a[3], const vec3d& b)
{
    // Converted before subtracting, since the difference of two far coordinates could overflow
    // int32_t.
    const double dx = static_cast<double>(b.x) - a[0];
    const double dy = static_cast<double>(b.y) - a[1];
    const double dz = static_cast<double>(b.z) - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Returns 1 when the line from one target to the other is open, 0 when something blocks it. The
// two handles have different parts: the object at the start is passed over if it is mobile, while
// the one at the end is what the line should meet.
int32_t line_intercepts_target(const int32_t from[3], const int32_t to[3], target_handle* from_handle,
                               target_handle* to_handle)
{
    // 1. The terrain.
    if (!terrain_weighted_los_clear(from, to, 3))
        return 0;
    // 2. What the line may pass and what it looks for.
    if (!readable(from_handle)) {
        bad_type(from_handle, __LINE__);
        return 0;
    }
    if (!readable(to_handle)) {
        bad_type(to_handle, __LINE__);
        return 0;
    }
    // The line starts at this object, which would otherwise be found as its own obstacle.
    const object_3d_instance* excluded =
        from_handle->type == target_kind_mobile_object ? instance_of(from_handle) : nullptr;
    // At most one of the two wanted pointers is set; for a fixed point both stay null.
    const object_3d_instance* wanted_mobile =
        to_handle->type == target_kind_mobile_object ? instance_of(to_handle) : nullptr;
    const ground_object_entry* wanted_ground =
        to_handle->type == target_kind_ground_object ? entry_of(to_handle) : nullptr;
    // 3. The first mobile object and the ground object on the line.
    const vec3d p1{from[0], from[1], from[2]};
    const vec3d p2{to[0], to[1], to[2]};
    const object_3d_instance* m = mobile_object_line_collision_test(&p1, &p2, excluded, nullptr);
    vec3d ground_hit{};
    const ground_object_entry* g = ground_object_line_collision_test(&p1, &p2, &ground_hit, nullptr);
    // 4. Nothing on the line.
    if (!m && !g)
        return 1;
    // 5. A mobile object: it must be the wanted one, and nearer than any ground object.
    if (m) {
        // Any other mobile object on the line blocks it, whatever kind of target is looked for.
        if (m != wanted_mobile)
            return 0;
        if (!g)
            return 1;
        const vec3d at{m->world->x, m->world->y, m->world->z};
        // Compares the point where the ground object is hit with the mobile object's own position.
        // A hit at 3,000 before a target at 5,000 blocks the line; at equal distance the target
        // counts as seen.
        return distance_between(from, ground_hit) < distance_between(from, at) ? 0 : 1;
    }
    // 6. Only a ground object.
    if (wanted_mobile || g == wanted_ground || to_handle->type == target_kind_fixed_point)
        return 1;
    // Left for a ground target with a different ground object on the line.
    return 0;
}

int32_t line_of_sight_on_target(target_handle* from, target_handle* to)
{
    int32_t a[3], b[3];
    get_target_position(from, a);
    get_target_position(to, b);
    return line_intercepts_target(a, b, from, to);
}

// ---- Accessors ----------------------------------------------------------------------------------------

// The owner kind is checked as well: a drone may aim at a decoy, whose owner is a round.
drone_record* get_target_as_drone_func(target_handle* handle)
{
    // A null handle or another kind of target gives none without a fatal text, so callers can use
    // these accessors to ask what a handle is. Without the owner test the cast would read a
    // round's memory as a drone record.
    if (!handle || handle->type != target_kind_mobile_object || owner_kind(handle) != owner_drone)
        return nullptr;
    return static_cast<drone_record*>(instance_of(handle)->owner);
}

weapon_round* get_target_as_round_func(target_handle* handle)
{
    if (!handle || handle->type != target_kind_mobile_object || owner_kind(handle) != owner_round)
        return nullptr;
    return static_cast<weapon_round*>(instance_of(handle)->owner);
}

ground_object_entry* get_target_as_gndobj_func(target_handle* handle)
{
    if (!handle || handle->type != target_kind_ground_object)
        return nullptr;
    return entry_of(handle);
}

// Shows the drone's diagnostics when the target is one, and returns the bare object pointer; a
// fixed point has none and gives null.
void* display_target_debug(target_handle* handle)
{
    if (!handle || !handle->object)
        return nullptr;
    if (handle->type == target_kind_mobile_object && owner_kind(handle) == owner_drone)
        display_drone_debug_with_recurse(static_cast<drone_record*>(instance_of(handle)->owner), 0);
    return handle->object;
}

// ---- Weapon range limits ---------------------------------------------------------------------------

struct range_limits {
    // In world units, 256 to the foot: 128,000 / 256 = 500 ft.
    int32_t minimum, maximum;
};
static const range_limits aaa_limits{128000, 1344000};         // 500 to 5,250 ft
static const range_limits sam_limits{1280000, 6400000};        // 5,000 to 25,000 ft
static const range_limits tank_limits{25600, 97999872};        // from 100 ft

static bool stands_for(const gameplay_object* site, const target_handle* handle)
{
    // Compares the objects, not the handles, because the same ground object can be held by a
    // site's handle and by a slot of the pool at once. Empty site entries are passed over.
    return site && site->handle && site->handle->object == handle->object;
}

// Finds the weapon site that stands for this ground object and gives its limits. Only the sector
// under the handle's stored position is searched, so that position must be the object's own. The
// lists are tried in order and the first match wins.
static range_limits ground_target_limits(const target_handle* handle)
{
    const int32_t x = handle->position[0], y = handle->position[1];
    // Must come before the lookup: 0x0FFFFFFF >> 22 is 63, so this keeps both indices within 0 to
    // 63.
    if (x < 0 || y < 0 || x > 0x0FFFFFFF || y > 0x0FFFFFFF)
        return {0, 0};
    const gameplay_sector& s = gameplay_data[x >> 22][y >> 22];
    for (const gameplay_object* site : s.aaa)
        if (stands_for(site, handle))
            return aaa_limits;
    for (const gameplay_object* site : s.sam)
        if (stands_for(site, handle))
            return sam_limits;
    for (const gameplay_object* site : s.tanks)
        if (stands_for(site, handle))
            return tank_limits;
    for (const gameplay_object* site : s.apc) {
        if (!stands_for(site, handle))
            continue;
        // This list does not settle the limits by itself; the shape number does. A match with any
        // other shape falls through to 0, 0.
        const int32_t shape = ground_object_shape(entry_of(handle));
        if (shape == 54 || shape == 96 || shape == 208)
            return aaa_limits;
        if (shape == 201)
            return sam_limits;
    }
    return {0, 0};
}

int32_t get_target_min_weapon_range(target_handle* handle)
{
    if (handle->type == target_kind_mobile_object && owner_kind(handle) == owner_drone) {
        const drone_record* d = static_cast<drone_record*>(instance_of(handle)->owner);
        // The drone's own class picks the pair of ranges: 2 takes the air ones, otherwise the
        // ground ones. The call may store the class in the handle, which is why the handle is not
        // const.
        return get_target_classification(handle) == 2 ? d->weapon_ranges[range_air_min]
                                                      : d->weapon_ranges[range_ground_min];
    }
    if (handle->type == target_kind_ground_object)
        return ground_target_limits(handle).minimum;
    // Rounds, fixed points and free handles have no weapon range.
    return 0;
}

int32_t get_target_max_weapon_range(target_handle* handle)
{
    if (handle->type == target_kind_mobile_object && owner_kind(handle) == owner_drone) {
        const drone_record* d = static_cast<drone_record*>(instance_of(handle)->owner);
        return get_target_classification(handle) == 2 ? d->weapon_ranges[range_air_max]
                                                      : d->weapon_ranges[range_ground_max];
    }
    if (handle->type == target_kind_ground_object)
        return ground_target_limits(handle).maximum;
    return 0;
}

// Radians to a binary angle, within the limits given in degrees.
static int32_t limited_angle(double radians, double low_degrees, double high_degrees)
{
    double degrees = radians * 180.0 / 3.14159265358979323846;
    degrees = degrees < low_degrees ? low_degrees : degrees > high_degrees ? high_degrees : degrees;
    // The factor is 2^32 / 360, so 90 degrees becomes 1,073,741,824 or 0x40000000. The limits must
    // stay below 180 degrees, whose value no longer fits int32_t.
    return static_cast<int32_t>(std::lround(degrees * 11930464.7111));
}

// Turns the offset to the point into the given axes and reads two angles from it. Heading 0 lies
// along the second axis and grows towards the first; pitch grows towards the third. An offset of
// 1,000 along both the first and second axes gives a heading of 45 degrees, 0x20000000, and a
// pitch of 0. Angles beyond the limits are held at them, so a point behind and to the right gives
// a heading of 90 degrees.
int32_t get_axis_heading_and_pitch_to_vec3d(const vec3d* position, const vec3d* point, const int32_t axes[9],
                                            int32_t* out_heading, int32_t* out_pitch)
{
    const double d[3] = {static_cast<double>(point->x) - position->x, static_cast<double>(point->y) - position->y,
                         static_cast<double>(point->z) - position->z};
    double along[3];
    // Each row of axes is a unit vector scaled by 2^31; the division brings the result back to
    // world units.
    for (int32_t i = 0; i < 3; i++)
        along[i] = (axes[3 * i] * d[0] + axes[3 * i + 1] * d[1] + axes[3 * i + 2] * d[2]) / 2147483648.0;
    *out_heading = limited_angle(std::atan2(along[0], along[1]), -90.0, 90.0);
    *out_pitch = limited_angle(std::atan2(along[2], std::hypot(along[0], along[1])), -60.0, 40.0);
    return 1;
}

} // namespace skarn
