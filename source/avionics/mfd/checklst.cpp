// source/avionics/mfd/checklst.cpp
#include "source/avionics/mfd/checklst.h"

#include <cmath>
#include <cstdio>

#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/controls.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/models/approach.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "source/sound/speech.h"

namespace skarn {

// ---- Shared -------------------------------------------------------------------------------------

static void begin_page(const mfd_viewport& viewport, const text_font* font)
{
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);
    set_text_font(font);
}

static void print_at(double x, double y, const char* text)
{
    print_mfd_text(mfd_units(x), mfd_units(y), text);
}

static void line_at(double x1, double y1, double x2, double y2, uint16_t colour)
{
    draw_2d_rgb_line(mfd_units(x1), mfd_units(y1), mfd_units(x2), mfd_units(y2), colour);
}

static void box_at(double x1, double y1, double x2, double y2, uint16_t colour)
{
    line_at(x1, y1, x2, y1, colour);
    line_at(x2, y1, x2, y2, colour);
    line_at(x2, y2, x1, y2, colour);
    line_at(x1, y2, x1, y1, colour);
}

// ---- FUEL page ----------------------------------------------------------------------------------

namespace {

struct fuel_text {
    const char* label;
    double label_x, label_y;
    const char* format;
    double value_x, value_y;
};

} // namespace

// Total, bingo and internal, then tanks 1 to 9.
static const fuel_text fuel_texts[12] = {
    {"TOTAL", -13.6, 10.4, "%.0f", -13.6, 8.8},
    {"BINGO", 8.0, 11.2, "%.0f", 8.0, 9.6},
    {"INTERNAL", 7.52, 6.4, "%.0f EST", 7.52, 4.8},
    {"TK 1", -4.8, 9.6, "%.0f EST", -4.0, 7.52},
    {"L FD", -4.8, 5.28, "%.0f EST", -4.0, 3.2},
    {"R FD", -4.8, 0.8, "%.0f EST", -4.0, -1.28},
    {"TK 4", -4.8, -3.52, "%.0f EST", -4.0, -5.6},
    {"L WG", -15.2, 5.28, "%.0f EST", -14.56, 3.2},
    {"R WG", 8.0, 0.8, "%.0f EST", 8.8, -1.28},
    {"L EXT", -10.4, -8.0, "%.0f ", -9.6, -10.08},
    {"C EXT", -2.4, -8.0, "%.0f", -1.76, -10.08},
    {"R EXT", 5.6, -8.0, "%.0f", 6.4, -10.08},
};

// The outline around each tank's value: x1, y1, x2, y2.
static const double fuel_boxes[9][4] = {
    {-4.8, 6.08, 4.8, 8.0},       {-4.8, 1.76, 4.8, 3.68},       {-4.8, -0.8, 4.8, -2.56},
    {-4.8, -5.12, 4.8, -7.04},    {-15.2, 1.76, -8.0, 3.68},     {8.0, -0.8, 15.2, -2.56},
    {-10.4, -9.6, -5.6, -11.52},  {-2.4, -9.6, 2.4, -11.52},     {5.6, -9.6, 10.4, -11.52},
};

static const double fuel_pipes[4][4] = {
    {0.0, 6.08, 0.0, 3.68},
    {-8.0, 2.72, -4.8, 2.72},
    {0.0, -2.56, 0.0, -5.12},
    {4.8, -1.76, 8.0, -1.76},
};

void mfd_fuel_sys(const mfd_viewport& viewport, int32_t side)
{
    begin_page(viewport, &rgb_3x5);
    const uint16_t colour = COL_MFD_G13;
    set_text_colour(colour);
    print_at(-4.8, 14.4, "FUEL SYSTEM");

    const cockpit_display_record& v = cockpit_display_values;
    const double values[12] = {v.total_fuel,   v.bingo_fuel_level, v.internal_fuel, v.tank_fuel[0],
                               v.tank_fuel[1], v.tank_fuel[2],     v.tank_fuel[3],  v.tank_fuel[4],
                               v.tank_fuel[5], v.tank_fuel[6],     v.tank_fuel[7],  v.tank_fuel[8]};
    for (int32_t i = 0; i < 12; i++) {
        const fuel_text& t = fuel_texts[i];
        char text[48];
        std::snprintf(text, sizeof text, t.format, values[i]);
        print_at(t.label_x, t.label_y, t.label);
        print_at(t.value_x, t.value_y, text);
    }
    for (const auto& b : fuel_boxes)
        box_at(b[0], b[1], b[2], b[3], colour);
    for (const auto& p : fuel_pipes)
        line_at(p[0], p[1], p[2], p[3], colour);

    if (side != 4)
        overlay_generic_mfd_menu(viewport, side);
}

// ---- ENG page -----------------------------------------------------------------------------------

namespace {

enum eng_format : int32_t {
    eng_digits_3,       // "%5.3d"
    eng_digits_4,       // "%5.4d"
    eng_digits_5,       // "%5.5d"
    eng_fraction,       // "%5.2f"
    eng_temperature,    // "%5.3d", "%5.2d" for both engines while the left one reads below 0
};

struct eng_row {
    double y;
    const char* label;
    double label_x;
    int32_t reading;
    eng_format format;
    double red_above;   // a value above this is red; 0 never
};

} // namespace

static const eng_row eng_rows[9] = {
    {12.0, "INLET TEMP", -4.8, mfd_inlet_temperature, eng_temperature, 0},
    {9.6, "N1 RPM", -2.88, mfd_n1, eng_digits_3, 0},
    {7.2, "N2 RPM", -2.88, mfd_n2, eng_digits_3, 0},
    {4.8, "EGT", -1.28, mfd_egt, eng_digits_4, 951.0},
    {2.4, "FF", -0.8, mfd_fuel_flow, eng_digits_5, 0},
    {0.0, "NOZ POS", -3.2, mfd_nozzle, eng_digits_3, 0},
    {-2.4, "OIL PRESS", -4.0, mfd_oil_pressure, eng_digits_3, 180.0},
    {-4.8, "THRUST", -2.88, mfd_thrust, eng_digits_3, 0},
    {-7.2, "VIB", -1.28, mfd_vibration, eng_fraction, 0},
};

constexpr double eng_left_x = -12.0, eng_right_x = 8.48;
constexpr double eng_fuel_temperature_y = -9.6;

static void format_eng_value(char* text, size_t size, eng_format format, double value, double left_value)
{
    const int32_t whole = truncate_to_int32(value);
    switch (format) {
    case eng_digits_4: std::snprintf(text, size, "%5.4d", whole); break;
    case eng_digits_5: std::snprintf(text, size, "%5.5d", whole); break;
    case eng_fraction: std::snprintf(text, size, "%5.2f", value); break;
    case eng_temperature: std::snprintf(text, size, left_value < 0 ? "%5.2d" : "%5.3d", whole); break;
    case eng_digits_3:
    default: std::snprintf(text, size, "%5.3d", whole); break;
    }
}

// One engine's value of a row at x, red above the row's limit.
static void print_eng_value(double x, double y, eng_format format, double value, double left_value, double red_above)
{
    char text[48];
    format_eng_value(text, sizeof text, format, value, left_value);
    set_text_colour(red_above != 0 && value > red_above ? COL_MFD_R15 : COL_MFD_G13);
    print_at(x, y, text);
}

void mfd_eng_monitor(const mfd_viewport& viewport, int32_t side)
{
    begin_page(viewport, &rgb_3x5);
    set_text_colour(COL_MFD_G13);
    print_at(-11.2, 14.4, "LEFT");
    print_at(8.48, 14.4, "RIGHT");

    const double* left = &mfd_display_values[0];
    const double* right = &mfd_display_values[mfd_readings];
    for (const eng_row& r : eng_rows) {
        print_eng_value(eng_left_x, r.y, r.format, left[r.reading], left[r.reading], r.red_above);
        set_text_colour(COL_MFD_G13);
        print_at(r.label_x, r.y, r.label);
        print_eng_value(eng_right_x, r.y, r.format, right[r.reading], left[r.reading], r.red_above);
    }

    // The fuel temperature: at -20 or colder the gauge reads off its scale.
    const double left_fuel = left[mfd_fuel_temperature];
    if (left_fuel > -20.0) {
        print_eng_value(eng_left_x, eng_fuel_temperature_y, eng_temperature, left_fuel, left_fuel, 0);
        set_text_colour(COL_MFD_G13);
        print_at(-4.0, eng_fuel_temperature_y, "FUEL TEMP");
        print_eng_value(eng_right_x, eng_fuel_temperature_y, eng_temperature, right[mfd_fuel_temperature],
                        left_fuel, 0);
    } else {
        set_text_colour(COL_MFD_G13);
        print_at(-2.4, eng_fuel_temperature_y, "FUEL TEMP");
        set_text_colour(COL_MFD_R15);
        print_at(eng_left_x, eng_fuel_temperature_y, "  XXX");
        print_at(eng_right_x, eng_fuel_temperature_y, "  XXX");
    }

    if (side != 4)
        overlay_generic_mfd_menu(viewport, side);
}

// ---- Checklist ----------------------------------------------------------------------------------

int32_t mfd_takeoff_controls_chk, mfd_takeoff_wings_chk, mfd_takeoff_trim_chk, mfd_takeoff_flaps_chk,
    mfd_takeoff_hook_chk, mfd_takeoff_harness_chk, mfd_takeoff_wlites_chk, mfd_takeoff_nws_chk,
    mfd_takeoff_seatarm_chk, mfd_takeoff_eject_chk;
float takeoff_mfd_chk_timer;
int32_t takeoff_mfd_chk_timer_on, takeoff_mfd_chk_complete;
int32_t mfd_landing_wheels_chk, mfd_landing_flaps_chk, mfd_landing_hook_chk, mfd_landing_antiskid_chk,
    mfd_landing_harness_chk, mfd_landing_dispenser_chk, mfd_landing_eject_chk, mfd_landing_weight_chk;
float landing_mfd_chk_timer;
int32_t landing_mfd_chk_timer_on, landing_mfd_chk_complete;

#define CHECK_POS(x, y) {mfd_units(x), mfd_units(y)}

const mfd_check_position mfd_landing_check_pos[10] = {
    CHECK_POS(-11.429, 12.8),  CHECK_POS(-10.286, 11.429), CHECK_POS(-10.286, 10.057), CHECK_POS(-10.286, 8.686),
    CHECK_POS(-10.286, 7.314), CHECK_POS(-10.286, 5.943),  CHECK_POS(-10.286, 4.571),  CHECK_POS(-10.286, 3.2),
    CHECK_POS(-10.286, -1.371), CHECK_POS(-3.429, -1.371),
};

const mfd_check_position mfd_takeoff_check_pos[11] = {
    CHECK_POS(2.286, 12.8),   CHECK_POS(3.429, 11.429), CHECK_POS(3.429, 10.057), CHECK_POS(3.429, 8.686),
    CHECK_POS(3.429, 7.314),  CHECK_POS(3.429, 5.943),  CHECK_POS(3.429, 4.571),  CHECK_POS(3.429, 3.2),
    CHECK_POS(3.429, 1.829),  CHECK_POS(3.429, 0.457),  CHECK_POS(3.429, -1.371),
};

#undef CHECK_POS

void select_mfd_check_text_colour(int32_t done)
{
    if (done)
        set_text_colour(COL_MFD_G13);
    else
        set_text_colour(hud_flash_25_value ? mfd_background_colour() : COL_MFD_R13);
}

// Prints a list: its title in green, then each item in the colour of its flag.
static void print_check_list(const mfd_check_position* pos, const char* title, const char* const* items,
                             const int32_t* const* done, int32_t count)
{
    set_text_colour(COL_MFD_G13);
    print_mfd_text(pos[0].x, pos[0].y, title);
    for (int32_t i = 0; i < count; i++) {
        select_mfd_check_text_colour(*done[i]);
        print_mfd_text(pos[i + 1].x, pos[i + 1].y, items[i]);
    }
}

void mfd_checklist(const mfd_viewport& viewport, int32_t side)
{
    begin_page(viewport, &rgb_3x5);

    static const char* const landing_items[8] = {"WHEELS",  "FLAPS",     "HOOK",      "ANTI SKID",
                                                 "HARNESS", "DISPENSER", "EJECT SEL", "A/C WT"};
    const int32_t* const landing_done[8] = {&mfd_landing_wheels_chk,  &mfd_landing_flaps_chk,
                                            &mfd_landing_hook_chk,    &mfd_landing_antiskid_chk,
                                            &mfd_landing_harness_chk, &mfd_landing_dispenser_chk,
                                            &mfd_landing_eject_chk,   &mfd_landing_weight_chk};
    print_check_list(mfd_landing_check_pos, "LAND", landing_items, landing_done, 8);
    // The weight in whole hundreds, in the weight item's colour (still selected).
    const int32_t weight = truncate_to_int32(model_total_weight) / 100 * 100;
    char text[16];
    std::snprintf(text, sizeof text, "%d", weight);
    print_mfd_text(mfd_landing_check_pos[9].x, mfd_landing_check_pos[9].y, text);

    static const char* const takeoff_items[10] = {"CONTROLS",   "WINGS",  "TRIM",     "FLAPS",    "HOOK",
                                                  "HARNESS",    "WARN LITES", "NWS LD", "SEAT ARM", "EJECT SEL"};
    const int32_t* const takeoff_done[10] = {&mfd_takeoff_controls_chk, &mfd_takeoff_wings_chk,
                                             &mfd_takeoff_trim_chk,     &mfd_takeoff_flaps_chk,
                                             &mfd_takeoff_hook_chk,     &mfd_takeoff_harness_chk,
                                             &mfd_takeoff_wlites_chk,   &mfd_takeoff_nws_chk,
                                             &mfd_takeoff_seatarm_chk,  &mfd_takeoff_eject_chk};
    print_check_list(mfd_takeoff_check_pos, "T.O.", takeoff_items, takeoff_done, 10);

    overlay_generic_mfd_menu(viewport, side);
}

void initialise_mfd_checklist()
{
    mfd_takeoff_controls_chk = mfd_takeoff_wings_chk = mfd_takeoff_trim_chk = mfd_takeoff_flaps_chk = 0;
    mfd_takeoff_hook_chk = mfd_takeoff_harness_chk = mfd_takeoff_wlites_chk = mfd_takeoff_nws_chk = 0;
    mfd_takeoff_seatarm_chk = mfd_takeoff_eject_chk = 0;
    takeoff_mfd_chk_timer = 0;
    takeoff_mfd_chk_timer_on = takeoff_mfd_chk_complete = 0;
    mfd_landing_wheels_chk = mfd_landing_flaps_chk = mfd_landing_hook_chk = mfd_landing_antiskid_chk = 0;
    mfd_landing_harness_chk = mfd_landing_dispenser_chk = mfd_landing_eject_chk = mfd_landing_weight_chk = 0;
    landing_mfd_chk_timer = 0;
    landing_mfd_chk_timer_on = landing_mfd_chk_complete = 0;
}

void initialise_mfd_check() {}

// Starts a sequence once, then runs its timer until it is complete.
static void run_check_sequence(int32_t start, float* timer, int32_t* on, int32_t* complete, double length)
{
    if (start && !*on && !*complete) {
        *timer = 0;
        *on = 1;
    }
    if (!*on)
        return;
    *timer += static_cast<float>(frame_time);
    if (*timer > length) {
        *complete = 1;
        *on = 0;
    }
}

void monitor_mfd_checklist()
{
    const int32_t near = landing_wp_check() && model_radar_altitude < 500.0;
    const int32_t on_ground = model.ground.on_ground && model.engine.engines[0].running &&
                              model.engine.engines[1].running && !skarn_landed;
    const int32_t seat_ok = !skarn_fault_bit(fault_ejection_seat);

    // 1.
    run_check_sequence(near, &landing_mfd_chk_timer, &landing_mfd_chk_timer_on, &landing_mfd_chk_complete, 100.0);
    // 2.
    const float lt = landing_mfd_chk_timer;
    if (lt == 0) {
        mfd_landing_antiskid_chk = mfd_landing_harness_chk = mfd_landing_dispenser_chk = mfd_landing_eject_chk = 1;
    } else {
        mfd_landing_antiskid_chk = lt > 5.4;
        mfd_landing_harness_chk = lt > 4.6;
        mfd_landing_dispenser_chk = lt > 2.1;
        mfd_landing_eject_chk = lt > 1.7 && seat_ok;
    }
    // 3.
    mfd_landing_wheels_chk = !(near && uc_state != 3);
    mfd_landing_hook_chk = !(carrier_landing_check() && near && arrestor_hook_state != 2);
    mfd_landing_weight_chk =
        !(near && (model.mass.payload_weight > 9000.0 || carrier_landing_weight_warning_on || field_landing_weight_warning_on));
    mfd_landing_flaps_chk = !(near && flaps_state != 2);
    // 4.
    run_check_sequence(on_ground, &takeoff_mfd_chk_timer, &takeoff_mfd_chk_timer_on, &takeoff_mfd_chk_complete, 10.0);
    // 5.
    const float tt = takeoff_mfd_chk_timer;
    if (tt == 0) {
        mfd_takeoff_controls_chk = mfd_takeoff_wings_chk = mfd_takeoff_trim_chk = mfd_takeoff_harness_chk = 1;
        mfd_takeoff_wlites_chk = mfd_takeoff_nws_chk = mfd_takeoff_seatarm_chk = mfd_takeoff_eject_chk = 1;
    } else {
        mfd_takeoff_controls_chk = tt >= 2.2;
        mfd_takeoff_wings_chk = tt >= 2.0;
        mfd_takeoff_trim_chk = tt >= 1.6;
        mfd_takeoff_harness_chk = tt >= 2.3;
        mfd_takeoff_wlites_chk = tt >= 0.5;
        mfd_takeoff_nws_chk = tt >= 2.7;
        mfd_takeoff_seatarm_chk = tt >= 7.0;
        mfd_takeoff_eject_chk = tt >= 3.8 && seat_ok;
    }
    // 6.
    mfd_takeoff_hook_chk = !(on_ground && arrestor_hook_state != 0);
    mfd_takeoff_flaps_chk = !(on_ground && flaps_state != 1);
}

// ---- Spin recovery ------------------------------------------------------------------------------

int32_t engage_left_spin_recovery_mode, engage_right_spin_recovery_mode;
int32_t disengage_spin_recovery_mode = 1;
float engage_annun_timer;
int32_t spin_mode_engage_annunciate;
int32_t pre_spin_lhs_mfd_mode, pre_spin_rhs_mfd_mode;

// The arrow of STICK RIGHT; STICK LEFT draws it mirrored.
static const double spin_arrow[7][2] = {
    {1.829, 2.743}, {1.829, -0.686}, {10.286, -0.686}, {10.286, -1.829}, {13.029, 1.143}, {10.286, 3.886}, {10.286, 2.743},
};

static void draw_spin_arrow(double mirror, uint16_t colour)
{
    for (int32_t i = 0; i < 7; i++) {
        const double* a = spin_arrow[i];
        const double* b = spin_arrow[(i + 1) % 7];
        line_at(a[0] * mirror, a[1], b[0] * mirror, b[1], colour);
    }
}

void mfd_spin_recovery(const mfd_viewport& viewport, int32_t side)
{
    (void)side;
    begin_page(viewport, &rgb_5x9);
    const uint16_t colour = COL_MFD_G13;
    set_text_colour(colour);
    print_at(-5.943, 12.8, "SPIN");
    print_at(0.914, 12.8, "MODE");
    if (engage_left_spin_recovery_mode) {
        print_at(2.971, 5.029, "STICK");
        print_at(2.971, 1.829, "RIGHT");
        draw_spin_arrow(1.0, colour);
    }
    if (engage_right_spin_recovery_mode) {
        print_at(-9.143, 5.029, "STICK");
        print_at(-8.457, 1.829, "LEFT");
        draw_spin_arrow(-1.0, colour);
    }
    if (spin_mode_engage_annunciate)
        print_at(-4.8, 10.286, "ENGAGED");
}

void initialise_mfd_spin_recovery()
{
    engage_left_spin_recovery_mode = engage_right_spin_recovery_mode = 0;
    disengage_spin_recovery_mode = 1;
    engage_annun_timer = 0;
    spin_mode_engage_annunciate = 0;
    pre_spin_lhs_mfd_mode = pre_spin_rhs_mfd_mode = 0;
}

// Entering a spin: the call, the pages saved and page 10 on both DDIs, the first time only.
static void enter_spin_recovery(int32_t right)
{
    if (!engage_left_spin_recovery_mode && !engage_right_spin_recovery_mode) {
        play_random_pilot_sample(pilot_sample_spin_entry, 0);
        pre_spin_lhs_mfd_mode = get_pilot_lhs_mfd_mode();
        pre_spin_rhs_mfd_mode = get_pilot_rhs_mfd_mode();
        set_pilot_lhs_mfd_mode(mfd_page_spin_recovery);
        set_pilot_rhs_mfd_mode(mfd_page_spin_recovery);
    }
    engage_right_spin_recovery_mode = right;
    engage_left_spin_recovery_mode = !right;
    disengage_spin_recovery_mode = 0;
}

void monitor_mfd_spin_recovery()
{
    const double knots = std::fabs(static_cast<double>(truncate_to_int32(model.aero.true_airspeed * 0.5924170616113744)));
    const double yaw_rate = model.state.r * 57.29577951307855;
    const int32_t on_ground = model.ground.on_ground;

    // 1.
    if (knots <= 140 && yaw_rate >= 9.8 && !engage_left_spin_recovery_mode && !on_ground)
        enter_spin_recovery(1);
    // 2.
    if (knots <= 140 && yaw_rate <= -9.8 && !engage_right_spin_recovery_mode && !on_ground)
        enter_spin_recovery(0);
    // 3. The annunciation waits for the pilot to stop rolling against the spin.
    if (engage_left_spin_recovery_mode || engage_right_spin_recovery_mode) {
        const double roll_input = model_roll_input * (1.0 / 2147483648.0);
        if (roll_input * model.state.p < 0)
            engage_annun_timer = 0;
        else
            engage_annun_timer += static_cast<float>(frame_time);
        spin_mode_engage_annunciate = engage_annun_timer >= 3.0f;
    }
    // 4.
    const int32_t whole_yaw_rate = truncate_to_int32(yaw_rate);
    if (knots >= 145 && whole_yaw_rate >= -4 && whole_yaw_rate <= 4) {
        if (!disengage_spin_recovery_mode) {
            play_random_pilot_sample(pilot_sample_spin_recovered, 0);
            set_pilot_lhs_mfd_mode(pre_spin_lhs_mfd_mode);
            set_pilot_rhs_mfd_mode(pre_spin_rhs_mfd_mode);
            set_master_mode(1);
        }
        engage_left_spin_recovery_mode = engage_right_spin_recovery_mode = 0;
        disengage_spin_recovery_mode = 1;
        engage_annun_timer = 0;
        spin_mode_engage_annunciate = 0;
    }
}

} // namespace skarn
