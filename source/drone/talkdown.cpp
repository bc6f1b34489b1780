// source/drone/talkdown.cpp
#include "source/drone/talkdown.h"

#include <cmath>

#include "library/3dvisual/3dcore.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/ilsbeacn.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/maps/map.h"
#include "source/models/autopilot.h"
#include "source/models/engine.h"
#include "source/models/model.h"
#include "source/sound/speech.h"

namespace skarn {

// Speaks the carrier landing talk-down in two independent parts. The close-in part turns the
// player's deviations, speeds and aircraft state into condition flags each frame, and once the
// ball request has been answered plays each call whose flag is set, one time. The extended part
// walks through stages 0 to 3 along the route, announcing heading and miles until the ball call.
// Its sentences are built by appending samples to one shared list, which speak plays and empties,
// so a sentence must be finished before another is begun.
int32_t advisory_calls[advisory_call_count], played_advisory_calls[advisory_call_count];
int32_t imperative_calls[imperative_call_count], played_imperative_calls[imperative_call_count];
int32_t informative_calls[informative_call_count], played_informative_calls[informative_call_count];
double talkdown_request_timer, talkdown_request_timer_limit;
int32_t talkdown_enabled;
int32_t extended_talkdown_stage;
int32_t talkdown_speech_list[talkdown_speech_capacity];
int32_t talkdown_speech_counter;

namespace {

constexpr double td_pi = 3.141582654;          // the talk-down's own pi
constexpr double world_units_per_nm = 1555456.0;
constexpr int32_t radio_channel = 3, pilot_voice = -1;

// Close-in: the previous frame's deviations and ball request.
double previous_azimuth, previous_glideslope;
// ball_request_counted holds the previous frame's result, so the random delay is drawn once per
// request and not on every frame.
int32_t previous_ball_request, ball_request_counted;

// Extended: the mile counter and what was last announced each way.
float previous_landing_range;
// mile_counter is the whole mile at or just below the range once it has caught up; follow_miles
// moves it by at most one per call.
int32_t mile_counter, announced_heading;
int32_t last_closing_value, last_opening_value;
int32_t stage_entry;
int32_t has_preapproach, has_landing;

int32_t whole_degrees(uint32_t angle) { return static_cast<int32_t>(angle / angle_per_degree); }

// Subtracts as unsigned and reads the result as signed, so a difference across the edge of the
// coordinate range wraps to the short way: 2147483647 minus -2147483648 gives -1. A plain signed
// subtraction would overflow.
double offset(int32_t to, int32_t from)
{
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)));
}

uint32_t carrier_heading()
{
    const drone_record* c = carrier_mission_carrier_data[0].carrier;
    return c ? c->heading : 0u;
}

void say(int32_t sample)
{
    // Samples beyond the capacity are dropped, so an overlong sentence loses its end and nothing
    // is written past the list.
    if (talkdown_speech_counter < talkdown_speech_capacity)
        talkdown_speech_list[talkdown_speech_counter++] = sample;
}

void speak(int32_t channel)
{
    // The list is emptied after playing, otherwise the next sentence would begin with this one's
    // words.
    play_sample_list(talkdown_speech_list, talkdown_speech_counter, channel);
    reset_talkdown_sample_list();
}

void say_callsign() { say(get_modex_number_speech(get_modex_number())); }

void say_heading_digits(int32_t heading, bool final)
{
    // A negative heading is read as 0, and three digits are always passed on: 7 becomes 0, 0, 7
    // and 275 becomes 2, 7, 5.
    int32_t h = heading < 0 ? 0 : heading;
    if (final)
        get_talkdown_final_heading((h % 1000) / 100, (h % 100) / 10, h % 10);
    else
        get_talkdown_heading((h % 1000) / 100, (h % 100) / 10, h % 10);
}

void say_range(int32_t miles)
{
    int32_t m = miles < 0 ? 0 : miles;
    get_talkdown_range((m % 1000) / 100, (m % 100) / 10, m % 10);
    // One mile is said as a mile, any other count as miles.
    say(miles == 1 ? 560 : 558);
}

void say_fuel()
{
    // Fuel is spoken in hundreds with the fraction dropped: 5450 gives 54, read as 5 and 4. The
    // range test comes before the cast because converting a double that does not fit an int32_t is
    // undefined; such a value, or a NaN, is read as 0.
    double f = model_current_total_fuel * 0.01;
    int32_t fuel = f > 0.0 && f < 2147483647.0 ? static_cast<int32_t>(f) : 0;
    get_talkdown_fuel((fuel % 1000) / 100, (fuel % 100) / 10, fuel % 10);
}

// The pilot's acknowledgement that ends the controller's sentences.
void pilot_roger()
{
    say(676);
    say_callsign();
    speak(pilot_voice);
}

// Distance from the player to a waypoint, nm, and the bearing to it, degrees 0 .. 360.
void range_and_bearing(const waypoint_record* w, float* range, double* bearing)
{
    // The offsets run from the waypoint to the player, so the angle points the wrong way round;
    // adding 180 turns it towards the waypoint and also moves the result from -180 .. 180 to 0 ..
    // 360.
    double dx = offset(model_vp->x, w->x), dy = offset(model_vp->y, w->y);
    *range = static_cast<float>(std::sqrt(dx * dx + dy * dy) / world_units_per_nm);
    *bearing = std::atan2(dx, dy) * 180.0 / td_pi + 180.0;
}

// The whole miles followed as the range changes, each value heard once however often the
// aircraft crosses it back and forth. Stage 1 announces only the odd miles.
void follow_miles(float range, bool odd_only)
{
    // With the counter at 7, a range of 6.9 announces 7 and lowers the counter to 6. Going back to
    // 7.1 raises it to 7 again, silently because 7 was the last closing value, and the next 6.9 is
    // silent because 7 is now the last opening value. Even miles skipped by odd_only still update
    // the counter and both values.
    if (range < static_cast<float>(mile_counter)) {
        if (mile_counter != last_opening_value && (!odd_only || (mile_counter & 1)))
            play_talkdown_distance_and_heading(mile_counter, announced_heading);
        last_closing_value = mile_counter;
        mile_counter--;
    } else if (range - static_cast<float>(mile_counter) > 1.0f) {
        mile_counter++;
        if (mile_counter != last_closing_value && (!odd_only || (mile_counter & 1)))
            play_talkdown_distance_and_heading(mile_counter, announced_heading);
        last_opening_value = mile_counter;
    }
}

// Out-of-range values and NaN give 0, since casting them would be undefined.
int32_t truncated(double v) { return v > -2147483648.0 && v < 2147483647.0 ? static_cast<int32_t>(v) : 0; }

} // namespace

// ---- Geometry -------------------------------------------------------------------------------------

waypoint_record* GetCarrierLandingWaypoint()
{
    if (!user_drone)
        return nullptr;
    // Only the last waypoint of the route counts: a landing waypoint followed by another one gives
    // none, and both deviations then read 0.
    waypoint_record* last = get_last_waypoint(user_drone->first_waypoint);
    return last && last->type == waypoint_carrier_landing ? last : nullptr;
}

double TDGetAzimuthDeviation()
{
    const waypoint_record* w = GetCarrierLandingWaypoint();
    if (!w || !model_vp)
        return 0.0;
    // The axis (cos a, sin a) is at right angles to the approach line, which lies 9.15 degrees off
    // the carrier's heading. The dot product with the unit offset is therefore the sine of the
    // angle off that line, and 90 minus the arc cosine recovers the angle. With the carrier's
    // heading at 0, dx 0 and dy negative, the result is -9.15.
    double a = (9.15 - whole_degrees(carrier_heading())) * td_pi / 180.0;
    double dx = offset(model_vp->x, w->x), dy = offset(model_vp->y, w->y);
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return 0.0;
    double c = (std::cos(a) * dx + std::sin(a) * dy) / length;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
    return 90.0 - std::acos(c) * 180.0 / td_pi;
}

double TDGetGlideslopeDeviation()
{
    const waypoint_record* w = GetCarrierLandingWaypoint();
    if (!w || !model_vp)
        return 0.0;
    double dx = offset(model_vp->x, w->x), dy = offset(model_vp->y, w->y);
    // The nominal path climbs at 3 degrees from the waypoint, and the result is positive when the
    // player is below it: an elevation of 4 degrees gives -1. monitor_talkdown_status negates it.
    return 3.0 - std::atan2(offset(model_vp->z, w->z), std::sqrt(dx * dx + dy * dy)) * 180.0 / td_pi;
}

// ---- Close-in talk-down -----------------------------------------------------------------------

void initialise_talkdown()
{
    // Clearing the played flags lets every call be heard again.
    for (int32_t i = 0; i < advisory_call_count; i++)
        advisory_calls[i] = played_advisory_calls[i] = 0;
    for (int32_t i = 0; i < imperative_call_count; i++)
        imperative_calls[i] = played_imperative_calls[i] = 0;
    for (int32_t i = 0; i < informative_call_count; i++)
        informative_calls[i] = played_informative_calls[i] = 0;
    talkdown_request_timer = talkdown_request_timer_limit = 0.0;
    talkdown_enabled = 0;
}

void monitor_talkdown_status()
{
    // 1. The ball request counts from its second frame; the reply comes after a random delay.
    int32_t counts = carrier_landing_ball_request && previous_ball_request;
    if (counts) {
        if (!ball_request_counted)
            talkdown_request_timer_limit = 1.5 + randomise(-1.0, 1.0);
        talkdown_request_timer += frame_time;
    } else {
        talkdown_request_timer = 0.0;
    }
    ball_request_counted = counts;
    previous_ball_request = carrier_landing_ball_request;
    // The comparison is strict, so a timer and limit both at 0, as after initialise_talkdown,
    // leave the talk-down off. Dropping the request zeroes the timer and so switches it off as
    // well.
    talkdown_enabled = talkdown_request_timer > talkdown_request_timer_limit;

    // 2. and 3.
    double d = TDGetAzimuthDeviation();
    // Negated so that g is positive above the path; previous_glideslope stores the same sign,
    // which the rate depends on.
    double g = -TDGetGlideslopeDeviation();
    // A frame of zero length gives a rate of 0 and avoids a division by zero.
    double d_rate = frame_time != 0.0 ? (d - previous_azimuth) / frame_time : 0.0;
    double g_rate = frame_time != 0.0 ? (g - previous_glideslope) / frame_time : 0.0;
    previous_azimuth = d;
    previous_glideslope = g;
    // Taken the short way round, so that a course across north is not a turn of 350 degrees.
    double v = static_cast<double>(whole_degrees(static_cast<uint32_t>(model_heading))) - whole_degrees(carrier_heading());
    // Brings v into the range above -180 up to 180: a player heading of 2 with the carrier at 355
    // gives -353, which becomes 7.
    if (v > 180.0)
        v -= 360.0;
    else if (v <= -180.0)
        v += 360.0;
    int32_t lined_up = std::fabs(d) < 2.0;

    // 4.
    const double ias = model_indicated_airspeed, ralt = model_radar_altitude;
    // All conditions are refreshed each frame, even while the talk-down is off, and only the
    // playing below waits for talkdown_enabled. The limits are strict, so a g of exactly 2.0 sets
    // neither in[0] nor in[2].
    int32_t* in = informative_calls;
    in[0] = g > 2.0;
    in[1] = g < -2.0;
    in[2] = g > 1.0 && g < 2.0;
    in[3] = g > -2.0 && g < -1.0;
    // The sign of the rate tells correcting from worsening: in[4] and in[5] are set when the
    // player is far off the path but moving back to it, in[10] and in[11] when he is off the
    // centre line and drifting further out.
    in[4] = g > 2.0 && g_rate < 0.0;
    in[5] = g < -2.0 && g_rate > 0.0;
    in[6] = std::fabs(d) < 2.0;
    in[7] = std::fabs(g) < 1.0;
    in[10] = d < -2.0 && d_rate < 0.0;
    in[11] = d > 2.0 && d_rate > 0.0;
    // in[12] and in[13] shut each other out: once either has been played, the other can no longer
    // be set.
    in[12] = aoa_indexer_state == 4 && !played_informative_calls[13];
    in[13] = aoa_indexer_state == 0 && !played_informative_calls[12];
    in[14] = talkdown_enabled;
    advisory_calls[5] = ias < 120.0;
    advisory_calls[8] = std::fabs(model_pitch_rate) > 10.0;
    advisory_calls[9] = std::fabs(model_roll_rate) > 40.0;
    int32_t* im = imperative_calls;
    im[0] = ias < 100.0;
    im[1] = ias < 90.0;
    im[2] = ias < 80.0;
    im[3] = autopilot_state && (ralt < 75.0 || ias < 80.0);
    im[4] = std::fabs(model_phi) > 20.0;
    im[5] = ralt < 50.0;
    im[6] = lined_up && v > 2.0 && v < 5.0;
    im[7] = lined_up && v > -5.0 && v < -2.0;
    im[8] = lined_up && v < -5.0;
    im[9] = lined_up && v > 5.0;
    im[11] = ias > 200.0 && ias < 250.0;
    im[12] = ias > 160.0 && ias < 200.0;
    im[13] = arrestor_hook_state == 0 || arrestor_hook_state == 3;
    im[14] = uc_state == 0 || uc_state == 4 || uc_state == 5;
    im[15] = flaps_state != 2;
    im[16] = std::abs(static_cast<double>(model_roll) / angle_per_degree) > 20.0;
    im[17] = ralt < 65.0;

    // 5. The controller's first call, then each call once, in the table's order.
    if (!talkdown_enabled)
        return;
    if (!played_informative_calls[14]) {
        played_informative_calls[14] = 1;
        play_radio_sample(-1, 518, -1, 0, radio_channel);
    }
    struct call {
        int32_t* condition;
        int32_t* played;
        int32_t sample;     // -1 silent
    };
    // Holds addresses, not values, so this table is built once and still sees each frame's flags.
    // Row order is playing order when several conditions are set in the same frame.
    static const call calls[] = {
        {&informative_calls[0], &played_informative_calls[0], 519},
        {&informative_calls[1], &played_informative_calls[1], 521},
        {&informative_calls[2], &played_informative_calls[2], 520},
        {&informative_calls[3], &played_informative_calls[3], 522},
        {&informative_calls[4], &played_informative_calls[4], 523},
        {&informative_calls[5], &played_informative_calls[5], 524},
        {&informative_calls[6], &played_informative_calls[6], 525},
        {&informative_calls[7], &played_informative_calls[7], 526},
        {&informative_calls[8], &played_informative_calls[8], -1},
        {&informative_calls[9], &played_informative_calls[9], -1},
        {&informative_calls[10], &played_informative_calls[10], 527},
        {&informative_calls[11], &played_informative_calls[11], 528},
        {&informative_calls[12], &played_informative_calls[12], 529},
        {&informative_calls[13], &played_informative_calls[13], 530},
        {&advisory_calls[5], &played_advisory_calls[5], 541},
        {&advisory_calls[8], &played_advisory_calls[8], 546},
        {&advisory_calls[9], &played_advisory_calls[9], 547},
        {&imperative_calls[0], &played_imperative_calls[0], -1},
        {&imperative_calls[1], &played_imperative_calls[1], -1},
        {&imperative_calls[2], &played_imperative_calls[2], 531},
        {&imperative_calls[3], &played_imperative_calls[3], -1},
        {&imperative_calls[4], &played_imperative_calls[4], 538},
        {&imperative_calls[5], &played_imperative_calls[5], -1},
        {&imperative_calls[6], &played_imperative_calls[6], -1},
        {&imperative_calls[7], &played_imperative_calls[7], -1},
        {&imperative_calls[8], &played_imperative_calls[8], 545},
        {&imperative_calls[9], &played_imperative_calls[9], 544},
        {&imperative_calls[10], &played_imperative_calls[10], -1},
        {&imperative_calls[11], &played_imperative_calls[11], 539},
        {&imperative_calls[12], &played_imperative_calls[12], 540},
        {&imperative_calls[13], &played_imperative_calls[13], 535},
        {&imperative_calls[14], &played_imperative_calls[14], 536},
        {&imperative_calls[15], &played_imperative_calls[15], 537},
        {&imperative_calls[16], &played_imperative_calls[16], -1},
        {&imperative_calls[17], &played_imperative_calls[17], -1},
    };
    // A row with sample -1 is marked as played too, though nothing is heard.
    for (const call& c : calls) {
        if (!*c.condition || *c.played)
            continue;
        *c.played = 1;
        if (c.sample >= 0)
            play_radio_sample(-1, c.sample, -1, 0, radio_channel);
    }
}

// ---- Extended talk-down -----------------------------------------------------------------------

void initialise_extended_talkdown()
{
    extended_talkdown_stage = 0;
}

void monitor_extended_talkdown_status()
{
    // 1.
    waypoint_record* current = user_drone ? user_drone->current_waypoint : nullptr;
    waypoint_record* landing = get_next_waypoint_of_type(current, waypoint_carrier_landing);
    waypoint_record* preapproach = get_next_waypoint_of_type(current, waypoint_carrier_pre_approach);
    has_landing = landing != nullptr && model_vp != nullptr;
    has_preapproach = preapproach != nullptr;
    // Both ranges and bearings stay 0 when their waypoint is absent.
    float r19 = 0.0f, r22 = 0.0f;
    double b19 = 0.0, b22 = 0.0;
    if (has_landing)
        range_and_bearing(landing, &r19, &b19);
    if (has_preapproach && model_vp)
        range_and_bearing(preapproach, &r22, &b22);

    // 2. The stage the talk-down starts at.
    if (enable_extended_talkdown && !last_enable_extended_talkdown && has_landing) {
        if (!prefs_extended_talkdown_enabled) {
            // stage_entry is not set here: with the preference off, stage 3 waits for the range to
            // cross 1.15 and does not call at once.
            extended_talkdown_stage = 3;
        } else if (!has_preapproach) {
            extended_talkdown_stage = 2;
            stage_entry = 1;
        } else {
            extended_talkdown_stage = 0;
            // Forward along the route to the pre-approach point, once round at most.
            for (int32_t n = 0; !model_use_carrier_stack_waypoints && user_drone && n < max_route_waypoints &&
                                user_drone->current_waypoint && user_drone->current_waypoint != preapproach;
                 n++)
                do_next_waypoint();
        }
    }

    // 3.
    if (has_landing) {
        // Runs whenever has_landing is set; the enable flag only picks the starting stage above
        // and is not tested again here.
        switch (extended_talkdown_stage) {
        case 0:
            play_initial_extended_talkdown_speech(truncated(b22));
            extended_talkdown_stage = 1;
            stage_entry = 1;
            break;
        case 1:
            if (stage_entry) {
                // Starts from the whole mile below the range: 8.6 gives 8, so the first count
                // heard while closing is 7, as 8 is even. The counter never goes below 0, so -1
                // matches no mile and nothing is suppressed at first.
                mile_counter = truncated(r22);
                last_closing_value = last_opening_value = -1;
                stage_entry = 0;
            }
            announced_heading = truncated(b22);
            follow_miles(r22, true);
            // This stage ends on the route reaching the approach waypoint, whatever the range is.
            if (user_drone && user_drone->current_waypoint &&
                user_drone->current_waypoint->type == waypoint_carrier_approach) {
                extended_talkdown_stage = 2;
                stage_entry = 1;
            }
            break;
        case 2:
            if (stage_entry) {
                mile_counter = truncated(r19);
                // The heading is fixed on entry, so later mile calls in this stage repeat it;
                // stage 1 refreshes it every frame.
                announced_heading = truncated(b19);
                last_closing_value = last_opening_value = -1;
                stage_entry = 0;
                play_talkdown_final_distance_and_heading(mile_counter, announced_heading);
            }
            follow_miles(r19, false);
            // Leaving at 1.25 comes before the range can drop below 1, so a player closing from
            // further out normally hears 2 as the last count.
            if (r19 <= 1.25f) {
                extended_talkdown_stage = 3;
                stage_entry = 1;
            }
            break;
        case 3:
            // With the preference on, the ball is called once on entry; with it off, on the frame
            // the range passes 1.15, for example from 1.2 to 1.1.
            if (prefs_extended_talkdown_enabled) {
                if (stage_entry) {
                    play_talkdown_call_the_ball();
                    extended_talkdown_complete = 1;
                }
            } else if (previous_landing_range > 1.15f && r19 <= 1.15f) {
                play_talkdown_call_the_ball();
                extended_talkdown_complete = 1;
            }
            stage_entry = 0;
            // Tested before the line that forces the request at 0.8, so a request forced there
            // clears the enable flag on the next frame at the earliest.
            if (carrier_landing_ball_request)
                enable_extended_talkdown = 0;
            if (r19 <= 0.8f)
                carrier_landing_ball_request = 1;
            break;
        default:
            break;
        }
    }

    // 4.
    previous_landing_range = r19;
}

// ---- Sentences -------------------------------------------------------------------------------------

void reset_talkdown_sample_list()
{
    for (int32_t i = 0; i < talkdown_speech_counter && i < talkdown_speech_capacity; i++)
        talkdown_speech_list[i] = 0;
    talkdown_speech_counter = 0;
}

void play_initial_extended_talkdown_speech(int32_t bearing)
{
    // Three transmissions in order: the pilot's check-in, the controller's heading, the pilot's
    // reply. Each speak ends one of them and chooses its channel.
    say_callsign();
    say(328);
    say(321);
    speak(pilot_voice);
    say(468);
    say_heading_digits(bearing, false);
    speak(radio_channel);
    pilot_roger();
}

static void distance_and_heading(int32_t miles, int32_t heading, bool final)
{
    // The heading is said before the miles, and the pilot's reply always follows.
    say(468);
    say_heading_digits(heading, final);
    say_range(miles);
    speak(radio_channel);
    pilot_roger();
}

void play_talkdown_distance_and_heading(int32_t miles, int32_t heading) { distance_and_heading(miles, heading, false); }

void play_talkdown_final_distance_and_heading(int32_t miles, int32_t heading)
{
    distance_and_heading(miles, heading, true);
}

void play_talkdown_call_the_ball()
{
    say(468);
    say(561);
    speak(radio_channel);
    say(676);
    say_callsign();
    say(278);
    say_fuel();
    speak(pilot_voice);
}

void play_talkdown_call_the_ball_response()
{
    // The same words as the pilot's half of play_talkdown_call_the_ball, without sample 676 in
    // front.
    say_callsign();
    say(278);
    say_fuel();
    speak(pilot_voice);
}

// "Heading" (557) or "final heading" (559), three numerals and 676.
static void heading_words(int32_t first, int32_t hundreds, int32_t tens, int32_t units)
{
    say(first);
    say(get_talkdown_numerical_value(hundreds));
    say(get_talkdown_numerical_value(tens));
    say(get_talkdown_numerical_value(units));
    say(676);
}

void get_talkdown_heading(int32_t hundreds, int32_t tens, int32_t units) { heading_words(557, hundreds, tens, units); }

void get_talkdown_final_heading(int32_t hundreds, int32_t tens, int32_t units)
{
    heading_words(559, hundreds, tens, units);
}

void get_talkdown_range(int32_t hundreds, int32_t tens, int32_t units)
{
    // Leading zeros are dropped but inner ones kept: 7 is read as 7, 105 as 1, 0, 5, and 0 still
    // gives one numeral.
    if (hundreds)
        say(get_talkdown_numerical_value(hundreds));
    if (tens || hundreds)
        say(get_talkdown_numerical_value(tens));
    say(get_talkdown_numerical_value(units));
}

void get_talkdown_fuel(int32_t hundreds, int32_t tens, int32_t units)
{
    // Unlike the range, the tens are always said, so 7 is read as 0, 7.
    if (hundreds)
        say(get_pilot_numerical_value(hundreds));
    say(get_pilot_numerical_value(tens));
    say(get_pilot_numerical_value(units));
}

int32_t get_talkdown_numerical_value(int32_t digit)
{
    // Digits 1 to 9 follow the zero sample directly: 7 gives 569. Anything outside that range is
    // read as zero.
    return digit >= 1 && digit <= 9 ? 562 + digit : 562;
}

int32_t get_pilot_numerical_value(int32_t digit)
{
    // The pilot's numerals are two samples apart: 7 gives 54, while zero lies after the nine at
    // 60.
    return digit >= 1 && digit <= 9 ? 40 + 2 * digit : 60;
}

int32_t get_modex_number()
{
    if (!user_drone || !player_airfield_task_id[0])
        return 3;
    static constexpr int32_t by_squadron[4] = {3, 0, 2, 1};
    // Empty task entries are skipped, so a drone whose task is 0 does not match one and falls
    // through to 3.
    for (int32_t i = 0; i < 4; i++)
        if (player_airfield_task_id[i] && user_drone->task == player_airfield_task_id[i])
            return by_squadron[i];
    return 3;
}

int32_t get_modex_number_speech(int32_t index)
{
    switch (index) {
    case 0:
        // Two recordings are chosen between at random on each call, so the same callsign can sound
        // different from one sentence to the next.
        return randomise(-1.0, 1.0) < 0.0 ? 323 : 324;
    case 1:
        return 322;
    case 2:
        return 325;
    default:
        return randomise(-1.0, 1.0) < 0.0 ? 326 : 327;
    }
}

} // namespace skarn
