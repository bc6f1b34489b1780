// source/models/approach.cpp
#include "source/models/approach.h"

#include <cmath>

#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/ilsbeacn.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"

namespace skarn {

// Turns the aircraft's position and current waypoint into approach guidance: a test for being
// established, pitch and heading commands from the ILS deviations, the racetrack flown while
// waiting for the carrier, and the checks that abort a landing. The steering laws and the
// overshoot test compare each reading with one kept from their previous call, so how often they
// are called affects the result. Stack progress lives in the model's autoflight block, which the
// autopilot also reads. initialise_approach_guidance clears the kept values, and
// initialise_carrier_stack_waypoints has to start a stack before its update runs.
carrier_stack_waypoint carrier_stack_waypoints[carrier_stack_points];

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double slack_degree = 0.01754329;     // the steering laws' own degree
// 6,076 ft of 256 units each.
constexpr double world_units_per_nm = 1555456.0;
constexpr int32_t foot = 256;
constexpr binary_angle stack_skew = 0xFA4FA4F8u;    // -8 degrees: the angled deck
constexpr int32_t stack_height = 1500 * foot;
constexpr int32_t stack_speed = 250;

// ILS pitch.
double pitch_previous_d, pitch_previous_rate, pitch_smoothed_rate;
// Worked out when the attitude hold begins and then returned unchanged, so later changes of weight
// or deviation do not move it.
double held_pitch;
int32_t hold_was_on;
// ILS heading.
double heading_previous_d, heading_previous_rate, heading_smoothed_rate, heading_command;
// Vertical-distance steering.
float previous_vertical_error;
// The stack.
int32_t stack_laps;
// leave_stack as it was at the previous call, so that the leaving message is posted once.
int32_t leave_was_set;
// Overshoot and wave-off.
float previous_landing_range;
int32_t have_landing_range;     // a range has been taken this flight
int32_t was_closing;
// The game clock value that must be passed before an opening range counts as an overshoot: 1,000
// after the last change between closing and opening.
int32_t closing_changed_time;
int32_t cancel_was_set;

autoflight_block& af() { return model.autoflight; }

double offset(int32_t to, int32_t from)
{
    // Subtracting as unsigned and reading the result as signed makes the coordinates wrap instead
    // of overflowing. From 2147483647 to -2147483648 is an offset of 1.
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)));
}

// The integer horizontal distance between two world points, world units.
uint32_t horizontal_distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int64_t dx = static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0));
    int64_t dy = static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0));
    // Each difference is at most 2^31 in size, so each square is at most 2^62 and the sum at most
    // 2^63, which fits an unsigned 64-bit value.
    uint64_t square = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32));
}

// The direction of a line through the origin, -90 .. +90 degrees from north, whichever way it
// is walked; false for a line of no length.
bool line_angle(double dx, double dy, double* angle)
{
    // Dividing dx by dy drops the sense of travel: (1, 1) and (-1, -1) both give 45 degrees. A dy
    // of 0 is handled apart because it cannot be a divisor.
    if (dx == 0.0 && dy == 0.0)
        return false;
    *angle = dy == 0.0 ? (dx > 0.0 ? pi / 2.0 : -pi / 2.0) : std::atan(dx / dy);
    return true;
}

// Selects the carrier gains and offsets in the steering laws. The pre-approach waypoint does not
// count here.
int32_t carrier_waypoint_now() { return carrier_approach_check() || carrier_landing_check(); }

drone_record* the_carrier() { return carrier_mission_carrier_data[0].carrier; }

// The carrier's orientation, or no turn at all without a carrier.
void carrier_matrix(int32_t out[9])
{
    if (const drone_record* c = the_carrier()) {
        for (int32_t i = 0; i < 9; i++)
            out[i] = c->position.matrix[i];
        return;
    }
    mat_identity_3x3(out);
}

// A carrier-frame offset (right, ahead) turned into world axes.
vec3d turned(const int32_t m[9], int32_t across, int32_t along)
{
    // The offset has no vertical part, and the callers use just x and y of the result.
    vec3d local{across, along, 0}, world;
    mat_mul_brannock(m, &local, &world);
    return world;
}

void set_stack_point(int32_t i, int32_t x, int32_t y)
{
    // The speed is stored in plain knots. The autothrottle reads it directly, without the division
    // by 432 that it applies to a route waypoint's speed.
    carrier_stack_waypoints[i] = {x, y, stack_height, stack_speed};
}

// Places point i relative to point i - 1, so i must be at least 1 and the points must be filled in
// ascending order. Moving one point moves those chained after it.
void add_stack_point(int32_t i, const int32_t m[9], int32_t across, int32_t along)
{
    const carrier_stack_waypoint& p = carrier_stack_waypoints[i - 1];
    vec3d d = turned(m, across, along);
    set_stack_point(i, static_cast<int32_t>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(d.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(d.y)));
}

} // namespace

waypoint_record* player_current_waypoint()
{
    return user_drone ? user_drone->current_waypoint : nullptr;
}

waypoint_record* player_first_waypoint()
{
    return user_drone ? user_drone->first_waypoint : nullptr;
}

static int32_t current_type_is(int32_t a, int32_t b = -1)
{
    // Read afresh at each call, so a change of the drone's current waypoint shows at once in the
    // predicates built on this. The default -1 stands for no second type.
    const waypoint_record* w = player_current_waypoint();
    return w && (w->type == a || w->type == b) ? 1 : 0;
}

int32_t preapproach_wp_check() { return current_type_is(waypoint_carrier_pre_approach); }
int32_t carrier_preapproach_check() { return current_type_is(waypoint_carrier_pre_approach); }
int32_t approach_wp_check() { return current_type_is(waypoint_approach, waypoint_carrier_approach); }
int32_t landing_wp_check() { return current_type_is(waypoint_landing, waypoint_carrier_landing); }
int32_t carrier_approach_check() { return current_type_is(waypoint_carrier_approach); }
int32_t carrier_landing_check() { return current_type_is(waypoint_carrier_landing); }
int32_t field_approach_check() { return current_type_is(waypoint_approach); }
int32_t field_landing_check() { return current_type_is(waypoint_landing); }

void initialise_approach_guidance()
{
    // With the previous values at zero, the first rate a law sees is the whole deviation over the
    // frame time. The autoflight block is not touched here; initialise_autoflight_data clears
    // that.
    pitch_previous_d = pitch_previous_rate = pitch_smoothed_rate = held_pitch = 0.0;
    hold_was_on = 0;
    heading_previous_d = heading_previous_rate = heading_smoothed_rate = heading_command = 0.0;
    previous_vertical_error = 0.0f;
    stack_laps = leave_was_set = 0;
    previous_landing_range = 0.0f;
    have_landing_range = 0;
    was_closing = closing_changed_time = 0;
    cancel_was_set = 0;
    for (carrier_stack_waypoint& p : carrier_stack_waypoints)
        p = {};
}

// ---- Established on the approach --------------------------------------------------------------

int32_t determine_approach_status()
{
    determine_waypoint_range();
    // 1.
    int32_t flow = get_game_flow();
    if (flow == game_flow_quick_start || flow == game_flow_deathmatch || !model_vp)
        return 0;

    // 2. Exactly one kind of approach in the route.
    waypoint_record* first = player_first_waypoint();
    const waypoint_record* field = get_next_waypoint_of_type(first, waypoint_approach);
    const waypoint_record* carrier = get_next_waypoint_of_type(first, waypoint_carrier_approach);
    // The two null tests are equal when the route has both kinds or neither, and either case gives
    // 0.
    if ((field != nullptr) == (carrier != nullptr))
        return 0;
    const waypoint_record* a = field ? field : carrier;
    // The waypoint straight after the approach is taken as the landing point, whatever its type.
    const waypoint_record* l = a->next;
    if (!l)
        return 0;

    // 3. and 4. The angles in doubles: an east-west line is +-90 degrees, and a landing point
    // under the aircraft gives no angle at all.
    uint32_t r = horizontal_distance(l->x, l->y, model_vp->x, model_vp->y);
    // Both angles are measured at the landing point, so the cross track is the range times the
    // sine of their difference. At 1 nm and 5 degrees apart it is 6,076 * 0.0872 = 530 ft, within
    // the 1,000 ft limit; at 2 nm it is 1,059 ft, outside it.
    double course, aircraft;
    if (!line_angle(offset(a->x, l->x), offset(a->y, l->y), &course) ||
        !line_angle(offset(model_vp->x, l->x), offset(model_vp->y, l->y), &aircraft))
        return 0;

    // 5.
    double cross_track = std::fabs(std::sin(course - aircraft)) * r / 256.0;
    double range = r / world_units_per_nm;
    // Reading the binary angle as signed gives -180 .. +180 degrees.
    double heading = static_cast<int32_t>(model_heading) * pi / 2147483648.0;

    // 6.
    constexpr double aligned = 0.2617993878;
    // The course is known only as a line within +-90 degrees, so the heading is also tried against
    // its reciprocal on both sides. Course 80 and heading -100 match through course - 180; course
    // -80 and heading 100 match through heading - 180.
    int32_t on_course = std::fabs(heading - course) < aligned || std::fabs(heading - (course - pi)) < aligned ||
                        std::fabs((heading - pi) - course) < aligned;
    return cross_track < 1000.0 && range < 12.0 && on_course ? 1 : 0;
}

void determine_waypoint_range() {}

// ---- ILS steering -------------------------------------------------------------------------------

double calculate_ils_pitch_steering_command()
{
    autoflight_block& a = af();
    const double pitch = model.state.pitch;

    // 1. and 2.
    double d = get_ils_glideslope_deviation() * slack_degree;
    double rate = frame_time != 0.0 ? (d - pitch_previous_d) / frame_time : 0.0;
    // A zero rate, from an unchanged deviation or a zero frame time, leaves the smoothed rate
    // alone instead of pulling it towards zero. Rates of 0.04 then 0.02 smooth to 0.03, and a
    // following 0 keeps 0.03.
    if (rate != 0.0) {
        pitch_smoothed_rate = (rate + pitch_previous_rate) / 2.0;
        pitch_previous_rate = rate;
    }

    // 3. The attitude hold of a field's final approach stays on once taken.
    double command;
    // Entry needs a pitch between 3 and 6 degrees and a small, steady deviation below 500 ft, so
    // the hold starts from a settled approach.
    bool hold_entry = (field_approach_check() || field_landing_check()) && model_radar_altitude < 500.0 &&
                      std::fabs(rate) < 0.15 && std::fabs(d) < 0.1 && pitch > 0.05235987756 && pitch < 0.1047197551;
    // The flag set below feeds back into this test, so the else branch runs only while the flag is
    // already clear. initialise_autoflight_data releases it.
    if (hold_entry || a.ils_attitude_hold) {
        if (!hold_was_on) {
            // A gross weight of 40,000 gives 2.105 + 3.5 = 5.605 degrees, or 0.0978 rad. A
            // positive deviation raises it slightly: 0.05 adds 0.0005 rad.
            held_pitch = (model.mass.gross_weight * 5.263e-05 + 3.5) * 0.01745329252;
            if (d > 0.0)
                held_pitch += 0.01 * d;
        }
        command = held_pitch;
        a.ils_attitude_hold = 1;
    } else {
        // 4.
        a.ils_attitude_hold = 0;
        // The correction is added to the present pitch, so no deviation and no rate keep the
        // attitude. For d of 0.02 and a smoothed rate of 0.01, the carrier law adds 0.0015 +
        // 0.00365 rad and the field law 0.00128 + 0.00115.
        command = carrier_waypoint_now() ? pitch + 0.075 * d + 0.365 * pitch_smoothed_rate
                                         : pitch + 0.064 * d + 0.115 * pitch_smoothed_rate;
    }

    // 5.
    pitch_previous_d = d;
    // Saved last, so that the next call can tell a hold just taken from one already running and
    // does not work out held_pitch again.
    hold_was_on = a.ils_attitude_hold;
    return command;
}

double calculate_ils_vdist_steering_command(const waypoint_record* waypoint)
{
    const double pitch = model.state.pitch;
    if (!waypoint || !model_vp)
        return pitch;
    double range = horizontal_distance(waypoint->x, waypoint->y, model_vp->x, model_vp->y) * 0.00390625;
    // The height of a 3-degree slope at this range: 6,076 ft out it is 318 ft, or 393 ft with the
    // 75 ft added for a carrier.
    double desired = range * std::tan(0.05235987756);
    if (carrier_waypoint_now())
        desired += 75.0;
    // position.z grows downwards, so its negative is the height. A positive error means the
    // aircraft is below the slope and raises the pitch.
    double e = desired - -model.state.position.z;
    double rate = frame_time != 0.0 ? (e - previous_vertical_error) / frame_time : 0.0;
    previous_vertical_error = static_cast<float>(e);
    // The gains are steep: at zero pitch a steady 10 ft error asks for 0.4 rad, which
    // limit_autopilot_pitch then cuts to 15 degrees.
    return pitch + 0.04 * e + 1.1 * rate;
}

double calculate_ils_heading_steering_command()
{
    const waypoint_record* w = player_current_waypoint();
    if (!w || !model_vp)
        return heading_command;

    // 1.
    double d = get_ils_localiser_deviation() * slack_degree;

    // 2. On a carrier the aim is 100 ft left of the landing point and 200 ft astern.
    int32_t carrier = carrier_waypoint_now();
    int32_t aim_x = w->x, aim_y = w->y;
    if (carrier) {
        int32_t m[9];
        carrier_matrix(m);
        // The offset turns with the carrier's own matrix, without the stack's 8-degree skew, and
        // is worked out at each call so that it follows a turning ship.
        vec3d o = turned(m, -25600, -51200);
        aim_x = static_cast<int32_t>(static_cast<uint32_t>(aim_x) + static_cast<uint32_t>(o.x));
        aim_y = static_cast<int32_t>(static_cast<uint32_t>(aim_y) + static_cast<uint32_t>(o.y));
    }
    // East is the first argument and north the second, which gives a bearing clockwise from north.
    double bearing = std::atan2(offset(aim_x, model_vp->x), offset(aim_y, model_vp->y));
    double range = horizontal_distance(model_vp->x, model_vp->y, aim_x, aim_y) / world_units_per_nm;

    // 3.
    double rate = frame_time != 0.0 ? (d - heading_previous_d) / frame_time : 0.0;
    // The same filter as in the pitch law: a zero rate does not disturb the smoothed value.
    if (rate != 0.0) {
        heading_smoothed_rate = (rate + heading_previous_rate) / 2.0;
        heading_previous_rate = rate;
    }

    // 4. and 5. Close in the last command is kept.
    if (!carrier) {
        if (range >= 0.5)
            heading_command = bearing + 0.4 * (0.06 * d + 0.075 * heading_smoothed_rate);
    } else if (range >= 0.4) {
        // Within 0.05, about 2.85 degrees of localiser deviation, the law corrects the present
        // heading. Further out it flies the bearing to the aim point with a tenth of the
        // correction.
        heading_command = std::fabs(d) < 0.05 ? model.state.heading + 0.06 * d + 0.075 * heading_smoothed_rate
                                              : bearing + 0.1 * (0.075 * heading_smoothed_rate + 0.06 * d);
    }

    // 6.
    heading_previous_d = d;
    return static_cast<float>(heading_command);
}

// ---- The marshal stack --------------------------------------------------------------------------

waypoint_record* stack_preapproach_waypoint()
{
    // The stored index is one too high so that a cleared block, holding 0, means no waypoint; 1 is
    // the first pool entry.
    int32_t n = af().preapproach_waypoint;
    return n > 0 && n <= max_waypoints ? &waypoint_data[n - 1] : nullptr;
}

void initialise_carrier_stack_waypoints()
{
    autoflight_block& a = af();
    waypoint_record* p = get_next_waypoint_of_type(player_first_waypoint(), waypoint_carrier_pre_approach);
    // The pointer must lie inside the pool before its index is taken; otherwise 0 records that
    // there is none.
    a.preapproach_waypoint = p && p >= waypoint_data && p < waypoint_data + max_waypoints
                                 ? static_cast<int32_t>(p - waypoint_data) + 1
                                 : 0;
    a.stack_active = 1;
    // A cleared stack_started makes the next range test reset the lap count. Clearing leave_stack
    // withdraws an earlier release, so the aircraft must be cleared again.
    a.stack_index = a.leave_stack = a.stack_started = a.landing_aborted = 0;
    // Comes after preapproach_waypoint is stored, because the generator reads it.
    generate_carrier_stack_waypoints();
}

void generate_carrier_stack_waypoints()
{
    int32_t c[9], skew[9], r[9];
    carrier_matrix(c);
    get_skew_only_transformation_matrix(stack_skew, skew);
    mat_mul_3x3_3x3(c, skew, r);

    // 0 .. 2: the pre-approach waypoint and the two after it (a missing one repeats the last).
    const waypoint_record* w = stack_preapproach_waypoint();
    // Without a pre-approach waypoint the first three points fall on the carrier, or on the world
    // origin if there is no carrier.
    int32_t x = 0, y = 0;
    if (const drone_record* carrier = the_carrier()) {
        x = carrier->position.x;
        y = carrier->position.y;
    }
    for (int32_t i = 0; i < 3; i++) {
        if (w) {
            x = w->x;
            y = w->y;
            w = w->next;
        }
        set_stack_point(i, x, y);
    }
    // 3 .. 6: the racetrack on the port side, along the angled deck.
    add_stack_point(3, r, 0, 2000 * foot);
    add_stack_point(4, r, -12500 * foot, 0);
    add_stack_point(5, r, 0, -30000 * foot);
    // The four legs add up to 1,500 ft left of and 28,000 ft behind point 2. From here the index
    // wraps to point 0.
    add_stack_point(6, r, 11000 * foot, 0);
}

void test_range_stack_waypoint()
{
    autoflight_block& a = af();
    if (!a.stack_started) {
        // A new stack is noticed here, on its first range test, and starts without laps.
        stack_laps = 0;
        leave_was_set = 0;
        a.stack_started = 1;
    }
    const carrier_stack_waypoint& p = carrier_stack_waypoints[a.stack_index % carrier_stack_points];
    a.stack_range = model_vp ? static_cast<double>(horizontal_distance(model_vp->x, model_vp->y, p.x, p.y) >> 8) : 0.0;
    // Reaching a point within 2,000 ft selects the next. An index of 1 just after the step
    // therefore means that point 0 was reached.
    if (a.stack_range < 2000.0) {
        a.stack_index = (a.stack_index + 1) % carrier_stack_points;
        if (a.stack_index == 1) {
            // The first arrival only announces; later laps follow the carrier.
            if (stack_laps == 0)
                add_comms_panel_message("ENTERING STACK", 3, 400);
            else
                generate_carrier_stack_waypoints();
            stack_laps++;
        }
    }
    // Clearance takes effect at the second or a later arrival at point 0, so one given halfway
    // round waits for the lap to end. Without the extended talkdown, a clearance held before the
    // first arrival releases the aircraft at once.
    if (carrier_landing_clearance && ((a.stack_index == 1 && stack_laps > 1) ||
                                      (a.stack_index == 0 && stack_laps == 0 && !enable_extended_talkdown)))
        a.leave_stack = 1;
    if (a.leave_stack && !leave_was_set)
        add_comms_panel_message("LEAVING STACK", 3, 400);
    leave_was_set = a.leave_stack;
}

void update_carrier_stack_waypoints()
{
    autoflight_block& a = af();
    // Tested before the range, so a release granted in this call ends the stack at the next. One
    // granted at index 0 lasts until point 0 is reached.
    if (a.leave_stack && a.stack_index == 1)
        a.stack_active = 0;
    test_range_stack_waypoint();
    if (!user_drone)
        return;
    // While the aircraft waits, the route is pinned to the pre-approach waypoint, undoing any
    // advance made elsewhere.
    if (!a.leave_stack) {
        if (waypoint_record* p = stack_preapproach_waypoint())
            user_drone->current_waypoint = p;
    } else if (a.stack_range < 1000.0 && a.approach_established) {
        // stack_range was just measured to the point selected before any step of the index.
        if (waypoint_record* p = get_next_waypoint_of_type(player_first_waypoint(), waypoint_carrier_pre_approach))
            user_drone->current_waypoint = p;
    }
}

// ---- Overshoot and wave-off ----------------------------------------------------------------------

int32_t detect_landing_overshoot()
{
    const waypoint_record* l = get_next_waypoint_of_type(player_first_waypoint(), waypoint_carrier_landing);
    if (!l || !model_vp)
        return 0;
    float range = static_cast<float>(horizontal_distance(model_vp->x, model_vp->y, l->x, l->y) * 0.00390625);
    // An unchanged range counts as not closing. A second call at the same position would therefore
    // end a closing run and restart the timer, so this belongs once in each update.
    int32_t closing = range < previous_landing_range;
    // The first range has nothing to close on: it starts the timer as a change would, so that a
    // clearance taken on the landing leg is not waved off at once.
    if (closing != was_closing || !have_landing_range)
        closing_changed_time = game_clock_time + 1000;
    have_landing_range = 1;
    previous_landing_range = range;
    was_closing = closing;
    // If the range starts to open at clock 5,000, the result stays 0 up to 6,000 and can be 1 from
    // 6,001.
    return game_clock_time > closing_changed_time && !closing && carrier_landing_check() && !af().stack_active &&
                   !model_above_carrier && !model.ground.on_deck
               ? 1
               : 0;
}

void monitor_aborted_landing()
{
    autoflight_block& a = af();
    struct limits {
        double max_ias, min_ias, max_altitude, min_altitude;
    };
    static constexpr limits approach{350.0, 95.0, 2000.0, 250.0};
    static constexpr limits landing{200.0, 95.0, 1000.0, 60.0};
    // The comparisons are strict, so a speed or height of exactly 0 does not break these limits.
    static constexpr limits otherwise{2000.0, 0.0, 100000.0, 0.0};
    // Above the carrier the landing limits give way to the wide ones, so neither the 60 ft floor
    // nor the 95 kt minimum applies there.
    const limits& l = carrier_approach_check()                            ? approach
                      : carrier_landing_check() && !model_above_carrier ? landing
                                                                          : otherwise;

    static const char* const reason_texts[7] = {"EXCESS WEIGHT", "EXCESS SPEED",  "TOO SLOW",    "EXCESS ALTITUDE",
                                                "TOO LOW",       "INCORRECT HEADING", "NO CLEARANCE"};
    // The order must match reason_texts. The overshoot test is run here whatever the other reasons
    // say, which keeps its range memory current.
    int32_t reasons[7] = {
        carrier_landing_weight_check ? 1 : 0,
        model_indicated_airspeed > l.max_ias,
        model_indicated_airspeed < l.min_ias,
        model_radar_altitude > l.max_altitude,
        model_radar_altitude < l.min_altitude,
        detect_landing_overshoot(),
        cancel_landing_clearance && !cancel_was_set,
    };
    cancel_was_set = cancel_landing_clearance;
    // The previous abort state is the block's own, which a new stack clears.
    int32_t was_aborted = a.landing_aborted;
    a.landing_aborted = 0;
    for (int32_t r : reasons)
        a.landing_aborted |= r;
    // Acts on the change to aborted, so a limit that stays broken does not repeat the messages or
    // the cancellation.
    if (a.landing_aborted && !was_aborted) {
        add_comms_panel_message("ABORT LANDING - ", 4, 2000);
        for (int32_t i = 0; i < 7; i++)
            if (reasons[i])
                add_comms_panel_message(reason_texts[i], 4, 2000);
        cancel_carrier_landing_clearance();
    }
}

} // namespace skarn
