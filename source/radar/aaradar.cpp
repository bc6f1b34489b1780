// source/radar/aaradar.cpp
#include "source/radar/aaradar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/terrlos.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "platform/process.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/radar/scanvol.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"

namespace skarn {

// Runs the air-to-air radar: it sweeps a beam, keeps a file of the contacts it crosses and
// maintains the current target. scan_air_to_air_radar ages out old contacts, moves the beam by the
// time elapsed and passes each object that air_contact_in_beam accepts to
// add_target_to_air_target_list. update_current_aa_target_details then designates, follows or
// drops a target from that file, changing mode where needed. The scan settings in air_radar_data,
// the contact file and current_radar_mode are shared by all of this, and entering STT saves the
// settings so that losing the lock can bring them back.
static const char aaradar_path[] = "\\source\\radar\\aaradar";
static const char text_invalid_mode[] = "Trying to select an invalid radar mode in select_aa_radar_mode()";

air_radar_data_record air_radar_data;
radar_target_entry air_radar_target_data[air_target_file_size];
// Points into air_radar_target_data, whose entries are cleared and reused in place. The drone is
// kept beside it so that current_air_target_held can tell when the entry has come to hold another
// contact.
radar_target_entry* current_air_target_file;
drone_record* current_air_target_drone;
// This mode, the settings and the key label below form one set, saved on entering STT and restored
// together.
int32_t radar_mode_before_stt;
air_radar_data_record radar_data_before_stt;
char pre_stt_man_mode_text[12];

// Remembered so that the manual key, pressed in an automatic mode, returns to the manual mode used
// last.
int32_t last_manual_aa_mode = radar_mode_rws;
int32_t last_auto_aa_mode = radar_mode_bst;
// Beam travel still owed, as an angle. What is left after whole moves carries over to the next
// frame, and a slow frame can leave it negative.
int32_t aa_beam_sweep_accumulator;
// Equal to the previous step at the start, so the first move does not count as a bar change unless
// it turns the beam.
int32_t aa_beam_step = -radar_angle(1);
int32_t aa_beam_previous_step = -radar_angle(1);
int32_t aa_beam_previous_position[2];

constexpr int32_t one_degree = radar_angle(1);
constexpr int32_t two_degrees = radar_angle(2);
constexpr int32_t seventy_degrees = radar_angle(70);
constexpr int32_t air_scan_range = 80 * world_units_per_nm;    // 124,436,480
// One knot is about 432/256 ft/s, so 80 knots is 34,560, or 135 ft/s.
constexpr int32_t parked_speed = 80 * 432;                      // knots in 1/256 ft/s
constexpr int32_t parked_height = 50 * 256;
constexpr int32_t vs_closing_speed = 5 * 432;
constexpr int32_t gun_weapon = 21;
constexpr int32_t air_radar_device = 1;                         // target_locked_device

// Indexed by the mode number, like aa_mode_table, so both must keep the order of the modes.
static const char* const aa_mode_names[] = {"RWS", "VS", "TWS", "STT", "BST", "VACQ", "WACQ"};

// Copies a key label, always NUL-terminated within the destination.
static void copy_label(char (&to)[12], const char* from)
{
    std::strncpy(to, from, sizeof to - 1);
    to[sizeof to - 1] = 0;
}

static bool is_air_contact_drone(const drone_record* drone)
{
    return drone && (drone->drone_class == 1 || drone->drone_class == 2);
}

static void empty_air_target_file();

// ---- Mode selection -------------------------------------------------------------------------------

struct aa_mode_row {
    // Sets how far the beam travels either side of the centre. width_degrees is stored separately
    // and need not be twice this: BST pairs 2 with 3.3.
    double half_width_degrees;
    float width_degrees;
    int32_t bars;
    int32_t scan_pattern;
    int32_t range_nm;   // 0 unchanged
};

static const aa_mode_row aa_mode_table[] = {
    {45, 90.0f, 4, aa_pattern_raster, 40},      // RWS
    {45, 90.0f, 6, aa_pattern_raster, 0},       // VS
    {20, 40.0f, 4, aa_pattern_tws_raster, 40},  // TWS
    {0, 0, 0, aa_pattern_track, 0},             // STT: only the pattern
    {2, 3.3f, 1, aa_pattern_boresight, 5},      // BST
    {3, 6.2f, 2, aa_pattern_vertical, 5},       // VACQ
    {45, 90.0f, 6, aa_pattern_wide, 10},        // WACQ
};

void select_aa_radar_mode(int32_t mode)
{
    air_radar_active = 1;
    ground_radar_active = 0;
    // Any other number would index outside aa_mode_table, so it is logged and refused before the
    // scan settings or the current mode change.
    if (mode != radar_mode_none && (mode < radar_mode_rws || mode > radar_mode_wacq)) {
        debug_log_fatal_long(text_invalid_mode, aaradar_path, __LINE__);
        return;
    }
    if (mode != radar_mode_none) {
        const aa_mode_row& row = aa_mode_table[mode];
        air_radar_data_record& d = air_radar_data;
        if (mode == radar_mode_stt) {
            // A second STT selection keeps the state saved by the first, so that the track's end
            // still returns to the mode the pilot had.
            if (current_radar_mode != radar_mode_stt)
                record_radar_status_before_entering_stt();
            // A generous limit while the beam slews to the target. The first sighting of the
            // locked drone cuts it to 100 in add_target_to_air_target_list.
            d.aging_time = 8000;
        } else {
            d.half_width = radar_angle(row.half_width_degrees);
            d.width_degrees = row.width_degrees;
            d.bars = row.bars;
            if (row.range_nm)
                d.range_nm = row.range_nm;
            d.aging_time = 3200;
        }
        d.scan_pattern = row.scan_pattern;
        // Each selection points the scan straight ahead again, so a centre the pilot had moved is
        // lost unless the caller restores it.
        d.centre_azimuth = 0;
        d.centre_elevation = 0;
        d.elevation_reference = 0;
        d.beam_half_width_azimuth = radar_angle(2.5);
        d.beam_half_width_elevation = radar_angle(2.5);
        // RWS, VS and TWS drop the designation but keep the contacts, while the automatic modes
        // start with an empty file. STT does neither, because make_target_current_air_target
        // selects it for an entry that must survive.
        if (mode <= radar_mode_tws)
            make_target_current_air_target(nullptr);
        else if (mode >= radar_mode_bst)
            empty_air_target_file();    // whole, even when leaving TWS
        platform::trace("air radar mode %s", aa_mode_names[mode]);
    }
    const bool automatic = mode >= radar_mode_bst && mode <= radar_mode_wacq;
    set_box_status_on_mfd_key(&mfd_aa_button_data[aa_manual_mode_key], !automatic);
    set_box_status_on_mfd_key(&mfd_aa_button_data[aa_auto_mode_key], automatic);
    // Assigned last because the STT branch above still needs the old mode, both to detect a
    // repeated selection and to save it.
    current_radar_mode = mode;
}

// Must run before current_radar_mode and the scan settings change, since it copies them as they
// stand. The label is copied too, as the key's text belongs to the mode being left.
void record_radar_status_before_entering_stt()
{
    copy_label(pre_stt_man_mode_text, mfd_aa_button_data[aa_manual_mode_key].label);
    radar_mode_before_stt = current_radar_mode;
    radar_data_before_stt = air_radar_data;
}

void restore_radar_status_when_exiting_stt()
{
    copy_label(mfd_aa_button_data[aa_manual_mode_key].label, pre_stt_man_mode_text);
    // Selecting the mode loads its table defaults, so the saved settings have to be copied after
    // it. RWS left at 80 nm is first set to 40 here, then put back to 80.
    select_aa_radar_mode(radar_mode_before_stt);
    air_radar_data = radar_data_before_stt;
    // Selecting radar_mode_none leaves the designation alone, so it is cleared here for that case
    // as well.
    make_target_current_air_target(nullptr);
}

void select_next_aa_manual_radar_mode()
{
    int32_t next;
    switch (current_radar_mode) {
    case radar_mode_rws: next = radar_mode_vs; break;
    // With the gun selected TWS is skipped, and the key alternates between RWS and VS.
    case radar_mode_vs: next = current_weapon == gun_weapon ? radar_mode_rws : radar_mode_tws; break;
    case radar_mode_tws: next = radar_mode_rws; break;
    case radar_mode_stt:
        nctr_mode = 0;
        // With aacq_enabled still set, the next update in RWS would designate the nearest contact
        // and go straight back to STT.
        if (aacq_enabled)
            toggle_aacq_mode();
        next = radar_mode_rws;
        break;
    case radar_mode_bst:
    case radar_mode_vacq:
    // Returns at once, so the remembered mode is resumed rather than stepped: leaving BST after VS
    // gives VS, not TWS.
    case radar_mode_wacq: select_aa_radar_mode(last_manual_aa_mode); return;
    default: return;
    }
    select_aa_radar_mode(next);
    last_manual_aa_mode = next;
}

void select_next_aa_auto_radar_mode()
{
    int32_t next;
    switch (current_radar_mode) {
    case radar_mode_rws:
    case radar_mode_vs:
    case radar_mode_tws:
    // Likewise resumes the automatic mode used last; only a press made in an automatic mode steps
    // on to the next.
    case radar_mode_stt: select_aa_radar_mode(last_auto_aa_mode); return;
    case radar_mode_bst: next = radar_mode_vacq; break;
    case radar_mode_vacq: next = radar_mode_wacq; break;
    case radar_mode_wacq: next = radar_mode_bst; break;
    default: return;
    }
    select_aa_radar_mode(next);
    last_auto_aa_mode = next;
}

// ---- Designation and emptying -------------------------------------------------------------------

void make_target_current_air_target(radar_target_entry* entry)
{
    // Null means no target. The contact file and the mode stay as they are, and the cleared type
    // is what the scan and the TWS auto mode test.
    if (!entry) {
        current_air_target_file = nullptr;
        current_air_target_drone = nullptr;
        current_target.type = target_kind_none;
        return;
    }
    // In TWS a contact among the ranked ones is designated without leaving the mode; any other
    // designation locks on in STT. Designating again while in STT restarts the long aging time.
    if (!(current_radar_mode == radar_mode_tws && entry->tws_rank < tws_ranked))
        select_aa_radar_mode(radar_mode_stt);
    // TWS designates its top contact again at each update, so only a change is traced.
    if (entry != current_air_target_file)
        platform::trace("air target designated: contact %d at %d nm", static_cast<int32_t>(entry - air_radar_target_data),
                        entry->range / world_units_per_nm);
    current_air_target_file = entry;
    current_air_target_drone = entry->drone;
    target_locked_device = air_radar_device;
}

static void empty_air_target_file()
{
    // A zeroed entry has state 0, which marks it free for a new contact.
    for (radar_target_entry& e : air_radar_target_data)
        e = {};
    make_target_current_air_target(nullptr);
}

void trash_the_aa_radar_target_file()
{
    if (current_radar_mode != radar_mode_tws) {
        empty_air_target_file();
        return;
    }
    // In TWS the ranked contacts survive, and with them the designated one, which ranks first.
    for (radar_target_entry& e : air_radar_target_data)
        if (e.state == 1 && e.tws_rank >= tws_ranked)
            e = {};
}

// ---- Geometry shared with the ground radar --------------------------------------------------------

static int32_t relative_angle(uint32_t a, uint32_t b)
{
    // The unsigned difference wraps at a full turn and the cast makes it signed, giving the
    // shorter way round: 10 degrees less 350 is 20, not -340.
    return static_cast<int32_t>(a - b);
}

void radar_angles_to(const int32_t position[3], int32_t* azimuth, int32_t* elevation)
{
    // Elevation is taken over the horizontal distance and then made relative to the aircraft's
    // pitch; roll plays no part.
    const int32_t dx = position[0] - model_vp->x, dy = position[1] - model_vp->y, dz = position[2] - model_vp->z;
    *azimuth = relative_angle(iarctan360f(dx, dy), cockpit_display_values.heading);
    *elevation = relative_angle(iarctan360f(dz, get_3d_range(dx, dy, 0)), cockpit_display_values.pitch);
}

void drone_velocity_vector(const drone_record* drone, int32_t out[3])
{
    // Elements 3 to 5 of the matrix serve as the flight direction in fixed-point fractions, so
    // each product is the speed along one world axis.
    const int32_t speed = get_drone_speed(drone);
    for (int32_t i = 0; i < 3; i++)
        out[i] = q31_mul(speed, drone->position.matrix[3 + i]);
}

void radar_closing_velocity(const drone_record* drone, int32_t out[3])
{
    vec3d player;
    get_model_world_velocity_vector(&player);
    int32_t contact[3];
    drone_velocity_vector(drone, contact);
    // Player less contact, so that the part along the line to the contact is positive when
    // closing: 600 ft/s north against a contact ahead doing 500 south gives 1,100.
    out[0] = player.x - contact[0];
    out[1] = player.y - contact[1];
    out[2] = player.z - contact[2];
}

int32_t limit_scan_centre(int32_t centre, int32_t half_width)
{
    // A half width of 45 degrees lets the centre move 25 either way, and 70 leaves it fixed at 0.
    // Without the floor of 0 a wider scan would hand std::clamp reversed bounds.
    const int32_t room = std::max(0, seventy_degrees - half_width);
    return std::clamp(centre, -room, room);
}

// Sweeps the beam across the scan and moves to the next bar each time it turns, returning the
// elevation of the current bar. The step keeps its sign until the other edge is reached, so
// lingering past an edge does not count a second turn.
int32_t raster_beam_move(int32_t* azimuth, int32_t* step, int32_t* previous_step, int32_t* bar, int32_t bars,
                         int32_t centre, int32_t half_width, int32_t base_elevation)
{
    *azimuth += *step;
    if (*azimuth >= centre + half_width)
        *step = -two_degrees;
    else if (*azimuth <= centre - half_width)
        *step = two_degrees;
    if (*step != *previous_step && ++*bar >= bars)
        *bar = 0;
    *previous_step = *step;
    // Bars lie 2.5 degrees apart and are centred on the base elevation: four bars give -3.75,
    // -1.25, 1.25 and 3.75.
    const double spacing = 2.5 * radar_degree;
    const int64_t offset = static_cast<int64_t>(spacing * (bars - 1)) >> 1;
    return static_cast<int32_t>(spacing * *bar - static_cast<double>(offset) + base_elevation);
}

// Holds each axis to one degree per call, whatever the pattern asked for. The raster's steps of
// two degrees are therefore cut to one, the amount sweep_radar_beam charges for a move. The sums
// are 64-bit so that they cannot overflow near the ends of the angle range.
void limit_beam_move(int32_t* azimuth, int32_t* elevation, int32_t previous[2])
{
    *azimuth = static_cast<int32_t>(
        std::clamp<int64_t>(*azimuth, int64_t{previous[0]} - one_degree, int64_t{previous[0]} + one_degree));
    *elevation = static_cast<int32_t>(
        std::clamp<int64_t>(*elevation, int64_t{previous[1]} - one_degree, int64_t{previous[1]} + one_degree));
    previous[0] = *azimuth;
    previous[1] = *elevation;
}

// Expects world coordinates and derives the offset from the player's viewpoint at the time of the
// call, so it has to be called again as either one moves.
void set_current_target_position(const int32_t position[3])
{
    target_handle& t = current_target;
    t.relative_position[0] = position[0] - model_vp->x;
    t.relative_position[1] = position[1] - model_vp->y;
    t.relative_position[2] = position[2] - model_vp->z;
    std::copy(position, position + 3, t.position);
    std::copy(position, position + 3, t.track_position);
}

void note_enemy_sighting(drone_record* drone)
{
    if (get_drone_side(drone) != 2)
        return;
    // The four slots take the time of the sighting, then x, y and z. Sides other than 2 leave them
    // untouched.
    drone->cloaking[0] = add_wrapping(total_mission_time, game_clock_time);
    drone->cloaking[1] = drone->position.x;
    drone->cloaking[2] = drone->position.y;
    drone->cloaking[3] = drone->position.z;
}

// The frame's length in game-clock ticks, rounded.
static int32_t frame_length_ticks()
{
    // A delta_time of 2147483647 counts as 200 ticks, so a twentieth of that gives 10.
    return static_cast<int32_t>(std::lround(delta_time * 200.0 / 2147483647.0));
}

// Turns elapsed time into beam moves of one degree each and scans at the positions reached. Travel
// short of a whole degree waits in the accumulator, so the sweep speed does not depend on the
// frame rate.
void sweep_radar_beam(int32_t* accumulator, void (*move)(), void (*scan)())
{
    *accumulator += static_cast<int32_t>(frame_length_ticks() * 1282524.9875);
    if (*accumulator > radar_angle(5)) {
        // A slow frame: a scan for every three moves, so that the beam keeps its speed.
        while (*accumulator >= one_degree) {
            // Seven degrees owed run this loop three times, for nine moves and three scans, and
            // leave -2, which the following frames pay back.
            move();
            move();
            move();
            scan();
            *accumulator -= radar_angle(3);
        }
        return;
    }
    // Usual case: 2.4 degrees owed give two moves and one scan and leave 0.4. The scan runs even
    // when no move was due.
    while (*accumulator >= one_degree) {
        move();
        *accumulator -= one_degree;
    }
    scan();
}

// ---- The sweep --------------------------------------------------------------------------------------

void prune_aa_radar_data()
{
    // With an aging time of 100, a contact last seen at 1000 is kept at 1100 and dropped at 1101.
    // A designation pointing at a cleared entry is noticed later by current_air_target_held.
    for (radar_target_entry& e : air_radar_target_data)
        if (e.state == 1 && game_clock_time - e.time_seen > air_radar_data.aging_time)
            e = {};
}

void scan_air_to_air_radar()
{
    // Pruning first frees entries that this frame's new contacts can take.
    prune_aa_radar_data();
    sweep_radar_beam(&aa_beam_sweep_accumulator, move_aa_radar_beam, scan_aa_radar_beam);
}

// The centre of the ranked track-while-scan contacts; 0 when there are none.
static int32_t ranked_centroid(int32_t out[3])
{
    // Adding up to 128 world coordinates can exceed 32 bits.
    int64_t sum[3] = {};
    int32_t n = 0;
    for (const radar_target_entry& e : air_radar_target_data)
        if (e.state == 1 && e.tws_rank < tws_ranked) {
            for (int32_t i = 0; i < 3; i++)
                sum[i] += e.position[i];
            n++;
        }
    // Testing n here avoids a division by zero and leaves out unset when no contact is ranked, so
    // callers must check the result first.
    for (int32_t i = 0; n && i < 3; i++)
        out[i] = static_cast<int32_t>(sum[i] / n);
    return n;
}

void move_aa_radar_beam()
{
    air_radar_data_record& d = air_radar_data;
    // The centre starts straight ahead on every move in TWS. The ranked contacts replace it below,
    // and without them the scan stays on the nose.
    if (current_radar_mode == radar_mode_tws) {
        d.centre_azimuth = 0;
        d.centre_elevation = 0;
    }
    switch (d.scan_pattern) {
    case aa_pattern_raster:
    case aa_pattern_tws_raster: {
        int32_t centroid[3];
        if (d.scan_pattern == aa_pattern_tws_raster && current_target.type != target_kind_none &&
            ranked_centroid(centroid))
            radar_angles_to(centroid, &d.centre_azimuth, &d.centre_elevation);
        // Applied after the centroid is taken, so contacts far to one side cannot push the edge of
        // the scan past 70 degrees.
        d.centre_azimuth = limit_scan_centre(d.centre_azimuth, d.half_width);
        d.beam_elevation = raster_beam_move(&d.beam_azimuth, &aa_beam_step, &aa_beam_previous_step, &d.bar, d.bars,
                                            d.centre_azimuth, d.half_width, d.centre_elevation);
        break;
    }
    case aa_pattern_track:
        // Without a target the beam stays where it is. A contact 80 degrees off the nose leaves it
        // at 70, too far away to be seen with a 2.5 degree half width, so the lock ages out.
        if (current_air_target_file) {
            radar_angles_to(current_air_target_file->position, &d.beam_azimuth, &d.beam_elevation);
            d.beam_azimuth = std::clamp(d.beam_azimuth, -seventy_degrees, seventy_degrees);
        }
        break;
    case aa_pattern_boresight:
        d.beam_azimuth = 0;
        d.beam_elevation = two_degrees;
        break;
    case aa_pattern_vertical:
        d.beam_elevation += aa_beam_step;
        if (d.beam_elevation >= radar_angle(55)) {
            aa_beam_step = -two_degrees;
            d.beam_azimuth = radar_angle(3.1);
        } else if (d.beam_elevation <= radar_angle(5)) {
            aa_beam_step = two_degrees;
            d.beam_azimuth = -radar_angle(3.1);
        } else {
            // The side follows the direction of travel: up on the left at -3.1 degrees, down on
            // the right at 3.1, between elevations of 5 and 55.
            d.beam_azimuth = aa_beam_step > 0 ? -radar_angle(3.1) : radar_angle(3.1);
        }
        break;
    case aa_pattern_wide:
        d.beam_azimuth += aa_beam_step;
        if (d.beam_azimuth >= radar_angle(45))
            aa_beam_step = -two_degrees;
        else if (d.beam_azimuth <= -radar_angle(45))
            aa_beam_step = two_degrees;
        if (aa_beam_step != aa_beam_previous_step && ++d.bar >= 6)
            d.bar = 0;
        aa_beam_previous_step = aa_beam_step;
        // Six bars 1.3 degrees apart run from -3.25 for bar 0 to 3.25 for bar 5.
        d.beam_elevation = static_cast<int32_t>(d.bar * 1.3 * radar_degree - 3.25 * radar_degree);
        break;
    default: break;
    }
    // Covers every pattern, so after a mode change the beam slews to its new place instead of
    // jumping.
    limit_beam_move(&d.beam_azimuth, &d.beam_elevation, aa_beam_previous_position);
}

float get_mach_num(float altitude, float speed)
{
    // Temperature falls with height only up to 36,089 ft, so the height is held there above it. At
    // sea level the speed of sound comes to about 1,116 ft/s, which gives Mach 1.
    const double h = std::clamp(static_cast<double>(altitude), 0.0, 36089.2);
    const double temperature = 518.67 - 0.00356616 * h;
    return static_cast<float>(speed / std::sqrt(2403.175686684344 * temperature));
}

// Decides whether the beam sees one object, and fills the record only when it returns true. The
// geometry is tested before the terrain line of sight, so that query is made only for objects
// already inside the beam.
bool air_contact_in_beam(object_3d_instance* object, int32_t world_elevation, radar_target_entry* record)
{
    // Must come before the owner is used: the cast to a drone holds only for objects of this kind.
    if ((object->flags & 0x1C0u) != instance_drone_object)
        return false;
    auto* drone = static_cast<drone_record*>(object->owner);
    if (!is_air_contact_drone(drone))
        return false;
    // A contact must be both slow and low to count as parked: 60 knots at 1,000 ft is still
    // reported.
    const int32_t speed = get_drone_speed(drone);
    const viewpoint& at = drone->position;
    if (speed < parked_speed && at.z < parked_height)
        return false;
    if ((object->flags & instance_destroyed) || (drone->flags & drone_flag_parked_on_deck) || drone == user_drone ||
        object == model_3d)
        return false;
    if (enemy_only_radar_display && get_game_flow() != game_flow_deathmatch && get_drone_side(drone) != 2)
        return false;
    const int32_t d[3] = {at.x - model_vp->x, at.y - model_vp->y, at.z - model_vp->z};
    // The limit is the fixed 80 nm, not the selected range_nm, so contacts beyond the selected
    // range still enter the file.
    const int32_t range = get_3d_range(d[0], d[1], d[2]);
    if (range > air_scan_range)
        return false;
    const air_radar_data_record& r = air_radar_data;
    // Azimuth is compared relative to the nose but elevation as a world angle, which is why the
    // caller converts the beam's elevation first. The 64-bit differences cannot overflow.
    const int32_t azimuth = relative_angle(iarctan360f(d[0], d[1]), cockpit_display_values.heading);
    if (std::abs(int64_t{azimuth} - r.beam_azimuth) > r.beam_half_width_azimuth)
        return false;
    const int32_t elevation = static_cast<int32_t>(iarctan360f(d[2], get_3d_range(d[0], d[1], 0)));
    if (std::abs(int64_t{elevation} - world_elevation) > r.beam_half_width_elevation)
        return false;
    const int32_t from[3] = {model_vp->x, model_vp->y, model_vp->z};
    const int32_t to[3] = {at.x, at.y, at.z};
    if (!terrain_weighted_los_clear(from, to, 4))
        return false;
    int32_t relative[3];
    radar_closing_velocity(drone, relative);
    // Projects the relative velocity onto the line of sight. At zero range there is no direction
    // to divide by, and the closing speed stays 0.
    double closing = 0;
    if (range > 0)
        closing = (double(relative[0]) * d[0] + double(relative[1]) * d[1] + double(relative[2]) * d[2]) / range;
    if (current_radar_mode == radar_mode_vs && closing < vs_closing_speed)
        return false;
    *record = {};
    std::copy(to, to + 3, record->position);
    record->range = range;
    record->closing_speed = static_cast<int32_t>(closing);
    record->mach = get_mach_num(static_cast<float>(at.z / 256), static_cast<float>(speed / 256));
    record->shape = object->shape;
    record->drone = drone;
    return true;
}

void scan_aa_radar_beam()
{
    const air_radar_data_record& r = air_radar_data;
    object_3d_instance** lists = nullptr;
    get_radar_scan_objects(r.beam_azimuth, r.beam_elevation, 0, r.beam_half_width_azimuth, air_scan_range, &lists);
    // Converted once per scan, as it is the same for every object tested below.
    const int32_t world_elevation = calculate_real_radar_pitch(r.beam_elevation, 0);
    // An array of linked lists ended by a null pointer; the array itself may be null too.
    for (int32_t i = 0; lists && lists[i]; i++)
        for (object_3d_instance* object = lists[i]; object; object = object->next) {
            radar_target_entry record;
            if (air_contact_in_beam(object, world_elevation, &record))
                add_target_to_air_target_list(&record);
        }
}

void add_target_to_air_target_list(radar_target_entry* record)
{
    record->state = 1;
    record->time_seen = game_clock_time;
    air_radar_data_record& d = air_radar_data;
    // Happens once per lock: the value 100 also serves as the mark that the lock is confirmed, so
    // the NCTR press is not repeated on later sightings.
    if (current_radar_mode == radar_mode_stt && d.aging_time != 100 && record->drone == current_air_target_drone) {
        d.aging_time = 100;     // a confirmed lock is dropped after half a second unseen
        if (auto_nctr_iff_check)
            process_nctr_button_press();
    }
    // A drone has one entry at most. A new sighting replaces its data but keeps the time first
    // seen and the rank, which the fresh record does not carry.
    for (radar_target_entry& e : air_radar_target_data)
        if (e.state == 1 && e.drone == record->drone) {
            const int32_t first_seen = e.time_first_seen, rank = e.tws_rank;
            e = *record;
            e.time_first_seen = first_seen;
            e.tws_rank = rank;
            return;
        }
    // Only a new contact gets here, so the sighting and the pilot's call are not repeated while it
    // is tracked. One that aged out and returns counts as new.
    for (radar_target_entry& e : air_radar_target_data)
        if (e.state == 0) {
            e = *record;
            e.time_first_seen = game_clock_time;
            e.tws_rank = tws_unranked;
            note_enemy_sighting(record->drone);
            play_random_pilot_sample(12, -1);
            return;
        }
    // All 128 tracked: the contact waits until an entry ages out.
}

// ---- Current target upkeep ----------------------------------------------------------------------

// The first tracked entry within the range, in file order.
static radar_target_entry* first_tracked_within(int32_t range)
{
    for (radar_target_entry& e : air_radar_target_data)
        if (e.state == 1 && e.range <= range)
            return &e;
    return nullptr;
}

void select_target_with_radar_auto_mode()
{
    switch (current_radar_mode) {
    case radar_mode_rws: {
        // Equal ranges keep the earlier entry. With no contacts this stays null, and the call
        // below clears the designation.
        radar_target_entry* nearest = nullptr;
        for (radar_target_entry& e : air_radar_target_data)
            if (e.state == 1 && (!nearest || e.range < nearest->range))
                nearest = &e;
        make_target_current_air_target(nearest);
        break;
    }
    case radar_mode_tws:
        // Selecting STT keeps the designation, so the lock goes to the contact TWS ranked first.
        if (current_target.type != target_kind_none)
            select_aa_radar_mode(radar_mode_stt);
        break;
    case radar_mode_bst:
    case radar_mode_vacq:
        // Takes the first entry in range, not the nearest. When there is none the call is skipped
        // and the mode goes on searching.
        if (radar_target_entry* e = first_tracked_within(5 * world_units_per_nm))
            make_target_current_air_target(e);
        break;
    case radar_mode_wacq:
        if (radar_target_entry* e = first_tracked_within(10 * world_units_per_nm))
            make_target_current_air_target(e);
        break;
    default: break;
    }
}

static bool current_air_target_held()
{
    const radar_target_entry* e = current_air_target_file;
    // The drone comparison catches an entry that was cleared and given to another contact since
    // the designation.
    return e && e->state == 1 && e->drone && e->drone == current_air_target_drone &&
           !(e->drone->object.flags & instance_destroyed);
}

void update_current_aa_target_details()
{
    const int32_t mode = current_radar_mode;
    if ((mode >= radar_mode_bst && mode <= radar_mode_wacq) ||
        ((mode == radar_mode_rws || mode == radar_mode_tws) && aacq_enabled))
        select_target_with_radar_auto_mode();
    // Reads the mode afresh, because the automatic selection above may just have entered STT.
    if (current_radar_mode == radar_mode_stt || current_radar_mode == radar_mode_tws) {
        if (current_air_target_held()) {
            const radar_target_entry* e = current_air_target_file;
            // The position is the one from the last sighting, while the closing velocity is worked
            // out from the drone's present motion.
            set_current_target_position(e->position);
            radar_closing_velocity(e->drone, current_target.closing_velocity);
            current_target.type = target_kind_mobile_object;
            current_target.classification = 2;
            current_target.object = &e->drone->object;
        } else {
            // Has to be read before the next line clears the pointer.
            const bool lock_lost = current_air_target_file != nullptr;
            make_target_current_air_target(nullptr);
            if (current_radar_mode == radar_mode_stt) {
                if (lock_lost)
                    platform::trace("air radar lock lost");
                nctr_mode = 0;
                restore_radar_status_when_exiting_stt();
            }
        }
    }
    // Ranking comes last, so a newly designated contact reaches current_target only at the next
    // update.
    if (current_radar_mode == radar_mode_tws)
        prioritise_aa_targets_for_tws();
}

// ---- Track-while-scan ranking ---------------------------------------------------------------------

struct tws_key {
    int32_t receding;   // 0 closing, 1 closing at 0 or receding
    int32_t key;        // closing: seconds to close; otherwise the range
    int32_t index;      // the entry
};

static int qsort_prioritise(const void* a, const void* b)
{
    // Comparing the index last leaves no two keys equal, so the order is repeatable even though
    // qsort does not keep the order of ties.
    const auto* p = static_cast<const tws_key*>(a);
    const auto* q = static_cast<const tws_key*>(b);
    if (p->receding != q->receding)
        return p->receding < q->receding ? -1 : 1;
    if (p->key != q->key)
        return p->key < q->key ? -1 : 1;
    return p->index < q->index ? -1 : p->index > q->index ? 1 : 0;
}

// Ranks the contacts within the selected range and designates the first. Time to close outweighs
// distance: 20 nm closing at 1,000 ft/s takes 121 s and ranks ahead of 10 nm closing at 200 ft/s,
// which takes 303 s.
void prioritise_aa_targets_for_tws()
{
    tws_key keys[air_target_file_size];
    int32_t n = 0;
    for (int32_t i = 0; i < air_target_file_size; i++) {
        radar_target_entry& e = air_radar_target_data[i];
        if (e.state != 1)
            continue;
        // Reset before the range test, so a contact that has left the selected range loses its old
        // rank.
        e.tws_rank = tws_unranked;
        // Whole miles are compared: at a setting of 40, a contact at 40.9 nm still counts.
        if (e.range / world_units_per_nm > air_radar_data.range_nm)
            continue;
        // Closing contacts rank by the time to close; the rest after them, nearest first.
        if (e.closing_speed > 0)
            keys[n++] = {0, e.range / e.closing_speed, i};
        else
            keys[n++] = {1, e.range, i};
    }
    if (!n) {
        make_target_current_air_target(nullptr);
        return;
    }
    std::qsort(keys, static_cast<size_t>(n), sizeof keys[0], qsort_prioritise);
    for (int32_t r = 0; r < n; r++)
        air_radar_target_data[keys[r].index].tws_rank = r;
    // The ranks must be written before this call, which would otherwise find the entry unranked
    // and switch to STT.
    make_target_current_air_target(&air_radar_target_data[keys[0].index]);
}

// ---- Parameter steps ------------------------------------------------------------------------------

// The value after `value` in the list (the last maps to `wrap_to`), or the value itself when it
// is not on the list.
static int32_t next_on_list(int32_t value, const int32_t* list, int32_t count, int32_t wrap_to)
{
    for (int32_t i = 0; i < count; i++)
        if (list[i] == value)
            return i + 1 < count ? list[i + 1] : wrap_to;
    return value;
}

void increase_aa_radar_range()
{
    static const int32_t ranges[] = {5, 10, 20, 40, 80};
    // The last value maps to itself, so the range stops at 80 instead of wrapping round.
    air_radar_data.range_nm = next_on_list(air_radar_data.range_nm, ranges, 5, 80);
}

void decrease_aa_radar_range()
{
    static const int32_t ranges[] = {80, 40, 20, 10, 5};
    air_radar_data.range_nm = next_on_list(air_radar_data.range_nm, ranges, 5, 5);
}

struct scan_width_step {
    double half_width_degrees;
    float width_degrees;
    int32_t bars;       // TWS: the bars that go with the width
};

// Width and bars go together: the wider the scan, the fewer its bars.
static const scan_width_step tws_widths[] = {{10, 20.0f, 6}, {20, 40.0f, 4}, {40, 80.0f, 2}};

static void set_tws_width(const scan_width_step& s)
{
    air_radar_data.half_width = radar_angle(s.half_width_degrees);
    air_radar_data.width_degrees = s.width_degrees;
    air_radar_data.bars = s.bars;
}

void increase_aa_azimuth_range()
{
    air_radar_data_record& d = air_radar_data;
    if (current_radar_mode == radar_mode_tws) {
        // The comparison is exact, which works because widths are set through radar_angle from the
        // same degree values. A width that is not in the table is left as it is.
        for (int32_t i = 0; i < 3; i++)
            if (d.half_width == radar_angle(tws_widths[i].half_width_degrees)) {
                set_tws_width(tws_widths[(i + 1) % 3]);
                return;
            }
        return;
    }
    static const scan_width_step widths[] = {{10, 20.0f, 0}, {22.5, 45.0f, 0}, {45, 90.0f, 0}, {70, 140.0f, 0}};
    // 70 degrees wraps back to 10. The half widths of BST and VACQ are not listed, so the key does
    // nothing there.
    for (int32_t i = 0; i < 4; i++)
        if (d.half_width == radar_angle(widths[i].half_width_degrees)) {
            d.half_width = radar_angle(widths[(i + 1) % 4].half_width_degrees);
            d.width_degrees = widths[(i + 1) % 4].width_degrees;
            return;
        }
}

void increase_aa_bar_count()
{
    air_radar_data_record& d = air_radar_data;
    if (current_radar_mode == radar_mode_tws) {
        // The bar key steps the linked width and bars the other way round.
        for (int32_t i = 0; i < 3; i++)
            if (d.bars == tws_widths[i].bars) {
                // Adding 2 modulo 3 steps one row back: 4 bars become 6 with a 20 degree width,
                // and 6 become 2 with 80.
                set_tws_width(tws_widths[(i + 2) % 3]);
                return;
            }
        return;
    }
    static const int32_t bars[] = {1, 2, 4, 6};
    d.bars = next_on_list(d.bars, bars, 4, 1);
}

void incrase_aa_target_aging_time()
{
    static const int32_t times[] = {400, 800, 1600, 3200, 6400};
    // The STT times, 8000 and 100, are not listed, so pressing the key during a lock changes
    // nothing.
    air_radar_data.aging_time = next_on_list(air_radar_data.aging_time, times, 5, 400);
}

} // namespace skarn
