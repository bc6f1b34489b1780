// source/avionics/autoland.cpp
#include "source/avionics/autoland.h"

#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/model.h"

namespace skarn {

int32_t flight_plan_min_x, flight_plan_max_x, flight_plan_min_y, flight_plan_max_y;

waypoint_record auto_land_dummy_waypoint, auto_land_approach_waypoint, auto_land_approach_waypoint_2,
    auto_land_approach_waypoint_3, auto_land_landing_waypoint, auto_land_taxi_waypoint;
waypoint_record *old_waypoints, *old_current_waypoint, *old_last_known_waypoint;
int32_t auto_land_stage_timer;

// The view the sequence asks for itself: views 3 and 4 are open to it alone.
static void cheat_view(int32_t mode)
{
    debug_cheat_view_mode = 1;
    set_view_mode(mode);
    debug_cheat_view_mode = 0;
}

static void refuse(const char* reason)
{
    add_comms_panel_message("NO AUTOLAND", 2, 400);
    add_comms_panel_message(reason, 2, 400);
}

// A signed binary angle in whole degrees, towards 0.
static int32_t whole_degrees(int32_t angle)
{
    return static_cast<int32_t>(static_cast<int64_t>(angle) * 360 / 4294967296LL);
}

// A Q31 product rounded to nearest.
static int32_t q31_round(int32_t value, int32_t fraction)
{
    return static_cast<int32_t>((static_cast<int64_t>(value) * fraction + (int64_t{1} << 30)) >> 31);
}

void initialise_auto_land()
{
    auto_pilot_enabled = 0;
    cool_movie_sequence_stage = 0;
    autoland_on = 0;
}

int32_t inside_auto_land_param()
{
    if (skarn_fault_bit(fault_autopilot))
        return 0;
    return ils_loc_out_of_range && ils_gld_out_of_range && ils_stage == 0 ? 0 : 1;
}

void initialise_auto_land_waypoints()
{
    const ils_beacon* b = user_drone && model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b) {
        autoland_on = 0;
        return;
    }
    old_waypoints = user_drone->first_waypoint;
    old_current_waypoint = user_drone->current_waypoint;
    old_last_known_waypoint = user_drone->previous_waypoint;
    static waypoint_record* const chain[6] = {&auto_land_dummy_waypoint,      &auto_land_approach_waypoint,
                                              &auto_land_approach_waypoint_2, &auto_land_approach_waypoint_3,
                                              &auto_land_landing_waypoint,    &auto_land_taxi_waypoint};
    static constexpr int32_t speeds[6] = {86400, 86400, 73440, 64800, 56160, 0};
    // Along the runway from the beacon; the approach points short of it.
    static constexpr int32_t along[6] = {0, -4055040, -2027520, -1013760, 0, 153600};
    static constexpr int32_t altitudes[6] = {0, 128000, 64000, 32000, 0, 0};
    const binary_angle runway =
        static_cast<binary_angle>(static_cast<uint64_t>(static_cast<uint32_t>(b->runway_number)) * 10 * 4294967296ULL / 360);
    const int32_t sine = table_sine(runway), cosine = table_cosine(runway);
    drone_record* owner = old_waypoints ? old_waypoints->drone : user_drone;
    for (int32_t k = 0; k < 6; k++) {
        waypoint_record& w = *chain[k];
        w = {};
        w.previous = k ? chain[k - 1] : nullptr;
        w.next = k < 5 ? chain[k + 1] : nullptr;
        w.drone = owner;
        w.type = k == 5 ? waypoint_landing : waypoint_turning;
        w.letter = static_cast<uint8_t>('u' + k);
        w.speed = speeds[k];
        w.in_use = 1;
        if (k) {
            w.x = static_cast<int32_t>(static_cast<uint32_t>(b->x) + static_cast<uint32_t>(q31_round(along[k], sine)));
            w.y = static_cast<int32_t>(static_cast<uint32_t>(b->y) + static_cast<uint32_t>(q31_round(along[k], cosine)));
            w.z = altitudes[k];
        }
    }
    user_drone->first_waypoint = &auto_land_dummy_waypoint;
    user_drone->current_waypoint = &auto_land_approach_waypoint;
}

void restore_old_waypoints()
{
    if (!user_drone)
        return;
    user_drone->first_waypoint = old_waypoints;
    user_drone->current_waypoint = old_current_waypoint;
    user_drone->previous_waypoint = old_last_known_waypoint;
}

// The flight model takes the aircraft over where the drone flies it.
static void hand_back(int32_t forward_speed, int32_t vertical_speed)
{
    const drone_record* d = user_drone;
    const vec3d p{d->position.x, d->position.y, d->position.z};
    drop_into_flight_model(&p, static_cast<int32_t>(d->heading), static_cast<int32_t>(d->pitch),
                           static_cast<int32_t>(d->roll), forward_speed, vertical_speed,
                           cockpit_display_values.afterburner);
}

static void engage_auto_land()
{
    if (skarn_fault_bit(fault_gear_damage))
        return refuse("GEAR FAILURE");
    if (skarn_fault_bit(fault_autopilot))
        return refuse("AUTOPILOT FAILURE");
    const ils_beacon* b = user_drone && model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b) {
        add_comms_panel_message("NO ILS BEACON", 2, 400);
        return;
    }
    if (!inside_auto_land_param())
        return refuse("OUTSIDE ILS CONE");
    if (cockpit_display_values.distance_to_ils_beacon < auto_land_too_close)
        return refuse("TOO CLOSE");
    const binary_angle bearing =
        iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(b->x) - static_cast<uint32_t>(model_vp->x)),
                    static_cast<int32_t>(static_cast<uint32_t>(b->y) - static_cast<uint32_t>(model_vp->y)));
    const int32_t off = whole_degrees(static_cast<int32_t>(bearing - static_cast<binary_angle>(model_heading)));
    if (off >= 90 || off <= -90)
        return refuse("HEADING <> RUNWAY");
    const int32_t pitch = whole_degrees(model_pitch), roll = whole_degrees(model_roll);
    if (pitch >= 20 || pitch <= -20)
        return refuse("PITCH TOO EXTREME");
    if (roll >= 20 || roll <= -20)
        return refuse("ROLL TOO EXTREME");
    autoland_on = 1;
    add_comms_panel_message("AUTOLAND ON", 2, 400);
    initialise_auto_land_waypoints();
    if (!autoland_on)
        return;
    auto_land_stage_timer = game_clock_time;
    auto_pilot_enabled = 1;
    user_drone->flags = (user_drone->flags | drone_flag_approach) & ~drone_flag_attacking;
    user_drone->driver = -1;
    cheat_view(3);
}

static void disengage_auto_land()
{
    autoland_on = 0;
    auto_pilot_enabled = 0;
    cool_movie_sequence_stage = 0;
    if (user_drone)
        hand_back(user_drone->speed, user_drone->velocity[2]);
    restore_old_waypoints();
    add_comms_panel_message("AUTOLAND OFF", 2, 400);
    set_view_mode(0);
}

void toggle_auto_land()
{
    if (autoland_on)
        disengage_auto_land();
    else
        engage_auto_land();
}

// One of the cinematic offsets 0, 3, 4, 5, 15 and 16, drawn at random.
static int32_t random_cool_view()
{
    for (;;) {
        const int32_t n = skarn::rand() % cheat_view_modes;
        if (n == 0 || n == 3 || n == 4 || n == 5 || n == 15 || n == 16)
            return n;
    }
}

// After touch-down: the wheel brake on and the aircraft handed back rolling.
static void finish_roll_out()
{
    autoland_on = 0;
    auto_pilot_enabled = 0;
    cool_movie_sequence_stage = 0;
    restore_old_waypoints();
    if (!wheelbrake_state)
        skarn_toggle_wheelbrake();
    hand_back(55808, -19200);
    initialise_comms_panel();
    set_view_mode(0);
}

void update_auto_landing()
{
    if (!autoland_on || !user_drone || !model_vp)
        return;
    if (!inside_auto_land_param()) {
        add_comms_panel_message("OUTSIDE ILS CONE", 2, 400);
        toggle_auto_land();
        return;
    }
    const ils_beacon* b = get_ils_beacon_pointer();
    if (!b) {
        toggle_auto_land();
        return;
    }
    const int32_t d = get_3d_range(static_cast<int32_t>(static_cast<uint32_t>(b->x) - static_cast<uint32_t>(model_vp->x)),
                                   static_cast<int32_t>(static_cast<uint32_t>(b->y) - static_cast<uint32_t>(model_vp->y)), 0);
    // 1. Speed: the power off, then the speed brake out.
    if (cockpit_display_values.afterburner > 0) {
        cockpit_display_values.afterburner--;
        auto_land_stage_timer = game_clock_time;
        set_cheat_view_mode_for_autoland_cool_sequence(16);
    } else if (speedbrake_state == 0) {
        auto_land_stage_timer = game_clock_time;
        set_cheat_view_mode_for_autoland_cool_sequence(3);
        skarn_toggle_speedbrake();
    }
    // 2. Gear.
    if (d <= auto_land_gear_range) {
        set_cheat_view_mode_for_autoland_cool_sequence(10);
        if (cool_movie_sequence_stage == 0)
            cool_movie_sequence_stage = 1;
        if (uc_state == 0) {
            auto_land_stage_timer = game_clock_time;
            operate_skarn_landing_gear();
        }
    }
    // 3. On the way in the camera changes every 10 s.
    if (cool_movie_sequence_stage == 0 && game_clock_time - auto_land_stage_timer >= 2000) {
        auto_land_stage_timer = game_clock_time;
        set_cheat_view_mode_for_autoland_cool_sequence(random_cool_view());
    }
    // 4. The stages closing in.
    switch (cool_movie_sequence_stage) {
    case 1:
        set_cheat_view_mode_for_autoland_cool_sequence(10);
        if (d <= auto_land_optics_range)
            cool_movie_sequence_stage = 2;
        break;
    case 2:
    case 3:
    case 4:
        // The optics closing in: the next stage within 1,500 ft, then 400 ft.
        cheat_view(4);
        if (cool_movie_sequence_stage < 4 &&
            d <= (cool_movie_sequence_stage == 2 ? auto_land_closer_range : auto_land_final_range))
            cool_movie_sequence_stage++;
        break;
    case 5:
        auto_land_stage_timer = game_clock_time;
        cool_movie_sequence_stage = 6;
        break;
    case 6:
        if (game_clock_time - auto_land_stage_timer >= 200)
            finish_roll_out();
        break;
    default:
        break;
    }
}

void initialise_landing_weight_monitor()
{
    carrier_landing_weight_check = 0;
    field_landing_weight_check = 0;
}

int32_t monitor_carrier_landing_weight()
{
    carrier_landing_weight_check =
        (carrier_landing_check() || carrier_approach_check()) && model_total_weight > carrier_landing_weight_limit;
    return carrier_landing_weight_check;
}

int32_t monitor_field_landing_weight()
{
    field_landing_weight_check =
        (field_landing_check() || field_approach_check()) && model_total_weight > field_landing_weight_limit;
    return field_landing_weight_check;
}

void initialise_flight_plan_extents()
{
    waypoint_record* w = user_drone ? user_drone->first_waypoint : nullptr;
    if (!w)
        return;
    flight_plan_min_x = flight_plan_max_x = w->x;
    flight_plan_min_y = flight_plan_max_y = w->y;
    for (; w; w = get_next_waypoint(w)) {
        flight_plan_min_x = w->x < flight_plan_min_x ? w->x : flight_plan_min_x;
        flight_plan_max_x = w->x > flight_plan_max_x ? w->x : flight_plan_max_x;
        flight_plan_min_y = w->y < flight_plan_min_y ? w->y : flight_plan_min_y;
        flight_plan_max_y = w->y > flight_plan_max_y ? w->y : flight_plan_max_y;
    }
}

} // namespace skarn
