// source/models/engine.cpp
#include "source/models/engine.h"

#include <algorithm>

#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/menus/gameflow.h"
#include "source/models/engine_faults.h"
#include "source/models/fuel.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"

namespace skarn {

// Turns throttle and reheat settings into spool, fuel flow, exhaust temperature and thrust for two
// engines, one sub-step at a time. initialise_engine_model has to run first, because it builds the
// constants the thrust lookup reads and resets the switches and the fault state. After that,
// process_engine_model checks faults, acts on the start switches, takes the left and then the
// right engine through run_engine, and ends with the APU fire, the fire-out sounds and the
// bleed-air failures. A start key changes a switch or a flag, and the following sub-steps spin the
// engine up.
const double engine_thrust_table[engine_settings][engine_mach_rows][engine_altitude_columns] = {
    {
        {742, 548, 395, 278, 183, 113, 70, 43},
        {445, 329, 237, 166, 109, 68, 42, 26},
        {42, 31, 22, 16, 10, 6, 4, 2},
        {-714, -528, -381, -267, -176, -109, -67, -41},
        {-1540, -1138, -821, -576, -379, -234, -145, -90},
        {-2450, -1811, -1306, -916, -603, -372, -230, -142},
        {-3056, -2258, -1629, -1143, -752, -465, -287, -177},
        {-3744, -2766, -1996, -1400, -921, -569, -352, -217},
        {-4432, -3275, -2362, -1658, -1090, -673, -417, -257},
        {-5119, -3784, -2729, -1915, -1259, -778, -481, -297},
        {-5807, -4292, -3095, -2172, -1429, -883, -546, -337},
        {-6495, -4800, -3462, -2429, -1597, -987, -610, -377},
    },
    {
        {14140, 10666, 7834, 4267, 2492, 921, 570, 352},
        {14140, 10695, 8443, 4679, 2663, 1089, 673, 415},
        {14140, 10773, 9869, 4691, 2734, 1256, 777, 479},
        {14140, 10844, 9185, 4704, 2805, 1424, 881, 543},
        {14140, 10907, 9331, 4710, 2840, 1508, 932, 575},
        {14140, 10920, 9404, 4792, 2894, 1541, 953, 588},
        {14140, 10945, 9477, 4875, 2949, 1575, 974, 601},
        {14140, 11021, 9550, 5275, 3205, 1675, 1036, 639},
        {14140, 11096, 9623, 5710, 2952, 1340, 829, 511},
        {14140, 11172, 9623, 5627, 2627, 1228, 760, 469},
        {14140, 11248, 9623, 5627, 2518, 1117, 691, 426},
        {14140, 11323, 9623, 5133, 2446, 1005, 622, 384},
    },
    {
        {22000, 20417, 15833, 11250, 5625, 1688, 1500, 1200},
        {22000, 21250, 16500, 11750, 5875, 1763, 1500, 1200},
        {22000, 21283, 17167, 12200, 6125, 1838, 1500, 1200},
        {22500, 21483, 17667, 12710, 7945, 2104, 1500, 1200},
        {22750, 21917, 18083, 13200, 7820, 2385, 1500, 1200},
        {23000, 22250, 18500, 14470, 8540, 2681, 1500, 1200},
        {24000, 22350, 18700, 14730, 9730, 2740, 1500, 1200},
        {24000, 22450, 18900, 15100, 12465, 3014, 1500, 1200},
        {24000, 22567, 19133, 15550, 14145, 3087, 1500, 1200},
        {24000, 22667, 19333, 18495, 15025, 3050, 1500, 1200},
        {24000, 22667, 19333, 18000, 14750, 2925, 1500, 1200},
        {24000, 22667, 19333, 17000, 12750, 2925, 1500, 1200},
    },
};

const double engine_fuel_flow_coefficients[8] = {0.2114, 2.2264, 0.1453, 0.892, 0.0, 4.2981, 0.0, 0.1457};

// a, b, c, d of thrust = (a M + b) h + c M + d for each cell, by its upper Mach row and
// altitude column.
static double engine_thrust_constants[engine_settings][engine_mach_rows][engine_altitude_columns][4];

int32_t ifei_apu_switch_pos = 1, ifei_crank_l_eng_switch_pos = 1, ifei_crank_r_eng_switch_pos = 1;
int32_t ifei_apu_switch_timer, ifei_crank_l_eng_switch_timer, ifei_crank_r_eng_switch_timer;
// Positions as the last pass of update_start_switches left them. A press is a 1 here against a 0
// in the live position, so a switch that stays down starts its action once.
static int32_t last_apu_switch_pos = 1, last_crank_l_eng_switch_pos = 1, last_crank_r_eng_switch_pos = 1;
// Opposite flags shared by both engines, so the afterburner call is made once per lighting. The
// call swaps them, and reheat fading below 0.2 swaps them back.
int32_t play_ab_on_speech = 1, play_ab_off_speech;
static int32_t low_fuel_tone_time;

int32_t engine_thrust_fixed;
double engine_fixed_thrust[2];

// This lever position converts to 64.94 x 0.76 = 49.35 percent, just under the 50 at which pdot
// enters the reheat range, so a dry spool capped here never asks for reheat power.
constexpr double military_throttle = 0.76;
constexpr double idle_spool = 0.6;
constexpr int32_t apu_run_on_ticks = 12000;
constexpr int32_t switch_release_ticks = 200;
constexpr int32_t lamp_test_ticks = 400;
constexpr int32_t low_fuel_sound = 591;
constexpr int32_t pilot_row_afterburner = 10, pilot_row_fuel_low = 33, pilot_row_engine_start = 41;

// The key handlers receive no block, so they work on the global model's engines, while
// process_engine_model works on the block it is given.
static engine_block& engines() { return model.engine; }

// Maps spool 0.6 to 1.0 onto dry power 0 to 1. Nothing is clamped: a spool of 0.3 during start or
// run-down gives -0.75.
static double power_of(double spool) { return (spool - idle_spool) * 2.5; }

// Precomputes bilinear interpolation, so that a lookup costs a few multiplications. Cells are
// stored under their upper row and column, which leaves row 0 and column 0 unfilled.
void initialise_engine_constants()
{
    for (int32_t s = 0; s < engine_settings; s++)
        for (int32_t i = 1; i < engine_mach_rows; i++)
            for (int32_t j = 1; j < engine_altitude_columns; j++) {
                const double t00 = engine_thrust_table[s][i - 1][j - 1], t10 = engine_thrust_table[s][i][j - 1];
                const double t01 = engine_thrust_table[s][i - 1][j], t11 = engine_thrust_table[s][i][j];
                const double m0 = (i - 1) * 0.2, h0 = (j - 1) * 10000.0;
                // The twist term: the corner difference divided by the cell's area of 0.2 Mach x
                // 10000 ft = 2000. The slopes below are likewise per Mach and per foot.
                const double e = (t11 - t10 - t01 + t00) * 0.0005;
                const double dm = (t10 - t00) * 5.0, dh = (t01 - t00) * 0.0001;
                double* k = engine_thrust_constants[s][i][j];
                k[0] = e;
                k[1] = dh - e * m0;
                k[2] = dm - e * h0;
                // Expanding around the lower corner gives these four terms. In the first military
                // cell e = 29 x 0.0005 = 0.0145, dm = 0 and dh = -0.3474, so Mach 0.1 at 5000 ft
                // yields 12410.25, the mean of the four corners.
                k[3] = t00 - dm * m0 - dh * h0 + e * m0 * h0;
            }
}

double engine_table_thrust(int32_t setting, double mach, double altitude)
{
    // The limits sit just inside the table's edge. Mach 2.199 gives row 11 and 69999 ft gives
    // column 7, the last ones, whereas Mach 2.2 would index row 12, past the end.
    double m = std::clamp(mach, 0.0, 2.199), h = std::clamp(altitude, 0.0, 69999.0);
    auto i = static_cast<int32_t>(5.0 * m + 1.0), j = static_cast<int32_t>(h / 10000.0 + 1.0);
    const double* k = engine_thrust_constants[setting][i][j];
    return (k[0] * m + k[1]) * h + k[2] * m + k[3];
}

// Spool-up rate against the power still missing, in percent: full rate for small gaps, a tenth for
// large ones. The line between joins both ends, as 1.9 - 0.036 x 25 = 1.0 and 1.9 - 0.036 x 50 =
// 0.1. Negative gaps get 1.0.
double rtau(double dp)
{
    if (dp <= 25.0)
        return 1.0;
    if (dp >= 50.0)
        return 0.1;
    return 1.9 - 0.036 * dp;
}

double convert_throttle_to_power(double t)
{
    return t <= 0.77 ? 64.94 * t : 217.38 * t - 117.38;
}

// Inverse of convert_throttle_to_power, with the power doubled in scale: 1.0 is 50 percent and
// returns about 0.77, and 2.0 is 100 percent and returns 1.0. The break at 50.0038 is the other
// function's value at 0.77.
double convert_power_to_throttle(double q)
{
    double x = 50.0 * q;
    return x <= 50.0038 ? x * 0.01539882969 : (x + 117.38) * 0.004600239212;
}

// Takes power where 0.5 is military, but returns a change on the scale where 1.0 is military,
// hence the factor 0.02. With power 0.2 and throttle 0.5 the gap is 32.47 - 20 = 12.47 percent,
// the rate is 1, and the result is about 0.47 per second.
double pdot(double power, double throttle)
{
    double p3 = power * 100.0, p1 = convert_throttle_to_power(throttle);
    double p2, rate;
    if (p1 >= 50.0 && p3 >= 50.0) {
        p2 = p1;
        rate = 2.0;
    } else if (p1 >= 50.0) {
        // Crossing into reheat aims at a fixed 60 rather than the lever's value, so the approach
        // does not stall just below 50.
        p2 = 60.0;
        rate = rtau(60.0 - p3);
    } else if (p3 >= 50.0) {
        // Leaving reheat aims at 40, below the boundary, so power drops quickly through 50 before
        // the ordinary law takes over.
        p2 = 40.0;
        rate = 3.0;
    } else {
        p2 = p1;
        rate = rtau(p1 - p3);
    }
    return rate * (p2 - p3) * 0.02 * 1.8763;
}

// Interpolates between idle and full flow at sea level and at 36000 ft, then blends by altitude.
// The altitude limit is 40000, so the blend runs on slightly past its upper point, to a weight of
// 1.11.
static double flow(const double* c, double level, double altitude, double speed)
{
    double p = std::clamp(level, 0.0, 1.0), h = std::clamp(altitude, 0.0, 40000.0);
    double f0 = c[0] + (c[1] - c[0]) * p, f1 = c[2] + (c[3] - c[2]) * p;
    // The speed factor jumps from 1.12 to 1.2 at 400 kt.
    double k = speed < 400.0 ? 0.8 + 0.0008 * speed : 1.1 + 0.00025 * speed;
    return (f0 + (f1 - f0) * h / 36000.0) * k;
}

double calculate_fuel_rate(double power, double altitude, double speed)
{
    return flow(engine_fuel_flow_coefficients, power, altitude, speed);
}

double calculate_fuel_rate_with_reheat(double reheat, double altitude, double speed)
{
    // The second four coefficients start from zero at no reheat, so this flow can be added to the
    // dry one without a step when reheat lights.
    return flow(engine_fuel_flow_coefficients + 4, reheat, altitude, speed);
}

// Resets both engines, the switches and the faults for a new flight. The reheat argument is
// ignored, and engines that are not running stay at zero apart from their index and thrust factor.
void initialise_engine_model(engine_block* block, double throttle, double, int32_t running)
{
    for (int32_t i = 0; i < 2; i++) {
        engine_record& e = block->engines[i];
        e = {};
        e.engine_index = i;
        e.thrust_factor = 1.0;
        if (!running)
            continue;
        // The throttle is taken directly as dry power here: 0.5 gives a spool of 0.8, which
        // power_of turns back into 0.5. Setting the lag to the same value avoids a transient.
        e.spool = e.spool_lag = 0.4 * throttle + idle_spool;
        e.thrust = power_of(e.spool) * 22000.0 + 742.0;
        e.fuel_rate = calculate_fuel_rate(power_of(e.spool), 0.0, 0.0);
        e.running = 1;
    }
    // A new flight keeps nothing of the last one's APU.
    block->apu_running = 0;
    block->apu_off_time = block->light_test_end = 0;

    // The fault side starts clean.
    initialise_engine_faults();

    ifei_apu_switch_pos = ifei_crank_l_eng_switch_pos = ifei_crank_r_eng_switch_pos = 1;
    last_apu_switch_pos = last_crank_l_eng_switch_pos = last_crank_r_eng_switch_pos = 1;
    ifei_apu_switch_timer = ifei_crank_l_eng_switch_timer = ifei_crank_r_eng_switch_timer = 0;
    play_ab_on_speech = 1;
    play_ab_off_speech = 0;
    low_fuel_tone_time = 0;
    initialise_engine_constants();
}

// ---- Start and stop --------------------------------------------------------------------------

static int32_t turn_engine_on(int32_t index)
{
    engine_block& b = engines();
    engine_record& e = b.engines[index];
    const engine_record& other = b.engines[index ^ 1];
    // A start needs a source of cranking, either the APU or the other engine, as well as fuel.
    // Setting the flag leaves the spool alone; run_engine then raises it through pdot, slowly at
    // first because the gap is large.
    if (!(b.apu_running || other.running) || !(model.mass.fuel_weight > 0.0) || e.running)
        return 0;
    e.running = 1;
    play_random_pilot_sample(pilot_row_engine_start, -1);
    if (other.running) {
        b.apu_running = 1;
        b.apu_off_time = game_clock_time + apu_run_on_ticks;
    }
    return 0;
}

static int32_t turn_engine_off(int32_t index)
{
    engine_record& e = engines().engines[index];
    // Shutdown is accepted only near idle: 0.65 is a dry power of 0.125. Above that the key does
    // nothing.
    if (e.spool < 0.65)
        e.running = 0;
    return 0;
}

int32_t turn_engine1_on(int32_t) { return turn_engine_on(0); }
int32_t turn_engine2_on(int32_t) { return turn_engine_on(1); }
int32_t turn_engine1_off(int32_t) { return turn_engine_off(0); }
int32_t turn_engine2_off(int32_t) { return turn_engine_off(1); }

int32_t turn_apu_on(int32_t)
{
    engine_block& b = engines();
    // The APU key is refused while either engine runs, so neither the lamp test nor the APU flag
    // changes then.
    if (b.engines[0].running || b.engines[1].running)
        return 0;
    flash_all_lights_on();
    b.apu_running = 1;
    b.light_test_end = game_clock_time + lamp_test_ticks;
    return 0;
}

int32_t quick_engine_start(int32_t)
{
    // Only moves the switches. The next update_start_switches sees the presses and does the
    // starting, and units already running are left alone.
    engine_block& b = engines();
    if (!b.apu_running) {
        ifei_apu_switch_pos = 0;
        redraw_cockpit_switch(apu_switch);
    }
    if (!b.engines[0].running) {
        ifei_crank_l_eng_switch_pos = 0;
        redraw_cockpit_switch(crank_l_eng_switch);
    }
    if (!b.engines[1].running) {
        ifei_crank_r_eng_switch_pos = 0;
        redraw_cockpit_switch(crank_r_eng_switch);
    }
    return 0;
}

static void spring_back(int32_t& pos, int32_t index)
{
    pos = 1;
    redraw_cockpit_switch(index);
}

static void update_start_switches()
{
    engine_block& b = engines();
    int32_t now = game_clock_time;

    // 1. APU.
    if (ifei_apu_switch_pos == 0 && last_apu_switch_pos == 1) {
        // With an engine stopped the switch stays down for 12000 ticks; with both running there is
        // nothing to start and it returns after 200.
        if (!b.engines[0].running || !b.engines[1].running) {
            turn_apu_on(0);
            ifei_apu_switch_timer = now + apu_run_on_ticks;
        } else {
            ifei_apu_switch_timer = now + switch_release_ticks;
        }
    } else if (ifei_apu_switch_pos == 0 && now > ifei_apu_switch_timer) {
        spring_back(ifei_apu_switch_pos, apu_switch);
    }
    // Must follow the test above, or the press would be lost before it was seen. The APU also has
    // to come before the cranks, so that one pass can start it and then let turn_engine_on find it
    // running.
    last_apu_switch_pos = ifei_apu_switch_pos;

    // 2. Cranks: each springs back once its engine has reached idle.
    struct crank {
        // References to the globals, so the shared loop below writes through to the real switches
        // and timers.
        int32_t& pos;
        int32_t& last;
        int32_t& timer;
        int32_t index;
        int32_t redraw;
    } cranks[2] = {
        {ifei_crank_l_eng_switch_pos, last_crank_l_eng_switch_pos, ifei_crank_l_eng_switch_timer, 0, crank_l_eng_switch},
        {ifei_crank_r_eng_switch_pos, last_crank_r_eng_switch_pos, ifei_crank_r_eng_switch_timer, 1, crank_r_eng_switch},
    };
    for (crank& c : cranks) {
        if (c.pos == 0 && c.last == 1) {
            if (!b.engines[c.index].running)
                turn_engine_on(c.index);
            c.timer = now + switch_release_ticks;
        } else if (c.pos == 0 && b.engines[c.index].spool > idle_spool && now > c.timer) {
            spring_back(c.pos, c.redraw);
        }
        c.last = c.pos;
    }

    // 3. The fire extinguisher.
    update_fire_extinguisher();
}

// ---- Per sub-step ----------------------------------------------------------------------------

static double indicated_knots() { return model.aero.indicated_airspeed * 0.5924170616113744; }

static void low_fuel_warning()
{
    // The condition bit makes the message and the voice call happen once, although this runs for
    // both engines in every sub-step.
    if (model.mass.fuel_weight < 1000.0 && !(skarn_condition & condition_fuel_low)) {
        add_comms_panel_message("FUEL LOW", 3, 400);
        skarn_condition |= condition_fuel_low;
        play_random_pilot_sample(pilot_row_fuel_low, -1);
    }
    repeat_warning_tone(&low_fuel_tone_time, (skarn_condition & condition_fuel_low) && !low_fuel_warning_reset,
                        low_fuel_sound);
}

void update_fuel_rate(double dt, engine_record* e)
{
    // 1.
    const double leak = fuel_leak_multiplier(e, dt);
    double h = model.aero.altitude, v = indicated_knots();

    // 2.
    if (e->spool >= idle_spool) {
        // The branch is chosen by spool, not by the running flag. Reheat adds its own flow on top,
        // and a leak multiplies the sum.
        e->fuel_rate = calculate_fuel_rate(power_of(e->spool), h, v);
        if (e->reheat != 0.0)
            e->fuel_rate += calculate_fuel_rate_with_reheat(e->reheat, h, v);
        e->fuel_rate *= leak;
    } else if (e->running || model.mass.fuel_weight > 0.0) {
        // Below idle the flow shrinks with the spool: at 0.3 it is half the idle flow.
        e->fuel_rate = calculate_fuel_rate(0.0, h, v) * e->spool / idle_spool * leak;
    } else {
        e->fuel_rate -= e->fuel_rate * 0.3 * dt * leak;
    }

    // 3. The active tank pays, with the dump's share.
    int32_t left = e->engine_index == 0;
    if (!infinite_fuel) {
        int32_t tank = left ? active_left_engine_tank : active_right_engine_tank;
        double dump = left ? left_internal_fuel_jettison_rate : right_internal_fuel_jettison_rate;
        double& contents = model.fuel.tanks[tank].tank_contents;
        contents -= e->fuel_rate * dt + 1.05 * dump;
        // An emptied tank stops at zero instead of going negative. The engine is stopped by the
        // starved flag below, not by this test.
        if (contents < 0.0)
            contents = 0.0;
    }

    // 4.
    if (left ? model.fuel.left_engine_starved : model.fuel.right_engine_starved)
        e->running = 0;

    // 5.
    low_fuel_warning();
}

void update_engine_temperature(double dt, engine_record* e)
{
    int32_t left = e->engine_index == 0;
    // Fire outranks a fault, and a fault outranks normal running. The fire routine does more than
    // heat the engine: its countdown and its extinguishing advance from this call, including for a
    // stopped engine.
    if (skarn_faults.engine_fire[e->engine_index]) {
        (left ? do_engine1_fire : do_engine2_fire)(e);
    } else if (e->running && skarn_faults.engine_fault[e->engine_index]) {
        double r = left ? randomise(-12.0, 23.0) : randomise(-17.0, 18.0);
        e->temperature += (r + 1200.0 - e->temperature) * 0.8 * dt;
    } else if (e->running) {
        // The two laws meet at full dry spool, so lighting reheat causes no jump: for the left
        // engine 631.3 + 452.6 = 1083.9, and for the right 626.6 + 454.7 = 1081.3.
        double target = e->reheat > 0.0 ? (left ? e->reheat * 47.1 + 1083.9 : e->reheat * 46.7 + 1081.3)
                                        : (left ? e->spool * 631.3 + 452.6 : e->spool * 626.6 + 454.7);
        e->temperature += (target - e->temperature) * 0.5 * dt;
    } else {
        e->temperature -= e->temperature * 0.1 * dt;
    }
}

static void run_engine(engine_record& e, const aero_block* aero, control_block* c, double dt)
{
    // 1. A stopped engine winds down.
    if (!e.running) {
        e.thrust_factor = 1.0;
        e.thrust = 0.0;
        e.reheat = 0.0;
        e.spool -= e.spool * 0.1 * dt;
        e.spool_lag -= e.spool_lag * 0.05 * dt;
        update_fuel_rate(dt, &e);
        update_engine_temperature(dt, &e);
        return;
    }

    // 2. Inputs.
    int32_t right = e.engine_index == 1;
    double t = right && use_dual_throttles ? c->throttle_command_2 : c->throttle_command_1;
    double r = right && use_dual_throttles ? c->power_setting_2 : c->power_setting_1;
    if (r > 0.0 && t < military_throttle)
        r = 0.0;
    // Kept before r is advanced below, so the thrust uses the setting as it stood when the step
    // began.
    const double reheat_read = std::clamp(r, 0.0, 1.0);

    // 3. Dry spool.
    double p = power_of(e.spool);
    // pdot counts military as 0.5, so the dry power is halved going in, while the returned change
    // is already on the dry scale.
    p += pdot(p * 0.5, std::clamp(t, 0.0, military_throttle)) * dt;
    e.spool = idle_spool + 0.4 * p;
    e.spool_lag += (e.spool - e.spool_lag) * 0.5 * dt;

    // 4. Reheat.
    if (t < military_throttle || e.spool <= 0.98) {
        // With the lever below military, or a spool not yet above 0.98 (dry power 0.95), reheat
        // fades by 0.5 per second instead of being driven by the lever.
        r -= 0.5 * dt;
        e.reheat -= 0.5 * dt;
        if (e.reheat < 0.2 && play_ab_off_speech) {
            play_ab_on_speech = 1;
            play_ab_off_speech = 0;
        }
    } else {
        // Dry power and reheat form one 0 to 2 scale, so a single pdot call with the uncapped
        // lever drives both. Whatever exceeds the dry part becomes reheat.
        double total = p + e.reheat;
        total += pdot(total * 0.5, t) * dt;
        r = total - p;
        if (play_ab_on_speech && e.reheat > 0.2) {
            play_random_pilot_sample(pilot_row_afterburner, -1);
            play_ab_on_speech = 0;
            play_ab_off_speech = 1;
        }
        e.reheat = afterburner_fault_reheat(&e, r, dt);
    }
    // The fade above and a failing afterburner can both push reheat below zero, so it is limited
    // here, before fuel, temperature and thrust use it.
    e.reheat = std::clamp(e.reheat, 0.0, 1.0);
    r = std::clamp(r, 0.0, 1.0);
    (right ? c->power_setting_2 : c->power_setting_1) = r;

    // 5.
    do_ingestion_surge(&e);

    // 6.
    update_fuel_rate(dt, &e);
    update_engine_temperature(dt, &e);

    // 7. Thrust.
    double m = aero->mach, h = aero->altitude;
    if (e.reheat > 0.0) {
        double mil = engine_table_thrust(1, m, h), max = engine_table_thrust(2, m, h);
        e.throttle_position = convert_power_to_throttle(1.0 + reheat_read);
        // Blends between the military and full-reheat tables. At sea level and Mach 0, half reheat
        // gives 14140 + 7860 x 0.5 = 18070 before the thrust factor.
        e.thrust = (mil + (max - mil) * reheat_read) * e.thrust_factor;
    } else {
        double idle = engine_table_thrust(0, m, h), mil = engine_table_thrust(1, m, h);
        // During start-up p is negative, and without the limit the blend would run below the idle
        // table.
        double pc = std::clamp(p, 0.0, 1.0);
        e.throttle_position = convert_power_to_throttle(pc);
        e.thrust = (idle + (mil - idle) * pc) * e.thrust_factor;
    }

    // 8.
    apply_engine_thrust_loss(&e, dt);
}

void process_engine_model(engine_block* block, aero_block* aero, control_block* controls, double dt)
{
    // Faults come before the switches and engines. The order left engine, right engine, APU also
    // decides which burning unit claims a finished extinguisher discharge.
    check_engine_faults();
    update_start_switches();
    for (int32_t i = 0; i < 2; i++) {
        engine_record& e = block->engines[i];
        run_engine(e, aero, controls, dt);
        if (engine_thrust_fixed)
            e.thrust = engine_fixed_thrust[i];
    }
    do_apu_fire();
    update_fire_extinguished_sounds();
    do_bleed_air_fail();
}

// Linear in rand(): 0 gives low and 32767 gives high.
double randomise(double low, double high)
{
    return low + (high - low) * rand() / 32767.0;
}

} // namespace skarn
