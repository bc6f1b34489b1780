// source/avionics/ilsbeacn.cpp
#include "source/avionics/ilsbeacn.h"

#include <cmath>
#include <cstdio>

#include "library/maths/trig.h"

#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/parking.h"
#include "source/drone/talkdown.h"
#include "source/drone/waypoint.h"
#include "source/models/approach.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "source/sound/speech.h"

namespace skarn {

int32_t last_enable_extended_talkdown;
int32_t carrier_landing_ball_request;
int32_t extended_talkdown_complete;
int32_t cancel_landing_clearance;
waypoint_record* stored_pretalkdown_waypoint;

namespace {

constexpr double radians_to_degrees = 57.29577951308232;

// The approach waypoint and the landing point after it, when the route has exactly one kind.
bool route_approach(const waypoint_record** approach, const waypoint_record** landing)
{
    if (!user_drone || !model_vp)
        return false;
    waypoint_record* first = user_drone->first_waypoint;
    const waypoint_record* field = get_next_waypoint_of_type(first, waypoint_approach);
    const waypoint_record* carrier = get_next_waypoint_of_type(first, waypoint_carrier_approach);
    if ((field != nullptr) == (carrier != nullptr))
        return false;
    *approach = field ? field : carrier;
    *landing = (*approach)->next;
    return *landing != nullptr;
}

double offset(int32_t to, int32_t from)
{
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)));
}

} // namespace

// An angle in degrees as the cockpit's deviation bar reads it: held to +-2.99 degrees, 3 degrees
// at full scale (0x7FFFFFFF), and the bar read as a binary angle in degrees, so that full scale
// reads 180 and a degree off reads 60.
static double deviation_bar_reading(double degrees)
{
    constexpr double units_per_degree = 11930465.0;
    constexpr int64_t limit = 35672090;                 // 2.99 degrees
    constexpr int64_t full_scale_angle = 35791394;      // 3 degrees
    const double units = degrees * units_per_degree;
    int64_t angle = units > limit ? limit : units < -limit ? -limit : static_cast<int64_t>(units);
    const int64_t bar = angle * 2147483648LL / full_scale_angle;
    return static_cast<double>(bar) / units_per_degree;
}

double get_ils_glideslope_deviation()
{
    const waypoint_record *a, *l;
    if (!route_approach(&a, &l))
        return 0.0;
    double dx = offset(model_vp->x, l->x), dy = offset(model_vp->y, l->y);
    double h = offset(model_vp->z, l->z);
    return deviation_bar_reading(3.0 - std::atan2(h, std::sqrt(dx * dx + dy * dy)) * radians_to_degrees);
}

double get_ils_localiser_deviation()
{
    const waypoint_record *a, *l;
    if (!route_approach(&a, &l))
        return 0.0;
    // Inbound course u from the approach waypoint to the landing point; p the aircraft's offset
    // from the landing point. Left of the course (cross product positive) must turn right.
    double ux = offset(l->x, a->x), uy = offset(l->y, a->y);
    double px = offset(model_vp->x, l->x), py = offset(model_vp->y, l->y);
    double across = ux * py - uy * px;
    double along = -(ux * px + uy * py);
    if (across == 0.0 && along == 0.0)
        return 0.0;
    double degrees = std::atan2(across, along) * radians_to_degrees;
    // Flown away from the course the sense reverses, as the bar's does.
    const uint32_t course = iarctan360f(static_cast<int32_t>(ux), static_cast<int32_t>(uy));
    const uint32_t off = course - static_cast<uint32_t>(model_heading);
    if (off > 0x40000000u && off < 0xC0000000u)
        degrees = -degrees;
    return deviation_bar_reading(degrees);
}

int32_t toggle_ils_steering_status()
{
    mpcd_settings.ils_steering = mpcd_settings.ils_steering ? 0 : 1;
    return mpcd_settings.ils_steering;
}

int32_t request_carrier_landing_clearance()
{
    carrier_data_landing_reset = 0;
    if (!carrier_mission_carrier_data[0].carrier || !user_drone)
        return 0;
    if (!carrier_landing_clearance) {
        carrier_landing_clearance = request_carrier_landing_permission(user_drone);
        add_comms_panel_message("PERMISSION TO LAND", 2, 400);
        if (carrier_landing_clearance) {
            add_comms_panel_message("GRANTED", 2, 400);
            play_random_radio_sample(-1, 31, 0, 3);
            waypoint_record* w = user_drone->current_waypoint;
            if (w && (w->type == waypoint_carrier_landing || w->type == waypoint_carrier_approach))
                w = get_next_waypoint_of_type(user_drone->first_waypoint, waypoint_carrier_pre_approach);
            stored_pretalkdown_waypoint = w;
            cancel_landing_clearance = 0;
        } else {
            add_comms_panel_message("DENIED", 2, 400);
            play_random_radio_sample(-1, 32, 0, 3);
        }
    }
    if (!extended_talkdown_complete && !enable_extended_talkdown)
        enable_extended_talkdown = 1;
    if (carrier_landing_clearance && !carrier_landing_ball_request && extended_talkdown_complete &&
        (carrier_approach_check() || carrier_landing_check())) {
        add_comms_panel_message("CALLING BALL", 2, 400);
        carrier_landing_ball_request = 1;
    }
    return carrier_landing_clearance;
}

void cancel_carrier_landing_clearance()
{
    if (!carrier_mission_carrier_data[0].carrier || !carrier_landing_clearance)
        return;
    add_comms_panel_message("LANDING CLEARANCE", 2, 400);
    add_comms_panel_message("CANCELLED", 2, 400);
    carrier_landing_clearance = 0;
    carrier_landing_ball_request = 0;
    cancel_landing_clearance = 1;
    carrier_contents.landing_in_progress = 0;
    carrier_contents.landing_aircraft = nullptr;
    carrier_data_landing_reset = 1;
    initialise_talkdown();
    model_talkdown_reset = 1;
    enable_extended_talkdown = last_enable_extended_talkdown = extended_talkdown_complete = 0;
    extended_talkdown_stage = 0;
    if (assisted_landings)
        reset_assisted_landings = 1;
    if (stored_pretalkdown_waypoint && user_drone)
        user_drone->current_waypoint = stored_pretalkdown_waypoint;
}

void get_airfield_name(char* text) { std::snprintf(text, airfield_text_size, "%s", "NO ILS  "); }
void get_airfield_freq(char* text) { std::snprintf(text, airfield_text_size, "%s", "000.0"); }
void get_airfield_runway(char* text) { std::snprintf(text, airfield_text_size, "%s", "00"); }

void get_ils_localizer_deviation_bar_position()
{
    cockpit_display_values.localizer_bar = 0;
    cockpit_display_values.localizer_side = 1;
}

void get_ils_glideslope_deviation_bar_position() { cockpit_display_values.glideslope_bar = 0; }
void get_ils_status() {}
void get_time_to_ils_beacon() { cockpit_display_values.time_to_ils_beacon = -1; }
void get_distance_to_ils_beacon() { cockpit_display_values.distance_to_ils_beacon = 0; }

int32_t cycle_airfield_frequency(int32_t)
{
    note_call("cycle_airfield_frequency");
    return 1;
}

} // namespace skarn
