// source/drone/shipair.cpp
#include "source/drone/shipair.h"

#include <cstring>
#include <initializer_list>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/contact.h"
#include "source/models/model.h"

namespace skarn {

// Keeps the table of ships that carry aircraft and moves aircraft between their deck slots and the
// air. A drone points into the table by carrier_index and carrier_slot, and the slot points back
// through slot_aircraft. Holding a slot and being shown in it are separate: an aircraft keeps its
// slot while it flies, but is the ship's sub-object only while aboard. The table is cleared first,
// then ships are registered, then aircraft. The last part places the player on a deck and converts
// between world and ship coordinates.
carrier_ship_record carriers[max_carrier_ships];
int32_t number_carriers;

// The player's pose relative to the ship. It is a copy apart from the slot poses, so changing it
// leaves the slot's own pose alone.
viewpoint model_rel_vp_instance;
viewpoint* model_rel_vp = &model_rel_vp_instance;

static constexpr int32_t ship_with_player_slot = 130;
// Slot indices start at 0, so the ship needs at least eight slots for this one to exist.
static constexpr int32_t player_slot = 7;
static constexpr int32_t networked_game_mode = 2;
static constexpr uint32_t instance_owner_kind_mask = 0x1C0;

void initialise_aircraft_carriers()
{
    std::memset(carriers, 0, sizeof carriers);
    // The index bytes are filled with the no_carrier mark because 0 is a valid sub-object index.
    for (carrier_ship_record& c : carriers)
        std::memset(c.slot_sub_objects, no_carrier, sizeof c.slot_sub_objects);
    number_carriers = 0;
}

static int32_t sub_object_slots(const object_3d_instance& object)
{
    // The count sits in the low bits of the object's flags; an object without a sub-object array
    // has none, whatever those bits say.
    return object.sub_objects ? static_cast<int32_t>(object.flags & instance_sub_object_count_mask) : 0;
}

// The record of the ship that carries the drone, or none.
static carrier_ship_record* carrier_of(const drone_record* drone)
{
    // An index at or past the count means no ship, which also covers an index left over from
    // before the table was cleared.
    if (!drone || drone->carrier_index >= number_carriers)
        return nullptr;
    return &carriers[drone->carrier_index];
}

// The ship's record when the drone has a slot on it.
static carrier_ship_record* slot_carrier_of(const drone_record* drone)
{
    carrier_ship_record* c = carrier_of(drone);
    return c && drone->carrier_slot < c->slot_count ? c : nullptr;
}

// The registered ship a 3D object belongs to, or none.
static carrier_ship_record* carrier_of_object(const object_3d_instance* instance)
{
    // The owner pointer may be read as a drone only when the flags say the object belongs to one.
    if (!instance || (instance->flags & instance_owner_kind_mask) != instance_drone_object)
        return nullptr;
    const drone_record* owner = static_cast<const drone_record*>(instance->owner);
    carrier_ship_record* c = carrier_of(owner);
    // Aircraft aboard carry the same index as their ship, so the ship's pointer must match too, or
    // a parked aircraft would pass for the carrier.
    return c && c->ship == owner ? c : nullptr;
}

void register_ship(drone_record* ship)
{
    // A ship registered already keeps its record.
    if (!ship || number_carriers >= max_carrier_ships || carrier_of_object(&ship->object))
        return;
    carrier_ship_record& c = carriers[number_carriers];
    const object_3d_header* h = find_3d_object_header(ship->object.shape);
    int32_t count = sub_object_slots(ship->object);
    int32_t found = 0;
    // A registration given up earlier may have left indices in this record, so it is cleared
    // again.
    std::memset(c.slot_sub_objects, no_carrier, sizeof c.slot_sub_objects);
    // The empty entries of the ship's sub-object array become its slots. With six entries and
    // numbers 2 and 5 empty, slot 0 maps to 2, slot 1 to 5, and the ship has two slots.
    for (int32_t i = 0; i < count && found < max_carrier_slots; i++) {
        if (ship->object.sub_objects[i])
            continue;
        c.slot_sub_objects[found++] = static_cast<uint8_t>(i);
    }
    // The count has not been raised yet, so a ship without slots or header leaves the table as it
    // was.
    if (!found || !h)
        return;
    for (int32_t s = 0; s < found; s++) {
        sub_object_entry entry = get_sub_object_entry(h, c.slot_sub_objects[s]);
        // A slot's place in the shape must be empty in the header as well; a shape number there
        // means the two layouts disagree.
        if (entry.shape != 0)
            debug_log_fatal_long("Ship sub object indicies incorrect", __FILE__, __LINE__);
        c.slot_poses[s] = entry.relative;
        c.slot_aircraft[s] = nullptr;
    }
    c.ship = ship;
    c.free_slot_count = c.slot_count = static_cast<uint8_t>(found);
    // A ship holds its own index, so the lookups by drone also work on the ship itself.
    ship->carrier_index = static_cast<uint8_t>(number_carriers);
    number_carriers++;
}

// The ship's sub-object index of the slot, checked.
static int32_t slot_sub_object(const carrier_ship_record& c, int32_t slot)
{
    int32_t index = c.slot_sub_objects[slot];
    if (index == no_carrier)
        debug_log_fatal_long("Carrier can't count - null index for slot", __FILE__, __LINE__);
    if (index >= sub_object_slots(c.ship->object))
        debug_log_fatal_long("Carrier can't count - sub object index invalid", __FILE__, __LINE__);
    return index;
}

// The slot's aircraft becomes the ship's sub-object there, or the slot shows nothing.
static void show_in_slot(carrier_ship_record& c, int32_t slot, drone_record* aircraft)
{
    // Changes only what the ship shows; who holds the slot and the free count are left to the
    // caller.
    c.ship->object.sub_objects[slot_sub_object(c, slot)] = aircraft ? &aircraft->object : nullptr;
}

// The aircraft takes the slot: its pointer, its pose and the ship's sub-object there.
static void put_in_slot(carrier_ship_record& c, int32_t index, int32_t slot, drone_record* aircraft)
{
    show_in_slot(c, slot, aircraft);
    c.slot_aircraft[slot] = aircraft;
    // The slot must be free and the aircraft must already have given up any other, since neither
    // is checked here and the count would drift.
    c.free_slot_count--;
    aircraft->carrier_index = static_cast<uint8_t>(index);
    aircraft->carrier_slot = static_cast<uint8_t>(slot);
    aircraft->flags |= drone_flag_on_ship;
    // Points into the static table, so a later change to the slot's pose moves the aircraft with
    // it.
    aircraft->object.relative = &c.slot_poses[slot];
}

int32_t register_carrier_aircraft(drone_record* aircraft)
{
    if (!aircraft)
        return 0;
    for (int32_t i = 0; i < number_carriers; i++) {
        carrier_ship_record& c = carriers[i];
        if (!c.free_slot_count)
            continue;
        // Slots fill from the highest down, on the first ship with room: three free slots are
        // given out as 2, 1, 0.
        for (int32_t s = c.slot_count - 1; s >= 0; s--)
            if (!c.slot_aircraft[s]) {
                put_in_slot(c, i, s, aircraft);
                return 1;
            }
    }
    return 0;
}

void drone_take_off_from_carrier(drone_record* aircraft)
{
    carrier_ship_record* c = slot_carrier_of(aircraft);
    if (!c || !(aircraft->flags & drone_flag_on_ship))
        return;
    const drone_record* ship = c->ship;
    // The aircraft starts with the ship's motion and attitude, and its matrix is rebuilt from
    // those angles below so that the two agree.
    aircraft->speed = ship->speed;
    aircraft->heading = ship->heading;
    aircraft->pitch = ship->pitch;
    aircraft->roll = ship->roll;
    aircraft->flags &= ~drone_flag_on_ship;
    if (const waypoint_record* w = aircraft->current_waypoint)
        aircraft->distance_to_waypoint = distance_2d(aircraft->position.x, aircraft->position.y, w->x, w->y);
    get_transformation_matrix(aircraft->heading, aircraft->pitch, aircraft->roll, aircraft->position.matrix);
    // A position of all zeros is taken as not set yet, and such an aircraft is not placed in the
    // world.
    if (aircraft->position.x || aircraft->position.y || aircraft->position.z)
        place_mobile_object(&aircraft->object);
    // The slot stays the aircraft's: it lands back into it.
    show_in_slot(*c, aircraft->carrier_slot, nullptr);
}

void drone_land_on_carrier(drone_record* aircraft)
{
    carrier_ship_record* c = slot_carrier_of(aircraft);
    if (!c)
        return;
    aircraft->flags |= drone_flag_on_ship;
    // On a dead ship the aircraft is only marked as aboard; it is not moved into the slot.
    if (c->ship->dead)
        return;
    // From here the aircraft is drawn as part of the ship, so it leaves the world's own objects
    // first.
    remove_mobile_object(&aircraft->object);
    show_in_slot(*c, aircraft->carrier_slot, aircraft);
    // The slot's pose is overwritten with where the aircraft actually stands, so it stays at its
    // touchdown place instead of jumping to the slot's original one.
    get_relative_viewpoint(c->ship->position, aircraft->position, c->slot_poses[aircraft->carrier_slot]);
}

vec3d world_of_relative_offset(const viewpoint& frame, int32_t x, int32_t y, int32_t z)
{
    const int32_t* m = frame.matrix;
    auto axis = [&](int32_t base, int32_t a) {
        // Multiplies by the columns of the matrix, the reverse of get_relative_offset, which uses
        // the rows. The three products are summed at full width and rounded once, and the unsigned
        // addition lets coordinates wrap.
        q31_wide sum = q31_product(x, m[a]) + q31_product(y, m[3 + a]) + q31_product(z, m[6 + a]);
        return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(q31_round(sum)));
    };
    return {axis(frame.x, 0), axis(frame.y, 1), axis(frame.z, 2)};
}

int32_t get_carrier_aircraft_landing_point(const drone_record* aircraft, vec3d& point)
{
    const carrier_ship_record* c = slot_carrier_of(aircraft);
    if (!c)
        return 0;
    const viewpoint& pose = c->slot_poses[aircraft->carrier_slot];
    // The slot's pose moves with the ship, so the point holds only for the ship's present
    // position. When 0 is returned the point is left untouched.
    point = world_of_relative_offset(c->ship->position, pose.x, pose.y, pose.z);
    return 1;
}

drone_record* get_drone_carrier(const drone_record* aircraft)
{
    // Needs only a ship, not a slot, so it also serves a player who landed on a full deck. A
    // registered ship gets itself.
    const carrier_ship_record* c = carrier_of(aircraft);
    return c ? c->ship : nullptr;
}

int32_t get_drone_carrier_speed(const drone_record* aircraft)
{
    const drone_record* ship = get_drone_carrier(aircraft);
    // 0 stands both for no ship and for a ship at rest; callers that must tell them apart need
    // get_drone_carrier.
    return ship ? ship->speed : 0;
}

uint32_t get_drone_carrier_heading(const drone_record* aircraft)
{
    const drone_record* ship = get_drone_carrier(aircraft);
    return ship ? ship->heading : 0;
}

static int32_t ship_deck_level(const drone_record* ship)
{
    const object_3d_header* h = find_3d_object_header(ship->object.shape);
    // The deck is the shape's height above the ship's position; without a header the ship's own z
    // is used.
    int32_t deck = h ? header_word(h, header_height) : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(ship->position.z) + static_cast<uint32_t>(deck));
}

int32_t get_drone_carrier_deck_level(const drone_record* aircraft)
{
    const drone_record* ship = get_drone_carrier(aircraft);
    return ship ? ship_deck_level(ship) : 0;
}

bool object_is_carrier(const object_3d_instance* instance) { return carrier_of_object(instance) != nullptr; }

bool drone_has_landed(const drone_record* aircraft, const object_3d_instance* instance, const vec3d& contact)
{
    const carrier_ship_record* c = carrier_of_object(instance);
    if (!c || !aircraft)
        return false;
    int32_t level = ship_deck_level(c->ship);
    // Touching the ship below deck level, such as the side of the hull, is not a landing. It is
    // enough that either the aircraft or the contact point is at deck level.
    return aircraft->position.z >= level || contact.z >= level;
}

// Differences of world coordinates wrap like the positions themselves.
static int32_t wrapped_difference(int32_t a, int32_t b)
{
    // Taken unsigned because signed overflow is undefined: 0x80000001 less 0x7FFFFFFF gives 2, the
    // short way across the edge.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t get_nearest_available_landing_index(const drone_record* aircraft, const object_3d_instance* instance)
{
    if (!instance || (instance->flags & instance_owner_kind_mask) != instance_drone_object)
        debug_log_fatal_long("Trying to get landing point for non-drone", __FILE__, __LINE__);
    const carrier_ship_record* c = carrier_of_object(instance);
    // The object must belong to a registered ship, as the record is used from here on.
    if (!c)
        debug_log_fatal_long("Trying to get landing point for non-carrier", __FILE__, __LINE__);
    // The aircraft's position is turned into the ship's frame, where the slot poses are, so the
    // ranges hold whatever way the ship points.
    vec3d offset;
    get_relative_offset(c->ship->position, aircraft->position, offset);
    int32_t nearest = no_carrier, best = 0;
    for (int32_t s = 0; s < c->slot_count; s++) {
        // A slot whose aircraft is away flying still counts as taken, because it is kept for its
        // return.
        if (c->slot_sub_objects[s] == no_carrier || c->slot_aircraft[s])
            continue;
        const viewpoint& pose = c->slot_poses[s];
        int32_t range = get_approx_3d_range(wrapped_difference(pose.x, offset.x), wrapped_difference(pose.y, offset.y),
                                            wrapped_difference(pose.z, offset.z));
        // The first free slot is taken whatever its range, and on equal ranges the lower slot
        // wins. With none free the result is no_carrier.
        if (nearest == no_carrier || range < best) {
            nearest = s;
            best = range;
        }
    }
    return nearest;
}

void set_up_user_on_carrier()
{
    drone_record* user = user_drone;
    carrier_ship_record* c = slot_carrier_of(user);
    if (!c)
        return;
    if (c->ship->object.shape == ship_with_player_slot && game_mode != networked_game_mode &&
        player_slot < c->slot_count && user->carrier_slot != player_slot) {
        // An occupied slot is exchanged so that its aircraft is not left without one.
        if (drone_record* occupant = c->slot_aircraft[player_slot]) {
            swap_drone_carrier_slots(user, occupant);
        } else {
            // The seventh slot is free: the player moves into it.
            int32_t from = user->carrier_slot;
            // Remembered because put_in_slot always shows the aircraft; if it was hidden before,
            // it is hidden again afterwards.
            bool shown = c->ship->object.sub_objects[slot_sub_object(*c, from)] == &user->object;
            show_in_slot(*c, from, nullptr);
            c->slot_aircraft[from] = nullptr;
            // Raised for the slot left behind, as put_in_slot lowers it again for the new one; the
            // total stays the same.
            c->free_slot_count++;
            put_in_slot(*c, user->carrier_index, player_slot, user);
            if (!shown)
                show_in_slot(*c, player_slot, nullptr);
        }
    }
    *model_rel_vp = c->slot_poses[user->carrier_slot];
    // Set after any change of slot, because both the swap and put_in_slot point this at the slot's
    // pose.
    user->object.relative = model_rel_vp;
    // Used here to give the player the ship's speed and attitude and to clear the aircraft from
    // the ship's sub-objects. It also clears the on-ship flag, so the flag is set again right
    // after.
    drone_take_off_from_carrier(user);
    user->flags |= drone_flag_on_ship;
    skarn_landed = 1;
    position_skarn_object(user->position.x, user->position.y, user->position.z);
    reposition_model();
}

void place_user_on_carrier(object_3d_instance* instance)
{
    drone_record* user = user_drone;
    if (!user || !instance || (instance->flags & instance_owner_kind_mask) != instance_drone_object)
        return;
    drone_record* ship = static_cast<drone_record*>(instance->owner);
    // A ship can be registered at the moment of landing. If the table is full or the ship has no
    // empty entries this fails, and the player is not placed.
    if (!carrier_of_object(instance))
        register_ship(ship);
    carrier_ship_record* c = carrier_of_object(instance);
    if (!c)
        return;
    int32_t index = static_cast<int32_t>(c - carriers);
    // Asked before the old slot is given up, so a slot the player already holds on this ship is
    // not offered.
    int32_t slot = get_nearest_available_landing_index(user, instance);
    if (slot != no_carrier) {
        // Out of a slot the player held before, on this ship or another.
        if (carrier_ship_record* old = slot_carrier_of(user); old && old->slot_aircraft[user->carrier_slot] == user) {
            show_in_slot(*old, user->carrier_slot, nullptr);
            old->slot_aircraft[user->carrier_slot] = nullptr;
            old->free_slot_count++;
        }
        put_in_slot(*c, index, slot, user);
    } else {
        // On a full deck the player still belongs to the ship, so its speed, heading and deck
        // level can be looked up.
        user->carrier_index = static_cast<uint8_t>(index);
    }
    // The player stays where the wheels touched rather than at the slot's pose. Only the height is
    // replaced, by that of the deck.
    get_relative_viewpoint(ship->position, user->position, *model_rel_vp);
    const object_3d_header* h = find_3d_object_header(ship->object.shape);
    model_rel_vp->z = h ? header_word(h, header_height) : 0;
    user->flags |= drone_flag_on_ship;
}

// The drone re-entered in the slot it holds now: the slot's pointer, its pose and, while it is
// carried, the ship's sub-object.
static void enter_slot(drone_record* drone)
{
    carrier_ship_record* c = slot_carrier_of(drone);
    if (!c)
        return;
    int32_t slot = drone->carrier_slot;
    // The free count is untouched, since a swap replaces one holder with another.
    c->slot_aircraft[slot] = drone;
    drone->object.relative = &c->slot_poses[slot];
    // An aircraft that is flying takes over the slot but leaves it looking empty.
    show_in_slot(*c, slot, drone->flags & drone_flag_on_ship ? drone : nullptr);
}

void swap_drone_carrier_slots(drone_record* a, drone_record* b)
{
    if (!a || !b || a == b)
        return;
    // Both drones must have exchanged numbers before either is entered, as enter_slot reads the
    // new ones. With a in ship 0 slot 3 and b in ship 1 slot 5, a is then entered in ship 1 slot 5
    // and b in ship 0 slot 3.
    uint8_t index = a->carrier_index, slot = a->carrier_slot;
    a->carrier_index = b->carrier_index;
    a->carrier_slot = b->carrier_slot;
    b->carrier_index = index;
    b->carrier_slot = slot;
    enter_slot(a);
    enter_slot(b);
    // Each ship's sub-objects may have changed, so both are refreshed; two drones on one ship
    // refresh it twice.
    for (drone_record* d : {a, b})
        if (drone_record* ship = get_drone_carrier(d))
            maintain_3d_object(&ship->object);
}

void get_relative_offset(const viewpoint& frame, const viewpoint& pose, vec3d& offset)
{
    int32_t d[3] = {wrapped_difference(pose.x, frame.x), wrapped_difference(pose.y, frame.y),
                    wrapped_difference(pose.z, frame.z)};
    int32_t* out[3] = {&offset.x, &offset.y, &offset.z};
    for (int32_t row = 0; row < 3; row++) {
        // Each row of the matrix is one axis of the frame in world terms, so its product with the
        // difference is the distance along that axis.
        const int32_t* m = frame.matrix + 3 * row;
        *out[row] = q31_round(q31_product(m[0], d[0]) + q31_product(m[1], d[1]) + q31_product(m[2], d[2]));
    }
}

void get_relative_viewpoint(const viewpoint& frame, const viewpoint& pose, viewpoint& relative)
{
    binary_angle frame_heading, pose_heading, pitch, roll;
    get_heading_pitch_roll(frame.matrix, &frame_heading, &pitch, &roll);
    get_heading_pitch_roll(pose.matrix, &pose_heading, &pitch, &roll);
    // Only the difference in heading is kept, so the result stands level on the deck: a ship at 90
    // degrees and an aircraft at 100 give 10, with no pitch or roll. The offset below still uses
    // the ship's full attitude.
    get_transformation_matrix(pose_heading - frame_heading, 0, 0, relative.matrix);
    vec3d offset;
    get_relative_offset(frame, pose, offset);
    relative.x = offset.x;
    relative.y = offset.y;
    relative.z = offset.z;
}

} // namespace skarn
