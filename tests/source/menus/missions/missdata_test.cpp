// tests/source/menus/missions/missdata_test.cpp
#include "source/menus/missions/missdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/maps/payload.h"
#include "source/weapons/vekweap.h"
#include "source/menus/maps/targets.h"
#include "source/menus/missions/command.h"
#include "source/menus/missions/missfile.h"
#include "source/menus/missions/missions.h"
#include "source/menus/missions/misssel.h"
#include "source/models/atmos.h"
#include "source/weather.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/file_tree.h"
#include "tests/support/mission_builder.h"
#include "tests/support/zone_choice.h"
#include "tools/datagen/missions.h"

using namespace skarn;

namespace {

// The island's world, the shape library and a user folder; zone 1 chosen without loading it again.
struct world_data : testing::Test {
    file_tree user;
    visual_initialisation_record record{};

    void SetUp() override
    {
        register_read_only_path(SKARN_TEST_DATA);
        platform::set_user_folder(user.root.c_str());
        set_preferences_filename("prefs.cfg");
        install_debug_log();
        test_support::load_island(&record);
        test_support::alias_deck_shapes();
        // From here on the zone choice is only recorded, so this must run before set_map: the
        // island loaded above stays in memory, and choosing zone 1 does not load its terrain a
        // second time.
        test_support::record_zone_loads();
        set_map(1);
        carrier_loading_flag = 1;
    }
    void TearDown() override
    {
        // The world a test loads sits in globals, not in the fixture: the task list, the carrier
        // slots, the dead statics and the mission records. Whatever is left over here would be
        // counted by the next test, many of which compare exact task or marker counts.
        quick_and_dirty_mission_clearance();
        clear_carrier_data();
        initialise_carrier_mission_data();
        delete_dead_static_list();
        deinitialise_missions();
    }

    // A mission of the pilot's log folder (not fixed) whose .dta of the kind is the text.
    mission_record* log_mission(int32_t flow, int32_t number, const std::string& world, int32_t kind = 0)
    {
        mission_sub_type = 1;
        // The file name normally follows the game flow. A kind other than 0 replaces the flow in
        // the name only, while the record keeps the flow: the real-time state file is flow 9 but
        // is named with kind 12. The name comes back in a buffer the caller owns, hence the free
        // once the file is written.
        char* base = create_mission_name(1, kind ? kind : flow, number);
        user.write("log/log00/" + std::string(base) + ".dta", world);
        std::free(base);
        mission_record* r = create_mission();
        r->game_flow = flow;
        r->number = number;
        // With the flag at 0 the loader reads the file from the pilot's log folder and answers a
        // faulty world with 0. With 1 it reads the shipped missdata folder, where a fault ends the
        // program.
        r->fixed_flag = 0;
        return r;
    }
    // A user single mission (flow 3): BARENA01.
    mission_record* user_mission(const std::string& world) { return log_mission(3, 1, world); }
};

int32_t count_tasks()
{
    int32_t n = 0;
    for (task_record* t = get_first_task(); t; t = t->next)
        n++;
    return n;
}

// A small valid world in the text format: a line starting with a colon names a tag, and the lines
// below it carry that tag's values until the next tag.
const std::string one_drone = ":Task\n:Side\n1\n:Task Type\n6\n:Drone\n:Drone Type\n453\n";

} // namespace

// ---- The quick-start missions against their generator -------------------------------------------

namespace {

// What a reader of the generator's text expects of the world, line by line.
std::string expected_world(const datagen::quick_start_mission& m)
{
    std::istringstream in(datagen::quick_start_mission_world(m));
    std::ostringstream out;
    std::string line, tag;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The tag is remembered across lines, so several value lines below one Waypoint tag each
        // give a waypoint. Task, User Task and Drone have an effect by their mere presence and are
        // written out here, without waiting for a value line.
        if (line[0] == ':') {
            tag = line.substr(1);
            if (tag == "Task")
                out << "task";
            if (tag == "User Task")
                out << " user";
            if (tag == "Drone")
                out << "\n  drone";
            continue;
        }
        // Numbers missing from a short line stay 0, and n tells how many were read. At most 20 are
        // parsed although the array holds 25, because the last ones needed are the carrier fields
        // at 18 and 19; a waypoint line with fewer than 20 is passed over.
        long long v[25] = {};
        int n = std::sscanf(line.c_str(), "%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,"
                                          "%lld,%lld,%lld,%lld,%lld,%lld", &v[0], &v[1], &v[2], &v[3], &v[4],
                            &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                            &v[16], &v[17], &v[18], &v[19]);
        if (tag == "Side")
            out << " side " << v[0];
        else if (tag == "Task Type")
            out << " type " << v[0] << "\n";
        else if (tag == "Drone Id")
            out << " id " << v[0];
        else if (tag == "Drone Type")
            out << " shape " << v[0];
        else if (tag == "Carrier Drone Data" && v[0] == 1250)
            out << " shape 1250";
        else if (tag == "Waypoint" && n >= 20) {
            // The loader lifts a waypoint that lies below the terrain up to ground level, so the
            // expectation does the same. With ground at 300, a written height of 100 becomes 300
            // and one of 5000 stays.
            int32_t ground = get_terrain_elevation(static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
            out << "\n    wp " << v[0] << " " << v[1] << "," << v[2] << ","
                << std::max<long long>(v[3], ground) << " speed " << v[5] << " carrier " << v[18] << "/" << v[19];
        }
    }
    return out.str();
}

std::string loaded_world()
{
    // Writes the same words in the same order as expected_world, but from the task, drone and
    // waypoint lists in memory. A field added to one of the two functions has to be added to the
    // other at the same place, or every comparison fails.
    std::ostringstream out;
    for (task_record* t = get_first_task(); t; t = t->next) {
        out << "task";
        if (t == get_user_task())
            out << " user";
        out << " side " << t->side << " type " << t->task_type << "\n";
        for (drone_record* d = t->first_drone; d; d = d->next) {
            out << "  drone id " << d->id_number << " shape " << get_drone_object_number(d);
            for (waypoint_record* w = d->first_waypoint; w; w = w->next)
                out << "\n    wp " << w->type << " " << w->x << "," << w->y << "," << w->z << " speed " << w->speed
                    << " carrier " << w->carrier_id << "/" << w->carrier_node;
            out << "\n";
        }
    }
    return out.str();
}

} // namespace

TEST_F(world_data, each_generated_quick_start_loads_as_its_generator_wrote_it)
{
    initialise_missions(nullptr, 0);
    for (const datagen::quick_start_mission& m : datagen::quick_start_missions) {
        SCOPED_TRACE(m.name);
        DeleteCurrentPayload();     // as the end of the last flight does
        test_support::record_zone_loads();
        set_map(m.war_zone);
        set_quickstart_game_type(m.number);
        // A number that no quick start leaves behind, so that the 0 checked below proves that the
        // load reset it.
        current_mission_number = 9;
        ASSERT_EQ(load_quick_start_mission(), 1);
        // Worked out after the zone is set and the mission loaded, because expected_world asks for
        // terrain heights and must get them from the same ground as the loader did.
        std::string want = expected_world(m);
        // The text reader ends each drone's routes where the next tag begins.
        std::string got = loaded_world();
        // The two texts break their lines and place their blanks differently, so both are compared
        // with spaces and newlines taken out. The unflattened loaded text is printed on a failure
        // to keep it readable.
        std::string flat_want, flat_got;
        for (char c : want)
            if (c != '\n' && c != ' ')
                flat_want += c;
        for (char c : got)
            if (c != '\n' && c != ' ')
                flat_got += c;
        EXPECT_EQ(flat_got, flat_want) << got;
        EXPECT_EQ(current_mission_number, 0);
        EXPECT_EQ(wind_strength, 10);
        EXPECT_EQ(wind_degrees, 270);
        // The direction is a binary angle with the full circle at 2^32, and 2^32 / 360 rounds up
        // to 11930465 for one degree. 270 degrees give 3221225550, which is above the signed
        // 32-bit range, so the comparison is made unsigned.
        EXPECT_EQ(static_cast<uint32_t>(wind_direction), 270u * 11930465u);
        EXPECT_EQ(current_new_weather, 0);
        EXPECT_EQ(mission_time_of_day, 12 * 720000);
        EXPECT_EQ(mission_failure_count + mission_success_count + mission_outstanding_count +
                      mission_humans_loaded_count + mission_humans_deployed_count, 0);
        EXPECT_EQ(mission_requires_saving, 0);
        // Its WEAPON lines arm the aircraft: Sidewinders on the wing tips, AMRAAMs on 2 and 10.
        for (int32_t h : {1, 11})
            EXPECT_EQ(GetPayloadWeapon(h) * 10 + GetPayloadQuantity(h), 231) << h;
        // Code and quantity are packed into one number so that one check covers both: 241 is code
        // 24 with quantity 1, as 231 above is code 23 with quantity 1.
        for (int32_t h : {2, 10})
            EXPECT_EQ(GetPayloadWeapon(h) * 10 + GetPayloadQuantity(h), 241) << h;
        initialise_vek_weapons();
        reinitialise_skarn_weapons();
        // The two calls above turn the payload into weapon counts, so they have to come first.
        // Code 23 hangs once on hardpoint 1 and once on 11, which makes 2 rounds, and the first
        // hardpoint is the lower of the pair.
        EXPECT_EQ(vek_weapons.round_count[23], 2);
        EXPECT_EQ(vek_weapons.round_count[24], 2);
        EXPECT_EQ(vek_weapons.first_hardpoint[23], 1);
        EXPECT_EQ(vek_weapons.first_hardpoint[24], 2);
        // The strikes add two MK-82s on each inner wing pylon.
        const int32_t bombs = m.number == 2 ? 2 : 0;
        for (int32_t h : {3, 9})
            EXPECT_EQ(GetPayloadQuantity(h), bombs) << m.name << " " << h;
        // Two pylons with two bombs each make 4 rounds in mission 2. The other missions must come
        // out at 0, which also shows that nothing of an earlier payload is left.
        EXPECT_EQ(vek_weapons.round_count[30], 2 * bombs) << m.name;
        if (bombs) {
            EXPECT_EQ(GetPayloadWeapon(3), 30);
        }
        // The user task is first and its first drone the player's.
        ASSERT_NE(get_user_task(), nullptr);
        EXPECT_EQ(get_first_task(), get_user_task());
        EXPECT_EQ(get_current_drone(), get_user_task()->first_drone);
        EXPECT_EQ(get_user_task()->first_drone->id_number, datagen::player_drone_id);

        // Each node is copied into a plain deck_line so that whole decks can be compared at once.
        // A node without a drone gets object 0, which would not match any of the lines expected
        // below.
        std::vector<test_support::deck_line> deck;
        for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
            deck.push_back({n->drone ? get_drone_object_number(n->drone) : 0, n->x, n->y, n->heading, n->speed,
                            n->state, n->dependency});
        if (m.number == 2) {
            // Every node has its drone: of layout D the wingman on node 0 and the carrier's
            // tractors; the player's own aircraft is no node.
            std::vector<test_support::deck_line> want_deck;
            for (int32_t n = 0; n < datagen::mission_deck_line_count; n++) {
                const datagen::deck_line_row l = datagen::mission_deck_line(n);
                want_deck.push_back({l.v[0], l.v[1], l.v[2], l.v[3], l.v[4], l.v[5], l.v[6]});
            }
            const std::vector<test_support::deck_line> layout_part = {
                test_support::layout_d[1], {1376, 70, -150, 0, 0, 0, -1}, test_support::layout_d[5]};
            // The generator's rows are checked against the known layout before they serve as the
            // expectation for the loader. A failure here points to the generator, one on the next
            // check to the loading.
            EXPECT_EQ(want_deck, layout_part);
            EXPECT_EQ(deck, want_deck);
            EXPECT_EQ(get_drone_object_number(get_user_task()->first_drone), 1318);
            carrier_mission_object* n0 = carrier_mission_carrier_data[0].first;
            ASSERT_NE(n0, nullptr);
            // The player's aircraft is the first drone of the user task and has no node, so node 0
            // has to be bound to the drone after it.
            EXPECT_EQ(n0->drone, get_user_task()->first_drone->next);
        } else {
            EXPECT_TRUE(deck.empty());
        }
    }
}

TEST_F(world_data, a_zone_without_the_quick_start_asked_for_loads_nothing)
{
    initialise_missions(nullptr, 0);
    set_map(4);
    set_quickstart_game_type(1);
    EXPECT_EQ(load_quick_start_mission(), 0);
    EXPECT_EQ(get_first_task(), nullptr);
}

// ---- The Part's edge cases and what each tag sets ---------------------------------------------------

TEST_F(world_data, a_world_without_failure_count_zeroes_the_five_counts_and_needs_saving)
{
    // A stale count, so that the 0 below can only come from the load. The second world has a
    // Failure Count tag: then the counts are taken from the file and no saving is asked for.
    mission_success_count = 4;
    ASSERT_EQ(load_mission_data(user_mission(one_drone)), 1);
    EXPECT_EQ(mission_failure_count, 0);
    EXPECT_EQ(mission_success_count, 0);
    EXPECT_EQ(mission_requires_saving, 1);
    EXPECT_EQ(current_mission_number, 1);

    ASSERT_EQ(load_mission_data(user_mission(one_drone + ":Failure Count\n3\n:Success Count\n2\n")), 1);
    EXPECT_EQ(mission_failure_count, 3);
    EXPECT_EQ(mission_success_count, 2);
    EXPECT_EQ(mission_requires_saving, 0);
}

TEST_F(world_data, destroy_lines_keep_128_markers)
{
    // One line more than the table holds. The 129th marker, 128000,128, is dropped without failing
    // the load, and the last one kept is index 127 with x 127000. Reading index 128 returns 0.
    std::string w = ":Destroy\n";
    for (int i = 0; i < 129; i++)
        w += std::to_string(i * 1000) + "," + std::to_string(i) + "\n";
    ASSERT_EQ(load_mission_data(user_mission(w)), 1);
    EXPECT_EQ(destroy_count, 128);
    int32_t x, y;
    ASSERT_EQ(get_destroy_marker(127, &x, &y), 1);
    EXPECT_EQ(x, 127000);
    EXPECT_EQ(get_destroy_marker(128, &x, &y), 0);
}

TEST_F(world_data, user_squadron_weapon_rows_follow_the_drone_and_wrap)
{
    std::string row(":User Skarn Target Weapons\n");
    auto stores = [](int32_t first) {
        std::string s;
        for (int i = 0; i < 37; i++)
            s += (i ? "," : "") + std::to_string(first + i);
        return s + "\n";
    };
    std::memset(user_skarn_target_waypoint_stores, 0, sizeof user_skarn_target_waypoint_stores);
    // No command user squadron: nothing changes.
    ASSERT_EQ(load_mission_data(user_mission(":Task\n" + row + stores(1))), 1);
    for (auto& squadron : user_skarn_target_waypoint_stores)
        for (auto& r : squadron)
            for (int32_t v : r)
                ASSERT_EQ(v, 0);
    // Squadron 2: four rows after the DRONE, then a fifth overwrites row 0.
    ASSERT_EQ(load_mission_data(user_mission(":Task\n:Command User Squadron\n2\n:Drone\n" + row + stores(100) +
                                             stores(200) + stores(300) + stores(400) + stores(500))),
              1);
    // Squadrons count from 1 in the file and from 0 in the array, so squadron 2 is index 1. The
    // fifth row, starting at 500, has taken the place of the one starting at 100.
    EXPECT_EQ(user_skarn_target_waypoint_stores[1][0][0], 500);
    // The second row starts at 200 and rises by one per column, so its last column, 36, holds 236.
    EXPECT_EQ(user_skarn_target_waypoint_stores[1][1][36], 236);
    EXPECT_EQ(user_skarn_target_waypoint_stores[1][3][0], 400);
    // The counter is left at the row to be written next: after five rows with four places it
    // stands at 5 - 4 = 1.
    EXPECT_EQ(wp_cntr, 1);
}

TEST_F(world_data, store_stockpiles_go_into_the_tasks_order)
{
    // Each value is its own position on the line, counted from 1. The number found in a stockpile
    // slot therefore tells directly which column was read into it: slot 3 holds 1, slot 0 holds
    // 32.
    std::string line;
    for (int i = 0; i < 37; i++)
        line += (i ? "," : "") + std::to_string(i + 1);
    ASSERT_EQ(load_mission_data(user_mission(":Task\n:Store Stockpiles\n" + line + "\n")), 1);
    const int32_t* s = get_first_task()->stockpiles;
    EXPECT_EQ(s[3], 1);     // Sidewinder first on the line
    EXPECT_EQ(s[9], 6);     // general-purpose JSOW sixth, anti-armour seventh
    EXPECT_EQ(s[8], 7);
    EXPECT_EQ(s[24], 21);   // CBU-97 before CBU-89B on the line
    EXPECT_EQ(s[1], 28);    // shells
    EXPECT_EQ(s[0], 32);    // fuel
    EXPECT_EQ(s[36], 31);   // flares
    EXPECT_EQ(stockpile_stores[0], 32);
}

TEST_F(world_data, kill_and_designation_tags_set_the_drones_flags)
{
    ASSERT_EQ(load_mission_data(user_mission(":Task\n:Side\n2\n:Drone\n:Kill Failure\n:Drone\n:Kill Success\n"
                                             ":Drone\n:Laser Designated\n:Task\n:Side\n1\n:Drone\n:Kill Outstanding\n")),
              1);
    drone_record* d = get_first_task()->first_drone;
    EXPECT_TRUE(get_drone_kill_failure(d));
    EXPECT_FALSE(get_drone_kill_outstanding(d));
    EXPECT_TRUE(get_drone_kill_success(d->next));
    EXPECT_FALSE(get_drone_kill_outstanding(d->next));
    // The third drone has no kill tag and still reads as outstanding, so that is the state a drone
    // starts in. Kill Failure and Kill Success take it away, as the first two drones show.
    EXPECT_TRUE(get_drone_kill_outstanding(d->next->next));
    EXPECT_TRUE(d->next->next->flags & drone_flag_laser_designated);
    EXPECT_TRUE(get_drone_kill_outstanding(get_first_task()->next->first_drone));
}

TEST_F(world_data, world_tags_set_their_globals)
{
    // The tag Unknown Words and the free text below it are skipped without failing the load, and
    // the tags after it are still read.
    ASSERT_EQ(load_mission_data(user_mission(
                  ":Time\n6:30\n:Weather Condition\n3\n:Infinite Weapons\n1\n:Laser Timeout\n77\n:Difficulty\n2\n"
                  ":Weapon\n3,30,2\n11,0,0\n:Mission Number\n5\n:Total Flying Time\n900\n:Intelligence\n"
                  ":Allied Cap\n1,2,3\n:Unknown Words\nanything at all\n:Wreckage Data\n1000,2000,16384,1\n")),
              1);
    // An hour is 720000 ticks and a minute 12000, so 6:30 becomes 4320000 + 360000 = 4680000.
    EXPECT_EQ(mission_time_of_day, 6 * 720000 + 30 * 12000);
    EXPECT_EQ(current_new_weather, 3);
    EXPECT_EQ(infinite_weapons, 1);
    EXPECT_EQ(global_laser_timeout, 77);
    EXPECT_EQ(command_difficulty_level, 2);
    EXPECT_EQ(payload[3].code, 30);
    EXPECT_EQ(payload[3].quantity, 2);
    EXPECT_EQ(mission_number, 5);
    EXPECT_EQ(total_flying_time, 900);
}

// ---- State files of a small command set ----------------------------------------------------------

TEST_F(world_data, state_files_read_their_own_lines_in_the_selection_order)
{
    auto state = [&](int32_t number, const std::string& world) { return log_mission(9, number, world); };
    // Type 1, the current situation: sides, AAA, statics; its recon lines belong to type 2.
    mission_record* situation = state(1,
        ":Task\n:Side\n2\n:Drone\n:Drone Type\n453\n:Gameplay\n:Gameplay Sides\n30,31 2\n:Gameplay AAA\n"
        "125829120,130023424\n:Gameplay Recon\n125829120,130023424\n:Statics Destroyed\n1,30,16200,31,8192\n"
        ":Gameplay Enemy SAM Reserve\n6\n");
    // Type 2, the user-designed missions: its AAA and sides are the situation's, its recon its own.
    mission_record* designed = state(21,
        ":Task\n:Side\n1\n:Drone\n:Drone Type\n453\n:Gameplay\n:Gameplay Sides\n31,31 1\n:Gameplay AAA\n"
        "1,1\n:Gameplay Recon\n125829120,130023424\n");
    // The loader recognises a state record by comparing it with these current-mission pointers, so
    // they have to be set before the first load. A record that matches none of them ends the
    // program, as the next test shows.
    current_command_single_task_mission = situation;
    current_command_single_user_mission = designed;

    ASSERT_EQ(load_command_mission_data(situation, 1), 1);
    EXPECT_EQ(current_mission_number, 1);
    EXPECT_EQ(get_gameplay_sector_side(30, 31), 2);
    // Only the AAA point counts. Had the recon line been read as well, there would be two objects.
    EXPECT_EQ(get_gameplay_object_count(), 1);
    EXPECT_EQ(get_gameplay_reserve(2, 2), 6);
    ASSERT_NE(firstp, nullptr);
    EXPECT_EQ(firstp, lastp);
    EXPECT_EQ(firstp->x_offset, 16200);
    EXPECT_EQ(count_tasks(), 1);
    EXPECT_EQ(command_loading_select, 3);

    ASSERT_EQ(load_command_mission_data(designed, 2), 1);
    EXPECT_EQ(get_gameplay_sector_side(31, 31), 3);      // cleared with the situation: neutral
    // The AAA object of the first load is kept and the recon point of this file is added behind
    // it. This file's own AAA line at 1,1 is skipped; reading it would give three objects, and
    // clearing the earlier ones would give one.
    ASSERT_EQ(get_gameplay_object_count(), 2);
    EXPECT_EQ(get_gameplay_object(1)->type, 5);
    EXPECT_NE(firstp, nullptr);                 // the dead statics stay with the state
    EXPECT_EQ(count_tasks(), 1);                // type 2 replaces the task list
    EXPECT_EQ(get_first_task()->side, 1);

    // Type 0, the real-time mission, reads its tasks and nothing of the gameplay sides.
    current_command_real_time_mission = log_mission(9, 0, ":Task\n:Task\n:Gameplay\n:Gameplay Sides\n1,1 2\n", 12);
    ASSERT_EQ(load_command_mission_data(current_command_real_time_mission, 0), 1);
    EXPECT_EQ(count_tasks(), 2);
    EXPECT_EQ(get_gameplay_sector_side(1, 1), 3);
    // These pointers outlive the records of this test, and TearDown does not assign them itself.
    // They are set to null so that a later load cannot be matched against an old record.
    current_command_single_task_mission = current_command_single_user_mission = nullptr;
    current_command_real_time_mission = nullptr;
}

TEST_F(world_data, an_unknown_state_record_is_fatal)
{
    mission_record* r = create_mission();
    // The load runs in a child process, so the exit with code 10 is observed without ending the
    // test run.
    EXPECT_EXIT(load_command_mission_data(r, 1), testing::ExitedWithCode(10),
                "Unrecognised Command File Mission Pointer for Loading Mission Data");
}

// ---- Gameplay target records ------------------------------------------------------------------------

TEST_F(world_data, a_ground_target_record_far_from_any_object_drops_its_drone_lines)
{
    // The chimney stands at sector 31,31 offsets 60, 8210.
    const int64_t cx = (31ll << 22) + 60 * 256, cy = (31ll << 22) + 8210 * 256;
    // Builds a full target record of 26 fields: nine given here and 17 zeros, with a closing
    // comma. The first field, 2, and the ninth, 3, are the pair by which get_first_target_record
    // finds the record.
    auto record_line = [](int64_t x, int64_t y) {
        std::string s = "2,0," + std::to_string(x) + "," + std::to_string(y) + ",0,0,1,0,3";
        for (int i = 0; i < 17; i++)
            s += ",0";
        return s + ",\n";
    };
    // One object offset is 256 map units. The first record lies 99 offsets from the chimney and is
    // kept, the second 101 and is dropped, which pins the reach of the search between the two.
    ASSERT_EQ(load_mission_data(user_mission(
                  ":Task\n:Side\n1\n:Drone\n:Command Drone Id Number\n41\n:Gameplay\n:Gameplay Target Record\n" +
                  record_line(cx, cy + 99 * 256) + ":Gameplay Target Drone List\n41,A\n:Gameplay Target Record\n" +
                  record_line(cx, cy + 101 * 256) + ":Gameplay Target Drone List\n41,B\n")),
              1);
    target_record* r = get_first_target_record(2, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);                        // the far one was dropped
    ASSERT_NE(r->first_drone_list_record, nullptr);
    EXPECT_EQ(r->first_drone_list_record->next, nullptr);
    EXPECT_EQ(r->first_drone_list_record->drone, get_first_task()->first_drone);
}

// ---- Dead statics and destroy markers ---------------------------------------------------------------

TEST_F(world_data, set_static_destroyed_marks_the_first_match_and_appends)
{
    ground_object_list list = get_static_sector_list(30, 31);
    ASSERT_GE(list.count, 2);
    // The first row hits entry 1 exactly. The others miss by a single offset in y, by one sector
    // in x, and by a sector number outside the map, which must be turned away before any list is
    // read.
    struct {
        int32_t sx, xo, sy, yo;
        int32_t marked;     // the entry of sector 30,31 marked, -1 none
    } cases[] = {{30, 16270, 31, 8240, 1}, {30, 16270, 31, 8241, -1}, {29, 16270, 31, 8240, -1}, {99, 0, 99, 0, -1}};
    for (const auto& c : cases) {
        // The entries belong to the loaded zone and keep their flags from case to case, so the
        // destroyed bit is cleared on each entry before the call. Without this the mark of the
        // first case would show up in the later ones.
        for (int32_t i = 0; i < list.count; i++)
            set_ground_object_field(&list.entries[i], ground_object_flags_field,
                                    ground_object_flags(&list.entries[i]) & ~ground_object_destroyed);
        delete_dead_static_list();
        set_static_destroyed(7, c.sx, c.xo, c.sy, c.yo);
        for (int32_t i = 0; i < list.count; i++)
            EXPECT_EQ((ground_object_flags(&list.entries[i]) & ground_object_destroyed) != 0, i == c.marked)
                << c.xo << " entry " << i;
        if (c.marked < 0) {
            EXPECT_EQ(firstp, nullptr);
            continue;
        }
        ASSERT_NE(firstp, nullptr);
        EXPECT_EQ(firstp->shape, 7);
        EXPECT_EQ(firstp->sector_x, 30);
        EXPECT_EQ(firstp->y_offset, 8240);
    }
    set_static_destroyed(7, 30, 16270, 31, 8240);
    // The arguments go shape, sector x, x offset, sector y, y offset, so the five different
    // numbers show a swapped pair at once: sector_y has to be 4. The entry goes to the end of the
    // list and links back to the one before it.
    add_dead_static_to_list(1, 2, 3, 4, 5);
    ASSERT_NE(lastp, firstp);
    EXPECT_EQ(lastp->previous, firstp);
    EXPECT_EQ(lastp->sector_y, 4);
}

TEST_F(world_data, remove_destroy_marker_takes_the_nearest_first_of_equals)
{
    // Point 11 is 1 away from 10 and 9 away from 20, so 10 goes. In the third row the far marker
    // is 4000000000 away, more than a signed 32-bit number holds, and must not wrap round into
    // looking near. With no markers the call does nothing.
    struct {
        std::vector<std::pair<int32_t, int32_t>> markers;
        int32_t x, y;
        std::vector<int32_t> kept_x;
    } cases[] = {
        {{{0, 0}, {10, 0}, {20, 0}}, 11, 0, {0, 20}},
        {{{0, 0}, {10, 0}, {20, 0}}, 15, 0, {0, 20}},       // 10 and 20 equally near: the first goes
        {{{-2000000000, 0}, {2000000000, 0}}, 2000000000, 1, {-2000000000}},
        {{}, 5, 5, {}},
    };
    for (const auto& c : cases) {
        clear_destroy_markers();
        for (auto [x, y] : c.markers)
            add_destroy_marker(x, y);
        remove_destroy_marker(c.x, c.y);
        ASSERT_EQ(destroy_count, static_cast<int32_t>(c.kept_x.size()));
        for (size_t i = 0; i < c.kept_x.size(); i++)
            EXPECT_EQ(destroy_x[i], c.kept_x[i]);
    }
    clear_destroy_markers();
    for (int32_t i = 0; i < max_destroy_markers; i++)
        add_destroy_marker(i, 0);
    // Takes the last slot of a full table, where no later marker exists to move down into the gap.
    // The entry before it has to stay as it was.
    remove_destroy_marker(127, 0);
    EXPECT_EQ(destroy_count, 127);
    EXPECT_EQ(destroy_x[126], 126);
}

TEST_F(world_data, remove_destroy_objects_changes_states_or_craterises)
{
    ground_object_list list = get_static_sector_list(30, 31);
    ASSERT_GE(list.count, 3);
    // Turns a sector and an entry's offsets into map coordinates. Sector 30 with x offset 16270
    // gives 125829120 + 16270 * 256 = 129994240.
    auto at = [](int32_t sx, int32_t sy, const ground_object_entry* e) {
        return std::pair<int32_t, int32_t>((sx << 22) + ground_object_field_value(e, ground_object_x_field) * 256,
                                           (sy << 22) + ground_object_field_value(e, ground_object_y_field) * 256);
    };
    // The first two entries are given state values that have a destroyed counterpart: 680 turns
    // into 710 and 712 into 720, and the object keeps its shape. The third keeps its own value and
    // takes the other path, where the shape itself is replaced.
    set_ground_object_field(&list.entries[0], ground_object_value_field, 680);
    set_ground_object_field(&list.entries[1], ground_object_value_field, 712);
    const uint16_t third_shape = ground_object_shape(&list.entries[2]);
    clear_destroy_markers();
    for (int32_t i = 0; i < 3; i++) {
        auto [x, y] = at(30, 31, &list.entries[i]);
        // The marker is set 10 offsets beside the object, so the test needs a search for a nearby
        // object and not an exact hit.
        add_destroy_marker(x + 10 * 256, y);
    }
    add_destroy_marker(5 << 22, 5 << 22);                  // open sea: no object
    remove_destroy_objects();
    EXPECT_EQ(ground_object_field_value(&list.entries[0], ground_object_value_field), 710);
    EXPECT_EQ(ground_object_field_value(&list.entries[1], ground_object_value_field), 720);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_TRUE(ground_object_flags(&list.entries[i]) & ground_object_destroyed) << i;
    EXPECT_NE(ground_object_shape(&list.entries[2]), third_shape);
    EXPECT_EQ(ground_object_shape(&list.entries[0]), 1);    // a changed state keeps its shape
}

// ---- Refused and fatal files --------------------------------------------------------------------

namespace {

// One faulty world, used twice. As a user file its reason must occur in the recorded fault; as a
// shipped file the same text, or fatal where it is given, must match what the program prints when
// it ends. The fatal text is a pattern, so the dot after missdata stands for the path separator.
struct bad_world {
    const char* name;
    std::string world;
    const char* reason;
    const char* fatal = nullptr;    // a shipped file's text, when not the reason
};

std::vector<bad_world> bad_worlds()
{
    const std::string task = ":Task\n";
    const std::string drone = task + ":Drone\n";
    const std::string carrier = drone + ":Drone Id\n100\n:Carrier Drone Data\n1250,0,0,0,0,0,0\n";
    // The deck lines come after the carrier's own line, since without it they would be refused for
    // that reason first. The 33 aircraft are more than the deck takes.
    std::string full_deck = carrier;
    for (int i = 0; i < 33; i++)
        full_deck += "453," + std::to_string(i) + ",0,0,0,0,-1\n";
    // 201 waypoints, one above the limit of 200.
    std::string long_route = drone + ":Waypoint\n";
    for (int i = 0; i < 201; i++)
        long_route += "2,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
    // Tags that belong to a task or drone are put behind the matching prefix, so that the load
    // reaches the fault named in the row and does not stop earlier at a missing TASK or DRONE. In
    // the bad value row the word "one" is the third line of the file, after Task and Side.
    return {
        {"gameplay data", ":Gameplay\n1\n", "Gameplay should have no data"},
        {"bad value", task + ":Side\none\n", "bad value line", "Bad line 3 of missdata.BARENA01.dta: one"},
        {"task line first", ":Side\n1\n", "SIDE before any TASK"},
        {"drone line first", task + ":Drone Type\n453\n", "DRONE TYPE before any DRONE"},
        {"drone before task", ":Drone\n", "DRONE before any TASK"},
        {"waypoint first", ":Waypoint\n2,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n", "before any DRONE"},
        {"side", task + ":Side\n6\n", "side 6 is outside 0-5"},
        {"task type", task + ":Task Type\n27\n", "task type 27"},
        {"battle cell", task + ":Battle Cell\n65\n", "battle cell 65"},
        {"conditional cell", task + ":Conditional Task\n65,1,2\n", "conditional cell 65"},
        {"conditional group", task + ":Conditional Group\n21\n", "conditional group 21"},
        {"intelligence", task + ":Intelligence\n8,text\n", "intelligence string 8"},
        {"command user squadron", task + ":Command User Squadron\n5\n", "command user squadron 5"},
        {"weather", ":Weather Condition\n9\n", "weather condition 9"},
        {"hardpoint", ":Weapon\n12,30,1\n", "hardpoint 12"},
        {"sector", ":Gameplay\n:Gameplay Sides\n64,0 1\n", "sector x 64"},
        {"gameplay point", ":Gameplay\n:Gameplay AAA\n-5,0\n", "off the map"},
        {"target totals", ":Gameplay\n:Gameplay Target Total Records\n17,0,0,0,0\n", "target category 17"},
        {"formation member", drone + ":Drone Target Record\n1,1,0,0,0,0,3,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n",
         "formation member 1"},
        {"unknown shape", drone + ":Drone Type\n9999\n", "drone type 9999: no such shape"},
        {"waypoint type", drone + ":Waypoint\n25,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n", "waypoint type 25"},
        {"long route", long_route, "a route of more than 200 waypoints"},
        {"carrier twice", carrier + ":Drone\n:Carrier Drone Data\n1250,0,0,0,0,0,0\n", "Out of carrier slots"},
        {"deck aircraft", full_deck, "Out of room on carrier (aircraft)"},
        {"deck shape", carrier + "777,0,0,0,0,0,-1\n", "Unsupported drone on carrier"},
        {"deck before carrier", drone + ":Carrier Drone Data\n453,0,0,0,0,0,-1\n", "before the carrier's line"},
        {"crew", drone + ":Carrier Formation Data\n17,0\n", "deck crew 17"},
        {"carrier of aircraft",
         drone + ":Waypoint\n18,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,55,0,0,0,0,0,0\n",
         "Unable to find carrier for this aircraft"},
    };
}

} // namespace

TEST_F(world_data, faulty_user_worlds_are_refused_with_their_reason_and_the_world_cleared)
{
    for (const bad_world& b : bad_worlds()) {
        SCOPED_TRACE(b.name);
        // A good world goes in first, so that the empty task list after the refusal shows that the
        // world was cleared and not merely never filled.
        ASSERT_EQ(load_mission_data(user_mission(":Task\n:Drone\n:Drone Type\n453\n" + std::string(""))), 1);
        ASSERT_EQ(load_mission_data(user_mission(b.world)), 0);
        EXPECT_NE(std::string(mission_file.fault).find(b.reason), std::string::npos) << mission_file.fault;
        EXPECT_GT(mission_file.fault_line, 0);
        EXPECT_EQ(get_first_task(), nullptr);
        EXPECT_EQ(carrier_mission_carrier_data[0].first, nullptr);
        EXPECT_EQ(destroy_count, 0);
    }
    // A missing file is refused too.
    mission_record* r = create_mission();
    r->game_flow = 3;
    r->number = 33;
    EXPECT_EQ(load_mission_data(r), 0);
    EXPECT_NE(std::string(mission_file.fault).find("Couldn't find mission data file log\\log00\\BARENA33.dta"),
              std::string::npos)
        << mission_file.fault;
}

TEST_F(world_data, a_refused_state_file_clears_only_its_task_list)
{
    mission_record* designed = log_mission(9, 21, ":Task\n:Side\n9\n");
    current_command_single_user_mission = designed;
    // A marker and a task are in place before the refused load. Side 9 is outside 0-5, so the load
    // fails; the task must go and the marker must stay, whereas a refused ordinary mission clears
    // the markers as well.
    add_destroy_marker(1, 1);
    create_task();
    EXPECT_EQ(load_command_mission_data(designed, 2), 0);
    EXPECT_EQ(get_first_task(), nullptr);
    EXPECT_EQ(destroy_count, 1);
    current_command_single_user_mission = nullptr;
}

TEST_F(world_data, the_same_faults_in_a_shipped_world_end_the_program_with_their_text)
{
    // Each child goes on from this process's state: the island stays loaded.
    GTEST_FLAG_SET(death_test_style, "fast");
    file_tree shipped;
    register_read_only_path(shipped.root.c_str());
    for (const bad_world& b : bad_worlds()) {
        SCOPED_TRACE(b.name);
        shipped.write("missdata/BARENA01.dta", b.world);
        mission_record* r = create_mission();
        r->game_flow = 3;
        r->number = 1;
        // Marks the mission as a shipped one, which makes the loader read the file from missdata
        // and end the program with code 10 instead of returning 0.
        r->fixed_flag = 1;
        mission_sub_type = 1;
        std::string pattern = b.fatal ? b.fatal : b.reason;
        // The expected text is matched as a regular expression, in which parentheses would form a
        // group and not match themselves. A dot matches them: "carrier (aircraft)" becomes
        // "carrier .aircraft.".
        for (char& c : pattern)
            if (c == '(' || c == ')')
                c = '.';
        EXPECT_EXIT(load_mission_data(r), testing::ExitedWithCode(10), pattern);
    }
}

// ---- The quick-start draw ---------------------------------------------------------------------------

TEST(select_random_tasks, draws_tasks_and_formation_members_as_a_reference_generator)
{
    test_support::drone_shapes shapes;
    // Task 0 plays always; task 1 has 50 %; task 2 a single drone at 30 %, and one with a
    // formation of three drawn with the leader's 40 %.
    task_record* always = test_support::make_task(1, 6);
    test_support::make_drone(always);
    task_record* half = test_support::make_task(1, 6);
    set_random_task(half, 50);
    test_support::make_drone(half);
    task_record* mixed = test_support::make_task(2, 6);
    drone_record* single = test_support::make_drone(mixed);
    set_random_drone(single, 30);
    drone_record* leader = test_support::make_drone(mixed);
    set_drone_formation_type(leader, 1);
    create_simple_drone(leader);
    create_simple_drone(leader);
    set_random_drone(leader, 40);
    int32_t members = 0;
    for (drone_record* m = leader->first_member; m; m = m->next)
        members++;
    ASSERT_GE(members, 2);

    // The reference: the same generator and the same order of draws.
    uint32_t x = 12345;
    // Works in 32-bit unsigned arithmetic that wraps, and takes bits 16 to 30 modulo 100, which
    // gives 0 to 99. Each call uses up one number, so a draw too many or too few shifts all the
    // later results.
    auto draw = [&x] {
        x = x * 1103515245u + 12345u;
        return static_cast<int32_t>((x >> 16) & 0x7FFF) % 100;
    };
    // Something is dropped when the draw is above its percentage. At 50 a draw of 50 still plays
    // and 51 does not, so these names are true when the task or drone goes.
    const bool half_goes = 50 < draw();
    uint32_t status = 0;
    const bool single_goes = 30 < draw();     // the half task's drone plays always: no draw
    if (40 < draw())
        status |= 1;
    // After the leader's own draw in bit 0 each member draws against the leader's percentage and
    // sets bit n, counted from 1. A formation that loses its leader and second member would have
    // status 1 + 4 = 5.
    for (int32_t n = 1; n <= members; n++)
        if (40 < draw())
            status |= 1u << n;

    seed_command_random_number(12345);
    draw_random_tasks_and_drones(get_first_task());
    EXPECT_EQ(count_tasks(), half_goes ? 2 : 3);
    task_record* last = get_final_task(get_first_task());
    EXPECT_EQ(last, mixed);
    // A single drone that fails its draw is taken out of the task, which moves the leader to the
    // front. The formation itself stays whatever its draws were; they only show in
    // destroyed_status, and so the drone count is 1 or 2.
    EXPECT_EQ(mixed->first_drone == leader, single_goes);
    EXPECT_EQ(last->drone_count, single_goes ? 1 : 2);
    EXPECT_EQ(static_cast<uint32_t>(leader->destroyed_status), status);
    quick_and_dirty_mission_clearance();
}

TEST(select_random_tasks, a_percentage_of_0_still_plays_on_a_draw_of_0)
{
    test_support::drone_shapes shapes;
    // Find a seed whose first draw is 0 modulo 100.
    uint32_t seed = 0;
    // Seed 0 already fits: the first step gives 12345, whose bits above 16 are 0. The next seed,
    // 1, gives 1103527590, and 16838 modulo 100 is 38.
    for (;; seed++) {
        uint32_t x = seed * 1103515245u + 12345u;
        if (((x >> 16) & 0x7FFF) % 100 == 0)
            break;
    }
    task_record* t = test_support::make_task(1, 6);
    set_random_task(t, 0);
    seed_command_random_number(seed);
    draw_random_tasks_and_drones(get_first_task());
    EXPECT_EQ(get_first_task(), t);
    // The same task is drawn again with 38. As 0 < 38 it is removed now, while the draw of 0 above
    // was not greater than its percentage and let it play.
    seed_command_random_number(seed + 1);
    draw_random_tasks_and_drones(get_first_task());
    EXPECT_EQ(get_first_task(), nullptr);
}

// ---- The carrier section and the drones' own records ---------------------------------------------

TEST_F(world_data, layout_d_as_a_carrier_section_loads_into_the_same_nodes)
{
    std::string world = ":Task\n:Side\n1\n:Task Type\n23\n:Drone\n:Drone Id\n100\n:Carrier Drone Data\n1250,0,0,0,0,0,0\n";
    for (const test_support::deck_line& l : test_support::layout_d)
        world += std::to_string(l.object) + "," + std::to_string(l.x) + "," + std::to_string(l.y) + "," +
                 std::to_string(l.heading) + "," + std::to_string(l.speed) + "," + std::to_string(l.state) + "," +
                 std::to_string(l.dependency) + "\n";
    ASSERT_EQ(load_mission_data(user_mission(world)), 1);
    EXPECT_EQ(carrier_mission_carrier_data[0].carrier, get_first_task()->first_drone);
    std::vector<test_support::deck_line> nodes;
    int32_t number = 0;
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
        // The nodes are numbered from 0 in list order without gaps, which keeps them in step with
        // the lines of the section.
        EXPECT_EQ(n->number, number++);
        // Aircraft nodes wait for the mission's drones; the vehicles are the carrier's members.
        nodes.push_back({n->drone ? get_drone_object_number(n->drone) : 0, n->x, n->y, n->heading, n->speed,
                         n->state, n->dependency});
    }
    // Works on a copy, since the shared layout must keep its aircraft numbers. The aircraft are
    // set to 0 because their nodes have no drone yet after this load.
    std::vector<test_support::deck_line> want = test_support::layout_d;
    for (auto& l : want)
        if (get_carrier_object_kind(l.object) == carrier_kind_aircraft)
            l.object = 0;
    EXPECT_EQ(nodes, want);
}

TEST_F(world_data, a_destroyed_drone_frees_the_drone_list_of_its_own_record)
{
    ASSERT_EQ(load_mission_data(user_mission(
                  ":Task\n:Side\n2\n:Drone\n:Command Drone Id Number\n7\n:Drone\n:Drone Target Record\n"
                  "2,0,1,1,0,0,3,0,4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n:Drone Target Drone List\n7,A\n7,B\n")),
              1);
    drone_record* target = get_first_task()->first_drone->next;
    // The target record is a part of the drone itself and is also linked into the list for the
    // pair 2,4. Destroying the drone therefore has to unlink the record as well as release the two
    // list entries that refer to drone 7.
    ASSERT_EQ(get_first_target_record(2, 4), &target->own_target);
    ASSERT_NE(target->own_target.first_drone_list_record, nullptr);
    destroy_drone(target, 0);
    // The entries went with the drone (the leak checker sees the rest at exit).
    EXPECT_EQ(target->own_target.first_drone_list_record, nullptr);
    EXPECT_EQ(get_first_target_record(2, 4), nullptr);
}

TEST_F(world_data, network_games_read_deathmatch_number_1_and_capture_the_flag_without_a_number)
{
    // The two files differ in their number of tasks, so the count after a load tells which of them
    // was read. It also shows that the second load replaced the first: adding to it would give 3.
    user.write("missdata/BARENM01.dta", ":Task\n:Task\n");
    user.write("missdata/BARENMC.dta", ":Task\n");
    struct {
        int32_t flow;
        int32_t tasks;
        int32_t number;     // the record's number after the load
    } cases[] = {{5, 2, 1}, {6, 1, 2}};
    for (const auto& c : cases) {
        set_game_flow(c.flow);
        // Set to something other than 0 before each round, so that the 0 expected below has to
        // come from the load.
        current_mission_number = 7;
        ASSERT_EQ(load_multi_player_mission(), 1) << c.flow;
        EXPECT_EQ(count_tasks(), c.tasks);
        EXPECT_EQ(current_mission_number, 0);
        EXPECT_EQ(first_mission->number, c.number);
        EXPECT_EQ(first_mission->game_flow, c.flow);
    }
    // The game flow is a global that TearDown does not set itself, so it is put back here for the
    // tests that follow.
    set_game_flow(0);
}
