// source/avionics/ilsbeacn.cpp
#include "source/avionics/ilsbeacn.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/2dvisual/line2d.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/graphics/texline.h"
#include "library/maths/trig.h"
#include "library/os/file.h"

#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/parking.h"
#include "source/drone/talkdown.h"
#include "source/drone/waypoint.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/models/approach.h"
#include "source/models/atmos.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/visual.h"

namespace skarn {

int32_t last_enable_extended_talkdown;
int32_t carrier_landing_ball_request;
int32_t extended_talkdown_complete;
int32_t cancel_landing_clearance;
// Where the route resumes if clearance is cancelled. It points at a waypoint record held elsewhere
// and is set only when clearance is granted, so it can also be null.
waypoint_record* stored_pretalkdown_waypoint;

// Unused entries stay zeroed, and a zero marker or beacon type is what tells the rest of the code
// that an entry or slot is empty.
ils_airfield runway_ils_beacon_list[max_airfields];
carrier_ils_entry carrier_ils_beacon_list;
int32_t num_of_airfields;
int32_t airfield_number;
// Refreshed by each get_ils_beacon_pointer call. The glideslope height and the name and frequency
// texts read it, so they reflect the most recent lookup.
int32_t use_carrier_ils;
// Signed offsets kept in an unsigned type: the wrap on subtraction is intended, and readers cast
// to int32_t to get the sign back. Both keep their last values while no beacon is available.
binary_angle horizontal_angle;
binary_angle vertical_angle;
const int32_t dumb_ils_hack = 1;

// World distances run at 256 units to the foot, so 14,000 ft is 14,000 * 256 = 3,584,000. Angles
// use the whole 32-bit range for one turn, about 11,930,465 to the degree.
constexpr int32_t airfield_beacon_range = 3584000;     // 14,000 ft
constexpr int32_t route_end_range = 2304000;           // 9,000 ft
constexpr int32_t carrier_ils_range = 18665472;        // 12 nm
constexpr int32_t ils_cone_length = 18665472;          // 12 nm
constexpr int32_t max_ils_objects = 512;
constexpr binary_angle carrier_deck_angle = 0x5B05B06; // the angled deck, 8 degrees
constexpr int32_t bar_limit_angle = 35672090;          // 2.99 degrees
constexpr int64_t full_scale_angle = 35791394;         // 3 degrees
constexpr int32_t no_beacon_localizer_bar = -2140325408;
// The same value bar_of gives at its upper limit, so with no beacon the glideslope bar looks like
// a full deflection for an aircraft far below the path.
constexpr int32_t no_beacon_glideslope_bar = 2140325407;
constexpr int32_t carrier_beacon_height = 19200;       // 75 ft
constexpr int32_t nautical_mile = 1555456;
constexpr double bar_units_per_degree = 11930465.0;

static int64_t degrees_angle(double degrees)
{
    return static_cast<int64_t>(degrees * 4294967296.0 / 360.0);
}

static void empty_carrier_entry()
{
    carrier_ils_beacon_list = {};
    std::snprintf(carrier_ils_beacon_list.name, sizeof carrier_ils_beacon_list.name, "CARRIER");
    std::snprintf(carrier_ils_beacon_list.frequency, sizeof carrier_ils_beacon_list.frequency, "123.45");
}

// Selects the first entry whether or not it is usable; initialise_airfield_number makes the real
// choice.
static void reset_airfield_number() { airfield_number = 0; }

static void initialise_runway_list()
{
    for (ils_airfield& a : runway_ils_beacon_list)
        a = {};
    num_of_airfields = 0;
    empty_carrier_entry();
}

// A count beyond the list or the file keeps only the whole records both hold; the texts end at
// their last byte whatever the file has there.
static void load_airfield_data()
{
    char path[160];
    std::snprintf(path, sizeof path, "%s\\AIRFIELD.BIN", game_visual_init.war_zone_directory);
    if (file_exists(path)) {
        int32_t size = 0;
        auto* data = static_cast<uint8_t*>(load_variable_length_file_verbose(path, &size, __FILE__, __LINE__));
        if (data && size >= 4) {
            int32_t n = read_le32(data);
            // Whole records after the 4-byte count; a partial one at the end is dropped by the
            // division. A count of 5 in a file with room for 2 records loads 2.
            const int32_t whole = (size - 4) / airfield_record_size;
            n = n < 0 ? 0 : n > max_airfields ? max_airfields : n;
            n = n > whole ? whole : n;
            for (int32_t k = 0; k < n; k++) {
                const uint8_t* r = data + 4 + airfield_record_size * k;
                ils_airfield& a = runway_ils_beacon_list[k];
                std::memcpy(a.name, r, 16);
                a.name[16] = 0;
                std::memcpy(a.frequency, r + 17, 6);
                a.frequency[6] = 0;
                a.x = read_le32(r + 24);
                a.y = read_le32(r + 28);
                // Marks the entry as loaded. usable_airfield tests this and also wants a beacon,
                // which only the later ground object scan supplies.
                a.marker = ils_object_type;
            }
            num_of_airfields = n;
        }
        std::free(data);
    }
    empty_carrier_entry();
}

static int32_t horizontal_range(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Subtracting as unsigned lets far-apart coordinates wrap instead of overflowing a signed
    // integer. The zero third component leaves height out of the range.
    return get_3d_range(static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0)),
                        static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0)), 0);
}

// In tens of degrees rounded, 1..36.
static int32_t runway_number_of(binary_angle heading)
{
    // The signed cast makes headings from 180 degrees up negative, which the +36 below undoes: 270
    // degrees reads as -90, gives -9 and becomes 27. A heading of 4 degrees rounds to 0 and
    // becomes 36.
    const double tens = static_cast<double>(static_cast<int32_t>(heading)) * 18.0 / 2147483648.0;
    int32_t n = static_cast<int32_t>(std::lround(tens));
    if (n < 0)
        n += 36;
    return n == 0 ? 36 : n;
}

// Gives the beacon to the first airfield in list order within range, not the nearest, so the order
// of the records matters where fields lie close together. A beacon near no listed field is
// dropped.
static void add_ils_beacon(const ground_object_entry* e, int32_t sx, int32_t sy)
{
    const vec3d p = ground_object_position(e, sx, sy);
    for (int32_t k = 0; k < num_of_airfields; k++) {
        ils_airfield& a = runway_ils_beacon_list[k];
        if (horizontal_range(a.x, a.y, p.x, p.y) > airfield_beacon_range)
            continue;
        // Slots fill from the front without gaps, which is why usable_airfield need only look at
        // slot 0.
        int32_t slot = 0;
        while (slot < beacons_per_airfield && a.beacons[slot].type)
            slot++;
        if (slot == beacons_per_airfield) {
            debug_log_fatal_long("Run out of room in ILS beacon list for this group!", "source\\avionics\\ilsbeacn", 234);
            return;
        }
        ils_beacon& b = a.beacons[slot];
        b.x = p.x;
        b.y = p.y;
        // A sector is 2^22 units, or 16,384 ft, on a side. The map cone subtracts this origin to
        // draw in coordinates local to the sector.
        b.sector_origin_x = sx << 22;
        b.sector_origin_y = sy << 22;
        b.sector_row = sx;
        b.sector_column = sy;
        // The object's field holds the top 16 bits of the angle: 0x4000 becomes 0x40000000, which
        // is 90 degrees.
        b.runway_heading = static_cast<binary_angle>(ground_object_field_value(e, ground_object_heading_field)) << 16;
        b.runway_number = runway_number_of(b.runway_heading);
        b.type = ils_object_type;
        return;
    }
}

static void create_ils_beacon_list()
{
    int32_t taken = 0;
    for (int32_t sx = 0; sx < ground_object_sectors; sx++)
        for (int32_t sy = 0; sy < ground_object_sectors; sy++) {
            const ground_object_list list = get_static_sector_list(sx, sy);
            for (int32_t i = 0; i < list.count; i++) {
                if (ground_object_shape(&list.entries[i]) != ils_object_type)
                    continue;
                // Counts every beacon object met, including those no airfield takes. The first 512
                // are handled and the next one ends the whole scan, not just its sector.
                if (taken++ == max_ils_objects)
                    return;
                add_ils_beacon(&list.entries[i], sx, sy);
            }
        }
}

// The order matters: the lists are cleared first, then the airfield positions are read, and only
// then can beacons be matched to them by distance.
void load_ils_data()
{
    reset_airfield_number();
    initialise_runway_list();
    load_airfield_data();
    create_ils_beacon_list();
}

int32_t get_number_of_airfields() { return num_of_airfields; }

static bool enemy_at(int32_t x, int32_t y) { return get_gameplay_side(x, y) == 2; }

// A loaded field with a first beacon, not in an enemy sector.
static bool usable_airfield(int32_t k)
{
    const ils_airfield& a = runway_ils_beacon_list[k];
    return a.marker == ils_object_type && a.beacons[0].type && !enemy_at(a.x, a.y);
}

// Prefers the field where the player's route ends, then the first usable one in the list, then
// entry 0. It also drops any carrier clearance state, so calling it in flight would lose a granted
// clearance.
void initialise_airfield_number()
{
    carrier_landing_clearance = 0;
    carrier_landing_ball_request = 0;
    stored_pretalkdown_waypoint = nullptr;
    const waypoint_record* last = user_drone ? get_last_waypoint(user_drone->first_waypoint) : nullptr;
    if (last)
        for (int32_t k = 0; k < num_of_airfields; k++) {
            const ils_airfield& a = runway_ils_beacon_list[k];
            if (horizontal_range(a.x, a.y, last->x, last->y) > route_end_range)
                continue;
            if (usable_airfield(k)) {
                airfield_number = k;
                return;
            }
            // Only the first field near the last waypoint is considered. If it is unusable, the
            // search starts again from the top of the list without regard to distance.
            break;
        }
    for (int32_t k = 0; k < num_of_airfields; k++)
        if (usable_airfield(k)) {
            airfield_number = k;
            return;
        }
    airfield_number = 0;
}

int32_t cycle_airfield_frequency(int32_t)
{
    if (num_of_airfields <= 0)
        return 1;
    if (airfield_number >= num_of_airfields - 1) {
        airfield_number = 0;
        return 1;
    }
    // Tries every other field once, beginning with the next and wrapping: with four fields and 1
    // selected the order is 2, 3, 0. If none is usable the selection stays as it was.
    for (int32_t step = 1; step < num_of_airfields; step++) {
        const int32_t k = (airfield_number + step) % num_of_airfields;
        if (usable_airfield(k)) {
            airfield_number = k;
            break;
        }
    }
    return 1;
}

static int32_t whole_degrees(binary_angle a)
{
    // Scales the 32-bit turn to 360 and drops the fraction, giving 0 to 359: 0x40000000 becomes
    // 90. The product needs 64 bits.
    return static_cast<int32_t>((static_cast<uint64_t>(a) * 360u) >> 32);
}

// Returns the carrier's beacon only while the route has a carrier landing waypoint, the ship is
// within 12 nm, and clearance is held or the game is in training. The entry is rewritten on each
// successful call, so it follows the ship's position and heading.
static ils_beacon* carrier_beacon()
{
    const drone_record* carrier = carrier_mission_carrier_data[0].carrier;
    if (!carrier || !user_drone || !model_vp)
        return nullptr;
    if (!get_next_waypoint_of_type(user_drone->first_waypoint, waypoint_carrier_landing))
        return nullptr;
    if (!carrier_landing_clearance && get_game_flow() != game_flow_training)
        return nullptr;
    if (horizontal_range(model_vp->x, model_vp->y, carrier->position.x, carrier->position.y) > carrier_ils_range)
        return nullptr;
    carrier_ils_entry& c = carrier_ils_beacon_list;
    std::snprintf(c.name, sizeof c.name, "CARRIER");
    std::snprintf(c.frequency, sizeof c.frequency, "347.45");
    c.x = c.beacon.x = carrier->position.x;
    c.y = c.beacon.y = carrier->position.y;
    // A zero origin leaves the carrier's position unchanged when the map cone subtracts it.
    c.beacon.sector_origin_x = c.beacon.sector_origin_y = c.beacon.sector_row = c.beacon.sector_column = 0;
    c.beacon.runway_heading = carrier->heading;
    // Truncates where the airfield numbering rounds: a ship heading of 90 degrees less the
    // 8-degree deck leaves 82, which gives 8.
    int32_t n = static_cast<int32_t>(carrier->heading - carrier_deck_angle) / 119304647;    // 10 degrees
    c.beacon.runway_number = n < 0 ? n + 36 : n;
    return &c.beacon;
}

// The one place that decides which beacon is in use. The carrier wins when available; otherwise it
// is the selected field's runway whose heading is closest to wind_direction. The other readings
// call this afresh, so the answer can change from one call to the next, and null is a normal
// result.
ils_beacon* get_ils_beacon_pointer()
{
    if (ils_beacon* b = carrier_beacon()) {
        use_carrier_ils = 1;
        return b;
    }
    use_carrier_ils = 0;
    if (airfield_number < 0 || airfield_number >= max_airfields)
        return nullptr;
    ils_airfield& a = runway_ils_beacon_list[airfield_number];
    const int32_t wind = whole_degrees(static_cast<binary_angle>(wind_direction));
    ils_beacon* best = nullptr;
    int32_t best_off = 999;
    for (ils_beacon& b : a.beacons) {
        if (!b.type)
            continue;
        // Folds the difference to the shorter way round: a runway at 350 degrees with 10 for the
        // wind differs by 340, which becomes 20.
        int32_t off = std::abs(whole_degrees(b.runway_heading) - wind) % 360;
        if (off > 180)
            off = 360 - off;
        // The strict comparison keeps the earlier slot on a tie, and the starting 999 lets any
        // filled slot win over none.
        if (off < best_off) {
            best_off = off;
            best = &b;
        }
    }
    // The side is tested only after the choice, so if the best runway lies in an enemy sector no
    // other runway is tried.
    if (!best || enemy_at(best->x, best->y))
        return nullptr;
    return best;
}

binary_angle get_ils_course(const ils_beacon* b)
{
    // The carrier entry stores the ship's own heading, so the deck angle comes off here; it is
    // recognised by its address. A ship heading of 0 wraps to a course of 352 degrees.
    return b == &carrier_ils_beacon_list.beacon ? b->runway_heading - carrier_deck_angle : b->runway_heading;
}

binary_angle get_horizontal_angle_to_ils_beacon() { return horizontal_angle; }
binary_angle get_vertical_angle_to_ils_beacon() { return vertical_angle; }

// An angle as the bar reads it: held to 2.99 degrees, 3 degrees at full scale.
static int32_t bar_of(int32_t angle)
{
    // The limit also protects the result: at 3 degrees the scaling would reach 2^31, one more than
    // int32_t holds. An angle of 1.5 degrees gives 2^30, half scale. Callers can negate the result
    // without overflow.
    const int64_t held = angle > bar_limit_angle ? bar_limit_angle : angle < -bar_limit_angle ? -bar_limit_angle : angle;
    return static_cast<int32_t>(held * 2147483648LL / full_scale_angle);
}

static int32_t beacon_range(const ils_beacon* b)
{
    return horizontal_range(model_vp->x, model_vp->y, b->x, b->y);
}

// The localiser bar and side, keeping horizontal_angle.
static void localizer_reading(int32_t* bar, int32_t* side)
{
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b) {
        *side = 1;
        *bar = no_beacon_localizer_bar;
        return;
    }
    const binary_angle course = get_ils_course(b);
    const binary_angle bearing =
        iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(b->x) - static_cast<uint32_t>(model_vp->x)),
                    static_cast<int32_t>(static_cast<uint32_t>(b->y) - static_cast<uint32_t>(model_vp->y)));
    // Bearing to the beacon less the course: on a course of 90 with the beacon bearing 92, the
    // angle is +2 degrees, the bar about two thirds of full scale and the side 1.
    horizontal_angle = bearing - course;
    const int32_t angle = static_cast<int32_t>(horizontal_angle);
    *bar = bar_of(angle);
    *side = angle > 0 ? 1 : -1;
    const binary_angle off = course - static_cast<binary_angle>(model_heading);
    // When the aircraft points more than 90 degrees away from the course the bar changes sign. The
    // side is left alone, so it still tells where the aircraft lies relative to the course.
    if (off > 0x40000000u && off < 0xC0000000u)
        *bar = -*bar;
}

// The glideslope bar, keeping vertical_angle; negative above the path.
static int32_t glideslope_reading()
{
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b)
        return no_beacon_glideslope_bar;
    int32_t elevation = get_terrain_elevation(b->x, b->y);
    // Relies on the beacon lookup above having just set use_carrier_ils. The carrier's beacon sits
    // 75 ft above the terrain elevation at its position.
    if (use_carrier_ils)
        elevation += carrier_beacon_height;
    const int32_t height = static_cast<int32_t>(static_cast<uint32_t>(model_vp->z) - static_cast<uint32_t>(elevation));
    // Here full_scale_angle serves as the 3-degree glide path. An aircraft seen from the beacon at
    // 4 degrees is 1 degree high, so the bar reads about a third of full scale, negative.
    vertical_angle = iarctan360f(height, beacon_range(b)) - static_cast<binary_angle>(full_scale_angle);
    int32_t bar = -bar_of(static_cast<int32_t>(vertical_angle));
    const int64_t pitch = model_pitch;
    // The limits lie 90 degrees either side of the 3-degree path; pitched beyond them, the bar's
    // sense is reversed.
    if (pitch < degrees_angle(-87.0) || pitch > degrees_angle(93.0))
        bar = -bar;
    return bar;
}

// The bar spreads 3 degrees over the full 32-bit half turn, so the value returned is 60 times the
// angle: 1.5 degrees low comes back as about 90, and the limit is about 179.4. The localiser
// version scales the same way.
double get_ils_glideslope_deviation() { return glideslope_reading() / bar_units_per_degree; }

double get_ils_localiser_deviation()
{
    int32_t bar, side;
    localizer_reading(&bar, &side);
    return bar / bar_units_per_degree;
}

int32_t toggle_ils_steering_status()
{
    mpcd_settings.ils_steering = mpcd_settings.ils_steering ? 0 : 1;
    return mpcd_settings.ils_steering;
}

// Meant to be called more than once during an approach. The first call seeks permission, later
// ones skip that once it is granted, and the ball is called when the talkdown is complete and the
// aircraft passes an approach or landing check. Returns the clearance as it now stands.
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
            // A cancelled landing must not put the player back on the final legs, so from those
            // the pre-approach waypoint is stored instead.
            if (w && (w->type == waypoint_carrier_landing || w->type == waypoint_carrier_approach))
                w = get_next_waypoint_of_type(user_drone->first_waypoint, waypoint_carrier_pre_approach);
            stored_pretalkdown_waypoint = w;
            cancel_landing_clearance = 0;
        } else {
            add_comms_panel_message("DENIED", 2, 400);
            play_random_radio_sample(-1, 32, 0, 3);
        }
    }
    // Runs whether permission was granted or denied.
    if (!extended_talkdown_complete && !enable_extended_talkdown)
        enable_extended_talkdown = 1;
    // The request flag makes the ball call happen once per clearance; cancelling clears it.
    if (carrier_landing_clearance && !carrier_landing_ball_request && extended_talkdown_complete &&
        (carrier_approach_check() || carrier_landing_check())) {
        add_comms_panel_message("CALLING BALL", 2, 400);
        carrier_landing_ball_request = 1;
    }
    return carrier_landing_clearance;
}

// Undoes a granted clearance: the carrier's landing slot is freed, the talkdown returns to its
// start and the stored waypoint becomes current again. Without a clearance it does nothing, so a
// repeated call posts no second message.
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

// The name or frequency of the carrier in use, else of a usable selected field.
static const char* airfield_text(bool name)
{
    // Does not look the beacon up itself, so the choice between carrier and field dates from the
    // last get_ils_beacon_pointer call. Null means the caller shows its placeholder.
    if (use_carrier_ils)
        return name ? carrier_ils_beacon_list.name : carrier_ils_beacon_list.frequency;
    if (airfield_number < 0 || airfield_number >= max_airfields || !usable_airfield(airfield_number))
        return nullptr;
    const ils_airfield& a = runway_ils_beacon_list[airfield_number];
    return name ? a.name : a.frequency;
}

void get_airfield_name(char* text)
{
    const char* name = airfield_text(true);
    // Always eight characters, padded or cut, so "NO ILS" gets two trailing spaces. The caller's
    // buffer must hold airfield_text_size bytes.
    std::snprintf(text, airfield_text_size, "%-8.8s", name ? name : "NO ILS");
}

void get_airfield_freq(char* text)
{
    const char* frequency = airfield_text(false);
    std::snprintf(text, airfield_text_size, "%.6s", frequency ? frequency : "000.0");
}

void get_airfield_runway(char* text)
{
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b) {
        std::snprintf(text, airfield_text_size, "00");
        return;
    }
    const int32_t n = b->runway_number;
    // Pads to two digits by hand: 9 becomes "09" and 27 stays "27".
    std::snprintf(text, airfield_text_size, n > 9 ? "%i" : "0%i", n);
}

void get_ils_localizer_deviation_bar_position()
{
    localizer_reading(&cockpit_display_values.localizer_bar, &cockpit_display_values.localizer_side);
}

void get_ils_glideslope_deviation_bar_position() { cockpit_display_values.glideslope_bar = glideslope_reading(); }

// Judges the angles stored by the localiser and glideslope readings, so those must run first for
// fresh results. With no beacon the flags keep their previous values.
void get_ils_status()
{
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b)
        return;
    const int32_t d = beacon_range(b) / nautical_mile;
    // Widened to 64 bits because the absolute value of exactly -180 degrees does not fit in 32.
    const int64_t h = std::abs(static_cast<int64_t>(static_cast<int32_t>(horizontal_angle)));
    const int64_t v = std::abs(static_cast<int64_t>(static_cast<int32_t>(vertical_angle)));
    // The limits are 20 degrees here and 5 degrees below. Stage 0 occurs both far outside and on
    // the centre line, so it has meaning only together with ils_loc_out_of_range.
    if (h > 238609294 || d > 16) {
        ils_stage = 0;
        ils_loc_out_of_range = 1;
    } else if (h > 59652324) {
        ils_stage = ils_loc_out_of_range = 1;
    } else {
        ils_stage = ils_loc_out_of_range = 0;
    }
    ils_gld_out_of_range = v > 477218588 || d > 16 || v > 59652324 ? 1 : 0;
    // Below 16 whole miles the glideslope counts as in range at any vertical angle. The 5-degree
    // test therefore decides only when the truncated distance is exactly 16.
    if (dumb_ils_hack && d < 16)
        ils_gld_out_of_range = 0;
}

void get_time_to_ils_beacon()
{
    cockpit_display_values.time_to_ils_beacon = -1;
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b)
        return;
    // Uses the flags left by get_ils_status, which should run first. A time is given when all are
    // clear, or when both are out of range at stage 1; any other mix leaves -1.
    const bool inside = !ils_loc_out_of_range && !ils_gld_out_of_range && ils_stage == 0;
    const bool outside = ils_loc_out_of_range && ils_gld_out_of_range && ils_stage == 1;
    if (!inside && !outside)
        return;
    const int32_t v = static_cast<int32_t>(cockpit_display_values.airspeed * 1.7);
    // Range becomes feet, then whole time steps, then is multiplied by 200, so the result is a
    // multiple of 200. At airspeed 200, v is 340; 6 nm is 36,456 ft, giving 107 and then 21,400. A
    // speed that truncates to zero keeps -1.
    if (v != 0)
        cockpit_display_values.time_to_ils_beacon = beacon_range(b) / 256 / v * 200;
}

void get_distance_to_ils_beacon()
{
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    cockpit_display_values.distance_to_ils_beacon = b ? beacon_range(b) : 0;
}

void draw_moving_map_ils_cone()
{
    const ils_beacon* b = model_vp ? get_ils_beacon_pointer() : nullptr;
    if (!b)
        return;
    const int32_t cx = static_cast<int32_t>(static_cast<uint32_t>(b->x) - static_cast<uint32_t>(b->sector_origin_x));
    const int32_t cy = static_cast<int32_t>(static_cast<uint32_t>(b->y) - static_cast<uint32_t>(b->sector_origin_y));
    // 12 nm back along the approach, 5 and 20 degrees off the centre line.
    static constexpr int32_t lateral[4] = {-6781788, -1633228, 1633228, 6781788};
    int32_t px[4], py[4];
    line_texture = ils_cone_dashes;
    for (int32_t k = 0; k < 4; k++) {
        // Each end point is laid out straight down the y axis from the beacon, as for a heading of
        // 0, and then turned about the beacon to match the runway.
        px[k] = cx + lateral[k];
        py[k] = cy - ils_cone_length;
        calculate_rotation_point(&px[k], &py[k], cx, cy, 0u - b->runway_heading);
        draw_2d_rgb_textured_line(cx, cy, px[k], py[k], ils_cone_colour);
    }
    // Closes the far end between the two outer lines; the inner pair ends on this same edge.
    draw_2d_rgb_textured_line(px[0], py[0], px[3], py[3], ils_cone_colour);
}

} // namespace skarn
