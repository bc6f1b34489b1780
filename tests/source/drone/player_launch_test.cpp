// tests/source/drone/player_launch_test.cpp
// The player's launch from the deck start of the Air to ground quick start, flown headless: the
// wingman goes first from catapult 2; then Ctrl+C puts the player on catapult 3, the crew
// re-seat, the bar links, the hook-up crew hook up, the signaller gives the signal and Shift+C
// launches the aircraft with steam behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/smoke.h"
#include "library/system/keyboard.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_crew.h"
#include "source/drone/dheader.h"
#include "source/drone/movement_files.h"
#include "source/drone/steam.h"
#include "source/drone/user_controls.h"
#include "source/drone/user_drone.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/quick_start_flight.h"
#include "tests/support/zone_choice.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t ft = 256;
constexpr int32_t ticks_per_second = 200;
constexpr int32_t ctrl_c = KEY_CTRL | 0x2E, shift_c = KEY_SHIFT | 0x2E;

struct hook_up_stage {
    int32_t crew, stage, x, y;
};

// What the run saw, by game clock (5 ms ticks); -1 not seen.
struct launch_record {
    int32_t jump_key = -1, jumped = -1, linked = -1, signal = -1, launch_key = -1, launched = -1, left_deck = -1,
            deflector_reset = -1, steam_off = -1;
    int32_t player_deck_x = 0, player_deck_y = 0;            // just after the jump
    int32_t crew13_stage_after_jump = 0;
    std::vector<int32_t> crew_home_error_ft;                 // crew 8 to 15 just after the jump
    std::vector<int32_t> crew_stage_after_jump;
    std::vector<hook_up_stage> hook_up;                      // crew 14 and 15's stage changes
    int32_t launch_bar_at_link[2] = {0, 0}, occupied_at_link = 0;
    int32_t clear_before_signal = 0;                         // frames check_catapult_clear said 1 too early
    int32_t steam_on_frames = 0, steam_last_on_deck_y = INT32_MIN, steam_off_deck_y = 0;
    int32_t steam_far_from_player = 0;                       // frames the emitter was not at the aircraft
    int32_t deflector_dropped_on_deck = 0;                   // frames the timer left "up" on the deck
    int32_t banners = 0, struck = 0, died = 0;
    int32_t height_at_end = 0;
};

struct player_launch : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_manipulation_data();     // as the program's start-up loads them
        initialise_drone_headers();
        test_support::alias_deck_shapes();
        test_support::record_zone_loads();
        initialise_missions(nullptr, 0);
    }
    void TearDown() override
    {
        test_support::clear_quick_start_flight();
        deinitialise_missions();
        set_game_flow(game_flow_none);
    }
};

double seconds(int32_t ticks) { return ticks / static_cast<double>(ticks_per_second); }

} // namespace

TEST_F(player_launch, ctrl_c_then_shift_c_launches_the_player_from_catapult_3_with_steam)
{
    ASSERT_EQ(test_support::load_as_launched(datagen::quick_start_missions[1]), 1);
    ASSERT_STREQ(datagen::quick_start_missions[1].name, "BARENQ02");
    launch_record r;
    int32_t previous_catapult_state = 0, previous_jbd = 0, previous_steam = 0, frames_since_jump = -1;
    int32_t stage[2] = {-99, -99};
    bool deflector_was_up = false;
    fh::frame_end = [&](fh::trace_line& t) {
        const int32_t now = t.game_clock_time;
        carrier_deck_record& deck = carrier_contents;
        const carrier_object_slot& u = user_drone_carrier_data;
        r.banners += carrier_accident;
        for (const crew_station_record& s : deck.stations)
            r.struck += s.struck;
        r.died += die_flag != 0;
        // The keys, as a player presses them: Ctrl+C once the wingman has gone and the player
        // may jump, Shift+C with the throttles open once the signaller signals.
        if (r.jump_key < 0 && user_can_now_jump_to_cat && !deck.aircraft[0].drone) {
            r.jump_key = now;
            fh::press(ctrl_c);
        }
        if (r.jump_key >= 0 && r.signal < 0 && deck.crew[13].state != 25)
            r.clear_before_signal += check_catapult_clear();
        if (r.jump_key >= 0 && r.signal < 0 && deck.crew[13].state == 25 && check_catapult_clear()) {
            r.signal = now;
            r.launch_key = now;
            model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 1.0;
            fh::press(shift_c);
        }
        // The jump and the crew re-seated in the next carrier step.
        if (r.jumped < 0 && previous_catapult_state == 0 && catapult_state == 1) {
            r.jumped = now;
            frames_since_jump = 0;
        } else if (frames_since_jump >= 0 && frames_since_jump++ == 0) {
            r.player_deck_x = u.deck_x;
            r.player_deck_y = u.deck_y;
            for (int32_t n = 8; n < deck_crew_slots; ++n) {
                const double dx = deck.crew[n].deck_x - set_bloke_X_position(n) * ft;
                const double dy = deck.crew[n].deck_y - set_bloke_Y_position(n) * ft;
                r.crew_home_error_ft.push_back(static_cast<int32_t>(std::hypot(dx, dy) / ft));
                r.crew_stage_after_jump.push_back(deck.stations[n].stage);
            }
        }
        if (r.linked < 0 && previous_catapult_state == 1 && catapult_state == 2) {
            r.linked = now;
            r.launch_bar_at_link[0] = deck.stations[14].launch_bar;
            r.launch_bar_at_link[1] = deck.stations[15].launch_bar;
            r.occupied_at_link = deck.catapults[3].occupied;
        }
        if (frames_since_jump > 0)
            for (int32_t k = 0; k < 2; ++k)
                if (deck.stations[14 + k].stage != stage[k]) {
                    stage[k] = deck.stations[14 + k].stage;
                    r.hook_up.push_back({14 + k, stage[k], deck.crew[14 + k].deck_x, deck.crew[14 + k].deck_y});
                }
        if (r.launched < 0 && model.undercarriage.launch)
            r.launched = now;
        if (r.launched >= 0 && r.left_deck < 0 && !skarn_on_carrier)
            r.left_deck = now;
        // Once up, the deflector timer stays up while the aircraft is on the deck.
        deflector_was_up |= jbd_state == 2;
        if (deflector_was_up && skarn_on_carrier && jbd_state != 2)
            ++r.deflector_dropped_on_deck;
        if (r.deflector_reset < 0 && previous_jbd == 2 && jbd_state == 3)
            r.deflector_reset = now;
        // Steam channel four follows the aircraft until it passes the stop line.
        // The launch starts the channel in the flight model; its emitter comes with the next
        // carrier step.
        if (draw_the_steam_on_four && previous_steam) {
            ++r.steam_on_frames;
            r.steam_last_on_deck_y = u.deck_y;
            const smoke_emitter_record* e = deck.catapults[3].steam;
            if (!e || std::hypot(double(e->x) - user_drone->position.x, double(e->y) - user_drone->position.y) > 60 * ft)
                ++r.steam_far_from_player;
        } else if (!draw_the_steam_on_four && previous_steam && r.steam_off < 0) {
            r.steam_off = now;
            r.steam_off_deck_y = u.deck_y;
        }
        previous_steam = draw_the_steam_on_four;
        previous_catapult_state = catapult_state;
        previous_jbd = jbd_state;
        r.height_at_end = model_vp->z;
    };
    fh::add_frames(1300, 20);       // 130 s in frames of 0.1 s
    fh::fly();

    std::printf("Ctrl+C at %.1f s, jumped %.1f, linked %.1f, signal %.1f, launched %.1f, off the deck %.1f, "
                "deflector reset %.1f, steam off %.1f s at deck y %d\n",
                seconds(r.jump_key), seconds(r.jumped), seconds(r.linked), seconds(r.signal), seconds(r.launched),
                seconds(r.left_deck), seconds(r.deflector_reset), seconds(r.steam_off), r.steam_off_deck_y);
    ASSERT_GE(r.jump_key, 0) << "the wingman never left for the player to jump";
    ASSERT_GE(r.jumped, 0) << "Ctrl+C did not put the player on the catapult";
    // On catapult 3's launch point.
    EXPECT_NEAR(r.player_deck_x / double(ft), -103.5, 2.0);
    EXPECT_NEAR(r.player_deck_y / double(ft), -174.0, 2.0);
    // Crew 8 to 15 re-seated at their home stations, all stood down but crew 13 (and the
    // director 12 its stage sends on).
    ASSERT_EQ(r.crew_home_error_ft.size(), 8u);
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_LE(r.crew_home_error_ft[k], 3) << "crew " << 8 + k;
    EXPECT_EQ(r.crew_stage_after_jump, (std::vector<int32_t>{-1, -1, -1, -1, 4, 3, -1, -1}));
    // The bar links about 3 s later, crews 14 and 15 then safe by it and catapult 3 taken.
    ASSERT_GE(r.linked, 0);
    EXPECT_NEAR(seconds(r.linked - r.jumped), 3.0, 0.3);
    EXPECT_EQ(r.launch_bar_at_link[0], 1);
    EXPECT_EQ(r.launch_bar_at_link[1], 1);
    EXPECT_EQ(r.occupied_at_link, 1);
    // Crews 14 and 15 walk to the nose wheel (stage 1), hook up there (stage 2) and go to their
    // secondary points (stage 0).
    for (int32_t crew : {14, 15}) {
        std::vector<int32_t> stages;
        for (const hook_up_stage& h : r.hook_up)
            if (h.crew == crew) {
                stages.push_back(h.stage);
                if (h.stage == 2) {
                    const double wheel_y = crew == 14 ? -160 : -164;
                    EXPECT_LE(std::hypot(h.x / double(ft) + 99, h.y / double(ft) - wheel_y), 6.5) << crew;
                }
            }
        EXPECT_EQ(stages, (std::vector<int32_t>{-1, 1, 2, 0})) << "crew " << crew;
    }
    // Crew 13 signals (state 25) and only then is the catapult clear.
    ASSERT_GE(r.signal, 0) << "crew 13 never gave the launch signal";
    EXPECT_GT(r.signal, r.linked);
    EXPECT_EQ(r.clear_before_signal, 0);
    // Shift+C launches; the aircraft leaves the deck and flies on.
    ASSERT_GE(r.launched, 0) << "Shift+C did not launch";
    EXPECT_LE(r.launched - r.launch_key, 40);
    ASSERT_GE(r.left_deck, 0);
    EXPECT_LT(seconds(r.left_deck - r.launched), 5.0);
    EXPECT_EQ(r.died, 0);
    EXPECT_GT(r.height_at_end, 100 * ft + 16640) << "climbing away";
    // Steam channel four follows the aircraft and ends at deck y 41,728.
    EXPECT_GT(r.steam_on_frames, 5);
    EXPECT_EQ(r.steam_far_from_player, 0);
    EXPECT_LT(r.steam_last_on_deck_y, steam_stop_lines[3]);
    EXPECT_GE(r.steam_off_deck_y, steam_stop_lines[3]);
    EXPECT_EQ(steam_stop_lines[3], 41728);
    // The deflector timer resets only once the aircraft has left the deck.
    EXPECT_EQ(r.deflector_dropped_on_deck, 0);
    ASSERT_GE(r.deflector_reset, 0);
    EXPECT_GE(r.deflector_reset, r.left_deck);
    EXPECT_EQ(catapult_state, 0) << "the bar let go once off the deck";
    EXPECT_EQ(carrier_contents.catapults[3].occupied, 0);
    EXPECT_EQ(carrier_contents.catapults[3].deflector_up, 0);
    // Nobody hurt, no banner.
    EXPECT_EQ(r.struck, 0);
    EXPECT_EQ(r.banners, 0);
}

// As a player flies it: Ctrl+C at once is refused while the wingman waits for his launch, and
// pressed again once he has gone it puts the player on the catapult; the throttles go up on a
// held = key to the military stop, Shift+C on the shooter's signal shoots the aircraft off the
// deck, and the stick back off the bow climbs it away. The shot is flown in frames of the given
// length in clock units.
static void fly_the_launch_as_a_player(int32_t shot_frame_units)
{
    ASSERT_EQ(test_support::load_as_launched(datagen::quick_start_missions[1]), 1);
    constexpr int32_t equals = 0x0D, stick_back = 0x50;
    int32_t released_stick = 0;
    int32_t frames = 0, early_state = -1, jump_key = -1, held_from = -1, fired = -1, left_deck = -1;
    double lever_at_fire = 0, airspeed_at_end = 0;
    int32_t on_ground_at_end = 1, height_at_end = 0, died = 0;
    fh::frame_end = [&](fh::trace_line& t) {
        const int32_t now = t.game_clock_time;
        ++frames;
        died += die_flag != 0;
        if (frames == 10)
            fh::press(ctrl_c);
        if (frames == 20)
            early_state = catapult_state + 10 * model_jump_to_catapult;
        if (jump_key < 0 && frames > 20 && user_can_now_jump_to_cat) {
            jump_key = now;
            fh::press(ctrl_c);
        }
        // Hooked up: the throttles up, the key held as a player holds it.
        if (held_from < 0 && catapult_state == 2) {
            held_from = now;
            windows_key_int(equals);
        }
        if (held_from >= 0 && now - held_from >= 3 * ticks_per_second && held_from != INT32_MAX) {
            windows_key_int(equals | 0x80);
            held_from = INT32_MAX;
        }
        if (fired < 0 && held_from == INT32_MAX && catapult_state == 2 && check_catapult_clear()) {
            fired = now;
            lever_at_fire = model.controls.throttle_lever_1;
            fh::press(shift_c);
        }
        // Off the bow the stick comes back for two seconds: left alone at the zero pitch of the
        // deck the aircraft sinks some 8 ft before its lift builds, into the bow in short frames.
        if (fired >= 0 && left_deck < 0 && !skarn_on_carrier) {
            left_deck = now;
            windows_key_int(stick_back);
        }
        if (left_deck >= 0 && !released_stick && now - left_deck >= 2 * ticks_per_second) {
            windows_key_int(stick_back | 0x80);
            released_stick = 1;
        }
        airspeed_at_end = model_airspeed;
        on_ground_at_end = model.ground.on_ground;
        height_at_end = model_vp->z - carrier_contents.carrier->position.z;
    };
    fh::add_frames(800, 20);        // 80 s in frames of 0.1 s, then 20 s for the shot
    fh::add_frames(4000 / shot_frame_units, shot_frame_units);
    fh::fly();

    std::printf("jump %.1f s, fired %.1f s with the lever at %.2f, off the deck %.1f s, at the end %.0f kt, "
                "%.0f ft over the carrier\n",
                seconds(jump_key), seconds(fired), lever_at_fire, seconds(left_deck), airspeed_at_end,
                height_at_end / double(ft));
    EXPECT_EQ(early_state, 0) << "the jump waits for the wingman's launch";
    ASSERT_GE(jump_key, 0) << "the wingman never left for the player to jump";
    ASSERT_GE(fired, 0) << "never hooked up with the shooter's signal";
    EXPECT_GE(lever_at_fire, 0.7) << "the held key brings the throttles to the military stop";
    ASSERT_GE(left_deck, 0) << "the shot never left the deck";
    EXPECT_LT(seconds(left_deck - fired), 5.0);
    EXPECT_EQ(died, 0);
    EXPECT_EQ(on_ground_at_end, 0);
    EXPECT_GT(airspeed_at_end, 120.0);
    EXPECT_GT(height_at_end, deck_height + 50 * ft) << "climbing away over the deck's height";
}

TEST_F(player_launch, an_early_ctrl_c_is_refused_and_a_later_one_launches_the_player_flying)
{
    fly_the_launch_as_a_player(20);
}

// The same shot in 10 ms frames, as the program runs it.
TEST_F(player_launch, in_10_ms_frames_the_shot_climbs_away_as_well)
{
    fly_the_launch_as_a_player(2);
}
