// source/models/engine_faults.cpp
#include "source/models/engine_faults.h"

#include <cmath>

#include "library/maths/random.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/engine.h"
#include "source/models/landing_eval.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps the engine, APU and bleed-air faults and plays out their consequences over time.
// Generators set a fault flag, and the per-step routines called from the engine model read it to
// sound tones, heat engines, cut thrust, disturb reheat or fail avionics. Timers hold absolute
// game-clock times, with 0 meaning not started, which is why initialise_engine_faults clears them.
// The extinguisher moves from selection to discharge to a finished state, and the first burning
// unit processed after the discharge is put out.
int32_t engines_have_no_faults = 1;
// Lasting damage from fire, creeping from 0 towards 1. It stays after the fire is out, until the
// next initialisation.
double thrust_loss_factor[2];
// The destruction deadline is shared by both engines, while the spread timer paces the new faults
// caused by an APU fire.
double time_to_destruction, apu_fire_spread_timer;

int32_t enable_fire_extinguisher_l_eng, enable_fire_extinguisher_r_eng, enable_fire_extinguisher_apu;
// The switch is 0 at rest, 2 when a unit has been selected and 3 when discharged. The used-up flag
// blocks a second discharge until the state is initialised again.
int32_t fire_extng_switch_pos, extinguisher_active, extinguisher_usedup;
double extinguish_time;
int32_t l_eng_fire_extinguished, r_eng_fire_extinguished, apu_fire_extinguished;

float afterburner_ingestion_counter[2], initialise_ingestion_effect[2];
int32_t last_number_of_bleed_fails;

namespace {

constexpr int32_t message_priority = 3, message_life = 400;
constexpr int32_t tone_repeat_ticks = 1000;
constexpr int32_t discharge_ticks = 400;
constexpr int32_t fire_out_sound_ticks = 1000;

// Pilot voice rows and cockpit sounds.
constexpr int32_t pilot_row_left_engine_fault = 14, pilot_row_right_engine_fault = 15, pilot_row_both_engine_faults = 16;
constexpr int32_t sound_left_fire = 581, sound_right_fire = 582, sound_left_bleed = 584, sound_right_bleed = 585,
                  sound_apu_fire = 586, sound_left_engine_fault = 589, sound_right_engine_fault = 590;
constexpr int32_t sound_apu_fire_out = 689, sound_left_fire_out = 690, sound_right_fire_out = 691;

// The pilot's engine-fault calls already made: left only, right only, both.
int32_t engine_fault_called[3];
// The warning tones' due times.
int32_t engine_fault_tone[2], bleed_tone[2], fire_tone[2], apu_fire_tone;
// When each pending fire-out sound is due (0 not started): left, right, APU.
int32_t fire_out_due[3];
// The ingestion surge is rising.
int32_t ingestion_rising;
// Each engine's afterburner flicker and fade, and its leak multiplier and target.
double afterburner_flicker[2], afterburner_fade[2];
double leak_multiplier[2] = {1.0, 1.0}, leak_target[2] = {1.0, 1.0};
// The bleed-air cascade's next roll and the oxygen failure; 0 not scheduled.
double next_bleed_cascade, oxygen_failure_time;

void announce(const char* text) { add_comms_panel_message(text, message_priority, message_life); }

// The clock as a double, to match the double deadlines it is compared with and added to.
double now() { return game_clock_time; }

} // namespace

void repeat_warning_tone(int32_t* due, int32_t condition, int32_t sound)
{
    // Clearing the due time on silence makes the tone sound at once when the condition returns,
    // instead of waiting out an old interval. Losing the master caution bit silences it in the
    // same way.
    if (!condition || !(skarn_condition & condition_master_caution)) {
        *due = 0;
        return;
    }
    // The first call plays immediately and later ones wait for the due time: a tone played at 5000
    // is next heard from 6000.
    if (!*due || game_clock_time >= *due) {
        play_cockpit_sound_effect(sound);
        *due = game_clock_time + tone_repeat_ticks;
    }
}

void initialise_engine_faults()
{
    skarn_fault_record& f = skarn_faults;
    for (int32_t i = 0; i < 2; i++) {
        f.fuel_leak[i] = f.bleed_air_failure[i] = f.engine_fault[i] = f.engine_fire[i] = f.afterburner_failure[i] =
            f.ingestion[i] = 0;
        thrust_loss_factor[i] = 0.0;
        afterburner_ingestion_counter[i] = initialise_ingestion_effect[i] = 0.0f;
        afterburner_flicker[i] = afterburner_fade[i] = 0.0;
        // A multiplier of 1 means no leak. Zero would stop the fuel flow altogether, so these do
        // not join the fields cleared to zero.
        leak_multiplier[i] = leak_target[i] = 1.0;
        engine_fault_tone[i] = bleed_tone[i] = fire_tone[i] = 0;
    }
    set_skarn_fault_bit(fault_apu_fire, 0);
    engines_have_no_faults = 1;
    time_to_destruction = apu_fire_spread_timer = 0.0;
    enable_fire_extinguisher_l_eng = enable_fire_extinguisher_r_eng = enable_fire_extinguisher_apu = 0;
    fire_extng_switch_pos = extinguisher_active = extinguisher_usedup = 0;
    extinguish_time = 0.0;
    l_eng_fire_extinguished = r_eng_fire_extinguished = apu_fire_extinguished = 0;
    last_number_of_bleed_fails = 0;
    next_bleed_cascade = oxygen_failure_time = 0.0;
    ingestion_rising = 0;
    apu_fire_tone = 0;
    // These arrays have three entries, for left, right and both or for left, right and APU, so the
    // two-engine loop above cannot cover them.
    for (int32_t i = 0; i < 3; i++)
        engine_fault_called[i] = fire_out_due[i] = 0;
}

// ---- Generators ------------------------------------------------------------------------------

void generate_fault_engine1()
{
    skarn_faults.engine_fault[0] = 1;
    announce("L ENGINE FAULT");
}

void generate_fault_engine2()
{
    skarn_faults.engine_fault[1] = 1;
    announce("R ENGINE FAULT");
}

void generate_fire_engine1()
{
    skarn_faults.engine_fire[0] = 1;
    toggle_left_fire_light_on();
    announce("L ENGINE FIRE");
}

void generate_fire_engine2()
{
    skarn_faults.engine_fire[1] = 1;
    toggle_right_fire_light_on();
    announce("R ENGINE FIRE");
}

void generate_bleed_air_fail_engine1()
{
    skarn_faults.bleed_air_failure[0] = 1;
    toggle_l_bleed_light_on();
    announce("BLEED AIR L");
}

void generate_bleed_air_fail_engine2()
{
    skarn_faults.bleed_air_failure[1] = 1;
    toggle_r_bleed_light_on();
    announce("BLEED AIR R");
}

void generate_afterburner1_fault()
{
    skarn_faults.afterburner_failure[0] = 1;
    announce("L AFTERBURNER FAIL");
}

void generate_afterburner2_fault()
{
    skarn_faults.afterburner_failure[1] = 1;
    announce("R AFTERBURNER FAIL");
}

static void generate_ingestion(int32_t i)
{
    skarn_faults.ingestion[i] = 1;
    // Asks do_ingestion_surge to set itself up on its next call, when the engine's current reheat
    // is at hand.
    initialise_ingestion_effect[i] = 1.0f;
    afterburner_ingestion_counter[i] = 0.0f;
    // Ingestion brings an engine fault with it, but an engine that already has one does not
    // announce it again.
    if (!skarn_faults.engine_fault[i])
        (i == 0 ? generate_fault_engine1 : generate_fault_engine2)();
}

void generate_ingestion1_fault() { generate_ingestion(0); }
void generate_ingestion2_fault() { generate_ingestion(1); }
// A leak sets its flag without message or light; it shows through fuel_leak_multiplier raising the
// fuel flow.
void generate_fuel_leak_left() { skarn_faults.fuel_leak[0] = 1; }
void generate_fuel_leak_right() { skarn_faults.fuel_leak[1] = 1; }

void generate_apu_fire()
{
    set_skarn_fault_bit(fault_apu_fire, 1);
    toggle_apu_fire_light_on();
}

// ---- Extinguisher ----------------------------------------------------------------------------

int32_t select_fire_extinguisher_left(int32_t)
{
    // A unit can be selected only while it burns, so a stray key press does not arm the switch.
    if (skarn_faults.engine_fire[0])
        enable_fire_extinguisher_l_eng = 1;
    return 0;
}

int32_t select_fire_extinguisher_right(int32_t)
{
    if (skarn_faults.engine_fire[1])
        enable_fire_extinguisher_r_eng = 1;
    return 0;
}

int32_t select_fire_extinguisher_apu(int32_t)
{
    if (skarn_fault_bit(fault_apu_fire))
        enable_fire_extinguisher_apu = 1;
    return 0;
}

int32_t discharge_fire_extinguisher(int32_t)
{
    // Works only from the armed position. The move to 3 is picked up by update_fire_extinguisher,
    // which starts the discharge.
    if (fire_extng_switch_pos == 2) {
        fire_extng_switch_pos = 3;
        redraw_cockpit_switch(fire_extinguisher_switch);
    }
    return 0;
}

// Starts the discharge clock and consumes one selection, trying left, then right, then APU. No
// fire is cleared here; that waits for discharge_has_worked.
void extinguisher_on()
{
    if (skarn_faults.engine_fire[0] && enable_fire_extinguisher_l_eng)
        enable_fire_extinguisher_l_eng = 0;
    else if (skarn_faults.engine_fire[1] && enable_fire_extinguisher_r_eng)
        enable_fire_extinguisher_r_eng = 0;
    else if (skarn_fault_bit(fault_apu_fire) && enable_fire_extinguisher_apu)
        enable_fire_extinguisher_apu = 0;
    extinguish_time = now();
    extinguisher_active = 1;
}

void update_fire_extinguisher()
{
    // Once the discharge has begun or the bottle is spent, selections no longer move the switch.
    // Without this test, position 3 would restart the clock at every step and the discharge would
    // not finish.
    if (extinguisher_active || extinguisher_usedup)
        return;
    int32_t selected = enable_fire_extinguisher_l_eng || enable_fire_extinguisher_r_eng || enable_fire_extinguisher_apu;
    if (selected && fire_extng_switch_pos != 2 && fire_extng_switch_pos != 3) {
        fire_extng_switch_pos = 2;
        redraw_cockpit_switch(fire_extinguisher_switch);
    }
    if (fire_extng_switch_pos == 3)
        extinguisher_on();
}

// The bottle has worked on a unit: the discharge ends and the switch returns to rest.
static int32_t discharge_has_worked()
{
    // Reports success once, more than 400 ticks after the discharge began. Clearing the active
    // flag makes later callers get 0, so one discharge puts out one fire.
    if (!extinguisher_active || now() <= extinguish_time + discharge_ticks)
        return 0;
    extinguisher_usedup = 1;
    extinguisher_active = 0;
    fire_extng_switch_pos = 0;
    redraw_cockpit_switch(fire_extinguisher_switch);
    return 1;
}

// Plays each fire-out sound 1000 ticks after its flag is first seen, then clears the flag. An
// engine fire has already played the same sound once on going out, so this is its repeat; for the
// APU it is the first.
void update_fire_extinguished_sounds()
{
    int32_t* flags[3] = {&l_eng_fire_extinguished, &r_eng_fire_extinguished, &apu_fire_extinguished};
    const int32_t sounds[3] = {sound_left_fire_out, sound_right_fire_out, sound_apu_fire_out};
    for (int32_t i = 0; i < 3; i++) {
        if (!*flags[i]) {
            fire_out_due[i] = 0;
            continue;
        }
        if (!fire_out_due[i]) {
            fire_out_due[i] = game_clock_time + fire_out_sound_ticks;
        } else if (game_clock_time >= fire_out_due[i]) {
            play_cockpit_sound_effect(sounds[i]);
            *flags[i] = 0;
            fire_out_due[i] = 0;
        }
    }
}

// ---- Checks and fires ------------------------------------------------------------------------

int32_t check_engine_faults()
{
    const skarn_fault_record& f = skarn_faults;
    // 1. One pilot call per fault state.
    int32_t state = (f.engine_fault[0] ? 1 : 0) | (f.engine_fault[1] ? 2 : 0);
    const int32_t rows[3] = {pilot_row_left_engine_fault, pilot_row_right_engine_fault, pilot_row_both_engine_faults};
    for (int32_t s = 1; s <= 3; s++) {
        int32_t& called = engine_fault_called[s - 1];
        // Leaving a state re-arms its call. Going from left only to both clears the first entry
        // and makes the third call, and returning to left only would make the first call again.
        if (state != s) {
            called = 0;
        } else if (!called) {
            play_random_pilot_sample(rows[s - 1], -1);
            called = 1;
        }
    }
    // 2. The tones.
    repeat_warning_tone(&engine_fault_tone[0], f.engine_fault[0], sound_left_engine_fault);
    repeat_warning_tone(&engine_fault_tone[1], f.engine_fault[1], sound_right_engine_fault);
    repeat_warning_tone(&bleed_tone[0], f.bleed_air_failure[0], sound_left_bleed);
    repeat_warning_tone(&bleed_tone[1], f.bleed_air_failure[1], sound_right_bleed);
    // 3.
    int32_t any = 0;
    for (int32_t i = 0; i < 2; i++)
        any |= f.afterburner_failure[i] | f.ingestion[i] | f.engine_fault[i] | f.engine_fire[i];
    // Afterburner, ingestion, engine fault and engine fire count here; fuel leaks, bleed-air
    // failures and an APU fire do not.
    engines_have_no_faults = any ? 0 : 1;
    return engines_have_no_faults;
}

// Runs one step of an engine fire: success of the extinguisher first, then tone, destruction
// countdown, heating towards 1300 and thrust damage. Heating pauses during a discharge. About one
// step in ten adds 0.4 percent of the remaining thrust loss, so the damage approaches 1 without
// passing it.
static void do_engine_fire(engine_record* e, int32_t i)
{
    // The first burning unit's routine after the discharge puts out its own fire.
    if (discharge_has_worked()) {
        skarn_faults.engine_fire[i] = 0;
        (i == 0 ? l_eng_fire_extinguished : r_eng_fire_extinguished) = 1;
        // Zero means no countdown, so a later fire draws a new deadline instead of inheriting an
        // expired one.
        time_to_destruction = 0.0;
        fire_tone[i] = 0;
        (i == 0 ? toggle_left_fire_light_off : toggle_right_fire_light_off)();
        play_cockpit_sound_effect(i == 0 ? sound_left_fire_out : sound_right_fire_out);
        return;
    }
    // 1.
    repeat_warning_tone(&fire_tone[i], 1, i == 0 ? sound_left_fire : sound_right_fire);
    // 2.
    if (time_to_destruction == 0.0) {
        // The roll is 10 to 59 times 200, which leaves 2000 to 11800 ticks before the aircraft is
        // lost.
        time_to_destruction = now() + (rand() % 50 + 10) * 200.0;
    } else if (now() > time_to_destruction) {
        set_die_flag(3);
        crash_evaluation.crash_kind = 1;
    }
    // 3.
    if (!extinguisher_active)
        e->temperature += (1300.0 - e->temperature) * 0.1 * frame_time;
    // 4.
    if (rand() % 10 == 1)
        thrust_loss_factor[i] += (1.0 - thrust_loss_factor[i]) * 0.004;
}

void do_engine1_fire(engine_record* engine) { do_engine_fire(engine, 0); }
void do_engine2_fire(engine_record* engine) { do_engine_fire(engine, 1); }

void do_apu_fire()
{
    if (!skarn_fault_bit(fault_apu_fire))
        return;
    if (discharge_has_worked()) {
        set_skarn_fault_bit(fault_apu_fire, 0);
        apu_fire_spread_timer = 0.0;
        apu_fire_extinguished = 1;
        apu_fire_tone = 0;
        toggle_apu_fire_light_off();
        return;
    }
    // 1.
    repeat_warning_tone(&apu_fire_tone, 1, sound_apu_fire);
    // 2.
    if (apu_fire_spread_timer == 0.0) {
        // The first spread comes later than the following ones: 50 to 99 times 200 gives 10000 to
        // 19800 ticks, against 2000 to 11800 for the delay set at the end.
        apu_fire_spread_timer = now() + (rand() % 50 + 50) * 200.0;
        return;
    }
    if (now() <= apu_fire_spread_timer)
        return;
    skarn_fault_record& f = skarn_faults;
    // One of six outcomes is rolled. An engine catches fire only if it already has a fault, and a
    // roll that does not apply is spent without effect until the next deadline.
    switch (rand() % 6) {
    case 0: if (!f.engine_fault[0]) generate_fault_engine1(); break;
    case 1: if (!f.engine_fault[1]) generate_fault_engine2(); break;
    case 2: if (!f.afterburner_failure[0]) generate_afterburner1_fault(); break;
    case 3: if (!f.afterburner_failure[1]) generate_afterburner2_fault(); break;
    case 4: if (f.engine_fault[0] && !f.engine_fire[0]) generate_fire_engine1(); break;
    default: if (f.engine_fault[1] && !f.engine_fire[1]) generate_fire_engine2(); break;
    }
    apu_fire_spread_timer = now() + (rand() % 50 + 10) * 200.0;
}

// ---- Thrust, reheat, ingestion, leaks --------------------------------------------------------

static void lose_thrust(engine_record* e, double k, double dt)
{
    // The larger k, the less thrust remains: 2.2 leaves 0.78 of it. Both spool values are also
    // pulled back towards 0.6, the idle speed, so the engine cannot hold its power.
    e->thrust_factor = 1.0 - 0.1 * k;
    e->spool -= (e->spool - 0.6) * k * dt;
    e->spool_lag -= (e->spool_lag - 0.6) * k * dt;
}

// Called at the end of run_engine, so the factor set here scales the next step's thrust. The
// random part is drawn again at every call, which makes the thrust uneven. With both causes
// present, the pulls on the spool add up but the factor is the one from the fault.
void apply_engine_thrust_loss(engine_record* e, double dt)
{
    int32_t i = e->engine_index;
    if (thrust_loss_factor[i] > 0.0)
        lose_thrust(e, (thrust_loss_factor[i] * 1000.0 + rand() % 2200) * 0.001, dt);
    if (skarn_faults.engine_fault[i])
        lose_thrust(e, (rand() % 2200) * 0.001, dt);
}

double afterburner_fault_reheat(const engine_record* e, double reheat_level, double dt)
{
    int32_t i = e->engine_index;
    if (!skarn_faults.afterburner_failure[i]) {
        // A healthy afterburner clears the fade, so a later failure starts again from full reheat.
        afterburner_flicker[i] = afterburner_fade[i] = 0.0;
        return reheat_level;
    }
    // Flicker is left out at very low reheat, so an unlit afterburner does not flash. Just above
    // the threshold the result can be negative, 0.06 - 0.1 = -0.04, and run_engine limits it.
    afterburner_flicker[i] = reheat_level > 0.05 ? randomise(-0.1, 0.1) : 0.0;
    // Adding 0.125 per second takes the fade from 0 to 1 in eight seconds, after which the
    // returned reheat is zero.
    afterburner_fade[i] = std::fmin(1.0, std::fmax(0.0, afterburner_fade[i] + dt * 0.125));
    return (reheat_level + afterburner_flicker[i]) * (1.0 - afterburner_fade[i]);
}

void do_ingestion_surge(engine_record* e)
{
    int32_t i = e->engine_index;
    if (!skarn_faults.ingestion[i])
        return;
    if (initialise_ingestion_effect[i] != 0.0f) {
        afterburner_ingestion_counter[i] = 0.0f;
        initialise_ingestion_effect[i] = 0.0f;
        // The surge starts from the current reheat, climbs by 0.5 per second of frame time to 1.2,
        // then sinks by 0.02. From zero reheat that is about 2.4 seconds up and 60 down.
        e->surge = e->reheat;
        ingestion_rising = 1;
    }
    afterburner_ingestion_counter[i] += 0.01f;
    if (ingestion_rising && e->surge < 1.2) {
        e->surge += frame_time * 0.5;
        if (e->surge >= 1.2)
            ingestion_rising = 0;
    } else {
        ingestion_rising = 0;
        e->surge -= frame_time * 0.02;
    }
    // The surge ends once it has sunk below the actual reheat, so higher reheat ends it sooner.
    // Only the ingestion flag is cleared; the engine fault raised with it remains.
    if (!ingestion_rising && e->surge < e->reheat) {
        skarn_faults.ingestion[i] = 0;
        e->surge = 0.0;
        afterburner_ingestion_counter[i] = 0.0f;
    }
}

double fuel_leak_multiplier(const engine_record* e, double dt)
{
    int32_t i = e->engine_index;
    if (!skarn_faults.fuel_leak[i]) {
        leak_multiplier[i] = leak_target[i] = 1.0;
        return 1.0;
    }
    // The multiplier drifts towards its target by a fifth of the gap per second. Both start at 1,
    // so the first leaking step finds no gap and draws a target at once.
    leak_multiplier[i] += 0.2 * (leak_target[i] - leak_multiplier[i]) * dt;
    if (std::fabs(leak_target[i] - leak_multiplier[i]) < 0.1)
        leak_target[i] = (rand() % 20) * 0.1 + 1.0;
    return leak_multiplier[i];
}

// ---- Bleed air -------------------------------------------------------------------------------

namespace {

struct cascade_entry {
    int32_t bit;
    const char* message;        // none for the last
    int32_t (*fitted)();        // the equipment must be fitted, or null
};

// Wraps the sensor test in a function without arguments, as the table's pointer needs.
int32_t recon_pod_fitted() { return is_sensor_fitted(5); }

// The length must match the rand() % 13 in do_bleed_air_fail, or entries would be unreachable or
// the index would run past the end.
const cascade_entry bleed_cascade[13] = {
    {fault_autopilot, "AUTOPILOT FAIL", nullptr},
    {fault_iff, "IFF FAIL", nullptr},
    {fault_nctr, "NCTR FAIL", nullptr},
    {fault_ew, "EW FAIL", nullptr},
    {fault_pnvs, "PNVS FAIL", nullptr},
    {fault_rwr, "RWR FAIL", nullptr},
    {fault_ddi_left, "DDI L FAIL", nullptr},
    {fault_ddi_right, "DDI R FAIL", nullptr},
    {fault_laser_designator, "LASER DESGTR FAIL", is_lantirn_fitted},
    {fault_recon_pod, "RECON POD FAIL", recon_pod_fitted},
    {fault_mpcd, "MPCD FAIL", nullptr},
    {fault_ufc, "UFC FAIL", nullptr},
    {fault_avionics_further, nullptr, nullptr},
};

// Random whole steps of 12000 ticks. For 1 to 6 the truncation gives 1 to 5, or 12000 to 60000
// ticks, with 6 only when the roll hits the upper bound exactly.
double cascade_steps(double low, double high) { return std::trunc(randomise(low, high)) * 12000.0; }

} // namespace

// With a bleed-air failure present, schedules an oxygen failure and a series of equipment
// failures. Deadlines are set when the failure count rises, not at every step, or they would keep
// moving ahead of the clock.
void do_bleed_air_fail()
{
    const skarn_fault_record& f = skarn_faults;
    int32_t n = (f.bleed_air_failure[0] ? 1 : 0) + (f.bleed_air_failure[1] ? 1 : 0);
    if (n == 0)
        return;
    // 1. and 2. A failure count that rose schedules the cascade; both failing at once counts
    // as the first failure.
    if (last_number_of_bleed_fails == 0) {
        next_bleed_cascade = now() + 120000.0 + cascade_steps(1.0, 6.0);
        oxygen_failure_time = now() + 180000.0 + cascade_steps(1.0, 6.0);
    } else if (n == 2 && last_number_of_bleed_fails == 1) {
        // A second failure replaces both deadlines with ones based on shorter waits, 84000 and
        // 96000 ticks instead of 120000 and 180000.
        next_bleed_cascade = now() + 84000.0 + cascade_steps(1.0, 6.0);
        oxygen_failure_time = now() + 96000.0 + cascade_steps(1.0, 6.0);
    }
    // 3.
    if (oxygen_failure_time != 0.0 && now() > oxygen_failure_time)
        set_skarn_fault_bit(fault_oxygen, 1);
    // 4.
    if (next_bleed_cascade != 0.0 && now() > next_bleed_cascade) {
        const cascade_entry& c = bleed_cascade[rand() % 13];
        // An item that has already failed or is not fitted uses up the roll, so failures thin out
        // as the list fills.
        if (!skarn_fault_bit(c.bit) && (!c.fitted || c.fitted())) {
            set_skarn_fault_bit(c.bit, 1);
            if (c.message)
                announce(c.message);
        }
        // The next roll follows after 12000 ticks plus one to three steps, normally 24000 to 48000
        // in total.
        next_bleed_cascade = now() + 12000.0 + cascade_steps(1.0, 4.0);
    }
    // 5.
    last_number_of_bleed_fails = n;
}

} // namespace skarn
