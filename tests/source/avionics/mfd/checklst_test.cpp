// tests/source/avionics/mfd/checklst_test.cpp
// The fuel, engine, checklist and spin-recovery pages on a 140-pixel DDI, and the checklist and
// spin monitors stepped by hand.
#include "source/avionics/mfd/checklst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;
namespace ts = test_support;

namespace {

// A text and the window point it is printed at, in the page's units before mfd_units is applied.
struct page_text {
    std::string text;
    double x, y;
};

// Draws pages into the fixture's screen and compares them with text printed separately, so the
// expected pixels come from the font itself and no stored picture is needed.
struct checklist_pages : mfd_test::mfd_page {
    void SetUp() override
    {
        mfd_page::SetUp();
        initialise_generic_menu_mfds();
        hud_flash_25_value = 0;
    }
    void TearDown() override
    {
        // The pages read their values from globals. Clearing them and resetting both monitors
        // keeps one test's readings and recovery state out of the next.
        cockpit_display_values = {};
        std::memset(mfd_display_values, 0, sizeof mfd_display_values);
        model_total_weight = 0;
        hud_flash_25_value = 0;
        initialise_mfd_checklist();
        initialise_mfd_spin_recovery();
    }

    // The pixels of the text printed alone at the window place.
    ts::point_list alone(const text_font* font, double x, double y, const std::string& text)
    {
        // The points are copied out before the inner block ends, because the blank screen exists
        // only inside it.
        ts::point_list p;
        {
            ts::raster_screen blank{mfd_test::ddi_size, mfd_test::ddi_size};
            // Window, font and colour are drawing state and not arguments of the print call, so
            // they are set after the blank screen is in place. White on a blank screen makes the
            // changed pixels exactly the glyphs.
            set_mfd_window(viewport);
            set_text_font(font);
            set_text_colour(0xFFFF);
            print_mfd_text(mfd_units(x), mfd_units(y), text.c_str());
            p = blank.changed();
        }
        // The fixture's screen is made active again, since later page drawing goes to whichever
        // screen is active.
        set_active_screen(screen.screen);
        return p;
    }
    // The page shows the text in the colour at its place, give or take a pixel.
    bool shows(const text_font* font, const page_text& t, uint16_t colour)
    {
        // Only the pixels of the glyphs are compared and not those around them. A call with the
        // background colour therefore asks that the text is not visible at that place.
        const ts::point_list p = alone(font, t.x, t.y, t.text);
        // A text that leaves no pixel would match anywhere, so it counts as not shown.
        if (p.empty())
            return false;
        // Nine shifts are tried, and the whole text must match under the same one. Letters that
        // are off by different amounts don't pass.
        for (int32_t dy = -1; dy <= 1; dy++)
            for (int32_t dx = -1; dx <= 1; dx++) {
                bool all = true;
                for (auto [x, y] : p) {
                    const int32_t sx = x + dx, sy = y + dy;
                    // A pixel shifted off the screen counts as a mismatch, so text cut by the edge
                    // fails and no read goes outside the screen memory.
                    if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height || screen.at(sx, sy) != colour) {
                        all = false;
                        break;
                    }
                }
                if (all)
                    return true;
            }
        return false;
    }
    // Some pixel within one of the window point has the colour.
    bool lit_near(double x, double y, uint16_t colour)
    {
        int32_t sx = 0, sy = 0;
        // The transform uses the current window, which a page may have changed while drawing, so
        // it is set again before the point is converted.
        set_mfd_window(viewport);
        transform_2d_point(mfd_units(x), mfd_units(y), &sx, &sy);
        for (int32_t dy = -1; dy <= 1; dy++)
            for (int32_t dx = -1; dx <= 1; dx++) {
                // The 3 x 3 block around the point absorbs rounding of a line's end. The bounds
                // are tested first because a point at the edge has neighbours off the screen.
                const int32_t px = sx + dx, py = sy + dy;
                if (px >= 0 && py >= 0 && px < screen.width && py < screen.height && screen.at(px, py) == colour)
                    return true;
            }
        return false;
    }
    // Defined further down, after the readings it copies.
    static void set_engines_warm();
    int32_t count(uint16_t colour)
    {
        int32_t n = 0;
        for (uint16_t p : screen.memory)
            n += p == colour;
        return n;
    }
};

} // namespace

// ---- FUEL -----------------------------------------------------------------------------------------

TEST_F(checklist_pages, fuel_page_prints_every_label_and_value_in_its_box)
{
    // The fractions are chosen to show rounding to the nearest pound, with an exact half going to
    // the even number: 9876.5 prints as 9876, 555.5 as 556 and 12345.6 as 12346.
    cockpit_display_record& v = cockpit_display_values;
    v.total_fuel = 12345.6;
    v.bingo_fuel_level = 2000.4;
    v.internal_fuel = 9876.5;
    const double tanks[9] = {1111.2, 2222.7, 333.3, 4444.4, 555.5, 666.6, 77.7, 888.8, 9.4};
    for (int32_t i = 0; i < 9; i++)
        v.tank_fuel[i] = tanks[i];
    mfd_fuel_sys(viewport, 0);
    mfd_test::save_tripled_png(screen, "checklst_fuel");

    // The nine tanks run in array order from TK 1 to R EXT. The three external tanks print a bare
    // number, while the internal ones carry EST.
    const page_text texts[] = {
        {"FUEL SYSTEM", -4.8, 14.4}, {"TOTAL", -13.6, 10.4},     {"12346", -13.6, 8.8},
        {"BINGO", 8.0, 11.2},        {"2000", 8.0, 9.6},         {"INTERNAL", 7.52, 6.4},
        {"9876 EST", 7.52, 4.8},     {"TK 1", -4.8, 9.6},        {"1111 EST", -4.0, 7.52},
        {"L FD", -4.8, 5.28},        {"2223 EST", -4.0, 3.2},    {"R FD", -4.8, 0.8},
        {"333 EST", -4.0, -1.28},    {"TK 4", -4.8, -3.52},      {"4444 EST", -4.0, -5.6},
        {"L WG", -15.2, 5.28},       {"556 EST", -14.56, 3.2},   {"R WG", 8.0, 0.8},
        {"667 EST", 8.8, -1.28},     {"L EXT", -10.4, -8.0},     {"78", -9.6, -10.08},
        {"C EXT", -2.4, -8.0},       {"889", -1.76, -10.08},     {"R EXT", 5.6, -8.0},
        {"9", 6.4, -10.08},
    };
    for (const page_text& t : texts)
        EXPECT_TRUE(shows(&rgb_3x5, t, COL_MFD_G13)) << t.text;

    // The boxes' corners and the pipes' ends.
    const double corners[][2] = {
        {-4.8, 6.08},  {4.8, 8.0},     {-4.8, 1.76},  {4.8, 3.68},  {-4.8, -0.8},   {4.8, -2.56},
        {-4.8, -5.12}, {4.8, -7.04},   {-15.2, 1.76}, {-8.0, 3.68}, {8.0, -0.8},    {15.2, -2.56},
        {-10.4, -9.6}, {-5.6, -11.52}, {-2.4, -9.6},  {2.4, -11.52}, {5.6, -9.6},   {10.4, -11.52},
        {0.0, 5.0},    {-6.4, 2.72},   {0.0, -3.8},   {6.4, -1.76},
    };
    // The first eighteen points are two opposite corners of each of the nine tank boxes, and the
    // last four are on the pipes. One pixel of tolerance covers the rounding from units to pixels.
    for (const auto& c : corners)
        EXPECT_TRUE(lit_near(c[0], c[1], COL_MFD_G13)) << c[0] << ", " << c[1];
    EXPECT_GT(count(COL_MFD_Y13), 0) << "the MENU key";
}

TEST_F(checklist_pages, fuel_and_engine_pages_carry_no_menu_key_on_the_up_front_control)
{
    // Both pages get plausible readings, so the count of green pixels includes values as well as
    // labels.
    set_engines_warm();
    cockpit_display_values.total_fuel = 14500;
    const struct {
        void (*page)(const mfd_viewport&, int32_t);
        const char* name;
    } pages[] = {{mfd_fuel_sys, "checklst_ufc_fuel"}, {mfd_eng_monitor, "checklst_ufc_engine"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        // The up-front control's small display, in its own colours.
        calculate_mfd_colours(2);
        // On the second round the screen still holds the yellow key drawn at the end of the first,
        // which would spoil the zero count below.
        screen.fill(0);
        // The second argument tells the page which display it is drawn for: 4 leaves the MENU key
        // out, while 1, used below, draws it.
        p.page(viewport, 4);
        mfd_test::save_tripled_png(screen, p.name);
        EXPECT_EQ(count(COL_MFD_Y13), 0);
        EXPECT_GT(count(COL_MFD_G13), 100);
        calculate_mfd_colours(1);
        screen.fill(0);
        p.page(viewport, 1);
        EXPECT_GT(count(COL_MFD_Y13), 0);
    }
}

// ---- ENG ------------------------------------------------------------------------------------------

namespace {

// The readings of one engine, in the index order of mfd_display_values.
struct engine_readings {
    double values[mfd_readings];
};

void set_engines(const engine_readings& left, const engine_readings& right)
{
    // Both engines share one array: the left has the first mfd_readings entries and the right the
    // same number after them.
    for (int32_t i = 0; i < mfd_readings; i++) {
        mfd_display_values[i] = left.values[i];
        mfd_display_values[mfd_readings + i] = right.values[i];
    }
}

// inlet, N1, N2, EGT, FF, nozzle, oil, thrust, vibration, fuel temperature
const engine_readings warm_left{{15.7, 88.9, 92.2, 951.0, 7654.3, 45.5, 181.0, 99.9, 1.234, 30.2}};
// The pairs straddle the red limits. EGT is 951.0 on the left and 951.5 on the right, oil pressure
// 181 and 180, so each limit is seen once in red and once in green.
const engine_readings warm_right{{16.2, 87.1, 91.0, 951.5, 654.0, 3.0, 180.0, 100.0, 0.5, 31.9}};

} // namespace

void checklist_pages::set_engines_warm()
{
    // Lets tests that only need sensible engine values avoid naming the two records.
    set_engines(warm_left, warm_right);
}

TEST_F(checklist_pages, engine_page_prints_both_engines_with_red_limits)
{
    // Readings are cut and not rounded: 15.7 prints as 015 and 99.9 as 099. Vibration alone keeps
    // two decimals, so 1.234 prints as 1.23.
    set_engines(warm_left, warm_right);
    mfd_eng_monitor(viewport, 0);
    mfd_test::save_tripled_png(screen, "checklst_engine");

    // The right EGT of 951.5 prints the same 0951 as the left but in red, so the limit is applied
    // to the full reading and not to the printed number.
    const uint16_t green = COL_MFD_G13, red = COL_MFD_R15;
    const struct {
        page_text t;
        uint16_t colour;
    } cases[] = {
        {{"LEFT", -11.2, 14.4}, green},        {{"RIGHT", 8.48, 14.4}, green},
        {{"  015", -12.0, 12.0}, green},       {{"INLET TEMP", -4.8, 12.0}, green},  {{"  016", 8.48, 12.0}, green},
        {{"  088", -12.0, 9.6}, green},        {{"N1 RPM", -2.88, 9.6}, green},      {{"  087", 8.48, 9.6}, green},
        {{"  092", -12.0, 7.2}, green},        {{"N2 RPM", -2.88, 7.2}, green},      {{"  091", 8.48, 7.2}, green},
        // EGT: 951 is the last green reading.
        {{" 0951", -12.0, 4.8}, green},        {{"EGT", -1.28, 4.8}, green},         {{" 0951", 8.48, 4.8}, red},
        {{"07654", -12.0, 2.4}, green},        {{"FF", -0.8, 2.4}, green},           {{"00654", 8.48, 2.4}, green},
        {{"  045", -12.0, 0.0}, green},        {{"NOZ POS", -3.2, 0.0}, green},      {{"  003", 8.48, 0.0}, green},
        // Oil pressure: red above 180.
        {{"  181", -12.0, -2.4}, red},         {{"OIL PRESS", -4.0, -2.4}, green},   {{"  180", 8.48, -2.4}, green},
        {{"  099", -12.0, -4.8}, green},       {{"THRUST", -2.88, -4.8}, green},     {{"  100", 8.48, -4.8}, green},
        {{" 1.23", -12.0, -7.2}, green},       {{"VIB", -1.28, -7.2}, green},        {{" 0.50", 8.48, -7.2}, green},
        {{"  030", -12.0, -9.6}, green},       {{"FUEL TEMP", -4.0, -9.6}, green},   {{"  031", 8.48, -9.6}, green},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shows(&rgb_3x5, c.t, c.colour)) << c.t.text << " at " << c.t.x << ", " << c.t.y;
}

TEST_F(checklist_pages, engine_page_temperatures_below_zero_and_off_the_scale)
{
    // The left engine decides the format of the row for both sides. With -20.0 on the left the
    // right side also reads XXX although it is at 12.0, while with -19.5 on the left a right
    // reading of -40 is still printed as a number.
    const struct {
        double left_inlet, right_inlet, left_fuel, right_fuel;
        std::vector<page_text> green, red;
    } cases[] = {
        // A left inlet below 0 gives two digits on both sides, a left fuel temperature below 0
        // the same for that row.
        {-5.0, 12.0, -3.0, 7.0,
         {{"  -05", -12.0, 12.0}, {"   12", 8.48, 12.0}, {"  -03", -12.0, -9.6}, {"   07", 8.48, -9.6},
          {"FUEL TEMP", -4.0, -9.6}},
         {}},
        // At -20 or colder the gauges read off the scale and the label moves.
        {5.0, 5.0, -20.0, 12.0, {{"  005", -12.0, 12.0}, {"FUEL TEMP", -2.4, -9.6}},
         {{"  XXX", -12.0, -9.6}, {"  XXX", 8.48, -9.6}}},
        {5.0, 5.0, -19.5, -40.0, {{"  -19", -12.0, -9.6}, {"  -40", 8.48, -9.6}, {"FUEL TEMP", -4.0, -9.6}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left_fuel);
        // The other rows keep their warm values, so only the two temperature rows differ from case
        // to case.
        engine_readings left = warm_left, right = warm_right;
        left.values[mfd_inlet_temperature] = c.left_inlet;
        right.values[mfd_inlet_temperature] = c.right_inlet;
        left.values[mfd_fuel_temperature] = c.left_fuel;
        right.values[mfd_fuel_temperature] = c.right_fuel;
        set_engines(left, right);
        screen.fill(0);
        mfd_eng_monitor(viewport, 0);
        for (const page_text& t : c.green)
            EXPECT_TRUE(shows(&rgb_3x5, t, COL_MFD_G13)) << t.text << " at " << t.x;
        for (const page_text& t : c.red)
            EXPECT_TRUE(shows(&rgb_3x5, t, COL_MFD_R15)) << t.text << " at " << t.x;
    }
}

// ---- CHK page --------------------------------------------------------------------------------------

namespace {

// Entry i here belongs to entry i of landing_flags, and the page test pairs them by index, so the
// two lists must be changed together.
const page_text landing_texts[] = {
    {"WHEELS", -10.286, 11.429},   {"FLAPS", -10.286, 10.057},   {"HOOK", -10.286, 8.686},
    {"ANTI SKID", -10.286, 7.314}, {"HARNESS", -10.286, 5.943},  {"DISPENSER", -10.286, 4.571},
    {"EJECT SEL", -10.286, 3.2},   {"A/C WT", -10.286, -1.371},
};
// The monitor tests also use this order: their vectors of expected steps are indexed by it, with
// the weight item last at 7.
int32_t* const landing_flags[] = {&mfd_landing_wheels_chk,  &mfd_landing_flaps_chk,     &mfd_landing_hook_chk,
                                  &mfd_landing_antiskid_chk, &mfd_landing_harness_chk, &mfd_landing_dispenser_chk,
                                  &mfd_landing_eject_chk,   &mfd_landing_weight_chk};
// Paired by index with takeoff_flags in the same way.
const page_text takeoff_texts[] = {
    {"CONTROLS", 3.429, 11.429}, {"WINGS", 3.429, 10.057},  {"TRIM", 3.429, 8.686},       {"FLAPS", 3.429, 7.314},
    {"HOOK", 3.429, 5.943},      {"HARNESS", 3.429, 4.571}, {"WARN LITES", 3.429, 3.2},   {"NWS LD", 3.429, 1.829},
    {"SEAT ARM", 3.429, 0.457},  {"EJECT SEL", 3.429, -1.371},
};
// The eject item is last, at index 9, where the seat fault test picks it out.
int32_t* const takeoff_flags[] = {&mfd_takeoff_controls_chk, &mfd_takeoff_wings_chk,   &mfd_takeoff_trim_chk,
                                  &mfd_takeoff_flaps_chk,    &mfd_takeoff_hook_chk,    &mfd_takeoff_harness_chk,
                                  &mfd_takeoff_wlites_chk,   &mfd_takeoff_nws_chk,     &mfd_takeoff_seatarm_chk,
                                  &mfd_takeoff_eject_chk};

} // namespace

TEST_F(checklist_pages, checklist_page_shows_done_items_green_and_open_ones_blinking_red)
{
    // Every other item open.
    for (size_t i = 0; i < 8; i++)
        *landing_flags[i] = i % 2;
    // The landing list has its odd items done and the take-off list its even ones, so neighbouring
    // lines differ in colour. A page reading the wrong flag would show up. The weight item, index
    // 7, is among those done.
    for (size_t i = 0; i < 10; i++)
        *takeoff_flags[i] = (i + 1) % 2;
    // The page cuts the weight down to whole hundreds, so 31987.6 must print as 31900 and not
    // 32000.
    model_total_weight = 31987.6;
    for (int32_t flash : {0, 1}) {
        SCOPED_TRACE(flash);
        hud_flash_25_value = flash;
        // The first pass leaves red text behind, which would still be there when the second
        // expects the open items to be dark.
        screen.fill(0);
        mfd_checklist(viewport, 0);
        if (!flash)
            mfd_test::save_tripled_png(screen, "checklst_checklist");
        // In the dark half of the blink an open item must leave the background colour at its
        // place. Done items stay green in both halves.
        const uint16_t open = flash ? mfd_background_colour() : COL_MFD_R13;
        EXPECT_TRUE(shows(&rgb_3x5, {"LAND", -11.429, 12.8}, COL_MFD_G13));
        EXPECT_TRUE(shows(&rgb_3x5, {"T.O.", 2.286, 12.8}, COL_MFD_G13));
        for (size_t i = 0; i < 8; i++)
            EXPECT_TRUE(shows(&rgb_3x5, landing_texts[i], *landing_flags[i] ? COL_MFD_G13 : open)) << landing_texts[i].text;
        for (size_t i = 0; i < 10; i++)
            EXPECT_TRUE(shows(&rgb_3x5, takeoff_texts[i], *takeoff_flags[i] ? COL_MFD_G13 : open)) << takeoff_texts[i].text;
        // The weight in whole hundreds, in the weight item's colour.
        EXPECT_TRUE(shows(&rgb_3x5, {"31900", -3.429, -1.371}, COL_MFD_G13));
    }
    // With the flag cleared the figure must turn red together with its label, which shows that
    // both take their colour from the same item.
    mfd_landing_weight_chk = 0;
    hud_flash_25_value = 0;
    screen.fill(0);
    mfd_checklist(viewport, 0);
    EXPECT_TRUE(shows(&rgb_3x5, {"31900", -3.429, -1.371}, COL_MFD_R13));
    EXPECT_GT(count(COL_MFD_Y13), 0) << "the MENU key";
}

// ---- Checklist monitor -----------------------------------------------------------------------------

namespace {

// Steps the monitor without drawing anything, so it needs no screen. The player and the waypoint
// are members because the globals point to them while a test runs.
struct checklist_monitor : testing::Test {
    drone_record player{};
    waypoint_record waypoint{};

    void SetUp() override
    {
        // The monitor finds the waypoint through user_drone, so the pointer must be valid before
        // the first step.
        user_drone = &player;
        player.current_waypoint = nullptr;
        std::memset(&skarn_faults, 0, sizeof skarn_faults);
        model.ground.on_ground = 0;
        model.engine.engines[0].running = model.engine.engines[1].running = 1;
        model.mass.payload_weight = 0;
        skarn_landed = 0;
        // High in the air with no waypoint, neither list has a reason to start. Each test then
        // adds only the condition it is about.
        model_radar_altitude = 10000;
        uc_state = 0;
        arrestor_hook_state = 0;
        flaps_state = 0;
        carrier_landing_weight_warning_on = field_landing_weight_warning_on = 0;
        // A step of 1/16 s is exact in binary, so the timers add up without rounding and the step
        // at which an item turns green can be worked out.
        frame_time = 0.0625;
        // Clears timers, completion marks and flags. A sequence runs once until this is called, so
        // without it a later test would find its list already finished.
        initialise_mfd_checklist();
    }
    void TearDown() override
    {
        // The player record is destroyed with the fixture, and the global must not keep pointing
        // at it.
        user_drone = nullptr;
        std::memset(&skarn_faults, 0, sizeof skarn_faults);
        model.ground.on_ground = 0;
        model_radar_altitude = 0;
        uc_state = arrestor_hook_state = flaps_state = 0;
        frame_time = 0;
        initialise_mfd_checklist();
    }
    void approach(int32_t type)
    {
        waypoint.type = type;
        player.current_waypoint = &waypoint;
        // 400 ft lies under the 500 ft from which the landing items are asked for. Together with a
        // landing waypoint it starts the landing sequence on the next step.
        model_radar_altitude = 400;
    }
    static int32_t all_done()
    {
        // The flags hold 0 or 1, so a single open item among the eighteen turns the result to 0.
        int32_t all = 1;
        for (int32_t* f : landing_flags)
            all &= *f;
        for (int32_t* f : takeoff_flags)
            all &= *f;
        return all;
    }
    // The steps (of 1/16 s) after which each flag first reads done, -1 never, in n steps.
    static std::vector<int32_t> green_steps(int32_t* const* flags, size_t count, int32_t steps)
    {
        std::vector<int32_t> first(count, -1);
        for (int32_t s = 1; s <= steps; s++) {
            monitor_mfd_checklist();
            for (size_t i = 0; i < count; i++) {
                // An item that opens again loses its earlier step. The result is therefore the
                // step from which it stayed done until the end, or -1 if it is open at the last
                // step.
                if (!*flags[i])
                    first[i] = -1;
                else if (first[i] < 0)
                    first[i] = s;
            }
        }
        return first;
    }
};

} // namespace

TEST_F(checklist_monitor, a_flight_starting_in_the_air_shows_every_item_done)
{
    // 200 steps are 12.5 s, longer than the whole take-off sequence, so a timer wrongly started in
    // the air would show.
    for (int32_t s = 0; s < 200; s++)
        monitor_mfd_checklist();
    EXPECT_TRUE(all_done());
    EXPECT_EQ(takeoff_mfd_chk_timer, 0.0f);
    EXPECT_EQ(landing_mfd_chk_timer, 0.0f);
}

TEST_F(checklist_monitor, take_off_items_turn_green_one_by_one_on_the_ground)
{
    model.ground.on_ground = 1;
    flaps_state = 1;
    // controls 2.2, wings 2.0, trim 1.6, flaps, hook, harness 2.3, lights 0.5, nws 2.7, seat 7.0,
    // eject 3.8 s: the first step of 1/16 s at or past each time.
    auto s = [](double t) { return static_cast<int32_t>(std::ceil(t * 16)); };
    // Flaps and hook have no time of their own. With flaps_state at 1 and the hook at 0 they
    // already read done at the first step.
    const std::vector<int32_t> want = {s(2.2), s(2.0), s(1.6), 1, 1, s(2.3), s(0.5), s(2.7), s(7.0), s(3.8)};
    // 170 steps are a little over 10.6 s, past the end of the sequence, so the completion mark can
    // be checked straight after.
    EXPECT_EQ(green_steps(takeoff_flags, 10, 170), want);
    EXPECT_EQ(takeoff_mfd_chk_complete, 1);
    EXPECT_EQ(takeoff_mfd_chk_timer_on, 0);

    // The sequence runs once a flight; the hook and flaps still follow the aircraft.
    arrestor_hook_state = 2;
    flaps_state = 0;
    // The aircraft is still on the ground with its engines running, the very conditions that
    // started the sequence, yet the timer must stay off because the list is complete.
    monitor_mfd_checklist();
    EXPECT_EQ(takeoff_mfd_chk_timer_on, 0);
    EXPECT_EQ(mfd_takeoff_seatarm_chk, 1);
    EXPECT_EQ(mfd_takeoff_hook_chk, 0);
    EXPECT_EQ(mfd_takeoff_flaps_chk, 0);
}

TEST_F(checklist_monitor, without_engines_or_after_landing_the_take_off_list_does_not_start)
{
    model.ground.on_ground = 1;
    // One stopped engine is enough to hold the sequence back.
    model.engine.engines[1].running = 0;
    monitor_mfd_checklist();
    EXPECT_EQ(takeoff_mfd_chk_timer_on, 0);
    model.engine.engines[1].running = 1;
    // With both engines running again only the landed mark is left to prevent the start, as on the
    // roll-out after a flight.
    skarn_landed = 1;
    monitor_mfd_checklist();
    EXPECT_EQ(takeoff_mfd_chk_timer_on, 0);
    // A list that hasn't started shows its items done and not open.
    EXPECT_TRUE(all_done());
}

TEST_F(checklist_monitor, the_seat_fault_keeps_both_eject_items_open)
{
    set_skarn_fault_bit(fault_ejection_seat, 1);
    // Fixes where the fault number lands in the packed bits: the fourth byte, bit 3.
    EXPECT_EQ(skarn_faults.bits[3], 0x08);
    model.ground.on_ground = 1;
    flaps_state = 1;
    // 200 steps are 12.5 s, well past the 3.8 s at which the item would turn green, so -1 means
    // that the fault held it open and not that time ran out.
    EXPECT_EQ(green_steps(&takeoff_flags[9], 1, 200)[0], -1);
    model.ground.on_ground = 0;
    // The same fault is then checked on an approach, with gear and flaps set for landing so that
    // only the eject item is in question.
    approach(waypoint_landing);
    uc_state = 3;
    flaps_state = 2;
    int32_t* eject = &mfd_landing_eject_chk;
    // green_steps takes an array of flag pointers, and the address of one pointer serves as an
    // array of length one.
    EXPECT_EQ(green_steps(&eject, 1, 200)[0], -1);
}

TEST_F(checklist_monitor, landing_items_turn_green_in_their_order_and_the_state_items_follow_the_aircraft)
{
    approach(waypoint_carrier_landing);
    // Gear, hook and flaps are each one position short of what a carrier landing wants, so these
    // three items stay open for as long as the state stays like this.
    uc_state = 2;
    arrestor_hook_state = 1;
    flaps_state = 1;
    // wheels, flaps, hook stay open; anti-skid 5.4, harness 4.6, dispenser 2.1, eject 1.7 s:
    // the first step of 1/16 s past each time.
    auto s = [](double t) { return static_cast<int32_t>(std::floor(t * 16)) + 1; };
    const std::vector<int32_t> want = {-1, -1, -1, s(5.4), s(4.6), s(2.1), s(1.7), 1};
    // 120 steps are 7.5 s, enough for the slowest timed item. The weight item isn't timed and
    // reads done from the first step.
    EXPECT_EQ(green_steps(landing_flags, 8, 120), want);

    uc_state = 3;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_wheels_chk, 1);
    // The gear moved to 3 closes its own item only. Flaps and hook each wait for position 2,
    // although a take-off accepts the flaps at 1.
    EXPECT_EQ(mfd_landing_flaps_chk, 0);
    EXPECT_EQ(mfd_landing_hook_chk, 0);
    flaps_state = 2;
    arrestor_hook_state = 2;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_flaps_chk, 1);
    EXPECT_EQ(mfd_landing_hook_chk, 1);

    // Too heavy: the mass record's payload over 9000 lb, or either landing-weight caution.
    model.mass.payload_weight = 9000.5;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_weight_chk, 0);
    model.mass.payload_weight = 9000;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_weight_chk, 1);
    field_landing_weight_warning_on = 1;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_weight_chk, 0);
    field_landing_weight_warning_on = 0;

    // A field landing needs no hook; above 500 ft nothing is asked.
    arrestor_hook_state = 0;
    waypoint.type = waypoint_landing;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_hook_chk, 1);
    // Exactly 500 ft already counts as too high, so the wheels item reads done even though the
    // gear is set to up on the next line.
    model_radar_altitude = 500;
    uc_state = 0;
    monitor_mfd_checklist();
    EXPECT_EQ(mfd_landing_wheels_chk, 1);
}

TEST_F(checklist_monitor, the_landing_sequence_completes_after_100_seconds_and_never_restarts)
{
    approach(waypoint_landing);
    frame_time = 1.0;
    // 101 steps of one second take the timer just past 100 s. At 100 steps it would stand on the
    // limit itself.
    for (int32_t i = 0; i < 101; i++)
        monitor_mfd_checklist();
    EXPECT_EQ(landing_mfd_chk_complete, 1);
    EXPECT_EQ(landing_mfd_chk_timer_on, 0);
    EXPECT_GT(landing_mfd_chk_timer, 100.0f);
    // Climbing away and coming back down repeats the conditions of an approach, but the completion
    // mark keeps the timer off and the timed items green.
    model_radar_altitude = 10000;
    monitor_mfd_checklist();
    model_radar_altitude = 400;
    monitor_mfd_checklist();
    EXPECT_EQ(landing_mfd_chk_timer_on, 0);
    EXPECT_EQ(mfd_landing_antiskid_chk, 1);
    // Only this reset allows a second sequence, which then starts on the very next step because
    // the approach conditions still hold.
    initialise_mfd_checklist();
    monitor_mfd_checklist();
    EXPECT_EQ(landing_mfd_chk_timer_on, 1);
}

// ---- Spin recovery ---------------------------------------------------------------------------------

namespace {

// The model keeps true airspeed in feet per second and yaw rate in radians per second. 140 kt
// becomes about 236.3 ft/s, and 10 degrees a second about 0.1745.
constexpr double feet_per_second_per_knot = 1.0 / 0.5924170616113744;
constexpr double radians_per_degree = 1.0 / 57.29577951307855;

// Adds a flying state to the page fixture, so one test can step the monitor and then check what
// the spin page draws from it.
struct spin_recovery : checklist_pages {
    void SetUp() override
    {
        checklist_pages::SetUp();
        model.ground.on_ground = 0;
        model.state.p = 0;
        model_roll_input = 0;
        frame_time = 0.05;
        // -1 stands for no call made, so a row found here afterwards must have been set during the
        // test.
        last_random_pilot_row = -1;
        random_pilot_samples_played = 0;
        last_master_mode = 2;
        // The two sides start on different pages, which lets the tests see that each DDI gets its
        // own page back and that the sides aren't swapped.
        pilot_lhs_mfd_mode = mfd_page_stores;
        pilot_rhs_mfd_mode = mfd_page_radar;
        initialise_mfd_spin_recovery();
    }
    void TearDown() override
    {
        model.aero.true_airspeed = 0;
        model.state.r = model.state.p = 0;
        model_roll_input = 0;
        frame_time = 0;
        last_master_mode = 0;
        hud_mode = 0;
        // The base TearDown comes last and also resets the spin monitor, after the flying state
        // has been cleared.
        checklist_pages::TearDown();
    }
    static void fly(double knots, double yaw_degrees_per_second)
    {
        // One call is one 0.05 s step of the monitor at this speed and yaw rate. Calls repeated in
        // a loop let time pass.
        model.aero.true_airspeed = knots * feet_per_second_per_knot;
        model.state.r = yaw_degrees_per_second * radians_per_degree;
        monitor_mfd_spin_recovery();
    }
};

} // namespace

TEST_F(spin_recovery, slow_yaw_engages_the_recovery_that_opposes_it)
{
    // A positive yaw rate sets the right flag and a negative one the left. The cases bracket the
    // limits: 140 kt engages and just over 141 doesn't, and 9.81 degrees a second engages while
    // 9.7 doesn't.
    const struct {
        double knots, yaw;
        int32_t left, right;
    } cases[] = {
        {140.0, 10.0, 0, 1}, {140.0, -10.0, 1, 0}, {141.0 + 1e-6, 10.0, 0, 0}, {100.0, 9.7, 0, 0}, {60.0, -9.81, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knots << " kt, " << c.yaw << " deg/s");
        // An engaged recovery holds until the aircraft is fast and steady again, so without this
        // reset one case would carry over into the next.
        initialise_mfd_spin_recovery();
        fly(c.knots, c.yaw);
        EXPECT_EQ(engage_left_spin_recovery_mode, c.left);
        EXPECT_EQ(engage_right_spin_recovery_mode, c.right);
        EXPECT_EQ(disengage_spin_recovery_mode, !(c.left || c.right));
    }
    initialise_mfd_spin_recovery();
    model.ground.on_ground = 1;
    // This speed and yaw rate would engage in the air, so the ground contact alone must keep the
    // recovery out.
    fly(50.0, 20.0);
    EXPECT_EQ(disengage_spin_recovery_mode, 1) << "on the ground";
}

TEST_F(spin_recovery, entry_calls_saves_the_pages_and_shows_page_10_on_both_ddis)
{
    fly(120.0, 15.0);
    EXPECT_EQ(last_random_pilot_row, pilot_sample_spin_entry);
    EXPECT_EQ(random_pilot_samples_played, 1);
    // The old pages have to be saved before page 10 replaces them, otherwise the recovery would
    // have nothing to go back to.
    EXPECT_EQ(pre_spin_lhs_mfd_mode, mfd_page_stores);
    EXPECT_EQ(pre_spin_rhs_mfd_mode, mfd_page_radar);
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_spin_recovery);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_spin_recovery);

    // The spin goes on: no second call, the saved pages kept.
    pilot_rhs_mfd_mode = mfd_page_engine;
    fly(110.0, 20.0);
    EXPECT_EQ(random_pilot_samples_played, 1);
    EXPECT_EQ(pre_spin_rhs_mfd_mode, mfd_page_radar);

    screen.fill(0);
    mfd_spin_recovery(viewport, 0);
    EXPECT_EQ(count(COL_MFD_Y13), 0) << "no MENU key";
}

TEST_F(spin_recovery, engaged_shows_after_three_seconds_without_opposing_roll)
{
    fly(120.0, -15.0);
    // A positive roll rate with a negative roll input opposes it. 100 steps are 5 s, longer than
    // the 3 s needed, so a timer that ran regardless would already have shown ENGAGED.
    model.state.p = 0.5;
    model_roll_input = -0x40000000;     // against the roll
    for (int32_t i = 0; i < 100; i++)
        fly(120.0, -15.0);
    EXPECT_EQ(spin_mode_engage_annunciate, 0);
    EXPECT_EQ(engage_annun_timer, 0.0f);
    // Input and roll now have the same sign, and the timer starts from zero at this point.
    model_roll_input = 0x40000000;
    int32_t steps = 0;
    // The cap of 200 steps, or 10 s, ends the loop if the sign never appears, and the count check
    // below then fails.
    while (!spin_mode_engage_annunciate && steps < 200) {
        fly(120.0, -15.0);
        steps++;
    }
    // 3.0 s of 0.05 s steps in float, give or take one.
    EXPECT_NEAR(steps, 60, 1);
    model_roll_input = 0;
    fly(120.0, -15.0);
    EXPECT_EQ(spin_mode_engage_annunciate, 1) << "no roll input opposes nothing";
}

TEST_F(spin_recovery, recovery_needs_145_knots_and_under_5_degrees_a_second)
{
    fly(120.0, 12.0);
    // Each of these three steps misses one condition: 144 kt is too slow even with no yaw, and
    // 5.01 degrees a second is too much in either direction even at 150 kt.
    fly(144.0, 0.0);
    fly(150.0, 5.01);
    fly(150.0, -5.01);
    EXPECT_EQ(engage_right_spin_recovery_mode, 1) << "nothing released";
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_spin_recovery);

    // The small addition keeps the speed above 145 kt after the conversion to feet per second and
    // back, where rounding could drop it just below.
    fly(145.0 + 1e-6, -4.9);
    EXPECT_EQ(last_random_pilot_row, pilot_sample_spin_recovered);
    // The saved pages return in the same step that makes the call and clears both flags.
    EXPECT_EQ(pilot_lhs_mfd_mode, mfd_page_stores);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_radar);
    EXPECT_EQ(get_aircraft_master_mode(), 1);
    EXPECT_EQ(engage_right_spin_recovery_mode, 0);
    EXPECT_EQ(engage_left_spin_recovery_mode, 0);
    EXPECT_EQ(disengage_spin_recovery_mode, 1);
    EXPECT_EQ(spin_mode_engage_annunciate, 0);

    // Fast and steady with no recovery under way: no call.
    const int32_t played = random_pilot_samples_played;
    fly(300.0, 0.0);
    EXPECT_EQ(random_pilot_samples_played, played);
}

TEST_F(spin_recovery, page_shows_the_stick_direction_and_engaged)
{
    // The page tells the pilot where to push the stick, and that is against the yaw: a positive
    // rate, which sets the right flag, shows STICK LEFT and an arrow to the left.
    const struct {
        double yaw;
        const char* name;
        std::vector<page_text> texts;
        double arrow_tip_x;
    } cases[] = {
        {-15.0, "checklst_spin_right", {{"STICK", 2.971, 5.029}, {"RIGHT", 2.971, 1.829}}, 13.029},
        {15.0, "checklst_spin_left", {{"STICK", -9.143, 5.029}, {"LEFT", -8.457, 1.829}}, -13.029},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case yaws the other way and must engage afresh, without the flag and timer of
        // the first.
        initialise_mfd_spin_recovery();
        fly(120.0, c.yaw);
        // 70 steps are 3.5 s, past the 3 s after which ENGAGED appears. The roll input is zero, so
        // nothing holds the timer back.
        for (int32_t i = 0; i < 70; i++)
            fly(120.0, c.yaw);
        ASSERT_EQ(spin_mode_engage_annunciate, 1);
        screen.fill(0);
        mfd_spin_recovery(viewport, 1);
        mfd_test::save_tripled_png(screen, c.name);
        EXPECT_TRUE(shows(&rgb_5x9, {"SPIN", -5.943, 12.8}, COL_MFD_G13));
        EXPECT_TRUE(shows(&rgb_5x9, {"MODE", 0.914, 12.8}, COL_MFD_G13));
        EXPECT_TRUE(shows(&rgb_5x9, {"ENGAGED", -4.8, 10.286}, COL_MFD_G13));
        for (const page_text& t : c.texts)
            EXPECT_TRUE(shows(&rgb_5x9, t, COL_MFD_G13)) << t.text;
        EXPECT_TRUE(lit_near(c.arrow_tip_x, 1.143, COL_MFD_G13)) << "the arrow's tip";
        // The arrows mirror each other about the middle of the page, so the negated x is where the
        // tip of the opposite arrow would be.
        EXPECT_FALSE(lit_near(-c.arrow_tip_x, 1.143, COL_MFD_G13)) << "no arrow the other way";
    }
}

TEST_F(checklist_pages, readings_out_of_any_range_draw_clipped_without_fault)
{
    // The first two are far outside any integer type, NaN fails ordinary comparisons, and
    // 4294967296 is 2 to the 32nd, which becomes 0 if cut to 32 bits.
    const double wild[] = {1e300, -1e300, std::nan(""), 4294967296.0};
    for (double w : wild) {
        SCOPED_TRACE(w);
        cockpit_display_values.total_fuel = cockpit_display_values.bingo_fuel_level = w;
        for (double& t : cockpit_display_values.tank_fuel)
            t = w;
        for (double& v : mfd_display_values)
            v = w;
        model_total_weight = w;
        for (auto page : {mfd_fuel_sys, mfd_eng_monitor, mfd_checklist}) {
            screen.fill(0);
            page(viewport, 0);
            // What the values print as isn't checked. The labels alone give more than 50 green
            // pixels, so the test asks that the page finishes and still draws them.
            EXPECT_GT(count(COL_MFD_G13), 50);
        }
    }
}
