// tests/source/avionics/mfd/radarmfd_test.cpp
#include "source/avionics/mfd/radarmfd.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/direct3d/colour.h"

#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/viewmode.h"
#include "source/radar/aaradar.h"
#include "source/radar/radar.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;
using mfd_test::mfd_page;

namespace {

// Checks the symbols drawn around the radar picture and the colour ramp for radar targets. A test
// sets the global cockpit and radar state, then either compares returned values with a table of
// cases or draws into the test screen and counts the ink. Blinking is tested by drawing the same
// thing in both flash phases and comparing the counts. The radar_frame fixture first puts the
// shared globals into a known state, since the drawing code reads them directly.
constexpr int32_t ft = 256;
// Angles are 32-bit with a full turn of 2^32, so a degree is 4294967296 / 360 = 11930464.7,
// rounded up. Multiples up to 179 fit in an int32_t; 180 * degree would overflow.
constexpr int32_t degree = 11930465;

struct radar_frame : mfd_page {
    void SetUp() override
    {
        mfd_page::SetUp();
        cockpit_display_values = {};
        hud_altimeter_mode = 0;
        hud_flash_25_value = 1;
        hud_mode = 0;
        night_vision = 0;
        current_radar_status = radar_status_off;
        current_radar_mode = radar_mode_rws;
    }
    void TearDown() override
    {
        hud_flash_25_value = 0;
        current_radar_status = radar_status_off;
    }
    // Ink the readout draws with the flash phase given.
    template <typename Draw>
    int32_t ink_with_flash(int32_t flash, Draw&& draw)
    {
        // Clearing the screen and resetting the window makes two calls comparable, as ink left by
        // an earlier draw would otherwise be counted again. The flash value stays as passed after
        // the return.
        screen.fill(0);
        set_mfd_window(viewport);
        hud_flash_25_value = flash;
        draw();
        return ink();
    }
};

} // namespace

TEST_F(radar_frame, altitude_shows_radar_below_five_thousand_feet_and_barometric_above)
{
    // Mode 0 asks for the radar altitude, which is used up to and including 5000 ft; mode 1 forces
    // the barometric one with no suffix. The reading is rounded to tens: 1234 has remainder 4 and
    // gives 1230.
    struct {
        int32_t radar_ft, baro_ft, mode;
        int32_t feet, suffix;
    } cases[] = {
        {6000, 12000, 0, 12000, 'B'},   // radar selected but too high: barometric, blinking B
        {4000, 12000, 0, 4000, 'R'},
        {4000, 12000, 1, 12000, 0},     // barometric selected
        {1234, 9000, 0, 1230, 'R'},
        {1235, 9000, 0, 1240, 'R'},     // a remainder above 4 rounds up
        {5000, 9000, 0, 5000, 'R'},     // 5,000 ft itself is still radar
    };
    for (const auto& c : cases) {
        cockpit_display_values.radar_altitude = c.radar_ft * ft;
        cockpit_display_values.barometric_altitude = c.baro_ft * ft;
        hud_altimeter_mode = c.mode;
        const mfd_altitude_reading r = get_mfd_altitude_reading();
        EXPECT_EQ(r.feet, c.feet) << c.radar_ft;
        EXPECT_EQ(r.suffix, c.suffix) << c.radar_ft;
    }
}

TEST_F(radar_frame, barometric_suffix_blinks_and_radar_suffix_stays)
{
    cockpit_display_values.barometric_altitude = 12000 * ft;
    cockpit_display_values.radar_altitude = 6000 * ft;
    EXPECT_GT(ink_with_flash(1, [] { draw_mfd_altitude(); }), ink_with_flash(0, [] { draw_mfd_altitude(); }));
    cockpit_display_values.radar_altitude = 4000 * ft;
    EXPECT_EQ(ink_with_flash(1, [] { draw_mfd_altitude(); }), ink_with_flash(0, [] { draw_mfd_altitude(); }));
}

TEST_F(radar_frame, thousands_print_large_and_the_rest_small)
{
    // 1,234 ft: a large "1" beside a small "230" two pixels lower, then " R".
    cockpit_display_values.radar_altitude = 1234 * ft;
    draw_mfd_altitude();
    // The pixels are kept before the screen is cleared, then the same text is built by hand from a
    // fixed start. Sorting both lists makes the comparison independent of the drawing order.
    const auto drawn = test_support::sorted(screen.changed());
    screen.fill(0);
    set_mfd_window(viewport);
    set_2d_text_position(mfd_units(7.84), mfd_units(-12.16));
    set_text_font(&rgb_5x9);
    print_text_string(" 1");
    set_text_font(&rgb_3x5);
    text_y_position += 2;
    print_text_string("230 R");
    EXPECT_EQ(drawn, test_support::sorted(screen.changed()));
}

TEST_F(radar_frame, horizon_bar_follows_pitch_up_to_six_degrees_and_blinks_beyond)
{
    // Positions are 16.16 fixed point: 325058 is 4.96 units. Nose up lowers the bar by about 50681
    // per degree, so 3 degrees nose down raises it by 152043. Beyond 6 degrees it stays 304087
    // away and limited becomes 1.
    struct {
        double pitch;
        int32_t y;
        int32_t limited;
    } cases[] = {
        {0, 325058, 0},
        {5.9999, 325058 - 304087, 0},   // 4.64 below the symbol at 6 degrees nose up
        {10, 325058 - 304087, 1},
        {-3, 325058 + 152043, 0},
        {-10, 325058 + 304087, 1},
    };
    for (const auto& c : cases) {
        // Starts at a value that is neither 0 nor 1, so a call that failed to write the flag would
        // be noticed.
        int32_t limited = -1;
        const int32_t pitch = static_cast<int32_t>(c.pitch * degree);
        EXPECT_NEAR(mfd_radar_horizon_bar_y(pitch, &limited), c.y, 10) << c.pitch;
        EXPECT_EQ(limited, c.limited) << c.pitch;
    }
    cockpit_display_values.pitch = 10 * degree;
    const int32_t on = ink_with_flash(1, [] { draw_mfd_radar_horizon(0); });
    const int32_t off = ink_with_flash(0, [] { draw_mfd_radar_horizon(0); });
    EXPECT_GT(on, off) << "the bar blinks at its limit";
    EXPECT_GT(off, 0) << "the aircraft symbol stays";
    cockpit_display_values.pitch = 3 * degree;
    EXPECT_EQ(ink_with_flash(1, [] { draw_mfd_radar_horizon(0); }), ink_with_flash(0, [] { draw_mfd_radar_horizon(0); }));
    EXPECT_EQ(ink_with_flash(1, [] { draw_mfd_radar_horizon(1); }), 0) << "decluttered";
}

TEST(radar_target_colour, ramps_sixteen_levels_down_with_age)
{
    // The level is 16 minus the whole part of f * 16, held between 1 and 16. For 0.5625 that is 16
    // - 9 = 7; 1.0 would give 0 and is held at 1, and a negative age gives 16.
    struct {
        float f;
        int32_t level;
    } cases[] = {{-0.5f, 16}, {0.0f, 16}, {0.0624f, 16}, {0.0625f, 15}, {0.5f, 8}, {0.5624f, 8},
                 {0.5625f, 7}, {0.9374f, 2}, {0.9375f, 1}, {1.0f, 1}, {3.0f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(radar_target_colour_level(c.f), c.level) << c.f;
    calculate_mfd_colours(0);
    EXPECT_EQ(get_colour_for_radar_target(0.5f), COL_MFD_G8);
    EXPECT_EQ(get_colour_for_radar_target(0.99f), COL_MFD_G1);
    night_vision = 0;
    EXPECT_EQ(get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(0.0f),
              COL_MFD_Y16T);
    night_vision = 1;
    EXPECT_EQ(get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(0.0f),
              GetHLSColour(85.0f, 0.5f, 0.99f));
    night_vision = 0;
}

TEST_F(radar_frame, symbology_area_is_twenty_pixels_in_at_the_resolution)
{
    // The inset is 20 pixels times the multiplier on each side: at 1.6 it is 32, so a width of 224
    // becomes 224 - 64 = 160.
    struct {
        float multiplier;
        mfd_viewport in, out;
    } cases[] = {
        {1.0f, {367, 392, 140, 140}, {387, 412, 100, 100}},
        {1.6f, {0, 0, 224, 224}, {32, 32, 160, 160}},
        {1.25f, {10, 10, 175, 175}, {35, 35, 125, 125}},
    };
    for (const auto& c : cases) {
        cockpit_multiplier = c.multiplier;
        const mfd_viewport a = radar_symbology_area(c.in);
        EXPECT_EQ(a.x, c.out.x);
        EXPECT_EQ(a.y, c.out.y);
        EXPECT_EQ(a.width, c.out.width);
        EXPECT_EQ(a.height, c.out.height);
    }
    // The multiplier is a global that radar_frame does not reset itself, so 1.25 could reach later
    // tests.
    cockpit_multiplier = 1.0f;
}

TEST_F(radar_frame, status_block_and_mode_name_by_power)
{
    struct {
        int32_t status;
    } cases[] = {{radar_status_off}, {radar_status_standby}, {radar_status_switching_on}, {radar_status_warming_up},
                 {radar_status_operating}};
    // Holds the ink of the case before, so standby must directly follow off in the table.
    int32_t previous = -1;
    for (const auto& c : cases) {
        current_radar_status = c.status;
        const int32_t drawn = ink_with_flash(1, [] { draw_mfd_radar_status(); });
        EXPECT_GT(drawn, 0) << c.status;
        if (c.status == radar_status_standby) {
            EXPECT_EQ(drawn, previous) << "off and standby both show the cross";
        }
        previous = drawn;
    }
    // The mode name goes into the mode keys' labels; the ground modes print it.
    current_radar_status = radar_status_operating;
    current_radar_mode = radar_mode_tws;
    display_current_radar_mode();
    EXPECT_STREQ(mfd_aa_button_data[aa_manual_mode_key].label, "TWS");
    current_radar_mode = radar_mode_wacq;
    display_current_radar_mode();
    EXPECT_STREQ(mfd_aa_button_data[aa_auto_mode_key].label, "WACQ");
    current_radar_mode = radar_mode_sea;
    EXPECT_GT(ink_with_flash(1, [] { display_current_radar_mode(); }), 0);
    current_radar_status = radar_status_off;
    EXPECT_EQ(ink_with_flash(1, [] { display_current_radar_mode(); }), 0);
    current_radar_mode = radar_mode_rws;
    // The labels live in a global key table, so the names written above are replaced again for
    // later tests.
    std::strcpy(mfd_aa_button_data[aa_manual_mode_key].label, "RWS");
    std::strcpy(mfd_aa_button_data[aa_auto_mode_key].label, "BST");
}

TEST_F(radar_frame, elevation_symbol_blinks_at_the_end_of_its_scale)
{
    // 20 degrees lies on the scale and draws the same in both phases. 65 lies beyond it, so the
    // symbol vanishes completely in the off phase.
    EXPECT_EQ(ink_with_flash(0, [] { draw_antenna_elevation_symbol(20 * degree); }),
              ink_with_flash(1, [] { draw_antenna_elevation_symbol(20 * degree); }));
    EXPECT_EQ(ink_with_flash(0, [] { draw_antenna_elevation_symbol(65 * degree); }), 0);
    EXPECT_GT(ink_with_flash(1, [] { draw_antenna_elevation_symbol(65 * degree); }), 0);
    EXPECT_GT(ink_with_flash(1, [] { draw_antenna_elevation_symbol(-90 * degree); }), 0) << "no overflow";
}
