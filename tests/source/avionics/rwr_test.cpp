// tests/source/avionics/rwr_test.cpp
#include "source/avionics/rwr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/gndobjs.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/threat.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/sound/gamefx.h"
#include "source/weapons/targets.h"
#include "source/weapons/rounds.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// Checks the radar warning receiver: which drones and ground sites it lists, their ring, letter
// and order, the lock tone it chooses, and the pictures drawn from the list. The tests put
// emitters round a player at rest and call update_rwr_system, which rebuilds threat_drone_list and
// sets the strongest threat and the tone; the drawing calls then read that list. Drones come from
// tasks, while sites are hung into the slots of gameplay_data by hand. All of this is global
// state, so the fixture clears it around each test and puts back the user drone and the game flow.
constexpr int32_t sector = 1 << 22;
constexpr int32_t ft = 256;
constexpr int32_t fighter_shape = 228;      // class 1, "I"
constexpr int32_t lorry_shape = 13;         // no radar class
// One degree of a heading whose full turn is 2 to the power 32: 4294967296 / 360 is 11930464.7,
// rounded up.
constexpr uint32_t deg = 11930465;

// The player in the middle of sector (32, 32) heading north, enemy drones and sites around him.
struct rwr : testing::Test {
    test_support::drone_shapes shapes;
    // Belongs to the fixture and to no task, so destroy_all_tasks leaves it alone; its own_handle
    // is filled in by hand in SetUp.
    drone_record player{};
    drone_record* saved_user = nullptr;
    int32_t saved_flow = 0;
    // The three vectors keep their size for the whole test, because the grid slots and handles
    // hold the addresses of their elements. That leaves room for eight sites in a test.
    std::vector<gameplay_object> sites = std::vector<gameplay_object>(8);
    std::vector<ground_object_entry> entries = std::vector<ground_object_entry>(8);
    std::vector<target_handle> handles = std::vector<target_handle>(8);
    int32_t sites_used = 0;

    void SetUp() override
    {
        saved_user = user_drone;
        saved_flow = game_flow;
        initialise_drone_headers();
        destroy_all_tasks();
        destroy_all_gameplay_data();
        player.position.x = 32 * sector + sector / 2;
        player.position.y = 32 * sector + sector / 2;
        player.position.z = 10000 * ft;
        player.own_handle.type = target_kind_mobile_object;
        player.own_handle.object = &player.object;
        user_drone = &player;
        cockpit_display_values.heading = 0;
        // From here on everything that could silence the tones is ruled out: flow 3 is not a quick
        // start, the flight has not ended, no missile impact is awaited, the tones are on and the
        // receiver has no fault.
        game_flow = 3;
        die_flag = 0;
        latest_missile_impact_time = 0;
        play_lock_warning_tones = 1;
        set_skarn_fault_bit(fault_rwr, 0);
        initialise_rwr();
    }
    void TearDown() override
    {
        // The task drones and the grid slots go first, while the sites the slots point to still
        // exist, and user_drone is taken off the player before the fixture is destroyed.
        destroy_all_tasks();
        destroy_all_gameplay_data();
        set_skarn_fault_bit(fault_rwr, 0);
        user_drone = saved_user;
        game_flow = saved_flow;
        initialise_rwr();
    }

    // An enemy drone of a task of its own at the offset from the player, facing north.
    static drone_record* enemy(int32_t shape, int32_t dx, int32_t dy, int32_t z = 10000 * ft)
    {
        drone_record* d = test_support::make_drone(test_support::make_task(2, 1));
        d->object.shape = static_cast<uint16_t>(shape);
        // The receiver goes by the side in these flag bits and not by the task's side, so the old
        // bits are cleared before the 2 goes in.
        d->object.flags = (d->object.flags & ~instance_side_mask) | 2u << instance_side_shift;
        d->position.x = user_drone->position.x + dx;
        d->position.y = user_drone->position.y + dy;
        d->position.z = z;
        d->heading = 0;
        d->dead = 0;
        return d;
    }
    // The drone aims at the player with its nose on him.
    static void lock(drone_record* d)
    {
        // Both halves are needed: a drone that aims at the player but points 60 degrees away does
        // not count as locked. The heading is worked out from the present positions, so a drone
        // moved off that line has to be locked again.
        d->target = &user_drone->own_handle;
        d->heading = iarctan360f(user_drone->position.x - d->position.x, user_drone->position.y - d->position.y);
    }
    // An AAA or SAM site of the enemy sector under the offset, on the ground.
    gameplay_object* site(bool sam, int32_t dx, int32_t dy)
    {
        gameplay_object& s = sites[static_cast<size_t>(sites_used)];
        ground_object_entry& e = entries[static_cast<size_t>(sites_used)];
        target_handle& h = handles[static_cast<size_t>(sites_used++)];
        s = {};
        e = {};
        h = {};
        // Shape 84 is in the SAM radar class and 99 in the AAA class.
        set_ground_object_field(&e, ground_object_shape_field, sam ? 84 : 99);
        s.type = sam ? gameplay_sam : gameplay_aaa;
        s.x = user_drone->position.x + dx;
        s.y = user_drone->position.y + dy;
        h.type = target_kind_ground_object;
        h.object = &e;
        h.position[0] = s.x;
        h.position[1] = s.y;
        s.handle = &h;
        // Sites are listed only in sectors held by the enemy. This hands over the whole sector the
        // site lies in, not just the spot.
        set_gameplay_side(2, s.x, s.y);
        // A shift by 22 turns a position into its sector index, since a sector is 1 << 22 units
        // wide.
        gameplay_sector& sector_slots = gameplay_data[s.x >> 22][s.y >> 22];
        gameplay_object** slot = sam ? sector_slots.sam : sector_slots.aaa;
        // Fills the first slot, or the second when the first is taken; a third site of the same
        // kind in one sector would replace the second.
        slot[slot[0] ? 1 : 0] = &s;
        return &s;
    }
    // The list is sorted by range, so this string checks the kinds of emitter and their order,
    // nearest first, in one comparison.
    static std::string letters()
    {
        std::string out;
        for (int32_t i = 0; i < number_of_rwr_threats; i++)
            out += threat_drone_list[i].letter;
        return out;
    }
};

TEST_F(rwr, a_fighter_two_sectors_away_rings_2_and_locked_moves_to_ring_0_with_its_tone)
{
    drone_record* fighter = enemy(fighter_shape, 0, 2 * sector);
    update_rwr_system();
    ASSERT_EQ(number_of_rwr_threats, 1);
    EXPECT_EQ(threat_drone_list[0].ring, 2);
    EXPECT_STREQ(threat_drone_list[0].letter, "I");
    EXPECT_EQ(threat_drone_list[0].locked, 0);
    EXPECT_EQ(threat_drone_list[0].azimuth, 0) << "dead ahead";
    EXPECT_EQ(rwr_lock_tone, 0);
    // A lower number is stronger: 2 is no better than having no threat, and a locked fighter
    // brings it down to 0.
    EXPECT_EQ(strongest_threat_priority, 2);
    EXPECT_EQ(strongest_threat_type, 0) << "two sectors out and not locked it is no stronger than none";

    // Aiming at the player but 60 degrees off its nose: not yet locked.
    fighter->target = &user_drone->own_handle;
    // The fighter is due north, so the bearing from it to the player is 180 degrees, or
    // 0x80000000; 60 degrees more turns the nose off him although he is still its target.
    fighter->heading = 0x80000000u + 60 * deg;
    update_rwr_system();
    EXPECT_EQ(threat_drone_list[0].locked, 0);
    lock(fighter);
    const int32_t played = cockpit_sound_effects_played;
    update_rwr_system();
    EXPECT_EQ(threat_drone_list[0].ring, 0);
    EXPECT_EQ(threat_drone_list[0].locked, 1);
    EXPECT_EQ(strongest_threat_priority, 0);
    EXPECT_EQ(strongest_threat_type, radar_class_interceptor);
    EXPECT_EQ(rwr_lock_tone, sound_interceptor_lock_tone);
    EXPECT_EQ(last_cockpit_sound_effect, sound_interceptor_lock_tone);
    // The tone runs on: it is not started again.
    update_rwr_system();
    EXPECT_EQ(cockpit_sound_effects_played, played + 1);
    // Locked from farther than two sectors it is still listed.
    fighter->position.y += 5 * sector;
    lock(fighter);
    update_rwr_system();
    EXPECT_EQ(number_of_rwr_threats, 1);
    EXPECT_EQ(threat_drone_list[0].ring, 0);
}

TEST_F(rwr, who_is_listed)
{
    struct {
        const char* what;
        int32_t shape, side, dead, dx, height;
        int32_t listed;
    } cases[] = {
        {"an enemy fighter aloft", fighter_shape, 2, 0, sector, 10000 * ft, 1},
        {"a fighter at 10 ft", fighter_shape, 2, 0, sector, 10 * ft, 0},
        {"a fighter just above 10 ft", fighter_shape, 2, 0, sector, 10 * ft + 1, 1},
        {"an allied fighter", fighter_shape, 1, 0, sector, 10000 * ft, 0},
        {"a dead fighter", fighter_shape, 2, 1, sector, 10000 * ft, 0},
        {"three sectors away", fighter_shape, 2, 0, 3 * sector, 10000 * ft, 0},
        {"a lorry", lorry_shape, 2, 0, sector, 0, 0},
        {"a SAM vehicle on the ground", 87, 2, 0, sector, 0, 1},
    };
    // Each case starts without drones, so the count is 0 or 1 for that drone alone. The lorry and
    // the SAM vehicle both stand at height 0: the height limit that drops a low fighter does not
    // apply to the SAM vehicle, and the lorry is missing because it has no radar class.
    for (auto& c : cases) {
        destroy_all_tasks();
        drone_record* d = enemy(c.shape, c.dx, 0, c.height);
        d->object.flags = (d->object.flags & ~instance_side_mask) | static_cast<uint32_t>(c.side) << instance_side_shift;
        d->dead = c.dead;
        update_rwr_system();
        EXPECT_EQ(number_of_rwr_threats, c.listed) << c.what;
    }
}

TEST_F(rwr, a_locked_site_ahead_enters_harm_threat_one_40_degrees_off_does_not)
{
    const int32_t d = sector;
    gameplay_object* ahead = site(true, 0, d * 8 / 10);
    // 0.6427876 and 0.7660444 are the sine and cosine of 40 degrees, which puts this site 0.95
    // sectors away. With the others at 0.8 and 1.2 the order by range is fixed, and each of the
    // three lies in a sector of its own, so one can change sides without the others.
    gameplay_object* off = site(false, static_cast<int32_t>(d * 0.95 * 0.6427876), static_cast<int32_t>(d * 0.95 * 0.7660444));
    gameplay_object* unlocked = site(false, 0, -d * 12 / 10);
    ahead->current_target = off->current_target = &user_drone->own_handle;
    update_rwr_system();
    ASSERT_EQ(number_of_rwr_threats, 3);
    EXPECT_EQ(letters(), "SAA") << "sorted by range";
    EXPECT_EQ(threat_drone_list[0].site, ahead);
    EXPECT_EQ(threat_drone_list[0].ring, 0);
    EXPECT_EQ(threat_drone_list[2].site, unlocked);
    EXPECT_EQ(threat_drone_list[2].ring, 1);
    EXPECT_EQ(harm_threat[0], &threat_drone_list[0]);
    EXPECT_EQ(harm_threat[1], nullptr);
    EXPECT_EQ(strongest_threat_type, 0) << "sites never set the strongest threat";
    EXPECT_EQ(rwr_lock_tone, sound_sam_lock_tone);
    // A destroyed site is not listed; a sector not the enemy's lists nothing.
    set_ground_object_field(static_cast<ground_object_entry*>(ahead->handle->object), ground_object_flags_field,
                            ground_object_destroyed);
    update_rwr_system();
    EXPECT_EQ(letters(), "AA");
    EXPECT_EQ(rwr_lock_tone, sound_aaa_lock_tone);
    set_gameplay_side(1, unlocked->x, unlocked->y);
    update_rwr_system();
    EXPECT_EQ(letters(), "A");
}

TEST_F(rwr, tones_only_the_nearer_locked_emitter_and_never_in_a_quick_start)
{
    drone_record* near_fighter = enemy(fighter_shape, sector, 0);
    gameplay_object* far_site = site(true, 0, 2 * sector);
    lock(near_fighter);
    far_site->current_target = &user_drone->own_handle;
    update_rwr_system();
    EXPECT_EQ(letters(), "IS");
    EXPECT_EQ(rwr_lock_tone, sound_interceptor_lock_tone);
    // From one sector to four, against two for the site. The move is along the line to the player,
    // so the nose still points at him and the lock holds without being set again.
    near_fighter->position.x += 3 * sector;     // now the site is the nearer
    update_rwr_system();
    EXPECT_EQ(letters(), "SI");
    EXPECT_EQ(rwr_lock_tone, sound_sam_lock_tone);

    struct {
        const char* what;
        int32_t flow, impact_ahead, tones, die;
    } silenced[] = {
        {"a quick start", 1, 0, 1, 0},
        {"a missile impact still expected", 3, 1, 1, 0},
        {"the tones switched off", 3, 0, 0, 0},
        {"the flight ended", 3, 0, 1, 1},
    };
    // Each row breaks just one of the conditions for a tone, and the list must keep both emitters
    // all the same. The first row stops a tone that is running; the later ones begin in silence
    // and show that none is started.
    for (auto& c : silenced) {
        game_flow = c.flow;
        latest_missile_impact_time = c.impact_ahead ? game_clock_time + 100 : 0;
        play_lock_warning_tones = c.tones;
        die_flag = c.die;
        const int32_t played = cockpit_sound_effects_played;
        update_rwr_system();
        EXPECT_EQ(rwr_lock_tone, 0) << c.what;
        EXPECT_EQ(cockpit_sound_effects_played, played) << c.what;
        EXPECT_EQ(number_of_rwr_threats, 2) << c.what;
    }
    game_flow = 3;
    latest_missile_impact_time = 0;
    play_lock_warning_tones = 1;
    die_flag = 0;
    update_rwr_system();
    EXPECT_EQ(rwr_lock_tone, sound_sam_lock_tone);
}

TEST_F(rwr, sixty_emitters_keep_51_and_the_ending_entry)
{
    // A grid of eight columns a quarter of a sector apart. The farthest offset is 1.75 sectors
    // each way, so all sixty are near enough to be listed and only the limit can drop any.
    for (int32_t i = 0; i < 60; i++)
        enemy(fighter_shape, (i % 8) * sector / 4, (i / 8) * sector / 4);
    update_rwr_system();
    EXPECT_EQ(number_of_rwr_threats, rwr_threat_limit);
    // The entry after the last one marks the end by having neither a drone nor a site, so the
    // array needs one place more than the limit.
    EXPECT_EQ(threat_drone_list[rwr_threat_limit].drone, nullptr);
    EXPECT_EQ(threat_drone_list[rwr_threat_limit].site, nullptr);
    for (int32_t i = 1; i < number_of_rwr_threats; i++)
        EXPECT_LE(threat_drone_list[i - 1].range, threat_drone_list[i].range);
}

TEST_F(rwr, the_fault_freezes_the_list_and_the_tones)
{
    drone_record* fighter = enemy(fighter_shape, 0, sector);
    lock(fighter);
    update_rwr_system();
    ASSERT_EQ(rwr_lock_tone, sound_interceptor_lock_tone);
    // Any non-null choice will do here: the update must clear it even while the fault keeps the
    // rest as it was.
    rwr_threat dummy{};
    kill_this_drone = &dummy;
    set_skarn_fault_bit(fault_rwr, 1);
    // A dead fighter would leave the list at the next update; that it stays shows the list is not
    // rebuilt.
    fighter->dead = 1;
    update_rwr_system();
    EXPECT_EQ(kill_this_drone, nullptr);
    EXPECT_EQ(number_of_rwr_threats, 1);
    EXPECT_EQ(threat_drone_list[0].drone, fighter);
    EXPECT_EQ(rwr_lock_tone, sound_interceptor_lock_tone);
    EXPECT_EQ(strongest_threat_priority, 0);
}

TEST_F(rwr, the_tone_key_switches_the_tones_with_its_messages)
{
    drone_record* fighter = enemy(fighter_shape, 0, sector);
    lock(fighter);
    update_rwr_system();
    // Set to a value other than 0 so that the clearing by the key can be seen.
    latest_missile_impact_time = 5000;
    const int32_t messages = comms_panel_messages;
    EXPECT_EQ(toggle_lock_warning_tones_on_off(0), 1);
    EXPECT_EQ(play_lock_warning_tones, 0);
    EXPECT_EQ(latest_missile_impact_time, 0);
    // The key itself stops the running tone, before any further update. Switched on again, the
    // tone is looked for only after the next update.
    EXPECT_EQ(rwr_lock_tone, 0);
    EXPECT_EQ(comms_panel_messages, messages + 2);
    EXPECT_STREQ(last_comms_panel_message, "DISABLED");
    EXPECT_EQ(last_comms_panel_priority, 2);
    EXPECT_EQ(last_comms_panel_life, 400);
    update_rwr_system();
    EXPECT_EQ(rwr_lock_tone, 0);
    toggle_lock_warning_tones_on_off(0);
    EXPECT_EQ(play_lock_warning_tones, 1);
    EXPECT_STREQ(last_comms_panel_message, "ENABLED");
    update_rwr_system();
    EXPECT_EQ(rwr_lock_tone, sound_interceptor_lock_tone);
}

// The scene of the pictures: a locked fighter 30 degrees right, a fighter two sectors out on the
// left quarter, a locked SAM site ahead, an AAA site behind on the right and a radar missile
// coming from the left; the fighter out on the quarter is the self-protect mode's choice.
struct rwr_pictures : rwr {
    void SetUp() override
    {
        // The base set-up comes first because enemy and site place everything relative to the
        // player it creates.
        rwr::SetUp();
        create_conv_table();
        initialise_threat_warnings();
        drone_record* locked = enemy(fighter_shape, sector / 2, static_cast<int32_t>(sector * 0.866));
        lock(locked);
        enemy(fighter_shape, -2 * sector + sector / 4, -sector);
        gameplay_object* sam = site(true, 0, sector * 8 / 10);
        sam->current_target = &user_drone->own_handle;
        gameplay_object* aaa = site(false, sector / 3, -sector);
        for (gameplay_object* s : {sam, aaa})
            notify_users_threat_warning_radar_tracked(s->handle);
        update_threat_sector_list();
        update_rwr_system();
        // Done after the update, since the choice points into the list the update rebuilds and a
        // later update would clear it.
        for (int32_t i = 0; i < number_of_rwr_threats; i++)
            if (threat_drone_list[i].ring == 2)
                kill_this_drone = &threat_drone_list[i];
        weapon_round missile{};
        missile.type = 24;
        missile.viewpoint.x = user_drone->position.x - sector / 2;
        missile.viewpoint.y = user_drone->position.y;
        reset_missile_warning_counter();
        deal_with_this_threat(&missile, 400);
    }
    void TearDown() override
    {
        // The warnings are cleared while the player is still the user drone; the base tear-down
        // then puts the old one back.
        reset_missile_warning_counter();
        initialise_threat_warnings();
        rwr::TearDown();
    }
};

TEST_F(rwr_pictures, the_scope_shows_letters_by_ring_and_bearing_under_the_threat_panel)
{
    // The height counts in the range. The SAM site is 13,107 ft away over the ground but about
    // 16,486 ft along the slant, just behind the locked fighter at 16,384 ft; the AAA site follows
    // at about 19,956 ft and the far fighter at some 33,000 ft.
    ASSERT_EQ(letters(), "ISAI") << "the SAM site lies 10,000 ft below";
    test_support::raster_screen screen(240, 240);
    // The panel covers the whole test screen, so the corner pixel checked below belongs to the
    // scope's background.
    moveable_displays[6] = {0, 0, 240, 240, 1};
    display_rwr_threats();
    EXPECT_EQ(first_time_display_rwr, 0);
    const uint16_t background = GetRGBColour(0, 4, 0);
    EXPECT_GT(screen.changed(background).size(), 200u);
    EXPECT_EQ(screen.at(0, 0), background);
    EXPECT_TRUE(thrt_warn_lights & threat_lamp_radar_missile) << "the missile's symbol lights its lamp";
    EXPECT_FALSE(screen.save_png("rwr_scope").empty());
    // With the fault the scope stays blank.
    set_skarn_fault_bit(fault_rwr, 1);
    // The first drawing left this at 0. Setting it makes the next call a first display again, as
    // the check allows no pixel of the earlier picture to remain.
    first_time_display_rwr = 1;
    display_rwr_threats();
    EXPECT_TRUE(screen.changed(background).empty());
}

TEST_F(rwr_pictures, the_hud_overlay_draws_a_spoke_and_a_letter_per_emitter)
{
    test_support::raster_screen screen(446, 360);
    // The window is in 16.16 fixed point: 32 units across and 25.6 high, as 838861 is 12.8 *
    // 65536. That gives about 14 pixels a unit both ways, so circles stay round.
    set_2d_viewport_and_window(0, 0, 446, 360, -16 << 16, -838861, 16 << 16, 838861);
    set_2d_rotation(0);
    hud_colour = GetRGBColour(0, 255, 0);
    display_hud_rwr_threats();
    EXPECT_GT(screen.changed().size(), 100u);
    // Nothing near the centre: the spokes end at a quarter of the half-height.
    for (auto [x, y] : screen.changed())
        EXPECT_GT((x - 223) * (x - 223) + (y - 180) * (y - 180), 30 * 30);
    // A quarter of the half-height of 180 is 45 pixels; the radius of 30 tested above leaves a
    // margin for the width of the lines and letters.
    EXPECT_FALSE(screen.save_png("rwr_hud_overlay").empty());
}

TEST(rwr_get_radar_class, by_shape_or_by_the_drone)
{
    struct {
        int32_t shape, radar_class;
    } cases[] = {{228, 1}, {1887, 1}, {84, 2}, {1679, 2}, {99, 3}, {514, 3}, {231, 0}, {0, 0}};
    for (auto& c : cases)
        EXPECT_EQ(rwr_get_radar_class(nullptr, c.shape), c.radar_class) << c.shape;
    drone_record d{};
    // The shape passed in belongs to class 1, so the AAA result shows that a drone's own shape
    // goes before the argument, which counts only when the drone is null.
    d.object.shape = 450;
    EXPECT_EQ(rwr_get_radar_class(&d, 228), radar_class_aaa);
}

} // namespace
