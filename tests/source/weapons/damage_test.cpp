// tests/source/weapons/damage_test.cpp
// Rounds' damage, kills and their records, score and friendly fire, and the player's failures.
#include "source/weapons/damage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"
#include "source/forces.h"
#include "source/gameloop.h"
#include "source/gameplay/bridges.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/topten.h"
#include "source/models/engine_faults.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/speech.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

// Exit predicate for EXPECT_EXIT. It accepts any non-zero exit status but rejects a child killed
// by a signal, so a crash does not pass for the deliberate fatal error.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// One sector is 4,194,304 position units. At 256 units to the foot that is 16,384 ft, the number
// the bridge test subtracts to carry a distance over into the next sector.
constexpr int32_t sector = 1 << 22;
constexpr int32_t test_weapon = 100;        // a row of the test's own numbers
constexpr int32_t target_shape = 401;       // a tank
constexpr int32_t armoured_shape = 416;
constexpr int32_t bridge_shape = 215;
constexpr int32_t player_shape = 453;

// The entries are copied into strings, so the result stays usable after clear_call_log.
std::vector<std::string> log_entries()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < call_log_count(); i++)
        out.emplace_back(call_log_entry(i));
    return out;
}

// rfind with position 0 can match at the very start alone, so this is a prefix test. A bare
// function name counts its calls whatever the arguments, and also counts longer names that begin
// the same way; pass the arguments as well to pin down one call.
int32_t count_calls(const char* prefix)
{
    int32_t n = 0;
    for (const std::string& e : log_entries())
        if (e.rfind(prefix, 0) == 0)
            n++;
    return n;
}

int32_t count_debrief(int32_t type)
{
    int32_t n = 0;
    for (debrief_group* g = first_debrief_group; g; g = g->next)
        for (const debrief_record& r : g->records)
            if (r.type == type)
                n++;
    return n;
}

// The walk does not stop at the first match, so the newest record in list order wins. The pointer
// leads into the group itself rather than to a copy, and is null when no record has the type, so
// tests check count_debrief before they dereference it.
const debrief_record* last_debrief(int32_t type)
{
    const debrief_record* found = nullptr;
    for (debrief_group* g = first_debrief_group; g; g = g->next)
        for (const debrief_record& r : g->records)
            if (r.type == type)
                found = &r;
    return found;
}

// Fixture for the damage code, which works on globals: weapon rows, shape headers, sector lists,
// the player's pointers and the game mode. SetUp puts them into a known state, the helpers place
// targets and choose the launcher, and the tests then call the damage functions with the shared
// round. A test that changes one of these globals for one case has to set it back before the next.
struct damage_world : ::testing::Test {
    test_support::drone_shapes shapes;
    weapon_record saved_row{};
    // Backing store for the sector lists. dynamic_sector_lists holds raw pointers into the inner
    // buffers; those stay valid when the outer vector grows, because the inner vectors are moved
    // and keep their heap blocks. An inner vector must not be resized after place_ground has
    // handed out its entries.
    std::vector<std::vector<uint8_t>> blocks;
    weapon_round round{};

    void SetUp() override
    {
        initialise_weapon_data();
        // The row is saved after the table has been initialised and before it is overwritten, so
        // that TearDown puts back the real row and not the test's numbers.
        saved_row = weapons_data[test_weapon];
        weapon_record& w = weapons_data[test_weapon];
        w = weapon_record{};
        w.blast_radius = 1000;
        w.damage = 120;
        w.crater_kind = 1;
        w.category = weapon_category_air_to_ground;
        initialise_mobile_object_map();
        // The loop variable is a reference to the pointer, so this clears the array itself. A list
        // left by an earlier test would point into a fixture that no longer exists.
        for (uint8_t*& list : dynamic_sector_lists)
            list = nullptr;
        shapes.record.dynamic_sector_lists = dynamic_sector_lists;
        set_shape(target_shape, 100, 0, 1, 0);
        set_shape(armoured_shape, 100, 1, 1, 0);
        set_shape(bridge_shape, 50, 0, 1, 0);
        // The player's shape gets a strength of 200. Tests that need a killing hit therefore start
        // the aircraft at 199 points of damage, where the next hit that does harm finishes it.
        set_shape(player_shape, 200, 0, 0, 0);
        game_mode = 0;
        qlnet_game = 0;
        set_game_flow(game_flow_single_missions);
        forces_type = 10;
        friendly_fire_flag = 0;
        quick_start_score = 0;
        invulnerable = 0;
        initialise_die_flag();
        collision_object = 0;
        clear_debrief_record();
        initialise_skarn_fault_status();
        user_drone = nullptr;
        user_task = nullptr;
        // The damage formula draws from this seed. Tests that expect an exact number set it to 1
        // again just before the call, since each draw moves it on.
        random_number_seed = 1;
        round = weapon_round{};
        round.type = test_weapon;
        round.seed = 7;
        // The log is cleared last, so that calls made by the set-up itself do not enter the
        // counts.
        clear_call_log();
    }

    void TearDown() override
    {
        weapons_data[test_weapon] = saved_row;
        // The lists point into blocks, which dies with the fixture, so they are cleared here while
        // the storage still exists.
        for (uint8_t*& list : dynamic_sector_lists)
            list = nullptr;
        shapes.record.dynamic_sector_lists = nullptr;
        user_drone = nullptr;
        user_task = nullptr;
        game_mode = 0;
        qlnet_game = 0;
        // The formula test raises this multiplier to 3 for its deathmatch case. A value left over
        // would scale the damage in later deathmatch cases.
        qln_deathmatch_damage_modifier = 1;
    }

    // Writes the four header words that these tests vary. The change goes into the shared header,
    // so it affects all objects of that shape, including those placed earlier. A failed ASSERT_NE
    // leaves this function but not the calling test.
    static void set_shape(int32_t shape, int32_t strength, int32_t armour, int32_t flag, int32_t secondary)
    {
        object_3d_header* h = object_3d_headers[shape];
        ASSERT_NE(h, nullptr) << shape;
        set_header_word(h, header_strength, strength);
        set_header_word(h, header_armour_class, armour);
        set_header_word(h, header_patch_flag, flag);
        set_header_word(h, header_secondary_blast_radius, secondary);
    }

    struct placed {
        int32_t shape;
        int32_t x_feet, y_feet;     // inside the sector
        int32_t side;
    };

    // A sector's dynamic list of the entries.
    ground_object_entry* place_ground(int32_t sx, int32_t sy, std::initializer_list<placed> entries)
    {
        // The list layout is a two-byte head, with the count in its first byte, followed by
        // entries of 12 bytes. Five bridge sections take 2 + 12 x 5 = 62 bytes. The count is a
        // single byte, so a list cannot hold more than 255 entries.
        std::vector<uint8_t>& b = blocks.emplace_back(2 + 12 * entries.size(), 0);
        b[0] = static_cast<uint8_t>(entries.size());
        auto* e = reinterpret_cast<ground_object_entry*>(b.data() + 2);
        int32_t i = 0;
        for (const placed& p : entries) {
            set_ground_object_field(&e[i], ground_object_shape_field, static_cast<uint16_t>(p.shape));
            set_ground_object_field(&e[i], ground_object_x_field, static_cast<uint16_t>(p.x_feet));
            set_ground_object_field(&e[i], ground_object_y_field, static_cast<uint16_t>(p.y_feet));
            // The side sits from bit 1 upwards, so side 2 gives a flags value of 4. The damage
            // bits and the destroyed flag start clear.
            set_ground_object_field(&e[i], ground_object_flags_field, static_cast<uint16_t>(p.side << 1));
            i++;
        }
        // Sectors are indexed by column first, 64 to a column: sector (20, 20) is slot 1,300. A
        // second call for the same sector replaces the earlier list, so objects that share a
        // sector must go into one call.
        dynamic_sector_lists[sx * 64 + sy] = b.data();
        return e;
    }

    static vec3d position_of(const ground_object_entry* e, int32_t sx, int32_t sy)
    {
        return ground_object_position(e, sx, sy);
    }

    // An entry keeps its damage in bits 3 to 10 of the flags, as a number from 0 to 255. With 90
    // points on a side 2 object the flags are 90 x 8 + 4 = 724.
    static int32_t damage_bits(const ground_object_entry* e) { return (ground_object_flags(e) >> 3) & 0xFF; }
    static bool destroyed(const ground_object_entry* e) { return ground_object_flags(e) & ground_object_destroyed; }

    // Builds a drone in a task of its own and makes it usable both as a target and as a launcher.
    // The side is written into the instance flags as well as given to the task. own_handle must be
    // filled in, because fired_by passes its address on. Placing the drone in the mobile object
    // map comes last, once its flags and handle are complete.
    drone_record* make(int32_t side, int32_t shape, int32_t x, int32_t y, int32_t z, int32_t cls = 3)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(side, 1), shape, x, y, z);
        d->drone_class = cls;
        d->object.flags = (d->object.flags & ~instance_side_mask) | static_cast<uint32_t>(side) << instance_side_shift;
        d->own_handle.type = target_kind_mobile_object;
        d->own_handle.object = &d->object;
        place_mobile_object(&d->object);
        return d;
    }

    // Creates the side 1 aircraft and makes it the user's. SetUp leaves user_drone null, so tests
    // about the player's kills, score or failures call this first. user_drone and user_task must
    // be set together, as the task belongs to this drone.
    drone_record* make_player()
    {
        drone_record* p = make(1, player_shape, 40 * sector, 40 * sector, 100000, 2);
        p->driver = 0;
        user_drone = p;
        user_task = p->task;
        return p;
    }

    // The round's launcher: a drone or a ground object.
    void fired_by(drone_record* d) { round.launcher = &d->own_handle; }
    // A member and not a local, because the round stores a pointer to it. There is one such
    // handle: a second call with a ground object rewrites it, and rounds that copied the earlier
    // pointer then see the new launcher.
    target_handle ground_launcher{};
    void fired_by(ground_object_entry* e)
    {
        ground_launcher = target_handle{};
        ground_launcher.type = target_kind_ground_object;
        ground_launcher.object = e;
        round.launcher = &ground_launcher;
    }
};

} // namespace

// ---- The damage formula ------------------------------------------------------------------------

TEST_F(damage_world, the_formula_follows_radius_armour_class_and_the_game_rules)
{
    // The test row: blast radius 1,000, damage 120, class 1 against armour. Seed 1 draws
    // r = 16,838 / 32,768, so only hits nearer than 513 units of the centre count.
    drone_record* enemy = make(2, target_shape, 10 * sector, 10 * sector, 0);
    // Both drones serve here as launchers and are not hit. Their sides differ, which lets the last
    // case show the level's modifier applied to a round from side 2.
    drone_record* friendly = make(1, target_shape, 10 * sector, 10 * sector, 0);
    // Damage falls off in a straight line to zero at the radius: at 250 of 1,000 units, 120 x 3/4
    // = 90. Armour 1 halves the radius to 500, so the same 250 units leave 120 x 1/2 = 60, and 500
    // units leave nothing. The deathmatch case is the 90 points times its modifier of 3, giving
    // 270.
    struct {
        const char* what;
        int32_t shape, distance;
        drone_record* launcher;
        int32_t flow, mode, modifier;
        int32_t expected;
    } cases[] = {
        {"centre", target_shape, 0, friendly, 3, 0, 1, 120},
        {"a quarter out", target_shape, 250, friendly, 3, 0, 1, 90},
        {"beyond the random part", target_shape, 600, friendly, 3, 0, 1, 0},
        {"just beyond twice the radius", target_shape, 2001, friendly, 3, 0, 1, 0},
        {"armour 1 halves the radius", armoured_shape, 250, friendly, 3, 0, 1, 60},
        {"armour 1 at its own radius", armoured_shape, 500, friendly, 3, 0, 1, 0},
        {"deathmatch", target_shape, 250, friendly, 5, 0, 3, 270},
        {"side 2 by the level", target_shape, 0, enemy, 3, 0, 1, 120 * get_forces_damage_modifier() / 100},
    };
    for (auto c : cases) {
        // The seed and the game settings are set again for each case, because calculate_damage
        // draws a random number and the globals keep the values of the case before.
        random_number_seed = 1;
        set_game_flow(c.flow);
        game_mode = c.mode;
        qln_deathmatch_damage_modifier = c.modifier;
        fired_by(c.launcher);
        EXPECT_EQ(calculate_damage(c.shape, &round, c.distance), c.expected) << c.what;
    }
    // Armour above the round's class divides the damage: armour 3 against class 1 is a third, in
    // a quarter of the radius.
    set_shape(armoured_shape, 100, 3, 1, 0);
    set_game_flow(3);
    fired_by(friendly);
    random_number_seed = 1;
    EXPECT_EQ(calculate_damage(armoured_shape, &round, 0), 40);
    // Game modes 1, 4 and 5 roll the damage instead, still nothing beyond twice the radius.
    for (int32_t mode : {1, 4, 5}) {
        game_mode = mode;
        for (int32_t i = 0; i < 30; i++) {
            // The distance of 2,000 is exactly twice the radius and still counts; one unit more,
            // checked after the loop, gives zero. The results are random here, so 30 draws are
            // tested against a range.
            int32_t d = calculate_damage(target_shape, &round, 2000);
            EXPECT_GE(d, 12) << mode;
            EXPECT_LE(d, 35) << mode;
        }
        EXPECT_EQ(calculate_damage(target_shape, &round, 2001), 0) << mode;
        // In these modes rounds of types 1 and 19 deal 0 or 1 point even at the centre. Their rows
        // are given the test's blast radius so that the radius plays no part in the result.
        for (int32_t type : {1, 19}) {
            weapons_data[type].blast_radius = 1000;
            weapon_round shell = round;
            shell.type = type;
            for (int32_t i = 0; i < 30; i++) {
                int32_t d = calculate_damage(target_shape, &shell, 0);
                EXPECT_TRUE(d == 0 || d == 1) << mode << " type " << type;
            }
        }
    }
    // Puts back the table rows changed in the loop above. It also reloads the test's own row, so
    // nothing after this line may count on the 120 points or the radius of 1,000.
    initialise_weapon_data();
    // A real row: the AMRAAM harms nothing just beyond twice its blast radius.
    game_mode = 0;
    weapon_round amraam = round;
    amraam.type = 24;
    EXPECT_EQ(calculate_damage(target_shape, &amraam, 2 * weapons_data[24].blast_radius + 1), 0);
}

TEST_F(damage_world, a_ground_launcher_spares_its_own_side_an_aircraft_does_not)
{
    // Fifty points stay below the target's strength of 100, so the second hit leaves the victim
    // alive with damage that can be read.
    weapons_data[test_weapon].damage = 50;
    ground_object_entry* site = place_ground(12, 12, {{target_shape, 100, 100, 2}});
    drone_record* victim = make(2, target_shape, 12 * sector + 100 * 256, 12 * sector + 200 * 256, 0);
    vec3d at = {victim->position.x, victim->position.y, victim->position.z};
    fired_by(site);
    EXPECT_EQ(damage_mobile_object(&victim->object, &round, &at), 0);
    EXPECT_EQ(victim->damage, 0);
    // The plane belongs to side 2, like the site and the victim. Launcher kind is thus what
    // separates the two halves of the test: the site's round deals 0 to its own side, while the
    // plane's round does harm.
    drone_record* plane = make(2, target_shape, 0, 0, 0, 2);
    fired_by(plane);
    EXPECT_GT(damage_mobile_object(&victim->object, &round, &at), 0);
    EXPECT_GT(victim->damage, 0);
}

// ---- Kills ---------------------------------------------------------------------------------------

TEST_F(damage_world, a_tank_entry_is_destroyed_once_and_recorded_with_its_killer)
{
    drone_record* player = make_player();
    ground_object_entry* tank = place_ground(20, 20, {{target_shape, 1000, 1000, 2}});
    vec3d at = position_of(tank, 20, 20);
    fired_by(player);
    // A non-zero network game makes the kill send its notice to the other players, which is
    // checked further down.
    qlnet_game = 5;
    weapons_data[test_weapon].damage = 300;
    // The same point is passed as the object's position and as the burst, so the distance is zero
    // and the full 300 points apply against a strength of 100.
    do_damage_to_ground_object(tank, &at, &round, &at);
    EXPECT_TRUE(destroyed(tank));
    EXPECT_EQ(count_debrief(debrief_ground_destroyed), 1);
    EXPECT_EQ(last_debrief(debrief_ground_destroyed)->b, debrief_drone_word(player));
    EXPECT_EQ(count_calls("blow_up_ground_object"), 1);
    // The notice to the other players: where, and the destroyer's side code.
    char notice[64];
    std::snprintf(notice, sizeof notice, "qln_add_to_gobs_list %d %d 1", at.x, at.y);
    EXPECT_EQ(count_calls(notice), 1);
    // Again: nothing more.
    do_damage_to_ground_object(tank, &at, &round, &at);
    // The second attempt uses both routes, the damage path and the direct kill. Each has to notice
    // the destroyed flag, or the record and the explosion would be doubled.
    kill_ground_object(tank, &at, &round);
    EXPECT_EQ(count_debrief(debrief_ground_destroyed), 1);
    EXPECT_EQ(count_calls("blow_up_ground_object"), 1);
    // Another player's kill, reported by notice: recorded as that player's, once.
    ground_object_entry* other = place_ground(22, 20, {{target_shape, 10, 10, 2}});
    vec3d there = position_of(other, 22, 20);
    // The last argument is the number of the player who made the kill, and it comes back in field
    // d of the record. The repeated call stands for a notice that arrives twice.
    kill_remote_ground_object(other, &there, 4);
    kill_remote_ground_object(other, &there, 4);
    EXPECT_TRUE(destroyed(other));
    EXPECT_EQ(count_debrief(debrief_ground_destroyed), 2);
    EXPECT_EQ(last_debrief(debrief_ground_destroyed)->d, 4);
    EXPECT_EQ(count_calls("blow_up_ground_object"), 2);
}

TEST_F(damage_world, damage_below_the_strength_is_kept_in_the_entry)
{
    drone_record* player = make_player();
    ground_object_entry* tank = place_ground(20, 20, {{target_shape, 1000, 1000, 2}});
    vec3d at = position_of(tank, 20, 20);
    fired_by(player);
    random_number_seed = 1;
    // The return value is the damage dealt, 120, and is not cut down to the strength of 100.
    EXPECT_EQ(damage_ground_object(tank, &at, &round, &at), 120);
    EXPECT_TRUE(destroyed(tank));     // 120 reaches the strength of 100
    ground_object_entry* other = place_ground(21, 20, {{target_shape, 1000, 1000, 2}});
    vec3d there = position_of(other, 21, 20);
    // The burst lies 250 units from the object, a quarter of the radius, so 120 x 3/4 = 90 points
    // land. That is under the strength of 100 and has to be stored in the entry instead of
    // destroying it.
    vec3d off = {there.x + 250, there.y, 0};
    random_number_seed = 1;
    EXPECT_EQ(damage_ground_object(other, &there, &round, &off), 90);
    EXPECT_EQ(damage_bits(other), 90);
    EXPECT_FALSE(destroyed(other));
}

TEST_F(damage_world, a_bridge_falls_whole_from_one_hit_but_not_a_section_far_off)
{
    drone_record* player = make_player();
    // Five sections 2,000 ft apart and a sixth 30,000 ft from the first, in the next sector.
    ground_object_entry* near = place_ground(30, 30,
                                             {{bridge_shape, 1000, 1000, 2},
                                              {bridge_shape, 3000, 1000, 2},
                                              {bridge_shape, 5000, 1000, 2},
                                              {bridge_shape, 7000, 1000, 2},
                                              {bridge_shape, 9000, 1000, 2}});
    // The section stands 14,616 ft into sector 31. Measured from the first section that is 16,384
    // - 1,000 + 14,616 = 30,000 ft, so the search has to look across a sector border and still
    // leave it standing.
    ground_object_entry* far = place_ground(31, 30, {{bridge_shape, 1000 + 30000 - 16384, 1000, 2}});
    vec3d at = position_of(&near[0], 30, 30);
    fired_by(player);
    // One section is killed directly and the other four must follow from it. Each fallen section
    // writes its own ground record, hence the count of five.
    kill_ground_object(&near[0], &at, &round);
    for (int32_t i = 0; i < 5; i++)
        EXPECT_TRUE(destroyed(&near[i])) << i;
    EXPECT_FALSE(destroyed(far));
    EXPECT_EQ(count_debrief(debrief_ground_destroyed), 5);
    // The search itself: nearest live section and the last distance looked at, in feet.
    int32_t last = -1;
    EXPECT_EQ(marks_get_nearest_bridge_segment_of_same_type_and_that_is_still_alive_routine(at.x, at.y, bridge_shape,
                                                                                            &last),
              nullptr);
    EXPECT_EQ(last, 30000);
    const vec3d far_at = position_of(far, 31, 30);
    // A point 100 ft west of the surviving section. From here the same section is close enough to
    // be returned, which shows that distance ruled it out before and not its state.
    const vec3d beside = {far_at.x - 100 * 256, far_at.y, 0};
    EXPECT_EQ(marks_get_nearest_bridge_segment_of_same_type_and_that_is_still_alive_routine(beside.x, beside.y,
                                                                                            bridge_shape, &last),
              far);
    EXPECT_EQ(last, 100);
}

TEST_F(damage_world, a_drone_is_killed_once_with_its_record_and_notice)
{
    drone_record* player = make_player();
    drone_record* tank = make(2, target_shape, 20 * sector, 20 * sector, 0);
    // These two numbers appear in the kills notice checked below, so they are given values that
    // stand out from the defaults.
    tank->number_in_task = 3;
    tank->task->task_id = 17;
    fired_by(player);
    qlnet_game = 5;
    weapons_data[test_weapon].damage = 300;
    vec3d at = {tank->position.x, tank->position.y, 0};
    do_damage_to_mobile_object(&tank->object, &round, &at);
    EXPECT_TRUE(tank->dead);
    EXPECT_EQ(count_calls("kill_drone"), 1);
    EXPECT_EQ(count_calls("blow_up_mobile_object"), 1);
    EXPECT_EQ(count_debrief(debrief_mobile_destroyed), 1);
    EXPECT_EQ(last_debrief(debrief_mobile_destroyed)->b, debrief_drone_word(player));
    // Side 3: the player's own kill.
    EXPECT_EQ(count_calls("qln_add_to_kills_list 3 17 3"), 1);
    // As with ground objects, a dead drone is hit again through the damage path and then killed
    // directly, and neither may add a record or a second kill_drone call.
    do_damage_to_mobile_object(&tank->object, &round, &at);
    kill_3d_instance(&tank->object, &round);
    EXPECT_EQ(count_calls("kill_drone"), 1);
    EXPECT_EQ(count_debrief(debrief_mobile_destroyed), 1);
}

TEST_F(damage_world, machine_guns_and_the_stretcher_take_their_linked_drones)
{
    make_player();
    fired_by(user_drone);
    for (int32_t gun_shape : {852, 966}) {
        drone_record* gun = make(2, gun_shape, 5 * sector, 5 * sector, 0);
        drone_record* gunner = make(2, 1307, 5 * sector, 5 * sector, 0);
        // Gun and gunner are in different tasks, so first_member is the link by which the kill can
        // reach the gunner.
        gun->first_member = gunner;
        kill_3d_instance(&gun->object, &round);
        EXPECT_TRUE(gun->dead) << gun_shape;
        EXPECT_TRUE(gunner->object.flags & instance_destroyed) << gun_shape;
    }
    // The team: its leader, the rear bearer, then the stretcher.
    task_record* team = test_support::make_task(2, 1);
    // These three share one task and are created in the order the stretcher needs, since it finds
    // the rear bearer as the drone before it. They skip make, so they are not put in the mobile
    // object map by this test; the kill is called on the instance directly.
    drone_record* leader = test_support::make_drone(team, 1307, 6 * sector, 6 * sector, 0);
    drone_record* bearer = test_support::make_drone(team, 1307, 6 * sector, 6 * sector, 0);
    drone_record* stretcher = test_support::make_drone(team, 1013, 6 * sector, 6 * sector, 500);
    ASSERT_EQ(stretcher->previous, bearer);
    ASSERT_NE(get_human_record(bearer), nullptr);
    // Second link of the chain: the leader is reached through the bearer's human record. Without
    // it the kill would have no set path from the stretcher to the leader.
    get_human_record(bearer)->leader = leader;
    const int32_t live = team->live_count;
    // Speed and height start non-zero, 900 and 500, so that the checks show the kill stopping the
    // stretcher and putting it on the ground.
    stretcher->speed = 900;
    kill_3d_instance(&stretcher->object, &round);
    EXPECT_TRUE(stretcher->dead);
    EXPECT_EQ(stretcher->speed, 0);
    EXPECT_EQ(stretcher->position.z, 0);
    EXPECT_TRUE(bearer->object.flags & instance_destroyed);
    EXPECT_TRUE(leader->object.flags & instance_destroyed);
    EXPECT_LT(team->live_count, live);
}

TEST_F(damage_world, deck_crew_die_as_humans_and_indestructible_shapes_take_nothing)
{
    make_player();
    fired_by(user_drone);
    drone_record* crew = make(1, 640, 7 * sector, 7 * sector, 0, 9);
    ASSERT_NE(get_human_record(crew), nullptr);
    kill_3d_instance(&crew->object, &round);
    EXPECT_EQ(get_human_record(crew)->action_state, 8);      // the death sequence
    // A person plays a death sequence instead of exploding, so the ordinary explosion call must
    // not appear in the log.
    EXPECT_EQ(count_calls("blow_up_mobile_object"), 0);
    // The carrier and any shape of strength 255: a hit changes nothing, and the program runs on.
    weapons_data[test_weapon].damage = 10000;
    drone_record* carrier = make(1, 1250, 8 * sector, 8 * sector, 0, 8);
    // Strength 255 marks a shape as indestructible. The header is shared, so setting it after the
    // carrier has been made still takes effect.
    set_shape(1250, 255, 0, 0, 0);
    vec3d at = {carrier->position.x, carrier->position.y, 0};
    do_damage_to_mobile_object(&carrier->object, &round, &at);
    EXPECT_EQ(carrier->damage, 0);
    EXPECT_FALSE(carrier->dead);
    set_shape(armoured_shape, 255, 0, 1, 0);
    ground_object_entry* rock = place_ground(9, 9, {{armoured_shape, 100, 100, 2}});
    vec3d rock_at = position_of(rock, 9, 9);
    do_damage_to_ground_object(rock, &rock_at, &round, &rock_at);
    // The direct call and the range search are separate ways to reach the object, so the rock is
    // tried with both.
    damage_anything_in_range(&rock_at, &round);
    // The value is the side alone, 4. Comparing the whole word shows that neither the damage bits
    // nor the destroyed flag changed.
    EXPECT_EQ(ground_object_flags(rock), 2 << 1);
}

TEST_F(damage_world, a_launcher_of_another_kind_is_fatal)
{
    ground_object_entry* tank = place_ground(20, 20, {{target_shape, 1000, 1000, 2}});
    vec3d at = position_of(tank, 20, 20);
    target_handle point{};
    // The kill code has to tell a drone from a ground object to record the killer. A fixed point
    // is neither, and this ends the program.
    point.type = target_kind_fixed_point;
    round.launcher = &point;
    // EXPECT_EXIT runs the statement in a child process, so the kill leaves the tank and the
    // globals of this process as they were.
    EXPECT_EXIT(kill_ground_object(tank, &at, &round), failed, "Killed by something strange!");
    drone_record* player = make_player();
    // One point short of the strength of 200. The hit must be fatal, because the launcher's kind
    // matters to the record of a kill.
    player->damage = 199;
    vec3d p = {player->position.x, player->position.y, player->position.z};
    EXPECT_EXIT(damage_mobile_object(&player->object, &round, &p), failed, "Killed by something strange!");
}

// ---- Score and friendly fire ---------------------------------------------------------------------

TEST_F(damage_world, the_players_kills_score_and_allied_kills_warn_in_turn)
{
    make_player();
    fired_by(user_drone);
    for (int32_t level : {0, 10}) {
        forces_type = level;
        quick_start_score = 0;
        auxillary_effects(&round, 2, target_shape, nullptr);
        // The score grows with the forces level and the division drops the fraction. Level 0 gives
        // 6,000 / 15 + 1 = 401, and level 10 gives 16,000 / 15 = 1,066, plus 1, so 1,067.
        EXPECT_EQ(quick_start_score, (level + 6) * 1000 / 15 + 1) << level;
    }
    // Unflagged shapes and other launchers' rounds score nothing.
    quick_start_score = 0;
    // Clears the header's patch flag, which SetUp gives to this shape. Without the flag an enemy
    // kill by the player earns nothing.
    set_shape(armoured_shape, 100, 0, 0, 0);
    auxillary_effects(&round, 2, armoured_shape, nullptr);
    drone_record* other = make(1, target_shape, 0, 0, 0, 2);
    weapon_round theirs = round;
    theirs.launcher = &other->own_handle;
    auxillary_effects(&theirs, 2, target_shape, nullptr);
    EXPECT_EQ(quick_start_score, 0);
    // Allied hits one to six.
    const char* expected[] = {nullptr, "HIT ALLIED TGT", "CEASE FIRE", "HOLD YOUR FIRE", "FRIENDLY FIRE",
                              "HIT ALLIED TGT"};
    for (const char* text : expected) {
        const int32_t before = comms_panel_messages;
        // Cleared before each hit, so that a message left from the previous round cannot satisfy
        // the check.
        last_comms_panel_message = nullptr;
        auxillary_effects(&round, 1, target_shape, nullptr);
        if (!text) {
            EXPECT_EQ(comms_panel_messages, before);
            continue;
        }
        ASSERT_NE(last_comms_panel_message, nullptr) << text;
        EXPECT_STREQ(last_comms_panel_message, text);
        EXPECT_EQ(last_comms_panel_priority, 3);
        EXPECT_EQ(last_comms_panel_life, 200);
    }
    // Allied hits neither add to the score nor take from it.
    EXPECT_EQ(quick_start_score, 0);
}

// ---- The player's aircraft -----------------------------------------------------------------------

namespace {

// Counts the failures that are set, from two stores: 31 single bits and twelve 16-bit words that
// begin at fuel_leak. A word counts once whatever its value. The words are read as one unbroken
// run, so the order of those fields in the structure matters here and in the memcmp of the next
// test.
int32_t fault_bits_set()
{
    int32_t n = 0;
    for (int32_t i = 0; i < 31; i++)
        n += skarn_fault_bit(i);
    const int16_t* words = &skarn_faults.fuel_leak[0];
    for (int32_t i = 0; i < 12; i++)
        n += words[i] ? 1 : 0;
    return n;
}

} // namespace

TEST_F(damage_world, a_hit_on_the_player_shakes_and_rolls_failures_from_its_seed)
{
    drone_record* player = make_player();
    // The shake, the stressed pilot and sample 6, on every hit.
    player->damage = 5;
    do_damage_to_user();
    EXPECT_EQ(count_calls("wobble_cockpit_now 100 0 159 0.80"), 1);
    EXPECT_EQ(last_pilot_stressed_ticks, 12000);
    EXPECT_EQ(last_random_pilot_row, 6);
    // 9 points never roll a failure, whatever the seed.
    for (int32_t seed = 1; seed < 200; seed++) {
        initialise_skarn_fault_status();
        player->damage = 9;
        // Failures are rolled for the damage not yet handled, here 9 - 0 = 9 points. Without this
        // reset the second seed would find nothing new and test nothing.
        player->damage_handled = 0;
        user_damage_seed = seed;
        do_damage_to_user();
        EXPECT_EQ(fault_bits_set(), 0) << seed;
        EXPECT_EQ(player->damage_handled, 9);
    }
    // Seed 4,242 and five hits of 30 points: these faults, in this order, each shown with
    // priority 3 and life 400. Heavy hits mostly take list C.
    initialise_skarn_fault_status();
    initialise_engine_faults();
    player->damage = player->damage_handled = 0;
    user_damage_seed = 4242;
    // The list of shown messages is later taken from the log, so the log has to start with the
    // first of the five hits.
    clear_call_log();
    for (int32_t hit = 0; hit < 5; hit++) {
        // The damage field is one byte. Five hits of 30 reach 150, which neither wraps round nor
        // reaches the aircraft's strength.
        player->damage = static_cast<uint8_t>(player->damage + 30);
        do_damage_to_user();
        // Skips the check as long as no message has been counted, since priority and life then
        // hold nothing to compare.
        if (comms_panel_messages) {
            EXPECT_EQ(last_comms_panel_priority, 3);
            EXPECT_EQ(last_comms_panel_life, 400);
        }
    }
    std::vector<std::string> shown;
    for (const std::string& e : log_entries())
        if (e.rfind("add_comms_panel_message ", 0) == 0)
            shown.push_back(e.substr(std::strlen("add_comms_panel_message ")));
    EXPECT_EQ(shown, (std::vector<std::string>{"L ENGINE FAULT", "SURFACE DAMAGE", "R FUEL LEAK", "ELECTRIC FAIL",
                                               "L ENGINE FIRE", "R ENGINE FIRE", "OXYGEN FAIL", "PRESSURE LOSS",
                                               "L FUEL LEAK", "R ENGINE FAULT", "HUD FAIL", "HYD OIL LEAK", "EW FAIL",
                                               "R AFTERBURNER FAIL", "L AFTERBURNER FAIL"}));
    // HUD; EW; surfaces; oxygen, generator, cabin pressure and hydraulic oil.
    const uint8_t bytes[4] = {0x02, 0x40, 0x08, 0x27};
    EXPECT_EQ(std::memcmp(skarn_faults.bits, bytes, 4), 0);
    // Eight of the words are set here and seven bits above, which together make the 15 messages in
    // the expected list.
    const int16_t words[12] = {1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(std::memcmp(&skarn_faults.fuel_leak[0], words, sizeof words), 0);
    EXPECT_EQ(player->damage_handled, 150);
}

TEST_F(damage_world, each_failure_has_its_bit_and_text_and_is_not_repeated)
{
    drone_record* player = make_player();
    player->damage = 0;     // light damage: the list follows the strength alone
    // A strength that gives s >= 20 takes list C; find the seeds that pick each entry.
    struct {
        int32_t entry;
        const char* text;
        int32_t bit;
    } list_c[] = {{6, "PRESSURE LOSS", 26}, {7, "SURFACE DAMAGE", 19}, {8, "ELECTRIC FAIL", 25},
                  {9, "HYD OIL LEAK", 29}, {10, "OXYGEN FAIL", 24}};
    for (auto c : list_c) {
        int32_t seed = 1;
        // Searches for a seed whose first draw picks this entry out of 11. The draw works on a
        // copy, since lcg_random advances the seed it is given and the untouched value is needed
        // for the real call. If the code drew something else before the choice, the seeds found
        // here would no longer fit.
        for (;; seed++) {
            auto s = static_cast<uint32_t>(seed);
            if (lcg_random(&s) % 11 == c.entry)
                break;
        }
        initialise_skarn_fault_status();
        // A different time for each entry, so that the stamps below must come from this case: the
        // electrical failure, entry 8, is stamped 5,008.
        game_clock_time = 5000 + c.entry;
        electrical_failure_start_time = total_shutdown_start_time = 0;
        user_damage_seed = seed;
        damage_user_item(0.5, 30);
        EXPECT_EQ(skarn_fault_bit(c.bit), 1) << c.text;
        EXPECT_STREQ(last_comms_panel_message, c.text);
        EXPECT_EQ(fault_bits_set(), 1) << c.text;
        if (c.bit == 25) {
            EXPECT_EQ(electrical_failure_start_time, 5000 + c.entry);
            EXPECT_EQ(total_shutdown_start_time, 5000 + c.entry);
        }
        // Already failed: the same roll again shows nothing.
        const int32_t before = comms_panel_messages;
        // The first call moved the seed on, so it is set back to make the same choice a second
        // time.
        user_damage_seed = seed;
        damage_user_item(0.5, 30);
        EXPECT_EQ(comms_panel_messages, before) << c.text;
    }
    // A strength that leaves s below 6 fails nothing.
    initialise_skarn_fault_status();
    damage_user_item(-0.9, 30);
    EXPECT_EQ(fault_bits_set(), 0);
}

TEST_F(damage_world, invulnerable_stops_after_the_shake_and_the_killing_hit_ends_the_flight)
{
    drone_record* player = make_player();
    invulnerable = 1;
    player->damage = 80;
    do_damage_to_user();
    EXPECT_EQ(count_calls("wobble_cockpit_now"), 1);
    // The handled damage stays at 0 even though 80 points are waiting, so the function returned
    // before it rolled failures or caught up the count.
    EXPECT_EQ(player->damage_handled, 0);
    EXPECT_EQ(fault_bits_set(), 0);
    invulnerable = 0;
    // An enemy fighter's round finishes the player's aircraft.
    drone_record* fighter = make(2, target_shape, 0, 0, 0, 2);
    fired_by(fighter);
    // One more point reaches the strength of 200, so the fighter's hit at distance zero is the
    // killing one.
    player->damage = 199;
    vec3d at = {player->position.x, player->position.y, player->position.z};
    damage_mobile_object(&player->object, &round, &at);
    EXPECT_EQ(die_flag, 4);
    EXPECT_EQ(collision_object, target_shape);
    EXPECT_EQ(count_debrief(debrief_killed_by_drone), 1);
    // The player's death goes into a record of its own kind, not among the destroyed mobile
    // objects.
    EXPECT_EQ(count_debrief(debrief_mobile_destroyed), 0);
    // The prefix also covers the crashed packet, so this shows that neither was sent outside a
    // network game.
    EXPECT_EQ(count_calls("qln_send_game_user"), 0);
    // In a network game a ground site's kill sends the crashed packet, once the flight runs.
    initialise_die_flag();
    qlnet_game = 5;
    ground_object_entry* site = place_ground(40, 40, {{target_shape, 10, 10, 2}});
    fired_by(site);
    player->damage = 199;
    damage_mobile_object(&player->object, &round, &at);
    EXPECT_EQ(die_flag, 4);
    EXPECT_EQ(count_calls("qln_send_game_user_crashed"), 1);
    EXPECT_EQ(count_debrief(debrief_killed_by_ground_object), 1);
}

// ---- Whole hits ----------------------------------------------------------------------------------

TEST_F(damage_world, an_amraam_kills_an_enemy_fighter_and_a_sam_only_damages_the_player)
{
    drone_record* player = make_player();
    set_game_flow(game_flow_quick_start);
    drone_record* fighter = make(2, target_shape, 41 * sector, 41 * sector, 200000, 2);
    set_shape(target_shape, 10, 0, 1, 0);
    // A burst at the centre deals the full damage of the row, so this guards the premise that one
    // AMRAAM takes a strength of 10.
    ASSERT_GE(weapons_data[24].damage, 10);
    weapon_round amraam{};
    amraam.type = 24;
    amraam.launcher = &player->own_handle;
    vec3d burst = {fighter->position.x, fighter->position.y, fighter->position.z};
    random_number_seed = 1;
    // Takes the whole path: the search finds the fighter by its place in the map, the damage
    // passes its strength, and the kill writes the record and adds the score of 1,067 for level
    // 10.
    damage_anything_in_range(&burst, &amraam);
    EXPECT_TRUE(fighter->dead);
    EXPECT_EQ(count_calls("blow_up_mobile_object"), 1);
    EXPECT_EQ(count_debrief(debrief_mobile_destroyed), 1);
    EXPECT_EQ(last_debrief(debrief_mobile_destroyed)->b, debrief_drone_word(player));
    EXPECT_EQ(quick_start_score, (forces_type + 6) * 1000 / 15 + 1);

    // An enemy site's SAM bursting at the player's aircraft, strong enough to take it: damage and
    // failures, no kill.
    set_game_flow(game_flow_single_missions);
    // 254 is the highest strength that can still be damaged, as 255 means indestructible. It
    // leaves the most room for the missile to do harm without killing.
    set_shape(player_shape, 254, 0, 0, 0);
    ground_object_entry* site = place_ground(39, 39, {{armoured_shape, 10, 10, 2}});
    weapon_round sam{};
    sam.type = 73;
    fired_by(site);
    // fired_by fills in the shared ground handle and points the test's round at it; the missile
    // then borrows the same pointer.
    sam.launcher = round.launcher;
    vec3d at = {player->position.x, player->position.y, player->position.z};
    int32_t faults_before = check_for_faults();
    // Works out in advance what a direct hit deals. The seed is set to 1 here and again before the
    // real burst, so that both start from the same random state.
    const int32_t dealt = [&] {
        random_number_seed = 1;
        return calculate_damage(player_shape, &sam, 0);
    }();
    // The two limits keep the case useful: above 10 points, since 9 never roll a failure, and
    // below 254, so that the aircraft survives.
    ASSERT_GT(dealt, 10);
    ASSERT_LT(dealt, 254);
    random_number_seed = 1;
    user_damage_seed = 99;
    damage_anything_in_range(&at, &sam);
    EXPECT_GT(player->damage, 0);
    EXPECT_LE(player->damage, dealt);
    EXPECT_EQ(die_flag, 0);
    EXPECT_GT(check_for_faults(), faults_before);
}
