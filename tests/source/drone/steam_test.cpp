// tests/source/drone/steam_test.cpp
#include "source/drone/steam.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/smoke.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "platform/display.h"
#include "source/avionics/cockpit.h"
#include "source/sound/gamefx.h"
#include "source/startup.h"
#include "tests/support/carrier_deck_setup.h"
#include "tests/support/display_setup.h"
#include "tests/support/png_writer.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// The steam tests run a catapult channel through a launch: a start call switches it on, and
// repeated draw_steam calls make the emitter, move it and release it past a stop line. SetUp puts
// the global channel flags back to idle, so the tests begin from the same state. The banner test
// does without the fixture: it draws to the back buffer and searches it for red pixels.
struct steam : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    drone_record* saved_user = nullptr;

    void SetUp() override
    {
        carrier_deck_fixture::SetUp();
        saved_user = user_drone;
        // A draw flag of 1 means the channel is running. A first-time flag of 1 means the next
        // draw has yet to make the emitter and play the sound; it drops to 0 then and returns to 1
        // when the channel stops.
        draw_the_steam_on_one = draw_the_steam_on_two = draw_the_steam_on_three = draw_the_steam_on_four = 0;
        first_time_thru_one = first_time_thru_two = first_time_thru_three = first_time_thru_four = 1;
        the_user_is_launching = 0;
        carrier->position.x = carrier->position.y = 0x4000000;
    }
    void TearDown() override
    {
        user_drone = saved_user;
        user_drone_carrier_data.deck_y = 0;
        carrier_deck_fixture::TearDown();
    }
};

} // namespace

TEST_F(steam, the_players_steam_follows_the_player_and_ends_at_deck_y_41728)
{
    // The y offset must equal the deck_y set below, because the test keeps world and deck position
    // in step by hand.
    drone_record* player = test_support::make_drone(player_task, 453, 0x4000000 - 26368, 0x4000000 - 43392);
    user_drone = player;
    user_drone_carrier_data.deck_y = -43392;
    activate_user_cat_steam();
    EXPECT_EQ(the_user_is_launching, 1);
    EXPECT_EQ(draw_the_steam_on_four, 1);
    // The sound counter is global and keeps running, so the test compares differences.
    const int32_t sounds = short_sound_effects_played;
    draw_steam(&deck);
    smoke_emitter_record* e = deck.catapults[3].steam;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, emitter_steam);
    EXPECT_EQ(e->x, player->position.x);
    EXPECT_EQ(e->z, deck_height);
    EXPECT_EQ(short_sound_effects_played - sounds, 1);
    EXPECT_EQ(last_short_sound_effect, 638);
    EXPECT_EQ(first_time_thru_four, 0);
    // 41727 still steams and 41728 does not, so the stop line itself counts as past.
    struct { int32_t deck_y; int32_t on; } steps[] = {{-20000, 1}, {20000, 1}, {41727, 1}, {41728, 0}};
    for (auto s : steps) {
        user_drone_carrier_data.deck_y = s.deck_y;
        player->position.y = 0x4000000 + s.deck_y;
        draw_steam(&deck);
        EXPECT_EQ(draw_the_steam_on_four, s.on) << s.deck_y;
        if (s.on) {
            EXPECT_EQ(e->y, player->position.y) << "the emitter follows";
        }
    }
    // e is still read after the release: the record stays in place and its type marks it as free.
    EXPECT_EQ(e->type, emitter_free);
    EXPECT_EQ(deck.catapults[3].steam, nullptr);
    EXPECT_EQ(the_user_is_launching, 0);
    EXPECT_EQ(first_time_thru_four, 1);
    EXPECT_EQ(short_sound_effects_played - sounds, 1) << "the sound plays once";
}

TEST_F(steam, a_second_launch_on_a_catapult_makes_a_new_emitter_and_sound)
{
    drone_record* d = put_aircraft(4, other_task, 13312, 50944);
    smoke_emitter_record* first = nullptr;
    const int32_t sounds = short_sound_effects_played;
    for (int launch = 0; launch < 2; ++launch) {
        // The first launch leaves deck_y at 133632, so the second must set it back or it would
        // begin past the stop line.
        deck.aircraft[4].deck_y = 50944;
        start_catapult_steam(0, 4);
        draw_steam(&deck);
        ASSERT_NE(deck.catapults[0].steam, nullptr);
        // On the first pass first is null. On the second it holds the released emitter, which must
        // not be handed out again at once.
        EXPECT_NE(deck.catapults[0].steam, first) << launch;
        first = deck.catapults[0].steam;
        EXPECT_EQ(first->type, emitter_steam);
        deck.aircraft[4].deck_y = 133632;
        // 82688 is 133632 - 50944, so the world position moves as far as the deck position.
        d->position.y += 82688;
        draw_steam(&deck);
        EXPECT_EQ(draw_the_steam_on_one, 0) << "past the stop line";
        EXPECT_EQ(first->type, emitter_free);
    }
    EXPECT_EQ(short_sound_effects_played - sounds, 2);
}

TEST_F(steam, a_channel_whose_aircraft_has_gone_switches_off)
{
    start_catapult_steam(1, 9);     // an empty slot
    draw_steam(&deck);
    // One draw is enough to switch the channel off, and the first-time flag stays ready for a
    // later launch.
    EXPECT_EQ(draw_the_steam_on_two, 0);
    EXPECT_EQ(first_time_thru_two, 1);
}

namespace {

// The limits start inverted, so the first red pixel replaces all four. With no red pixel they stay
// inverted, and count has to be checked first.
struct red_box {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

red_box banner_on_back_buffer()
{
    red_box box;
    std::vector<uint16_t> pixels;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(platform::copy_surface(platform::surface_id::back, pixels, w, h));
    const uint16_t red = GetRGBColour(255, 0, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (pixels[static_cast<size_t>(y) * w + x] == red) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    return box;
}

} // namespace

TEST(accident_banner, is_centred_in_red_in_each_language_and_only_for_a_deck_start)
{
    test_support::set_up_display();
    create_conv_table();
    UsePrimaryCols();
    test_support::raster_screen own(16, 16);
    cockpit_screen_w = 640;
    cockpit_screen_h = 480;
    const int32_t saved_language = product_language;
    struct { int32_t language; const char* text; } cases[] = {
        {1, "ACCIDENT ON CARRIER DECK, MISSION ABORTED"},
        {3, "MISSION INTERROMPUE, ACCIDENT SUR PONT D'ENVOL"},
        {4, "UNFALL AUF TRAGERDECK, EINSATZ ABGEBROCHEN"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.language);
        product_language = c.language;
        EXPECT_STREQ(get_locale_string(3), c.text);
        carrier_accident = 1;
        for (int32_t prevented : {1, 0}) {
            // The buffer is wiped so that red left by the pass before is not counted.
            platform::fill_surface(platform::surface_id::back, nullptr, 0);
            special_prevention_flag = prevented;
            display_carrier_accident_graphics();
            const red_box box = banner_on_back_buffer();
            if (prevented) {
                EXPECT_EQ(box.count, 0) << "no banner when the player did not start on the deck";
                continue;
            }
            ASSERT_GT(box.count, 0);
            // Width and height are measured in the current font, so the banner's font must be
            // selected first.
            set_text_font(&rgb_5x9);
            const int32_t width = get_text_string_width(c.text);
            // This gives y = 108 - height / 2, and a text 200 wide would span x from 220 to 420.
            const int32_t x = 640 / 2 - width / 2, y = 480 / 4 - get_text_character_height() / 2 - 12;
            EXPECT_GE(box.left, x);
            EXPECT_LE(box.right, x + width);
            EXPECT_NEAR((box.left + box.right) / 2, 320, 4) << "centred";
            EXPECT_GE(box.top, y);
            EXPECT_LE(box.bottom, y + get_text_character_height());
            if (c.language == 1)
                test_support::save_surface_png(platform::surface_id::back, "carrier_accident_banner");
        }
    }
    carrier_accident = 0;
    special_prevention_flag = 0;
    product_language = saved_language;
}
