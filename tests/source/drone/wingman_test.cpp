// tests/source/drone/wingman_test.cpp
#include "source/drone/wingman.h"

#include "source/avionics/mfd/mfd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/tacan.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/startup.h"
#include "source/weapons/weapons.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::make_drone;
using test_support::make_task;
using test_support::raster_screen;

namespace {

// Positions are fixed point with 256 units to the foot: a wingman placed 5000 * ft above home_z is
// reported at 15000 feet.
constexpr int32_t ft = 256;
// One nautical mile, 6076 ft at 256 units each: 6076 * 256 = 1555456.
constexpr int32_t mile = 1555456;
// Well away from zero, so that aircraft can be placed miles to any side of the player and keep
// positive coordinates. The furthest here, 100.5 miles east, comes to about 261 million and still
// fits an int32_t.
constexpr int32_t home_x = 100 << 20, home_y = 100 << 20, home_z = 10000 * ft;

// The samples of the last sentence spoken, from the call log.
std::vector<int32_t> last_sentence()
{
    // The log is walked from its newest entry back, and the first sentence met is returned, so
    // older sentences may stay in the log between orders. With no sentence logged the result is
    // empty.
    std::vector<int32_t> out;
    for (int32_t i = call_log_count() - 1; i >= 0; i--) {
        std::string e = call_log_entry(i);
        static const std::string name = "play_sample_list ";
        // rfind with position 0 can match only at the start of the entry, which makes it a prefix
        // test.
        if (e.rfind(name, 0) != 0)
            continue;
        // The sample numbers follow the entry's first colon. Reading ends at the first thing that
        // isn't an integer, so what stands before the colon must not be parsed with them.
        std::istringstream in(e.substr(e.find(':') + 1));
        for (int32_t s; in >> s;)
            out.push_back(s);
        return out;
    }
    return out;
}

// Sets up a flight whose first aircraft is the player's, so wingmen count from 2: the first
// add_wingman() is wingman 2, the next is 3. The commands act on globals (clock, target, page,
// mask), which SetUp puts in a known state before each test.
struct wingman_menu : testing::Test {
    test_support::drone_shapes shapes;
    task_record* flight = nullptr;
    drone_record* player = nullptr;

    void SetUp() override
    {
        create_conv_table();
        initialise_mobile_object_map();
        flight = make_task(1, 6);
        player = make_drone(flight, 453, home_x, home_y, home_z);
        user_drone = player;
        initialise_wingman_display_message_system();
        // The clock runs at 200 ticks a second. Starting at 10000 leaves the first press of a test
        // clear of the one-second lock, and makes later times easy to read: ten seconds on is
        // 12000.
        game_clock_time = 10000;
        current_target = target_handle{};
        // Cleared after everything else, so that last_sentence() can't pick up anything logged
        // during the set-up or by the test before.
        clear_call_log();
    }
    // These globals point at objects made for one test, so they are reset here and the next test
    // doesn't start with pointers to the last one's aircraft.
    void TearDown() override
    {
        user_drone = nullptr;
        current_target = target_handle{};
        carrier_contents.carrier = nullptr;
    }

    // Wingman n of the flight, beside the player at its height, in normal flight.
    drone_record* add_wingman(int32_t dx = 128000)
    {
        // The default offset of 128000 units is 500 ft to the east.
        drone_record* d = make_drone(flight, 453, home_x + dx, home_y, home_z);
        // Set explicitly because the flight mode decides whether the wingman can be selected and
        // which status text it gets. Mode 1 is selectable and lets the status fall through to the
        // later texts.
        d->flight_mode = 1;
        return d;
    }
    drone_record* enemy(int32_t x, int32_t y, int32_t z)
    {
        // Each enemy gets a side 2 task of its own. It has to be placed in the mobile object map
        // as well, because that is where the threat search finds its candidates.
        drone_record* d = make_drone(make_task(2, 2), 225, x, y, z);
        place_mobile_object(&d->object);
        return d;
    }
    // Drawing isn't only for show: it recomputes current_commands_available for the page, and
    // send_wingman_message() goes by that mask. A test must draw after changing the page or the
    // wingmen and before it presses, or the press is judged by the old mask.
    static void draw()
    {
        raster_screen screen(240, 120);
        draw_current_wingman_page_information({0, 0, 240, 120});
    }
    // A button pressed a second after the one before.
    static void press(int32_t button)
    {
        // Exactly the shortest gap that is accepted; at 199 ticks the press would be ignored.
        game_clock_time += 200;
        send_wingman_message(button);
    }
    // The command of a page's row given to a wingman through the selection page.
    static void order(int32_t page, int32_t row, int32_t wingman)
    {
        // Meant for the manoeuvres and combat pages, whose rows lead on to the selection page. The
        // first press remembers the command and changes the page. The second draw then replaces
        // the mask of rows with a mask of wingmen, where button 1 is all of them and button n is
        // wingman n.
        current_wingman_display_mode = page;
        draw();
        press(row);
        draw();
        press(wingman);
    }
};

TEST_F(wingman_menu, a_second_press_within_a_second_is_ignored_and_a_clear_bit_only_takes_the_time)
{
    add_wingman();
    current_wingman_display_mode = wingman_page_formations;
    draw();
    // One bit for each row, button 1 on bit 0: 15 is 0b1111, all four formations.
    ASSERT_EQ(current_commands_available, 15);
    send_wingman_message(1);
    EXPECT_EQ(current_formation_ptr, &spread_formation_data);
    EXPECT_EQ(last_time_sent_message, 10000);
    // Times are counted from the accepted press at 10000. 199 ticks later is too soon and 200 is
    // enough, which moves the lock to 10200. So 399 is again only 199 after the last accepted
    // press, and 400 passes. An ignored press changes neither the formation nor the time.
    struct {
        int32_t after, button;
        const wingman_offsets* expected;
        int32_t time_taken;
    } cases[] = {
        {199, 3, &spread_formation_data, 10000},
        {200, 3, &box_formation_data, 10200},
        {399, 4, &box_formation_data, 10200},
        {400, 4, &ladder_formation_data, 10400},
    };
    for (auto c : cases) {
        game_clock_time = 10000 + c.after;
        send_wingman_message(c.button);
        EXPECT_EQ(current_formation_ptr, c.expected) << c.after;
        EXPECT_EQ(last_time_sent_message, c.time_taken) << c.after;
    }
    // A row the mask leaves out: only the time is taken.
    current_commands_available = 0b0111;
    game_clock_time = 20000;
    send_wingman_message(4);
    EXPECT_EQ(current_formation_ptr, &ladder_formation_data);
    EXPECT_EQ(last_time_sent_message, 20000);
    EXPECT_STREQ(current_formation_string, "LADDER");
}

TEST_F(wingman_menu, rows_are_available_with_a_wingman_and_the_awacs_rows_with_a_live_awacs)
{
    // Expected masks: 7 is the three manoeuvres rows, 31 the five combat rows, 15 the four
    // formations or the four AWACS rows. The AWACS page doesn't need a wingman, and the other
    // command pages don't need an AWACS. Page 3, the status page, has no rows to press even with
    // both present.
    struct {
        int32_t wingmen;
        int32_t awacs;          // 0 none, 1 alive, 2 destroyed, 3 dead
        int32_t page;
        int32_t mask;
    } cases[] = {
        {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {0, 1, 4, 15},
        {1, 0, 0, 7}, {2, 0, 1, 31}, {1, 0, 2, 15}, {1, 0, 4, 0},
        {1, 2, 4, 0}, {1, 3, 4, 0}, {1, 1, 3, 0},
    };
    drone_record* awacs = make_drone(make_task(1, 2), 1085, home_x, home_y + mile, home_z);
    std::vector<drone_record*> added;
    for (auto c : cases) {
        // The wingmen carry over from case to case, so they are added or destroyed until the
        // number fits. Destroying the newest first keeps the vector and the flight in step.
        while (static_cast<int32_t>(added.size()) < c.wingmen)
            added.push_back(add_wingman());
        while (static_cast<int32_t>(added.size()) > c.wingmen) {
            destroy_drone(added.back(), 0);
            added.pop_back();
        }
        // An AWACS can be lost in two ways, by the drone's dead field or by the destroyed flag on
        // its object. Either alone must grey the rows, so each case sets or clears both.
        awacs->dead = c.awacs == 3;
        awacs->object.flags = c.awacs == 2 ? awacs->object.flags | instance_destroyed
                                           : awacs->object.flags & ~instance_destroyed;
        a_pointer_to_a_allied_awacs = c.awacs ? awacs : nullptr;
        current_wingman_display_mode = c.page;
        // No page gives this value, so an expected mask of 0 shows that the drawing wrote it and
        // didn't just leave it alone.
        current_commands_available = -1;
        draw();
        EXPECT_EQ(current_commands_available, c.mask) << c.wingmen << " " << c.awacs << " " << c.page;
    }
}

TEST_F(wingman_menu, q_opens_the_wingman_page_then_the_awacs_page_then_gives_the_control_back)
{
    // The keys are registered between push and pop, so that they are gone again when the test
    // ends.
    push_keyboard();
    register_wingman_control_keys();
    key_map_entry* q = get_keymap_for_this_key_call(0x10);
    ASSERT_NE(q, nullptr);
    ASSERT_NE(get_keymap_for_this_key_call(KEY_CTRL | 0x20), nullptr);
    // State 1 and page 2 stand for whatever the up-front control showed before. Neither is a value
    // the wingman pages use, so their return on the third press shows that they were saved and
    // restored.
    ufc_ddi_state = 1;
    current_ufc_page = 2;
    backup_current_wingman_display_mode = wingman_page_combat;
    struct {
        // The first press opens the page held in the backup mode, the second goes to the AWACS
        // page, the third gives the control back. The fourth opens the combat page again: stepping
        // to the AWACS page through Q leaves the backup mode as it was.
        int32_t state, page, mode;
    } steps[] = {{3, 5, wingman_page_combat}, {4, 5, wingman_page_awacs}, {1, 2, wingman_page_awacs},
                 {3, 5, wingman_page_combat}};
    for (auto s : steps) {
        q->handler(0x10);
        EXPECT_EQ(ufc_ddi_state, s.state);
        EXPECT_EQ(current_ufc_page, s.page);
        EXPECT_EQ(current_wingman_display_mode, s.mode);
    }
    EXPECT_EQ(last_ufc_ddi_state, 1);
    EXPECT_EQ(last_current_ufc_page, 2);
    pop_keyboard();
}

TEST_F(wingman_menu, the_arrows_page_round_and_the_selection_page_goes_back_to_its_command_page)
{
    // Five pages, 0 to 4, in a ring: back from 0 gives 4 and forward from 4 gives 0. Both arrows
    // also store the new page in the backup mode, which is where Q opens the menu next time.
    struct {
        int32_t from, back, forward;
    } cases[] = {{0, 4, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 4}, {4, 3, 0}};
    for (auto c : cases) {
        current_wingman_display_mode = c.from;
        wingman_back_arrow_pushed();
        EXPECT_EQ(current_wingman_display_mode, c.back) << c.from;
        EXPECT_EQ(backup_current_wingman_display_mode, c.back) << c.from;
        current_wingman_display_mode = c.from;
        wingman_forward_arrow_pushed();
        EXPECT_EQ(current_wingman_display_mode, c.forward) << c.from;
        EXPECT_EQ(backup_current_wingman_display_mode, c.forward) << c.from;
    }
    // Without a wingman the mask of both command pages would be 0 and the press below would do
    // nothing.
    add_wingman();
    for (int32_t page : {wingman_page_manoeuvres, wingman_page_combat}) {
        current_wingman_display_mode = page;
        draw();
        press(2);
        EXPECT_EQ(current_wingman_display_mode, wingman_page_selection);
        EXPECT_EQ(backup_current_wingman_display_mode, wingman_page_selection);
        // Buttons count from 1 and the texts from 0, so button 2 leaves texts[1] as the command
        // being given.
        EXPECT_STREQ(current_wingman_command_text, wingman_display_mode_data[page].texts[1]);
        // Forward does nothing on the selection page. Back is the way out, and it returns to the
        // page the command came from, not to the neighbour in the ring.
        wingman_forward_arrow_pushed();
        EXPECT_EQ(current_wingman_display_mode, wingman_page_selection);
        wingman_back_arrow_pushed();
        EXPECT_EQ(current_wingman_display_mode, page);
    }
}

TEST_F(wingman_menu, only_living_airborne_wingmen_in_flight_are_selectable_and_two_bring_the_all_line)
{
    drone_record* first = add_wingman();
    // Modes 2, 3 and 7 (taking off, landing and taxiing, by the status texts) rule a wingman out,
    // while 0, 1 and 4 don't. The height limit is in position units, not feet: 10 is selectable
    // and 9 is not.
    struct {
        int32_t dead, mode, z;
        int32_t selectable;
    } cases[] = {
        {0, 1, home_z, 1}, {1, 1, home_z, 0}, {0, 2, home_z, 0}, {0, 3, home_z, 0}, {0, 7, home_z, 0},
        {0, 4, home_z, 1}, {0, 0, 10, 1}, {0, 1, 9, 0}, {0, 1, 0, 0},
    };
    for (auto c : cases) {
        first->dead = c.dead;
        first->flight_mode = c.mode;
        first->position.z = c.z;
        EXPECT_EQ(is_selectable_wingman(first), c.selectable) << c.dead << " " << c.mode << " " << c.z;
        current_wingman_display_mode = wingman_page_selection;
        draw();
        EXPECT_EQ(current_commands_available, c.selectable ? 0b10 : 0) << "one wingman: no all line";
    }
    first->dead = 0;
    first->flight_mode = 1;
    first->position.z = home_z;
    drone_record* second = add_wingman(-128000);
    drone_record* third = add_wingman(256000);
    draw();
    // Bit 0 is the line for all, bits 1 to 3 are wingmen 2 to 4.
    EXPECT_EQ(current_commands_available, 0b1111);
    second->flight_mode = 2;
    draw();
    // Wingman 3 drops out and its bit 2 with it, but the others keep their buttons. Two are left,
    // so the line for all stays.
    EXPECT_EQ(current_commands_available, 0b1011);
    third->dead = 1;
    draw();
    // With one wingman left the line for all goes too.
    EXPECT_EQ(current_commands_available, 0b0010);
}

TEST_F(wingman_menu, orders_to_all_and_to_one_wingman_speak_their_sentences)
{
    add_wingman();
    // The second wingman is needed for the first order below: with a single one the selection page
    // has no line for all, and button 1 would be masked out.
    add_wingman(-128000);
    order(wingman_page_manoeuvres, 1, 1);
    std::vector<int32_t> all = last_sentence();
    // An order to all has five samples: the call, the command, 667, one of three replies and 669.
    // An order to one wingman has six, since the reply also names the speaker.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], 279);
    EXPECT_EQ(all[1], 304);
    EXPECT_EQ(all[2], 667);
    EXPECT_GE(all[3], 330);
    EXPECT_LE(all[3], 332);
    EXPECT_EQ(all[4], 669);
    EXPECT_TRUE(get_wingman(2)->flags & drone_flag_keep_formation);
    EXPECT_TRUE(get_wingman(3)->flags & drone_flag_keep_formation);
    EXPECT_EQ(current_wingman_display_mode, wingman_page_selection) << "the page stays";

    // The call to wingman n is sample 293 + n and its name in the reply is 333 + n, so wingman 2
    // gives 295 and 335. The replies may run up to 334 here because some of these orders are
    // refused: no target is set, and a break or an attack needs one.
    struct {
        int32_t page, row, wingman, command;
    } cases[] = {{0, 3, 3, 303}, {0, 2, 2, 311}, {1, 1, 2, 302}, {1, 2, 3, 309}, {1, 3, 2, 308},
                 {1, 4, 3, 306}, {1, 5, 2, 307}};
    for (auto c : cases) {
        order(c.page, c.row, c.wingman);
        std::vector<int32_t> one = last_sentence();
        ASSERT_EQ(one.size(), 6u) << c.command;
        EXPECT_EQ(one[0], 293 + c.wingman);
        EXPECT_EQ(one[1], c.command);
        EXPECT_EQ(one[2], 667);
        EXPECT_EQ(one[3], 333 + c.wingman);
        EXPECT_GE(one[4], 330);
        EXPECT_LE(one[4], 334);
        EXPECT_EQ(one[5], 669);
    }
}

TEST_F(wingman_menu, a_wingman_taking_off_or_landing_refuses_follow_me)
{
    drone_record* d = add_wingman();
    for (int32_t mode : {2, 3}) {
        d->flight_mode = 1;
        // Taken off for each mode, so that a flag left from the pass before can't be mistaken for
        // an order carried out.
        d->flags &= ~drone_flag_keep_formation;
        current_wingman_display_mode = wingman_page_manoeuvres;
        draw();
        press(1);
        draw();                 // selectable while it flies
        d->flight_mode = mode;  // and starting to land before the press
        // The mask was drawn while the wingman still flew, so the menu lets this press through.
        // The refusal has to come from the command itself, which looks at the flight mode again.
        press(2);
        std::vector<int32_t> reply = last_sentence();
        ASSERT_EQ(reply.size(), 6u);
        // 333 and 334 are the refusing replies; an order that is accepted draws from 330 to 332.
        EXPECT_GE(reply[4], 333) << mode;
        EXPECT_LE(reply[4], 334) << mode;
        EXPECT_FALSE(d->flags & drone_flag_keep_formation);
    }
    // Called directly, without the menu and its mask. Mode 4 isn't one of the modes that refuse.
    d->flight_mode = 4;
    EXPECT_EQ(notify_wingman_follow_me(2), 1);
    EXPECT_EQ(notify_wingman_follow_me(3), 0) << "no such wingman";
}

TEST_F(wingman_menu, attack_my_target_needs_a_target_other_than_the_wingman)
{
    drone_record* d = add_wingman();
    drone_record* bandit = enemy(home_x, home_y + mile, home_z);
    target_handle empty{};
    target_handle fixed{};
    fixed.type = target_kind_fixed_point;
    fixed.position[0] = home_x + 5;
    fixed.position[1] = home_y + 6;
    fixed.position[2] = 7;
    struct {
        target_handle* target;
        int32_t result;
    } cases[] = {{nullptr, 0}, {&empty, 0}, {&d->own_handle, 0}, {&bandit->own_handle, 1}, {&fixed, 1}};
    for (auto c : cases) {
        // current_target is a copy of the handle, so its address says nothing about the aircraft
        // it names. For a drone the wingman must still end up pointing at that drone's own handle,
        // as checked below.
        current_target = c.target ? *c.target : target_handle{};
        d->target = nullptr;
        // Starting with the approach flag makes both outcomes visible: an accepted attack swaps it
        // for the formation flag, and a refused one leaves it and the null target untouched.
        d->flags = drone_flag_approach;
        EXPECT_EQ(notify_wingman_attack_my_target(2), c.result);
        if (!c.result) {
            EXPECT_EQ(d->target, nullptr);
            EXPECT_EQ(d->flags, drone_flag_approach);
            continue;
        }
        EXPECT_EQ(d->flags, drone_flag_keep_formation);
        if (c.target == &fixed) {
            ASSERT_NE(d->target, nullptr);
            EXPECT_NE(d->target, &fixed) << "a designation of its own";
            // The point's coordinates are copied into the wingman's designation, so the order
            // holds when the player later designates something else.
            EXPECT_EQ(d->target->type, target_kind_fixed_point);
            EXPECT_EQ(d->target->position[0], home_x + 5);
            EXPECT_EQ(d->target->position[2], 7);
        } else {
            EXPECT_EQ(d->target, &bandit->own_handle);
        }
    }
    EXPECT_STREQ(current_wingman_status(d), "ATTACKING TARGET");
    EXPECT_EQ(notify_wingman_attack_my_target(5), 0);
}

TEST_F(wingman_menu, return_to_base_takes_the_approach_the_waypoint_before_the_last_raised_or_the_last)
{
    drone_record* d = add_wingman();
    // Each route is a list of type, x, y and height; current and expected are positions in it,
    // counted from 0. In the third case points 0 to 3 are raised, 3 is the last of them, and so
    // the wingman heads for 2. In the fourth it already stands at 3, and going to 2 would take it
    // back.
    struct {
        std::vector<test_support::route_point> route;
        int32_t current;
        int32_t expected;
    } cases[] = {
        // An approach waypoint later than the current one.
        {{{1, 0, 0, home_z}, {1, 0, 1, home_z}, {8, 0, 2, home_z}, {7, 0, 3, 0}}, 1, 2},
        // One that already lies behind: the current one stays.
        {{{1, 0, 0, home_z}, {8, 0, 1, home_z}, {1, 0, 2, home_z}, {7, 0, 3, 0}}, 2, 2},
        // None: the waypoint before the last raised one.
        {{{1, 0, 0, home_z}, {1, 0, 1, home_z}, {1, 0, 2, home_z}, {1, 0, 3, home_z}, {7, 0, 4, 0}}, 0, 2},
        // ... but only when later than the current one.
        {{{1, 0, 0, home_z}, {1, 0, 1, home_z}, {1, 0, 2, home_z}, {1, 0, 3, home_z}, {7, 0, 4, 0}}, 3, 3},
        // Nothing raised: the last.
        {{{1, 0, 0, 0}, {1, 0, 1, 0}, {7, 0, 2, 0}}, 0, 2},
    };
    for (auto& c : cases) {
        // The route of the case before is removed first. This leaves current_waypoint pointing at
        // a deleted waypoint until it is set again below, before any command is given.
        while (d->first_waypoint)
            delete_waypoint(d->first_waypoint);
        for (auto p : c.route)
            test_support::add_route(d, {p});
        int32_t i = 0;
        // Arrival times of 0, 1000, 2000 and so on keep the order in time the same as the order in
        // the route, so that later means the same by either.
        for (waypoint_record* w = d->first_waypoint; w; w = w->next)
            w->arrival_time = 1000 * i++;
        waypoint_record* current = d->first_waypoint;
        for (int32_t k = 0; k < c.current; k++)
            current = current->next;
        d->current_waypoint = current;
        d->flags = drone_flag_keep_formation;
        EXPECT_EQ(notify_wingman_go_home(2), 1);
        EXPECT_EQ(test_support::waypoint_index(d, d->current_waypoint), c.expected) << c.current;
        // The waypoint left behind is kept as the previous one, which is where resuming the
        // mission starts from.
        EXPECT_EQ(d->previous_waypoint, current);
        EXPECT_EQ(d->flags, drone_flag_approach);
        EXPECT_STREQ(current_wingman_status(d), "RETURNING TO BASE");
        // Already returning: nothing more.
        d->current_waypoint = d->first_waypoint;
        // The wingman is put back to the first waypoint, which is the expected answer in none of
        // the cases. If the repeated order chose a waypoint again, it would show. The order still
        // reports success.
        EXPECT_EQ(notify_wingman_go_home(2), 1);
        EXPECT_EQ(d->current_waypoint, d->first_waypoint);
    }
}

TEST_F(wingman_menu, resume_goes_on_to_the_nearest_waypoint_or_stops_before_a_target)
{
    drone_record* d = add_wingman();
    // Six waypoints ten miles apart to the north, numbered from 0. Number 3 is the target and
    // number 5 the last one.
    test_support::add_route(d, {{1, home_x, home_y, home_z}, {1, home_x, home_y + 10 * mile, home_z},
                                {1, home_x, home_y + 20 * mile, home_z}, {4, home_x, home_y + 30 * mile, home_z},
                                {1, home_x, home_y + 40 * mile, home_z}, {7, home_x, home_y + 50 * mile, 0}});
    // From 0 and nearest to 2, it goes to 2. From 1 and nearest to 4, the target at 3 lies
    // between, so it stops at 2. From 4 and nearest to 0, the way leads back and the target
    // doesn't hold it up. Nearest to 5 counts as 4, since the last is left out, and so ends at 2
    // again.
    struct {
        int32_t saved;          // -1 none
        int32_t near;           // the waypoint the wingman is nearest
        int32_t expected;
    } cases[] = {{0, 2, 2}, {1, 4, 2}, {4, 0, 0}, {0, 5, 2}, {3, 4, 2}};   // saved on the target: the one before it
    for (auto c : cases) {
        d->previous_waypoint = c.saved < 0 ? nullptr : d->first_waypoint;
        for (int32_t k = 0; k < c.saved; k++)
            d->previous_waypoint = d->previous_waypoint->next;
        // 1000 units, about 4 ft, past the waypoint: near enough to leave no doubt which one is
        // nearest.
        d->position.y = home_y + c.near * 10 * mile + 1000;
        // Both flags are set so that the result of 0 shows resuming clears the formation and the
        // return to base alike.
        d->flags = drone_flag_keep_formation | drone_flag_approach;
        EXPECT_EQ(notify_wingman_resume_waypoint(2), 1);
        EXPECT_EQ(test_support::waypoint_index(d, d->current_waypoint), c.expected) << c.saved << " " << c.near;
        EXPECT_EQ(d->flags, 0u);
    }
    // The last waypoint is never the nearest.
    d->position.y = home_y + 60 * mile;
    EXPECT_EQ(test_support::waypoint_index(d, find_nearest_wp(d)), 4);
    // With no saved waypoint there is nothing to resume, so the order fails and must leave the
    // formation flag alone.
    d->previous_waypoint = nullptr;
    d->flags = drone_flag_keep_formation;
    d->current_waypoint = d->first_waypoint;
    EXPECT_EQ(notify_wingman_resume_waypoint(2), 0);
    EXPECT_EQ(d->flags, drone_flag_keep_formation);
}

TEST_F(wingman_menu, a_break_needs_a_target_and_a_second_waits_until_the_first_is_over)
{
    drone_record* d = add_wingman();
    EXPECT_EQ(break_right(2), 0) << "no target";
    drone_record* bandit = enemy(home_x, home_y + mile, home_z);
    current_target = bandit->own_handle;
    EXPECT_EQ(break_right(2), 1);
    // The break arrays start with wingman 2 at index 0. The directions are 0 left, 1 right, 2 high
    // and 3 low.
    EXPECT_EQ(wingman_breaking_direction[0], 1);
    // Ten seconds at 200 ticks: 10000 + 2000.
    EXPECT_EQ(wingman_stop_breaking_time[0], 12000);
    EXPECT_EQ(wingman_break_target[0], &bandit->own_handle);
    EXPECT_TRUE(d->flags & drone_flag_keep_formation);
    EXPECT_STREQ(current_wingman_status(d), "BREAKING RIGHT");
    // The stop time itself still counts as breaking for a new order: 12000 is refused and 12001
    // accepted. That break then runs to 14001, so 14002 is free again. A refused order leaves the
    // direction of the running break as it was.
    struct {
        int32_t clock;
        int32_t (*command)(int32_t);
        int32_t result, direction;
    } cases[] = {{11999, break_left, 0, 1}, {12000, break_high, 0, 1}, {12001, break_low, 1, 3},
                 {14002, break_left, 1, 0}};
    for (auto c : cases) {
        game_clock_time = c.clock;
        EXPECT_EQ(c.command(2), c.result) << c.clock;
        EXPECT_EQ(wingman_breaking_direction[0], c.direction) << c.clock;
    }
    EXPECT_STREQ(current_wingman_status(d), "BREAKING LEFT");
    EXPECT_EQ(notify_wingman_follow_me(2), 1);
    EXPECT_EQ(wingman_stop_breaking_time[0], 0) << "an order ends the break";
    // Unlike follow me or attack, which return 0 for a number without a wingman, a break returns
    // 1.
    EXPECT_EQ(break_left(7), 1) << "no such wingman";
}

TEST_F(wingman_menu, each_formation_order_plays_its_sample_alone_and_switches_the_table)
{
    // The formation orders go to the whole flight, so they skip the selection page and there is no
    // reply: the sentence is the one sample. Each row's table differs from the one before, so an
    // order that did nothing would be caught.
    struct {
        int32_t (*command)(int32_t);
        int32_t sample;
        const wingman_offsets* table;
    } cases[] = {{go_spread, 312, &spread_formation_data}, {go_box, 314, &box_formation_data},
                 {go_ladder, 315, &ladder_formation_data}, {go_normal, 313, &follow_me_formation_data}};
    for (auto c : cases) {
        EXPECT_EQ(c.command(0), 1);
        EXPECT_EQ(last_sentence(), std::vector<int32_t>{c.sample});
        EXPECT_EQ(current_formation_ptr, c.table);
    }
}

TEST_F(wingman_menu, the_awacs_vectors_to_the_pack_and_the_carrier)
{
    // Nothing to report.
    vector_back_to_pack(0);
    // 320 marks the vector to the pack and 321 the one to the carrier. Sample 516 takes the place
    // of the heading when there is nothing to steer to.
    EXPECT_EQ(last_sentence(), (std::vector<int32_t>{316, 320, 667, 516, 669}));
    vector_to_carrier(0);
    EXPECT_EQ(last_sentence(), (std::vector<int32_t>{316, 321, 667, 516, 669}));

    // A dead first wingman is passed over; the second lies 2 nm due east, 5,000 ft higher.
    add_wingman()->dead = 1;
    drone_record* pack = add_wingman(2 * mile);
    pack->position.z = home_z + 5000 * ft;
    vector_back_to_pack(0);
    // Digits are spoken as 494 plus the digit, and a heading always has three: due east is 090, so
    // 494, 503, 494. Range and height appear in the text only.
    EXPECT_EQ(last_sentence(), (std::vector<int32_t>{316, 320, 667, 515, 494, 503, 494, 669}));
    EXPECT_STREQ(my_buf, "Threat: hdg=90.00 deg, Dist=2.00 NM, Alt=15000 Feet ");

    // The carrier 3 nm due south.
    drone_record* carrier = make_drone(make_task(1, 1), 130, home_x, home_y - 3 * mile, 0);
    carrier_contents.carrier = carrier;
    vector_to_carrier(0);
    // Due south is 180, spoken as 495, 502, 494. Sample 517 introduces the carrier's heading where
    // 515 introduced the pack's.
    EXPECT_EQ(last_sentence(), (std::vector<int32_t>{316, 321, 667, 517, 495, 502, 494, 669}));
    EXPECT_STREQ(my_buf, "Vector to Carrier:hdg=180.00 deg, Dist = 3.00 NM");
}

TEST_F(wingman_menu, the_report_buffer_holds_the_longest_reports)
{
    drone_record* pack = add_wingman();
    pack->position.x = 0;
    pack->position.y = 0;
    // Both axes differ by 268435455 units, which makes about 379.6 million along the diagonal, or
    // 244 nautical miles. The range is horizontal only: with the height counted it would be far
    // more.
    user_drone->position.x = 0x0FFFFFFF;
    user_drone->position.y = 0x0FFFFFFF;
    // The greatest height an int32_t holds, 2147483647 / 256, rounds to 8388608 feet, seven
    // digits.
    pack->position.z = INT32_MAX;
    vector_back_to_pack(0);
    // strlen leaves out the terminating zero, hence the + 1.
    EXPECT_LT(std::strlen(my_buf) + 1, sizeof my_buf);
    EXPECT_NE(std::strstr(my_buf, "Alt=8388608 Feet "), nullptr) << my_buf;
    EXPECT_NE(std::strstr(my_buf, "Dist=244."), nullptr) << my_buf;
}

TEST_F(wingman_menu, the_threat_report_speaks_heading_range_and_height)
{
    vector_to_nearest_aa_threat(0);
    std::vector<int32_t> none = last_sentence();
    ASSERT_EQ(none.size(), 6u);
    EXPECT_EQ(none[0], 316);
    EXPECT_TRUE(none[1] == 317 || none[1] == 318);
    EXPECT_EQ(std::vector<int32_t>(none.begin() + 2, none.end()), (std::vector<int32_t>{667, 504, 505, 669}));

    // After the three heading digits and 676 come the range in whole miles, then 507 and the
    // height in thousands of feet. 12.5 miles is spoken as 1, 2 (495, 496) and 8,000 ft as 8
    // (502). Only the heading is padded with zeros. A range of 0 is followed by 698, the longer
    // ones by 699.
    struct {
        int32_t dx, dy, z;
        std::vector<int32_t> tail;  // after the call signs and 667, 506
    } cases[] = {
        // Half a mile east at 10,000 ft.
        {mile / 2, 0, 10000 * ft, {494, 503, 494, 676, 494, 698, 507, 495, 494, 669}},
        // 12.5 miles north at 8,000 ft.
        {0, mile * 25 / 2, 8000 * ft, {494, 494, 494, 676, 495, 496, 699, 507, 502, 669}},
        // 100.5 miles east at 25,000 ft.
        {mile * 201 / 2, 0, 25000 * ft, {494, 503, 494, 676, 495, 494, 494, 699, 507, 496, 499, 669}},
    };
    for (auto& c : cases) {
        drone_record* bandit = enemy(home_x + c.dx, home_y + c.dy, c.z);
        vector_to_nearest_aa_threat(0);
        std::vector<int32_t> s = last_sentence();
        ASSERT_GE(s.size(), 4u);
        EXPECT_EQ(s[2], 667);
        EXPECT_EQ(s[3], 506);
        EXPECT_EQ(std::vector<int32_t>(s.begin() + 4, s.end()), c.tail) << c.dx << " " << c.dy;
        // Taken out of the map so that the next case's aircraft, which is further away, is the
        // nearest one left.
        remove_mobile_object(&bandit->object);
    }
    // Friends, the low, the destroyed and the far are no threats.
    place_mobile_object(&make_drone(make_task(1, 2), 225, home_x + 1000, home_y, home_z)->object);
    // One unit below 1,000 ft, just under the height at which an aircraft starts to count.
    enemy(home_x + 1000, home_y, 1000 * ft - 1);
    enemy(home_x + 2000, home_y, home_z)->object.flags |= instance_destroyed;
    EXPECT_EQ(work_out_with_drone_is_the_nearest_aa_threat(), nullptr);
}

TEST_F(wingman_menu, more_than_one_bogey_is_said_only_with_three_in_a_sector_and_on_a_coin_toss)
{
    // Repeats the report with a different seed each time and gathers the fourth sample, 506 for
    // one bogey or 508 for more. The fixed seeds give the same tosses on every run, and 20 of them
    // are enough to bring up both sides.
    auto said = [](int32_t tries) {
        std::set<int32_t> seen;
        for (int32_t seed = 0; seed < tries; seed++) {
            skarn::srand(static_cast<uint32_t>(seed));
            vector_to_nearest_aa_threat(0);
            seen.insert(last_sentence()[3]);
        }
        return seen;
    };
    // One sector's list, newest first: the nearest comes first, then two more.
    drone_record* far = enemy(home_x + 2 * mile, home_y, home_z);
    drone_record* middle = enemy(home_x + mile, home_y, home_z);
    drone_record* near = enemy(home_x + mile / 4, home_y, home_z);
    // The search takes the nearest from the head of the list here, and the flag for more than one
    // stays 0 although three are close by. Without the flag there is no toss, so 506 is all that
    // is heard.
    EXPECT_EQ(work_out_with_drone_is_the_nearest_aa_threat(), &near->object);
    EXPECT_EQ(found_more_than_one_bogey_in_area, 0);
    EXPECT_EQ(said(20), (std::set<int32_t>{506}));
    // The nearest listed third.
    initialise_mobile_object_map();
    // Placed in the opposite order, so the list now runs far, middle, near. The same three
    // aircraft at the same places now set the flag, because the nearest is met only after the
    // other two.
    for (drone_record* d : {near, middle, far})
        place_mobile_object(&d->object);
    EXPECT_EQ(work_out_with_drone_is_the_nearest_aa_threat(), &near->object);
    EXPECT_EQ(found_more_than_one_bogey_in_area, 1);
    EXPECT_EQ(said(20), (std::set<int32_t>{506, 508}));
}

TEST_F(wingman_menu, the_identity_check_says_the_side_of_the_players_target)
{
    drone_record* bandit = enemy(home_x, home_y + mile, home_z);
    ground_object_entry ground{};
    target_handle on_ground{};
    on_ground.type = target_kind_ground_object;
    on_ground.object = &ground;
    target_handle point{};
    point.type = target_kind_fixed_point;
    target_handle empty{};
    // Side 2 gives 511, sides 3 and 0 give 512, and side 1 gives one of two replies at random. A
    // fixed point or an empty handle has no object to ask about: the command then returns 0 and
    // the sentence is one sample shorter.
    struct {
        target_handle* target;
        int32_t side;               // of the object
        std::vector<int32_t> reply; // after 316, 319; 0 for a random pair
        int32_t result;
    } cases[] = {
        {&bandit->own_handle, 1, {667, 504, 0, 669}, 1},
        {&bandit->own_handle, 2, {667, 504, 511, 669}, 1},
        {&bandit->own_handle, 3, {667, 504, 512, 669}, 1},
        {&bandit->own_handle, 0, {667, 504, 512, 669}, 1},
        {&on_ground, 2, {667, 504, 511, 669}, 1},
        {&on_ground, 1, {667, 504, 0, 669}, 1},
        {&point, 0, {667, 0, 669}, 0},
        {&empty, 0, {667, 0, 669}, 0},
        {nullptr, 0, {667, 0, 669}, 0},
    };
    for (auto& c : cases) {
        // The side is stored differently in the two kinds of object: from bit 9 of a mobile
        // object's flags, and from bit 1 of a ground object's, whose bit 0 is set here as well.
        // Both are written for each case, whichever the target is.
        bandit->object.flags = (bandit->object.flags & ~instance_side_mask) | static_cast<uint32_t>(c.side) << 9;
        set_ground_object_field(&ground, ground_object_flags_field, static_cast<uint16_t>(c.side << 1 | 1));
        current_target = c.target ? *c.target : target_handle{};
        EXPECT_EQ(target_identity_check(0), c.result);
        std::vector<int32_t> s = last_sentence();
        ASSERT_EQ(s.size(), c.reply.size() + 2);
        EXPECT_EQ(s[0], 316);
        EXPECT_EQ(s[1], 319);
        for (size_t i = 0; i < c.reply.size(); i++) {
            // A 0 in the expected reply stands for a random choice. Which pair it may come from
            // depends on the result: 509 or 510 for an object of side 1, 513 or 514 when there was
            // no object.
            if (c.reply[i])
                EXPECT_EQ(s[i + 2], c.reply[i]);
            else if (c.result)
                EXPECT_TRUE(s[i + 2] == 509 || s[i + 2] == 510) << s[i + 2];
            else
                EXPECT_TRUE(s[i + 2] == 513 || s[i + 2] == 514) << s[i + 2];
        }
    }
}

TEST_F(wingman_menu, status_texts_come_in_the_order_of_precedence_and_distance_in_miles)
{
    drone_record* d = add_wingman();
    // Every state is set at once and then taken away from the top, one for each reading, so each
    // text appears only when all those before it no longer apply.
    target_handle t{};
    t.type = target_kind_fixed_point;
    d->dead = 1;
    d->target = &t;
    d->flags = drone_flag_keep_formation | drone_flag_approach;
    d->flight_mode = 3;
    // One tick ahead is the least that still counts as breaking. When the stop time equals the
    // clock, the status has already moved on, although a new break would still be refused at that
    // tick.
    wingman_stop_breaking_time[0] = game_clock_time + 1;
    wingman_breaking_direction[0] = 2;
    const char* expected[] = {"DEAD", "BREAKING HIGH", "ATTACKING TARGET", "FOLLOWNG YOU", "LANDING",
                              "TAKING OFF", "TAXIING", "RETURNING TO BASE", "FOLLOWING MISSION"};
    std::vector<std::string> seen;
    seen.push_back(current_wingman_status(d));
    d->dead = 0;
    seen.push_back(current_wingman_status(d));
    wingman_stop_breaking_time[0] = game_clock_time;
    seen.push_back(current_wingman_status(d));
    d->target = nullptr;
    seen.push_back(current_wingman_status(d));
    d->flags &= ~drone_flag_keep_formation;
    seen.push_back(current_wingman_status(d));
    d->flight_mode = 2;
    seen.push_back(current_wingman_status(d));
    d->flight_mode = 7;
    seen.push_back(current_wingman_status(d));
    d->flight_mode = 1;
    seen.push_back(current_wingman_status(d));
    d->flags = 0;
    seen.push_back(current_wingman_status(d));
    EXPECT_EQ(seen, std::vector<std::string>(std::begin(expected), std::end(expected)));

    // Offsets of 3, 4 and 12 give a distance of 13, so the sum is exact: 1300000 units. Unlike the
    // range in the AWACS vectors, this one takes in the height.
    d->position.x = home_x + 3 * 100000;
    d->position.y = home_y + 4 * 100000;
    d->position.z = home_z + 12 * 100000;
    EXPECT_DOUBLE_EQ(current_wingman_distance(d), 1300000 / 1555456.0);
    d->dead = 1;
    EXPECT_EQ(current_wingman_distance(d), 0.0);
}

TEST_F(wingman_menu, the_rows_come_in_the_builds_language_as_windows_1252_bytes)
{
    // The language is a global that outlives the test, so it is put back at the end. The page
    // texts need no such care, because SetUp fills them again.
    int32_t before = product_language;
    struct {
        int32_t language;
        int32_t page, row;
        // Some strings are split after an escape because C++ reads as many hex digits as follow:
        // \xDC directly before CK would take the C into the number. Before a letter such as N or H
        // no split is needed.
        const char* text;
    } cases[] = {
        {1, 0, 0, "FOLLOW ME "}, {2, 1, 4, "BREAK RIGHT ATTACK"}, {7, 4, 1, "TARGET IDENTITY CHECK"},
        {0, 2, 0, "COMBAT SPREAD"}, {3, 0, 0, "SUIVEZ-MOI "}, {3, 1, 3, "ATTAQUE DEFERLEMENT A GAUCHE"},
        {4, 0, 2, "ZUR\xDC" "CK ZUR BASIS"}, {4, 4, 3, "FLUGZEUGTR\xC4" "GER ANSTEUERN"},
        {4, 4, 0, "N\xC4" "CHSTGELEGENE FLIEGERABWEHR"}, {5, 0, 0, "S\xCD" "GAME"},
        {5, 0, 1, "REANUDAR MISI\xD3N"}, {5, 4, 0, "AMENAZA A/A M\xC1S PR\xD3XIMA"},
        {6, 4, 0, "MINACCIA A/A PI\xD9 PROSSIMA"}, {6, 4, 1, "CONTROLLO IDENTIT\xC0 OBIETTIVO"},
        {6, 2, 3, "SCALA"},
    };
    for (auto c : cases) {
        product_language = c.language;
        // The page texts are filled in by this call, so it has to come after the language is set.
        initialise_wingman_display_message_system();
        EXPECT_STREQ(wingman_display_mode_data[c.page].texts[c.row], c.text) << c.language;
    }
    product_language = 5;
    initialise_wingman_display_message_system();
    EXPECT_STREQ(current_formation_string, "CERRAR COMBATE");
    EXPECT_STREQ(get_wingman_text(text_status_following), "SIGUI\xC9NDOLE");
    // Here the language changes without another initialisation: get_wingman_text() looks the text
    // up when it is called, while the page texts and the formation's name stay as they were last
    // filled in.
    product_language = 4;
    EXPECT_STREQ(get_wingman_text(text_status_mission), "MISSION AUSF\xDCHREN");
    EXPECT_STREQ(get_wingman_text(text_status_returning), "R\xDC" "CKKEHR ZUR BASIS");
    product_language = before;
}

// Pixels of one colour inside a band of rows: the leftmost column and the top row; -1 none.
struct ink {
    int32_t left = -1, top = -1;
};
// The band is half open: x1 and y1 are the first column and row left out. Only exact matches of
// the colour count, so the caller must choose a band where nothing else is drawn in it.
ink find_ink(raster_screen& s, uint16_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    ink found;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++)
            if (s.at(x, y) == colour) {
                // Rows are scanned from the top, so the first hit settles the top row. The
                // leftmost column may turn up in any row and is compared each time.
                if (found.top < 0)
                    found.top = y;
                if (found.left < 0 || x < found.left)
                    found.left = x;
            }
    return found;
}

TEST_F(wingman_menu, the_manoeuvres_page_draws_its_title_rows_and_arrows_where_the_layout_maps)
{
    // Fills the screen around the page, so a pixel that still has it was not drawn over.
    const uint16_t outside = 0x1234;
    const uint16_t background = GetRGBColour(0, 8, 0);
    // The up-front control's display colours as the display computes them.
    calculate_mfd_colours(2);
    const uint16_t yellow = COL_MFD_Y10, green = COL_MFD_G16, grey = GetRGBColour(50, 50, 50);
    // An origin away from zero and different on each axis shows up any place where the page's
    // offset is forgotten or swapped. The 280 by 180 screen leaves the same margins on the far
    // sides.
    constexpr int32_t ox = 20, oy = 30;
    // The pass with a wingman comes first, since the second pass removes that same wingman to get
    // the grey rows.
    for (int32_t with_wingman : {1, 0}) {
        if (with_wingman)
            add_wingman();
        else
            destroy_drone(get_wingman(2), 0);
        raster_screen s(280, 180, outside);
        draw_current_wingman_page_information({ox, oy, 240, 120});
        EXPECT_EQ(s.at(ox + 1, oy + 118), background);
        EXPECT_EQ(s.at(ox + 238, oy + 1), background);
        EXPECT_EQ(s.at(ox - 1, oy + 50), outside);
        EXPECT_EQ(s.at(ox + 240, oy + 50), outside);
        EXPECT_EQ(s.at(ox + 50, oy + 120), outside);
        // The title's top-left at (0.571, 1.857), the subtitle's at (0.714, 1.714).
        ink title = find_ink(s, yellow, ox, oy, ox + 240, oy + 15);
        // The layout runs from 0 to 2 on both axes with y upwards, so x scales by 240 / 2 and y is
        // taken from 2 before scaling. The title at (0.571, 1.857) falls at about 68.5 across and
        // 8.6 down, checked to within a pixel.
        EXPECT_NEAR(title.left, ox + 0.571 / 2 * 240, 1);
        EXPECT_NEAR(title.top, oy + (2 - 1.857) / 2 * 120, 1);
        // Title and subtitle are both yellow, so the bands have to part them: the title starts at
        // about row 8.6 and the subtitle at 17.2.
        ink subtitle = find_ink(s, yellow, ox, oy + 15, ox + 240, oy + 25);
        EXPECT_NEAR(subtitle.left, ox + 0.714 / 2 * 240, 1);
        EXPECT_NEAR(subtitle.top, oy + (2 - 1.714) / 2 * 120, 1);
        // The first row at (0.143, 1.571), green with a wingman and grey without.
        uint16_t row_colour = with_wingman ? green : grey;
        // The row starts at about 25.7 down. The arrows are green as well, centred near 12.8, so
        // the band begins below them.
        ink row = find_ink(s, row_colour, ox, oy + 24, ox + 240, oy + 32);
        EXPECT_NEAR(row.left, ox + 0.143 / 2 * 240, 1) << with_wingman;
        EXPECT_NEAR(row.top, oy + (2 - 1.571) / 2 * 120, 1) << with_wingman;
        EXPECT_EQ(find_ink(s, with_wingman ? grey : green, ox, oy + 20, ox + 240, oy + 120).top, -1);
        // The arrows, centred on (0.214, 1.786) and (1.786, 1.786).
        EXPECT_EQ(s.at(ox + static_cast<int32_t>(0.214 / 2 * 240), oy + static_cast<int32_t>((2 - 1.786) / 2 * 120)), green);
        EXPECT_EQ(s.at(ox + static_cast<int32_t>(1.786 / 2 * 240), oy + static_cast<int32_t>((2 - 1.786) / 2 * 120)), green);
        EXPECT_FALSE(s.save_png(with_wingman ? "wingman_manoeuvres" : "wingman_manoeuvres_grey").empty());
    }
}

TEST_F(wingman_menu, the_other_pages_draw_for_a_person_to_look_at)
{
    // One wingman in formation, one taxiing and one dead, so that the status page has three
    // different texts to show.
    drone_record* second = add_wingman();
    add_wingman(-128000)->flight_mode = 7;
    drone_record* fourth = add_wingman(256000);
    fourth->dead = 1;
    second->flags |= drone_flag_keep_formation;
    a_pointer_to_a_allied_awacs = make_drone(make_task(1, 2), 1085, home_x, home_y, home_z);
    struct {
        int32_t page;
        const char* name;
    } pages[] = {{1, "wingman_combat"}, {2, "wingman_formations"}, {3, "wingman_status"}, {4, "wingman_awacs"}};
    for (auto p : pages) {
        current_wingman_display_mode = p.page;
        raster_screen s(240, 120);
        draw_current_wingman_page_information({0, 0, 240, 120});
        EXPECT_GT(s.changed(GetRGBColour(0, 8, 0)).size(), 100u) << p.name;
        EXPECT_FALSE(s.save_png(p.name).empty());
    }
    current_wingman_display_mode = wingman_page_combat;
    draw();
    // Row 5 of the combat page leads on to the selection page, which is the one drawn last.
    press(5);
    add_wingman(-256000);
    raster_screen s(240, 120);
    draw_current_wingman_page_information({0, 0, 240, 120});
    // Bits 0, 1 and 4: the line for all, wingman 2 and the new wingman 5. The taxiing wingman 3
    // and the dead 4 leave gaps, so each wingman keeps his own button whoever else is missing.
    EXPECT_EQ(current_commands_available, 0b10011);
    EXPECT_FALSE(s.save_png("wingman_selection").empty());
}

} // namespace

namespace {

TEST_F(wingman_menu, the_tacan_set_up_finds_the_last_allied_awacs)
{
    // With only the player's aircraft in the world, the search must leave a null pointer.
    find_tacan_beacons_from_map_data_and_initialise_them();
    EXPECT_EQ(a_pointer_to_a_allied_awacs, nullptr);
    // Enemy aircraft of both AWACS shapes are made before and after the allied ones, so neither
    // the shape alone nor the last place in the list is enough to be chosen.
    make_drone(make_task(2, 2), awacs_shape, home_x, home_y, home_z);
    task_record* own = make_task(1, 2);
    make_drone(own, 225, home_x, home_y, home_z);
    make_drone(own, awacs_shape, home_x, home_y, home_z);
    drone_record* first = make_drone(make_task(1, 2), second_awacs_shape, home_x, home_y, home_z);
    make_drone(make_task(2, 2), second_awacs_shape, home_x, home_y, home_z);
    find_tacan_beacons_from_map_data_and_initialise_them();
    EXPECT_EQ(a_pointer_to_a_allied_awacs, first) << "the last allied one";
    EXPECT_TRUE(is_there_a_awacs_out_there());
    EXPECT_TRUE(can_we_get_useful_info_out_of_out_awacs());
    // At 1,000 ft the aircraft is still there but too low to be of use, while at 10,000 ft it
    // passed. Its presence and its usefulness are separate questions.
    first->position.z = 1000 * ft;
    EXPECT_FALSE(can_we_get_useful_info_out_of_out_awacs());
}

} // namespace

namespace {

// A break against a fixed point holds a designation of its own until the break is over. These
// steps follow who owns it: given back when an order cuts the break short, the wingman's once he
// has it as his target, and given back when the next break comes before he took it.
TEST_F(wingman_menu, a_designated_break_target_is_given_back_unless_the_wingman_went_for_it)
{
    drone_record* d = add_wingman();
    target_handle point{};
    point.type = target_kind_fixed_point;
    point.position[0] = home_x + 5;
    current_target = point;
    ASSERT_EQ(break_left(2), 1);
    target_handle* waiting = wingman_break_target[0];
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->type, target_kind_fixed_point);
    // Cut short by an order: the designation is free again.
    EXPECT_EQ(notify_wingman_follow_me(2), 1);
    EXPECT_EQ(waiting->type, target_kind_none);
    EXPECT_EQ(wingman_break_target[0], nullptr);
    // Over, and taken by the drone movement (which clears the stop time): it is the wingman's.
    ASSERT_EQ(break_right(2), 1);
    target_handle* taken = wingman_break_target[0];
    // Stands in for the drone movement, which isn't run here: the handover is a cleared stop time
    // together with the wingman's target pointing at the designation.
    wingman_stop_breaking_time[0] = 0;
    d->target = taken;
    game_clock_time += 3000;
    ASSERT_EQ(break_high(2), 1);
    // The wingman is still using this one, so the new break must neither free it nor write over
    // it, and takes another slot.
    EXPECT_EQ(taken->type, target_kind_fixed_point);
    EXPECT_NE(wingman_break_target[0], taken);
    // Over but not yet taken when the next break comes: the old one is given back.
    target_handle* pending = wingman_break_target[0];
    // The break before lasts 2000 ticks, so 2100 puts the clock past its end and the next order is
    // accepted.
    game_clock_time += 2100;
    ASSERT_EQ(break_low(2), 1);
    EXPECT_TRUE(pending->type == target_kind_none || pending == wingman_break_target[0]) << "freed, or its slot taken again";
    EXPECT_EQ(wingman_break_target[0]->type, target_kind_fixed_point);
}

} // namespace
