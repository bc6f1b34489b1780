// source/models/landing_eval.cpp
#include "source/models/landing_eval.h"

#include "library/3dvisual/features.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/gameplay/gameplay.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Grades a touchdown and decides whether the aircraft survives it. Nine criteria each give a score
// from 0 to 1, and landing_evaluation adds them with weights that total 1. The scorers also raise
// black box flags for their shortfalls, so the flags must be reset before they run. The total,
// with the surface, deck height and weight warnings, selects a landing code and either the awards
// or a die flag. Separate checks apply crashes scheduled earlier and offer the end of the mission.
crash_evaluation_record crash_evaluation;
touchdown_record last_touchdown;

namespace {

constexpr double degrees_per_radian = 57.29577951;
constexpr int32_t landed_hold_ticks = 4000;
constexpr int32_t below_deck_z = 15360;     // 60 ft

// Criterion score below 1 costs its flag.
float scored(float score, int32_t flag)
{
    // Partial credit still raises the flag; only a full score leaves it alone.
    if (score < 1.0f) set_black_box_value(flag);
    return score;
}

bool prepared_surface(int32_t type) { return type == 4 || type == 6 || type == 7; }
bool water_surface(int32_t type) { return type >= 1 && type <= 3; }

void fail_landing(float score)
{
    set_die_flag(3);
    crash_evaluation.crash_kind = 2;
    crash_evaluation.crash_landing_score = score;
}

} // namespace

void set_black_box_value(int32_t n)
{
    // A number outside the table sets no flag of its own but still marks that something was
    // recorded.
    if (n >= 0 && n <= black_box_too_heavy) crash_evaluation.black_box[n] = 1;
    crash_evaluation.black_box_any = 1;
}

void reset_black_box()
{
    for (int32_t& flag : crash_evaluation.black_box) flag = 0;
    crash_evaluation.black_box_any = 0;
    crash_evaluation.crash_landing_score = 0.0f;
}

float surface_type_landing_evaluation(int32_t type)
{
    // Surfaces not named here, water among them, score 0.
    float score = type == 6 ? 1.0f : type == 7 ? 0.75f : type == 4 ? 0.5f : type == 5 ? 0.25f : 0.0f;
    return scored(score, black_box_not_on_runway);
}

float gear_state_landing_evaluation(int32_t state)
{
    static constexpr float by_state[6] = {0.0f, 0.6f, 0.7f, 1.0f, 0.3f, 0.2f};
    float score = state >= 0 && state <= 5 ? by_state[state] : 0.0f;
    // Damaged gear scores 0 whatever its state, even when it is down.
    if (skarn_fault_bit(fault_gear_damage)) score = 0.0f;
    return scored(score, black_box_gear_not_down);
}

float flaps_state_landing_evaluation(int32_t state)
{
    float score = state == 2 ? 1.0f : state == 1 ? 0.5f : 0.0f;
    return scored(score, black_box_flaps_not_full);
}

float wheelbrake_state_landing_evaluation(int32_t state)
{
    return scored(state == 0 ? 1.0f : 0.0f, black_box_wheel_brakes_on);
}

float aoa_indexer_state_landing_evaluation(int32_t state)
{
    float score = state == 2 ? 1.0f : state == 1 || state == 3 ? 0.5f : state == 0 || state == 4 ? 0.2f : 0.0f;
    // States 0 and 1 are flagged as too high, those above 2 as too low. State 1 scores 0.5 and
    // raises the too-high flag.
    if (score < 1.0f) set_black_box_value(state < 2 ? black_box_aoa_too_high : black_box_aoa_too_low);
    return score;
}

float vertical_speed_landing_evaluation(double v)
{
    // Falls in a straight line from 1 at 12 ft/s to 0 at 30 ft/s, so 21 ft/s scores about 0.5.
    float score = v < 12.0 ? 1.0f : v < 30.0 ? static_cast<float>(1.66666667 - 0.05555555 * v) : 0.0f;
    return scored(score, black_box_sinking_too_fast);
}

float forward_speed_landing_evaluation(double s)
{
    // Full marks from 130 to 140 kt, with straight slopes down to 0 at 110 and 160: both 120 and
    // 150 score 0.5.
    float score = s < 110.0   ? 0.0f
                  : s < 130.0 ? static_cast<float>(0.05 * s - 5.5)
                  : s < 140.0 ? 1.0f
                  : s < 160.0 ? static_cast<float>(8.0 - 0.05 * s)
                              : 0.0f;
    if (s < 130.0) set_black_box_value(black_box_too_slow);
    else if (s > 140.0) set_black_box_value(black_box_too_fast);
    return score;
}

float pitch_angle_landing_evaluation(double p)
{
    // Takes degrees. The slopes give about 0.5 at -1.5 and at 8.5. The flags below use their own
    // limits, so 6 degrees scores 1 but is still flagged as nose high.
    float score = p < -3.0  ? 0.0f
                  : p < 0.0  ? static_cast<float>(1.0 + 0.333333 * p)
                  : p < 7.0  ? 1.0f
                  : p < 10.0 ? static_cast<float>(3.333333 - 0.333333 * p)
                             : 0.0f;
    if (p < 0.0) set_black_box_value(black_box_nose_too_low);
    else if (p > 5.0) set_black_box_value(black_box_nose_too_high);
    return score;
}

float roll_angle_landing_evaluation(double r)
{
    // Takes degrees and treats both sides alike: 2 and -2 both score 0.5.
    float score = r < -3.0  ? 0.0f
                  : r < -1.0 ? static_cast<float>(1.5 + 0.5 * r)
                  : r < 1.0  ? 1.0f
                  : r < 3.0  ? static_cast<float>(1.5 - 0.5 * r)
                             : 0.0f;
    return scored(score, black_box_roll_too_large);
}

void landing_evaluation(double ias, double sideslip, double sink_rate, double pitch, double roll)
{
    // An aircraft already lost, or with a crash scheduled, is not graded, so its earlier black box
    // record survives.
    if (die_flag || crash_evaluation.pending_die_code) return;
    reset_black_box();
    skarn_landed = 1;
    first_reload_since_landing = 1;
    landed_for_20sec = game_clock_time + landed_hold_ticks;

    int32_t x = model_vp ? model_vp->x : 0, y = model_vp ? model_vp->y : 0, z = model_vp ? model_vp->z : 0;
    int32_t surface = model_above_carrier ? 6 : get_surface_type(x, y);
    // For example, surface type 4 loses 0.075 and flaps up lose 0.05, so an otherwise full score
    // comes to 0.875, a good landing.
    float s = 0.0f;
    s += 0.15f * surface_type_landing_evaluation(surface);
    s += 0.15f * gear_state_landing_evaluation(uc_state);
    s += 0.05f * flaps_state_landing_evaluation(flaps_state);
    s += 0.05f * wheelbrake_state_landing_evaluation(get_wheelbrake_state());
    s += 0.05f * aoa_indexer_state_landing_evaluation(aoa_indexer_state);
    s += 0.15f * vertical_speed_landing_evaluation(sink_rate);
    s += 0.15f * forward_speed_landing_evaluation(ias);
    s += 0.15f * pitch_angle_landing_evaluation(pitch * degrees_per_radian);
    s += 0.1f * roll_angle_landing_evaluation(roll * degrees_per_radian);

    // Wheels down off a prepared surface break the gear.
    if (!prepared_surface(surface) && uc_state == 3) {
        if (!skarn_fault_bit(fault_gear_damage)) {
            add_comms_panel_message("GEAR DAMAGED", 3, 400);
            set_skarn_fault_bit(fault_gear_damage, 1);
        }
        set_gear_state(0);
        model.ground.on_ground = 0;
    }

    bool on_board = user_drone && (user_drone->flags & drone_flag_on_ship);
    int32_t code;
    // The order of these tests matters: water is fatal whatever the score unless the aircraft is
    // on board a ship, and being below deck height at the carrier fails even a high score.
    if (water_surface(surface) && !on_board) {
        set_die_flag(3);
        code = landing_code_water;
    } else if (s < 0.6f || (model_above_carrier && z < below_deck_z)) {
        fail_landing(s);
        code = landing_code_crash;
    } else if (s < 0.7f) {
        awards_for_landing();
        code = landing_code_poor;
    } else if (s < 0.8f) {
        awards_for_landing();
        code = landing_code_fair;
    } else if (s < 0.9f) {
        awards_for_landing();
        code = landing_code_good;
    } else if (carrier_landing_weight_warning_on || field_landing_weight_warning_on) {
        set_black_box_value(black_box_too_heavy);
        set_die_flag(3);
        crash_evaluation.crash_kind = 2;
        code = landing_code_crash;
    } else {
        awards_for_landing();
        code = landing_code_perfect;
    }
    int32_t dx = user_drone ? user_drone->position.x : x, dy = user_drone ? user_drone->position.y : y;
    record_landing_evaluation(code, dx, dy);
    // Stored as a whole percentage; the added 0.005 rounds to the nearest, so 0.876 gives 88.
    record_landing_score(static_cast<int32_t>((static_cast<double>(s) + 0.005) * 100.0));
    // The old count is read while the new record is being built, before the assignment replaces
    // it.
    last_touchdown = {last_touchdown.evaluations + 1, ias, sideslip, sink_rate, pitch, roll, s, code};
}

void check_if_time_to_die()
{
    // Invulnerability only holds a pending crash back. The code stays set, so the crash applies if
    // invulnerability is later switched off.
    if (!crash_evaluation.pending_die_code || invulnerable) return;
    if (game_clock_time > crash_evaluation.die_time) set_die_flag(crash_evaluation.pending_die_code);
}

void awards_for_landing()
{
    // Re-arming and repair belong to network game modes; this game always flies mode 0.
    if (game_mode == 0) return;
}

int32_t test_if_check_landing_message_needed()
{
    if (!model_vp) return 0;
    // Without a drone or a current waypoint the route end is null, and the distance test is still
    // called with it.
    waypoint_record* route_end = user_drone && user_drone->current_waypoint ? get_last_waypoint(user_drone->current_waypoint) : nullptr;
    return close_enough_for_successful_landing(model_vp->x, model_vp->y, route_end);
}

void check_for_end_of_mission()
{
    bool flow_may_end = game_flow != game_flow_quick_start && game_flow != game_flow_deathmatch;
    // Worked out afresh on each call, so the prompt is withdrawn as soon as a condition fails. The
    // landing test is skipped once the aircraft is lost.
    prompt_for_game_quit = flow_may_end && die_flag == 0 && test_if_check_landing_message_needed() ? 1 : 0;
}

} // namespace skarn
