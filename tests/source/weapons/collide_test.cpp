// tests/source/weapons/collide_test.cpp
#include "source/weapons/collide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/features.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;

namespace {

// World coordinates run at 256 units to the foot. A sector is 1 << 22 units, or 16,384 ft, and
// four posts span it. map_top is 64 sectors less one unit, the last coordinate still on the map.
constexpr int32_t ft = 256;
constexpr int32_t sector = 1 << 22;
constexpr int32_t post = 1 << 20;
constexpr int32_t aircraft_shape = 225;
constexpr int32_t map_top = 0x0FFFFFFF;
// High over the open sea, clear of the island.
constexpr int32_t sea_x = 20 * sector, sea_y = 20 * sector, sea_z = 20000 * ft;
// The island's flat land at sea level, clear of its buildings.
constexpr int32_t land_x = 30 * sector + (4 << 18), land_y = 31 * sector + (4 << 18);

// Matches by prefix, since an entry carries its arguments after the function name. A name that
// begins another logged name would count both, so callers pass the full function name.
int32_t calls_named(const char* name)
{
    int32_t n = 0;
    for (int32_t i = 0; i < call_log_count(); i++)
        if (std::strncmp(call_log_entry(i), name, std::strlen(name)) == 0)
            n++;
    return n;
}

// Keeps overwriting the result, so the latest match in log order wins. With no match it returns an
// empty string, which compares unequal to any expected entry.
std::string last_call_named(const char* name)
{
    std::string found;
    for (int32_t i = 0; i < call_log_count(); i++)
        if (std::strncmp(call_log_entry(i), name, std::strlen(name)) == 0)
            found = call_log_entry(i);
    return found;
}

// Builds the exact text of a damage entry: function name, weapon type, then the three coordinates
// in world units. The spacing must match the log's, because the tests compare whole strings.
std::string at_text(const char* name, int32_t type, const vec3d& p)
{
    return std::string(name) + " weapon " + std::to_string(type) + " at " + std::to_string(p.x) + " " +
           std::to_string(p.y) + " " + std::to_string(p.z);
}

// The round's own explosion where it stood: noted with no position (the round's own), or with
// the round's position itself.
bool exploded_at(const vec3d& p)
{
    // The trailing space belongs to the entry even when no position follows it. The position is
    // accepted too, so a caller must give the point where the round stood before its move.
    const std::string e = last_call_named("blow_up_weapon_object");
    return e == "blow_up_weapon_object " ||
           e == "blow_up_weapon_object " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

// The round's explosion at a point: its blast noted there, or the explosion it makes there.
bool blast_at(int32_t type, const vec3d& p)
{
    // Only the damage_anything_in_range entry carries the weapon type; the blow_up_weapon_object
    // entry holds a bare position. The type is therefore checked in the first form alone.
    const std::string where = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    return last_call_named("damage_anything_in_range") == at_text("damage_anything_in_range", type, p) ||
           last_call_named("blow_up_weapon_object") == "blow_up_weapon_object " + where;
}

// The burning smoke a strike leaves where the round stood.
int32_t moving_fire_at(const vec3d& p)
{
    // Needs an exact match on all three coordinates. Callers take the count before and after the
    // step and compare the difference, so smoke left at the same point by an earlier case does not
    // disturb the result.
    int32_t n = 0;
    for (const smoke_emitter_record& e : smoke_emit_buffer)
        if (e.type == emitter_moving_fire && e.x == p.x && e.y == p.y && e.z == p.z)
            n++;
    return n;
}

// What a direct hit leaves on a drone or a ground object, before and after.
struct drone_state {
    // The damage byte catches a hit that wounds, the dead flag one that kills. The defaulted
    // comparison covers both, so a change in either counts as a strike.
    uint8_t damage;
    bool dead;
    explicit drone_state(const drone_record* d) : damage(d->damage), dead(d->object.flags & instance_destroyed) {}
    bool operator==(const drone_state&) const = default;
};

// A direct hit on a drone: noted with where it struck, or the damage it did.
bool struck(const drone_record* d, const drone_state& before)
{
    // Either sign is enough: a logged damage call, or a changed state. The snapshot must be taken
    // just before the step, because the same drone can serve several cases and keep its earlier
    // damage.
    return calls_named("do_damage_to_mobile_object") > 0 || !(drone_state(d) == before);
}

// Ground objects are compared by their flags word alone, so without a logged call a hit shows only
// if it changes a flag.
bool struck(const ground_object_entry* e, uint16_t flags_before)
{
    return calls_named("do_damage_to_ground_object") > 0 || ground_object_flags(e) != flags_before;
}

// Shared ground for all the tests below: a loaded island, fresh weapon, target and round tables,
// and a player aircraft on side 1. Each test adds its own targets and rounds, then calls the
// collision step directly with a move in world units.
struct round_collisions : testing::Test {
    visual_initialisation_record record{};
    drone_record* player = nullptr;

    void SetUp() override
    {
        test_support::load_island(&record);
        initialise_weapon_data();
        initialise_targets();
        initialise_rounds();
        // The aircraft's boxes stop lines.
        get_3d_object_header(aircraft_shape)->bytes[object_3d_flags_byte] |= object_collidable;
        // The player is made but not put in the mobile object map here, so rounds cannot strike it
        // until a test places it.
        player = make_drone(make_task(1, 1), aircraft_shape, 10 * sector, 10 * sector, 20000 * ft);
        user_drone = player;
        frame_time = 0.05;
        // The same twentieth as frame_time, expressed as a fraction of 0x7FFFFFFF, so the two
        // clocks of a frame agree.
        delta_time = 0x7FFFFFFF / 20;
        game_clock_time = 100000;
        invincible = 0;
        runway_damage = 0;
        runway_destroyed = 0;
        mission_accomplished = 0;
        // Cleared last, so calls logged while setting up are not counted as results of a test.
        clear_call_log();
    }
    void TearDown() override
    {
        // Both tables are global. Emptying them keeps rounds and aircraft of one test from being
        // met by the next.
        initialise_rounds();
        initialise_mobile_object_map();
    }

    // Makes a drone whose task carries the given side, then places it in the mobile object map.
    // Placement is what lets a round's move find it.
    drone_record* aircraft(int32_t side, int32_t x, int32_t y, int32_t z, int32_t shape = aircraft_shape)
    {
        drone_record* d = make_drone(make_task(side, 1), shape, x, y, z);
        place_mobile_object(&d->object);
        return d;
    }

    // A launched round of the type at the position, flying at its weapon's speed.
    static weapon_round* round_at(int32_t type, int32_t x, int32_t y, int32_t z, target_handle* launcher = nullptr)
    {
        weapon_round* r = create_weapon_round();
        r->type = type;
        r->viewpoint = {x, y, z, {}};
        mat_identity_3x3(r->viewpoint.matrix);
        r->launcher = launcher;
        // Assigned, not or-ed, so the round starts with no other flag set. The motor is off unless
        // a test turns it on, which matters for stalled missiles.
        r->flags = round_launched;
        // Launched now, so the age is zero and no round dies of old age unless a test moves the
        // launch time back.
        r->launch_time = game_clock_time;
        r->speed = weapons_data[type].speed;
        r->instance.shape = static_cast<uint16_t>(weapons_data[type].object);
        return r;
    }
};

// ---- The checks in order ----------------------------------------------------------------------

TEST_F(round_collisions, a_round_leaving_the_map_explodes_where_it_was_and_ends)
{
    // The east cases pin the edge to one unit: map_top - 10 plus 11 is one past map_top and ends
    // the round, while plus 10 lands exactly on map_top and leaves it flying.
    struct {
        int32_t x, y, dx, dy;
        int32_t ends;
    } cases[] = {
        {1000, 5 * sector, -2000, 0, 1},            // west
        {5 * sector, 1000, 0, -1001, 1},            // south
        {map_top - 10, 5 * sector, 11, 0, 1},       // east
        {map_top, map_top, 1, 1, 1},                // the far corner, one unit out
        {map_top, map_top, 0, 0, 0},                // the far corner itself, standing
        {0, 0, 0, 0, 0},                            // the near corner
        {map_top - 10, 5 * sector, 10, 0, 0},       // right up to the edge
    };
    for (auto c : cases) {
        clear_call_log();
        weapon_round* r = round_at(23, c.x, c.y, sea_z);
        const int32_t move[3] = {c.dx, c.dy, 0};
        EXPECT_EQ(do_collisions(r, move), c.ends) << c.x << " " << c.y;
        // A type of zero marks a free round, so this confirms that the return value and the
        // round's fate agree.
        EXPECT_EQ(r->type == 0, c.ends == 1);
        // Where the round stood, not at the edge.
        EXPECT_EQ(exploded_at({c.x, c.y, sea_z}), c.ends == 1) << c.x << " " << c.y;
        EXPECT_EQ(calls_named("blow_up_weapon_object"), c.ends);
        // Leaving the map makes the round's own explosion only, with no area damage around it.
        EXPECT_EQ(calls_named("damage_anything_in_range"), 0);
        if (r->type)
            destroy_round(r);
    }
}

TEST_F(round_collisions, a_mobile_object_on_the_move_is_hit_but_the_launchers_own_side_and_the_invincible_player)
{
    // Five sectors west of the target, far outside the 600 ft moves below. It only lends its
    // handle as the launcher, which gives the round its side.
    drone_record* enemy_shooter = aircraft(2, sea_x - 50 * sector / 10, sea_y, sea_z);
    drone_record* enemy = aircraft(2, sea_x, sea_y, sea_z);
    // The targets stand two sectors apart, 32,768 ft, so each move can reach only the one it is
    // aimed at.
    drone_record* ally = aircraft(1, sea_x, sea_y + 2 * sector, sea_z);
    drone_record* dead = aircraft(2, sea_x, sea_y + 4 * sector, sea_z);
    // Set after the aircraft was placed, so the dead object is still in the map and has to be
    // passed over because of its flag.
    dead->object.flags |= instance_destroyed;
    set_drone_position(player, sea_x, sea_y + 6 * sector, sea_z);
    place_mobile_object(&player->object);
    ASSERT_EQ(get_drone_side(enemy), 2);
    ASSERT_EQ(get_drone_side(ally), 1);
    // Hit and smoke are separate expectations. For the invincible player, the type 73 round
    // returns 0 and does no damage yet still leaves its smoke, while the type 1 round leaves none.
    // Types 1 and 61 from a drone spare its own side; type 73 does not, nor does the player's type
    // 21.
    struct {
        const char* what;
        drone_record* target;
        int32_t type;
        target_handle* launcher;
        int32_t invincible;
        int32_t hit;
        bool smoke;
    } cases[] = {
        {"a missile of nobody", enemy, 23, nullptr, 0, 1, true},
        {"a missile of the target itself", enemy, 23, &enemy->own_handle, 0, 0, false},
        {"a drone's gun at its own side", enemy, 1, &enemy_shooter->own_handle, 0, 0, false},
        {"a drone's AAA at its own side", enemy, 61, &enemy_shooter->own_handle, 0, 0, false},
        {"a drone's gun at the other side", ally, 1, &enemy_shooter->own_handle, 0, 1, false},
        {"a drone's SAM at its own side", enemy, 73, &enemy_shooter->own_handle, 0, 1, true},
        {"the player's gun at its own side", ally, 21, &player->own_handle, 0, 1, false},
        {"a dead object", dead, 23, nullptr, 0, 0, false},
        {"the player's aircraft", player, 73, &enemy_shooter->own_handle, 0, 1, true},
        {"the invincible player's aircraft", player, 73, &enemy_shooter->own_handle, 1, 0, true},
        {"the invincible player's aircraft by a gun", player, 1, &enemy_shooter->own_handle, 1, 0, false},
    };
    for (auto c : cases) {
        clear_call_log();
        invincible = c.invincible;
        const viewpoint& t = c.target->position;
        // Starts 300 ft west of the target's centre. The 600 ft move ends 300 ft beyond it, so
        // neither end of the move lies on the centre and the line between them has to be tested.
        const vec3d from{t.x - 300 * ft, t.y, t.z};
        const int32_t smoke_before = moving_fire_at(from);
        const drone_state before(c.target);
        weapon_round* r = round_at(c.type, from.x, from.y, from.z, c.launcher);
        const int32_t move[3] = {600 * ft, 0, 0};
        EXPECT_EQ(do_collisions(r, move), c.hit) << c.what;
        EXPECT_EQ(struck(c.target, before), c.hit == 1) << c.what;
        // When the damage call is logged, it must carry the target's position and not the point
        // where the round stood.
        if (calls_named("do_damage_to_mobile_object")) {
            EXPECT_EQ(last_call_named("do_damage_to_mobile_object"),
                      at_text("do_damage_to_mobile_object", c.type, {t.x, t.y, t.z}))
                << c.what;
        }
        EXPECT_EQ(moving_fire_at(from) - smoke_before, c.smoke ? 1 : 0) << c.what;
        // A direct hit neither blows up the round object nor damages things in range, even when
        // the target takes no damage.
        EXPECT_EQ(calls_named("blow_up_weapon_object") + calls_named("damage_anything_in_range"), 0) << c.what;
        if (r->type)
            destroy_round(r);
    }
}

// The round's instance gets an aircraft shape and goes into the map at the round's own position,
// so its line starts inside its own box. The step must pass over it and still find another
// aircraft on the same line.
TEST_F(round_collisions, a_round_does_not_hit_its_own_instance)
{
    weapon_round* r = round_at(23, sea_x, sea_y, sea_z);
    r->instance.shape = aircraft_shape;
    r->instance.world = &r->viewpoint;
    place_mobile_object(&r->instance);
    const int32_t move[3] = {100 * ft, 0, 0};
    EXPECT_EQ(do_collisions(r, move), 0);
    drone_record* other = aircraft(2, sea_x + 50 * ft, sea_y, sea_z);
    const drone_state before(other);
    // hit_mobile_object takes no move of its own. It runs after do_collisions so that the 100 ft
    // move already set up there is the one tested, with the new aircraft at its midpoint.
    EXPECT_EQ(hit_mobile_object(r), 1);
    EXPECT_TRUE(struck(other, before));
    // The instance is part of the round's record, so it is taken out of the map before the rounds
    // are reset in TearDown.
    remove_mobile_object(&r->instance);
    remove_mobile_object(&other->object);
}

// The island's first building, a box, and its world position.
ground_object_entry* island_box(vec3d* at)
{
    // The position is the sector's corner plus an offset in steps of 256 units, that is in feet.
    // It is written before the lookup, which finds the object from it.
    const datagen::ground_object& g = datagen::island_ground_objects[0];
    *at = {g.sx * sector + g.x * 256, g.sy * sector + g.y * 256, 0};
    return locate_ground_object(at);
}

TEST_F(round_collisions, a_ground_object_on_the_move_is_hit_unless_it_is_the_launchers_or_destroyed)
{
    vec3d box{};
    ground_object_entry* entry = island_box(&box);
    ASSERT_NE(entry, nullptr);
    target_handle* own = designate_ground_target(entry, &box.x);
    // Kept so that each case can start from the same flags and the object can be put back at the
    // end.
    const uint16_t flags = ground_object_flags(entry);
    struct {
        const char* what;
        int32_t type;
        target_handle* launcher;
        bool destroyed;
        int32_t hit;
        bool smoke;
    } cases[] = {
        {"a bomb", 30, nullptr, false, 1, true},
        {"a gun", 21, nullptr, false, 1, false},
        {"a shot of the building itself", 30, own, false, 0, false},
        {"a destroyed building", 30, nullptr, true, 0, false},
    };
    for (auto c : cases) {
        clear_call_log();
        // Written anew for each case: a hit in the first case could otherwise leave the building
        // destroyed, and the next case would miss for the wrong reason.
        set_ground_object_field(entry, ground_object_flags_field,
                                static_cast<uint16_t>(c.destroyed ? flags | ground_object_destroyed : flags));
        // 30 ft west of the building's position and 4 ft up. The level 60 ft move passes over that
        // position at half way and ends 30 ft beyond it.
        const vec3d from{box.x - 30 * ft, box.y, 4 * ft};
        const int32_t smoke_before = moving_fire_at(from);
        // Read after the case has set the flags, so the destroyed flag put there by the case
        // itself is not taken for a hit.
        const uint16_t before = ground_object_flags(entry);
        weapon_round* r = round_at(c.type, from.x, from.y, from.z, c.launcher);
        const int32_t move[3] = {60 * ft, 0, 0};
        EXPECT_EQ(do_collisions(r, move), c.hit) << c.what;
        EXPECT_EQ(struck(entry, before), c.hit == 1) << c.what;
        if (calls_named("do_damage_to_ground_object")) {
            // The logged point is the building's own position at height zero, not the round's path
            // 4 ft above it.
            EXPECT_EQ(last_call_named("do_damage_to_ground_object"), at_text("do_damage_to_ground_object", c.type, box))
                << c.what;
        }
        EXPECT_EQ(moving_fire_at(from) - smoke_before, c.smoke ? 1 : 0) << c.what;
        if (r->type)
            destroy_round(r);
    }
    set_ground_object_field(entry, ground_object_flags_field, flags);
    // The handle came from designate_ground_target and is given back here, after the last round
    // that names it as launcher has gone.
    release_target(own);
}

TEST_F(round_collisions, old_age_ends_rockets_missiles_and_countermeasures_but_never_a_bomb)
{
    // Age counts only once it passes flight_time: one tick over ends a type 23 round, exactly the
    // flight time does not. A speed of zero ends it even 100 ticks early, unless its motor is
    // burning.
    struct {
        int32_t type;
        int32_t age;            // ticks past the weapon's flight_time
        int32_t speed;          // -1 the weapon's own
        bool motor;
        int32_t dies;
    } cases[] = {
        {4, 1, -1, false, 1},       // class 1 rocket
        {23, 1, -1, false, 1},      // class 2 missile
        {7, 1, -1, false, 1},       // class 4 flare
        {23, 0, -1, false, 0},      // exactly its flight time
        {23, -100, 0, false, 1},    // young but stalled
        {23, -100, 0, true, 0},     // stalled with the motor burning
        {30, 1, -1, false, 0},      // class 5 bomb
        {31, 1, 0, false, 0},       // class 6 retarded bomb, stalled too
        {25, 1, -1, false, 0},
        {26, 1, -1, false, 0},
        {60, 1, -1, false, 0},
    };
    for (auto c : cases) {
        clear_call_log();
        weapon_round* r = round_at(c.type, sea_x, sea_y, sea_z);
        const double flight = weapons_data[c.type].flight_time;
        // Moves the launch back instead of running the clock on. With an age of 1, the round has
        // flown its flight time plus one tick.
        r->launch_time = static_cast<int32_t>(game_clock_time - flight - c.age);
        // The cast above drops any fraction. This makes sure the age is exact, since the cases at
        // 0 and 1 tick depend on it.
        ASSERT_EQ(double(game_clock_time) - r->launch_time, flight + c.age) << c.type;
        if (c.speed >= 0)
            r->speed = c.speed;
        if (c.motor)
            r->flags |= round_motor_burning;
        // A level 100 ft move high over the sea meets no ground, object or map edge, so only age
        // or stalling can end the round.
        const int32_t move[3] = {0, 100 * ft, 0};
        EXPECT_EQ(do_collisions(r, move), c.dies) << c.type << " age +" << c.age;
        EXPECT_EQ(calls_named("blow_up_weapon_object"), c.dies) << c.type;
        EXPECT_EQ(exploded_at({sea_x, sea_y, sea_z}), c.dies == 1) << c.type;
        if (r->type)
            destroy_round(r);
    }
}

TEST_F(round_collisions, a_round_no_longer_launched_ends_without_an_explosion)
{
    weapon_round* r = round_at(40, sea_x, sea_y, sea_z);
    // The operator ~ widens to int, so the mask is cast back to the width of the flags before it
    // is applied.
    r->flags &= static_cast<uint8_t>(~round_launched);
    const int32_t move[3] = {0, 100 * ft, 0};
    EXPECT_EQ(do_collisions(r, move), 1);
    EXPECT_EQ(r->type, 0);
    // The round has gone back to the table, and the empty log shows that it went without explosion
    // or damage.
    EXPECT_EQ(number_active_rounds, 0);
    EXPECT_EQ(call_log_count(), 0);
}

// ---- The terrain ------------------------------------------------------------------------------

// The first crossing of the segment into the terrain by a fine search, in double precision.
vec3d true_crossing(const vec3d& a, const vec3d& b)
{
    // Interpolates in double and rounds to whole units, so the reference works on the same integer
    // grid as the terrain lookup.
    auto point = [&](double t) {
        return vec3d{static_cast<int32_t>(std::lround(a.x + (double(b.x) - a.x) * t)),
                     static_cast<int32_t>(std::lround(a.y + (double(b.y) - a.y) * t)),
                     static_cast<int32_t>(std::lround(a.z + (double(b.z) - a.z) * t))};
    };
    // A point exactly at ground height counts as having met the ground.
    auto below = [&](double t) {
        vec3d p = point(t);
        return p.z <= get_terrain_elevation(p.x, p.y);
    };
    // Sampling from the start finds the first dip below the ground, even if the segment comes out
    // again further on. For the longest move used here, about 6,600 ft, samples lie roughly 104
    // units apart, less than half a foot.
    constexpr int32_t samples = 1 << 14;
    // If no sample lies below the ground, the bracket stays the whole segment and the search
    // closes in on its end. Callers therefore check first that the end is at or under the terrain.
    double lo = 0, hi = 1;
    for (int32_t i = 1; i <= samples; i++)
        if (below(double(i) / samples)) {
            lo = double(i - 1) / samples;
            hi = double(i) / samples;
            break;
        }
    // Forty halvings of a 1/16,384 bracket leave far less than one unit. The upper end always
    // moves to a point below the ground, so the returned point is at or under the surface.
    for (int32_t i = 0; i < 40; i++) {
        const double mid = (lo + hi) / 2;
        (below(mid) ? hi : lo) = mid;
    }
    return point(hi);
}

double distance(const vec3d& a, const vec3d& b)
{
    // Widened to double before subtracting, since the squares of such coordinate differences would
    // overflow 32 bits.
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
}

TEST_F(round_collisions, the_ground_is_met_through_three_bracketings_within_a_512th_of_the_move)
{
    ASSERT_GT(get_terrain_elevation(131 * post, 124 * post), 2500 * ft) << "the island's highest hill";
    struct {
        double px, py;          // the start in posts
        int32_t z_ft;
        int32_t dx_ft, dy_ft, dz_ft;
    } cases[] = {
        {128.5, 124.0, 1500, 4000, 0, -400},        // level into the west slope
        {133.5, 124.2, 1800, -3000, 300, -900},     // down the east slope
        {131.0, 121.5, 1200, 150, 2500, -400},      // from the south, almost level
        {132.0, 128.0, 3000, 0, 6000, -2800},       // at the second hill
        {134.0, 127.5, 2500, 20, -40, -2400},       // nearly straight down
        {129.6, 124.0, 1665, 120, 0, -20},          // a short move of a gun round
    };
    for (auto c : cases) {
        clear_call_log();
        const vec3d start{static_cast<int32_t>(c.px * post), static_cast<int32_t>(c.py * post), c.z_ft * ft};
        const int32_t move[3] = {c.dx_ft * ft, c.dy_ft * ft, c.dz_ft * ft};
        const vec3d end{start.x + move[0], start.y + move[1], start.z + move[2]};
        // The start must be above the ground and the end at or below it. Otherwise there is no
        // crossing to compare and true_crossing means nothing.
        ASSERT_GT(start.z, get_terrain_elevation(start.x, start.y)) << c.px << " " << c.py;
        ASSERT_LE(end.z, get_terrain_elevation(end.x, end.y)) << c.px << " " << c.py;
        weapon_round* r = round_at(30, start.x, start.y, start.z);
        // Returns 1 when the move meets the ground and leaves the result in the shared bounded_end
        // and bounded_move, which the checks below read.
        ASSERT_EQ(bound_move_with_ground(move, r), 1);
        const double length = std::hypot(double(move[0]), double(move[1]), double(move[2]));
        const vec3d crossing = true_crossing(start, end);
        // The allowed error grows with the move. For 4,000 ft across and 400 ft down the length is
        // about 4,020 ft, which allows some 2,010 units or 7.9 ft; the 2 extra units cover
        // rounding.
        EXPECT_LE(distance(bounded_end, crossing), length / 512 + 2) << c.px << " " << c.py;
        EXPECT_LE(bounded_end.z, get_terrain_elevation(bounded_end.x, bounded_end.y));
        EXPECT_EQ(bounded_move.x, bounded_end.x - start.x);
        EXPECT_EQ(bounded_move.y, bounded_end.y - start.y);
        // Only x and y of the bounded move follow the crossing. Its z is zero although each of
        // these moves descends, so the height has to be read from bounded_end.
        EXPECT_EQ(bounded_move.z, 0);
        // The whole step: the bomb explodes where it met the slope.
        const vec3d expected = bounded_end;
        // The same round takes the whole step, since bounding its move did not end it. The
        // expected point was copied first because the step works with the shared bounded_end
        // again.
        EXPECT_EQ(do_collisions(r, move), 1);
        EXPECT_TRUE(blast_at(30, expected));
    }
}

TEST_F(round_collisions, a_move_ending_above_the_ground_is_left_whole)
{
    weapon_round* r = round_at(30, land_x, land_y, 100 * ft);
    // Falls 99 of its 100 ft over flat land at height zero, so the end is 1 ft above the ground
    // and the move must not be cut.
    const int32_t move[3] = {50 * ft, -20 * ft, -99 * ft};
    EXPECT_EQ(bound_move_with_ground(move, r), 0);
    EXPECT_EQ(bounded_move.x, move[0]);
    EXPECT_EQ(bounded_move.y, move[1]);
    EXPECT_EQ(bounded_move.z, move[2]);
    EXPECT_EQ(move_end.z, 1 * ft);
    vec3d before{}, after{};
    // With no crossing, the intercept hands back the whole segment: the point before is the start
    // and the point after is the end.
    EXPECT_EQ(do_funky_ground_intercept(&move_start, &move_end, &before, &after, r), 0);
    EXPECT_EQ(before.z, move_start.z);
    EXPECT_EQ(after.z, move_end.z);
    // The fuel-air bombs burst 50 ft up: a move ending 40 ft above the ground has met it.
    for (int32_t type : {14, 15}) {
        r->type = type;
        // From 100 ft down to 40 ft, so the line passes the 50 ft burst height. The bounded end
        // must lie above 40 ft and no higher than 50 ft, which shows that the move was cut and not
        // just run to its end.
        const int32_t low[3] = {0, 0, -60 * ft};
        EXPECT_EQ(bound_move_with_ground(low, r), 1) << type;
        EXPECT_LE(bounded_end.z, 50 * ft) << type;
        EXPECT_GT(bounded_end.z, 40 * ft) << type;
    }
}

// ---- The target runway ------------------------------------------------------------------------

struct runway_hits : round_collisions {
    vec3d on_runway{};

    void SetUp() override
    {
        round_collisions::SetUp();
        const datagen::sector_rectangle& rw = datagen::island_runway;
        // The middle of the runway rectangle. Its corners are given in sixteenths of a sector, 1
        // << 18 units each, and are averaged before scaling.
        on_runway = {rw.sx * sector + static_cast<int32_t>((rw.x0 + rw.x1) / 2 * (1 << 18)),
                     rw.sy * sector + static_cast<int32_t>((rw.y0 + rw.y1) / 2 * (1 << 18)), 0};
        // Both conditions hold up the tests below: the point must count as runway surface, and
        // height zero lets a drop from 100 ft reach it.
        ASSERT_EQ(get_surface_type(on_runway.x, on_runway.y), surface_runway);
        ASSERT_EQ(get_terrain_elevation(on_runway.x, on_runway.y), 0);
    }

    // One round of the launcher dropped onto the point from 100 ft.
    void drop(int32_t type, const vec3d& at, target_handle* launcher)
    {
        weapon_round* r = round_at(type, at.x, at.y, 100 * ft, launcher);
        // Twice the starting height, so the round meets the ground half way through the move,
        // straight below where it began.
        const int32_t move[3] = {0, 0, -200 * ft};
        // A fatal failure here leaves only this helper, not the calling test, which then goes on
        // with its own checks.
        ASSERT_EQ(do_collisions(r, move), 1);
        ASSERT_EQ(r->type, 0);
    }
};

TEST_F(runway_hits, the_fourth_runway_cratering_hit_destroys_the_runway_and_the_third_makes_the_threshold)
{
    // The runway target is the second waypoint, so it has to be found by searching the route and
    // not by taking its first entry.
    test_support::add_route(player, {{1, land_x, land_y, 0}, {waypoint_target, on_runway.x, on_runway.y, 0}});
    ASSERT_EQ(is_a_runway_destruction_mission(player->first_waypoint), 1);
    const weapon_record& w = weapons_data[29];
    const int32_t strength = w.crater_kind * w.damage;
    ASSERT_GT(strength, 0);
    // Each hit of this weapon adds six times its strength. Three hits make 18 times the strength
    // and leave the runway standing; the fourth makes 24 times and destroys it.
    for (int32_t hit = 1; hit <= 3; hit++) {
        drop(29, on_runway, &player->own_handle);
        EXPECT_EQ(runway_damage, hit * 6 * strength);
        EXPECT_EQ(runway_destroyed, 0) << hit;
        EXPECT_EQ(mission_accomplished, 0) << hit;
    }
    EXPECT_EQ(runway_damage, 18 * strength);
    drop(29, on_runway, &player->own_handle);
    EXPECT_EQ(runway_damage, 24 * strength);
    EXPECT_EQ(runway_destroyed, 1);
    EXPECT_EQ(mission_accomplished, 1) << "the mission check ran";
    // An explosion may be logged under either name. Taking the larger count gives four in both
    // forms, where a sum could count one explosion twice.
    EXPECT_EQ(std::max(calls_named("damage_anything_in_range"), calls_named("blow_up_weapon_object")), 4)
        << "four explosions";
}

TEST_F(runway_hits, each_weapon_adds_its_share_only_on_the_runway_near_a_runway_target)
{
    drone_record* enemy = aircraft(2, sea_x, sea_y, sea_z);
    const vec3d off_runway{land_x, land_y, 0};
    ASSERT_NE(get_surface_type(off_runway.x, off_runway.y), surface_runway);
    // The base share is the crater kind times the damage. The table then expects half of it for
    // types 40, 41 and 49, none for the guns and all of it for type 30.
    auto strength = [](int32_t type) { return weapons_data[type].crater_kind * weapons_data[type].damage; };
    struct {
        const char* what;
        int32_t type;
        int32_t target_dx;      // the runway target's offset from the impact
        bool players;
        bool on;
        int32_t added;
    } cases[] = {
        {"CBU-87B", 40, 0, true, true, static_cast<int32_t>(strength(40) * 0.5)},
        {"CBU-89B", 41, 0, true, true, static_cast<int32_t>(strength(41) * 0.5)},
        {"CBU-97B", 49, 0, true, true, static_cast<int32_t>(strength(49) * 0.5)},
        {"gun", 21, 0, true, true, 0},
        {"gun pod", 22, 0, true, true, 0},
        {"MK-82", 30, 0, true, true, strength(30)},
        {"MK-82 at the range's edge", 30, 4055039, true, true, strength(30)},
        {"MK-82 just beyond it", 30, 4055040, true, true, 0},
        {"an enemy's bomb", 30, 0, false, true, 0},
        {"off the runway", 30, 0, true, false, 0},
    };
    // A first runway target out of range: the search goes on to the next one.
    waypoint_record* far_target = test_support::add_route(player, {{waypoint_target, 0, 0, 0}, {2, 0, 0, 0},
                                                                   {waypoint_target, 0, 0, 0}});
    // The route is built once, and each case moves its waypoints through these pointers.
    waypoint_record* turn = far_target->next;
    waypoint_record* target = turn->next;
    for (auto c : cases) {
        // Reset for each case, so the sum holds one round's share only and never builds up to the
        // destruction of the runway.
        runway_damage = 0;
        const vec3d at = c.on ? on_runway : off_runway;
        far_target->x = at.x;
        // Eight sectors away is 131,072 ft, well out of range, so a search that stopped at the
        // first target waypoint would add nothing.
        far_target->y = at.y + 8 * sector;
        // The offset runs along x alone, so it is the whole distance. 4,055,040 units are 15,840
        // ft, three miles: one unit less still counts, the limit itself does not.
        turn->x = target->x = at.x + c.target_dx;
        turn->y = target->y = at.y;
        drop(c.type, at, c.players ? &player->own_handle : &enemy->own_handle);
        EXPECT_EQ(runway_damage, c.added) << c.what;
        EXPECT_EQ(runway_destroyed, 0) << c.what;
    }
    EXPECT_EQ(find_wp_of_type(nullptr, waypoint_target), nullptr);
    // The search includes the waypoint it is given, so a caller looking for the next target must
    // start from the one after it.
    EXPECT_EQ(find_wp_of_type(far_target, waypoint_target), far_target);
    EXPECT_EQ(find_wp_of_type(turn, waypoint_target), target);
}

// ---- The ground mine --------------------------------------------------------------------------

// The program generator's rule, written out.
struct reference_rand {
    uint32_t state;
    int32_t next()
    {
        // The state is unsigned because the rule relies on the product wrapping modulo 2^32. The
        // result takes bits 16 to 30, so it lies in 0..32,767.
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
};

struct ground_mine : round_collisions {
    // Type 20 is the mine. Its radius is in world units, and its shots count down to its end.
    weapon_round* lay(int32_t radius, int32_t shots, int32_t z = 0)
    {
        weapon_round* m = round_at(20, land_x, land_y, z);
        m->words.mine.radius = radius;
        m->words.mine.shots = shots;
        return m;
    }
    // Steps the mine standing still; the steps at which it hit, until it ends or the steps run out.
    static std::vector<int32_t> run(weapon_round* m, int32_t steps)
    {
        std::vector<int32_t> hits;
        const int32_t still[3] = {0, 0, 0};
        for (int32_t i = 0; i < steps && m->type == 20; i++) {
            const int32_t before = m->words.mine.shots;
            // The step returns 0 for a mine even when its last shot ends it, so the loop watches
            // the type instead of the return value.
            EXPECT_EQ(do_collisions(m, still), 0);
            // The type is looked at first because the last shot frees the round, and then its shot
            // count need not tell anything.
            if (m->type != 20 || m->words.mine.shots != before)
                hits.push_back(i);
        }
        return hits;
    }
    // The steps the rule gives: n = (radius / 1,024)^2 / shots left, kept within 1..0x7FFFFFFE;
    // a hit when rand() % n % 10 is 1.
    static std::vector<int32_t> expected(uint32_t seed, int32_t radius, int32_t shots, int32_t steps)
    {
        // One draw is made for each step, hit or not, so the two sequences stay level only if the
        // mine draws once a step as well.
        reference_rand rnd{seed};
        std::vector<int32_t> hits;
        for (int32_t i = 0; i < steps && shots > 0; i++) {
            // Whole-number division throughout. A radius of 256,000 gives 250, squared 62,500, and
            // over 36 shots n is 1,736. As shots run out n grows, to 62,500 for the last one.
            const int64_t r = radius / 1024;
            int64_t n = r * r / shots;
            // The lower limit prevents a remainder by zero, though at n = 1 the remainder is 0 and
            // the mine never hits. Above 32,767 n no longer changes the draw, and the chance is
            // about one in ten.
            n = n < 1 ? 1 : n > 0x7FFFFFFE ? 0x7FFFFFFE : n;
            if (rnd.next() % n % 10 == 1) {
                hits.push_back(i);
                shots--;
            }
        }
        return hits;
    }
};

TEST_F(ground_mine, far_from_every_vehicle_it_lives_to_the_end_of_the_flight)
{
    // A radius of 1,000 ft with no aircraft placed in the map. Over 3,000 steps it neither shoots
    // nor ends, so without a target in reach a mine uses up nothing.
    weapon_round* m = lay(256000, 36);
    EXPECT_TRUE(run(m, 3000).empty());
    EXPECT_EQ(m->type, 20);
    EXPECT_EQ(m->words.mine.shots, 36);
}

TEST_F(ground_mine, beside_a_tank_its_hits_follow_the_generator_and_its_36th_shot_ends_it)
{
    // Falls back to the aircraft shape when shape 68 is not loaded. What counts is a target 300 ft
    // away, inside the 1,000 ft radius.
    const int32_t tank_shape = find_3d_object_header(68) ? 68 : aircraft_shape;
    drone_record* tank = aircraft(2, land_x + 300 * ft, land_y, 0, tank_shape);
    // Neither a light helicopter nor shape 1201 is shot at, and the nearer one is left for the tank.
    if (find_3d_object_header(607))
        aircraft(2, land_x + 50 * ft, land_y, 0, 607);
    const int32_t radius = 1000 * ft;
    // Seeded after the aircraft are made, so nothing drawn for them can shift the sequence. The
    // namespace is written out because the C library has an srand too.
    skarn::srand(4242u);
    weapon_round* m = lay(radius, 36);
    // At about one hit in ten steps, 36 shots take some 360 steps. The limit of 20,000 only stops
    // a mine that never finishes.
    const std::vector<int32_t> hits = run(m, 20000);
    EXPECT_EQ(hits, expected(4242, radius, 36, 20000));
    EXPECT_EQ(hits.size(), 36u);
    EXPECT_EQ(m->type, 0) << "ended by its last shot";
    if (calls_named("do_damage_to_mobile_object")) {
        EXPECT_EQ(calls_named("do_damage_to_mobile_object"), 36);
        // The position is the tank's, which shows that the nearer helicopter, where one was
        // placed, was not the one shot at.
        EXPECT_EQ(last_call_named("do_damage_to_mobile_object"),
                  at_text("do_damage_to_mobile_object", 20, {tank->position.x, tank->position.y, tank->position.z}));
    }
}

TEST_F(ground_mine, its_chance_is_kept_below_0x7FFFFFFF_and_it_waits_for_the_ground)
{
    aircraft(2, land_x + 300 * ft, land_y, 0);
    // (2^26 / 1,024)^2 / 1 lies above 2^31: n stays 0x7FFFFFFE, a hit when rand() % 10 is 1.
    skarn::srand(99u);
    weapon_round* m = lay(1 << 26, 1);
    // One shot means one hit at most. The run stops there, and the reference stops for the same
    // reason once its shots reach zero.
    const std::vector<int32_t> hits = run(m, 200);
    ASSERT_EQ(hits, expected(99, 1 << 26, 1, 200));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(m->type, 0);
    // Still falling, 500 ft up: it does not shoot.
    weapon_round* high = lay(1000 * ft, 36, 500 * ft);
    EXPECT_TRUE(run(high, 500).empty());
    EXPECT_EQ(high->words.mine.shots, 36);
    // Resting within 10 ft of the ground it has landed.
    high->viewpoint.z = 9 * ft;
    // The same mine, lowered to 9 ft, now shoots. The generator is not seeded again, so the check
    // asks only for some hit and not for particular steps.
    EXPECT_FALSE(run(high, 500).empty());
}

// ---- Ballistic rounds, the map's corners and rounds at a standstill ------------------------------

TEST_F(round_collisions, a_ballistic_round_explodes_at_its_impact_point_at_its_impact_time)
{
    weapon_round* r = round_at(55, sea_x, sea_y, 0);
    // Far from the round, which stays over the sea. The blast must come at the stored impact
    // point, not where the round is.
    const vec3d impact{land_x, land_y, 0};
    r->words.balistic.impact[0] = impact.x;
    r->words.balistic.impact[1] = impact.y;
    r->words.balistic.impact[2] = impact.z;
    r->words.balistic.impact_time = game_clock_time + 5;
    // The clock moves on with the loop: the calls at 5 to 1 ticks before impact return 0, and the
    // last increment brings it to the impact time itself.
    for (int32_t i = 0; i < 5; i++, game_clock_time++)
        EXPECT_EQ(check_balistic_round(r), 0);
    EXPECT_EQ(call_log_count(), 0);
    // Clock and impact time are now equal, so the round goes off on reaching its time and not one
    // tick later.
    EXPECT_EQ(check_balistic_round(r), 1);
    EXPECT_EQ(r->type, 0);
    EXPECT_TRUE(blast_at(55, impact));
}

TEST_F(round_collisions, rounds_at_the_corners_and_standing_still_end_soundly)
{
    const int32_t corners[][2] = {{0, 0}, {map_top, 0}, {0, map_top}, {map_top, map_top}};
    // The extreme moves make sums beyond 32 bits when added to a far corner or to the greatest
    // height. With four corners, five types and three heights, 360 rounds go through the step.
    const int32_t moves[][3] = {{0, 0, 0}, {-5000, -5000, 0}, {5000, 5000, -5000}, {0, 0, -0x7FFFFFFF},
                                {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF, 3, -3}};
    for (const auto& c : corners)
        for (const auto& move : moves)
            for (int32_t type : {1, 23, 30, 20, 15})
                for (int32_t z : {0, 100 * ft, 0x7FFFFFFF}) {
                    weapon_round* r = round_at(type, c[0], c[1], z);
                    // No speed, so the type 23 round counts as stalled at once, while the others
                    // have to be ended by something else.
                    r->speed = 0;
                    // Written for every type to keep the loop simple; the type 20 round is the one
                    // that needs them.
                    r->words.mine.radius = 1000 * ft;
                    r->words.mine.shots = 36;
                    const int32_t ended = do_collisions(r, move);
                    EXPECT_TRUE(ended == 0 || ended == 1);
                    if (type == 20) {
                        // A mine reports 0 for every move here, even one that carries it off the
                        // map.
                        EXPECT_EQ(ended, 0);
                    }
                    // Standing still high up: a bomb lives on, a stalled missile dies of age.
                    if (move[0] == 0 && move[2] == 0 && z == 100 * ft) {
                        // Standing still, types 1, 30, 20 and 15 live on at 100 ft. That height is
                        // also above the 50 ft burst height of type 15.
                        EXPECT_EQ(ended, type == 23 ? 1 : 0) << type;
                    }
                    if (r->type)
                        destroy_round(r);
                }
    // Every round either ended in its step or was destroyed after it, so none may be left in the
    // count.
    EXPECT_EQ(number_active_rounds, 0);
}

} // namespace
