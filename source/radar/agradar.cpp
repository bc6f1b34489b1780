// source/radar/agradar.cpp
#include "source/radar/agradar.h"

#include <algorithm>

#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrlos.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "platform/process.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/gmapping.h"
#include "source/drone/drone.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/radar.h"
#include "source/radar/scanvol.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"

namespace skarn {

// Runs the air-to-ground radar in its MAP, SEA and GMT modes. Each operating step prunes stale
// contacts, then moves the beam and scans under it; objects that pass the mode's tests and are in
// sight are written to a shared contact file, where a repeat sighting refreshes its entry. The
// designated target is a pointer into that file plus a copy of the contact's identity, and the
// upkeep step compares the two before filling current_target from the entry. Changing mode goes
// through a reset that sets the scan parameters and empties the file, so no contact or designation
// carries over.
static const char agradar_path[] = "\\source\\radar\\agradar";
static const char text_invalid_mode[] = "Trying to select an invalid radar mode in select_ag_radar_mode()";

ground_radar_data_record ground_radar_data;
ground_radar_target_entry ground_radar_target_data[ground_target_file_size];
ground_radar_target_entry* current_ground_target_file;
drone_record* current_ground_target_drone;
ground_object_entry* current_ground_target_ground_object;

// Sweep state passed by address to the beam helpers. A mode change does not touch it, so the beam
// carries on from where it was, starting at one degree a move towards negative azimuth.
int32_t ag_beam_sweep_accumulator;
int32_t ag_beam_step = -radar_angle(1);
int32_t ag_beam_previous_step = -radar_angle(1);
int32_t ag_beam_previous_position[2];

constexpr int32_t seventy_degrees = radar_angle(70);
constexpr int32_t ground_scan_range = 40 * world_units_per_nm;     // 62,218,240
constexpr int32_t still_speed = 10 * 432;                           // 10 knots in 1/256 ft/s
constexpr int32_t low_height = 100 * 256;
constexpr int32_t ground_radar_device = 2;                          // target_locked_device

// Indexed by mode minus radar_mode_map, so the three mode numbers must stay consecutive and in
// this order.
static const char* const ag_mode_names[] = {"MAP", "SEA", "GMT"};

// ---- Modes ----------------------------------------------------------------------------------------

void select_ag_radar_mode(int32_t mode)
{
    // Set before the reset, which reads current_radar_mode to choose the scan parameters.
    current_radar_mode = mode;
    air_radar_active = 0;
    ground_radar_active = 1;
    reset_ag_radar_parameters();
}

void select_next_ag_radar_mode()
{
    switch (current_radar_mode) {
    case radar_mode_map: select_ag_radar_mode(radar_mode_sea); break;
    case radar_mode_sea: select_ag_radar_mode(radar_mode_gmt); break;
    case radar_mode_gmt: select_ag_radar_mode(radar_mode_map); break;
    default: break;
    }
}

// Radar mode none skips the parameters but still empties the contact file. A number outside the
// ground modes returns before anything is changed.
void reset_ag_radar_parameters()
{
    const int32_t mode = current_radar_mode;
    if (mode != radar_mode_none && (mode < radar_mode_map || mode > radar_mode_gmt)) {
        debug_log_fatal_long(text_invalid_mode, agradar_path, __LINE__);
        return;
    }
    if (mode != radar_mode_none) {
        ground_radar_data_record& d = ground_radar_data;
        const bool sea = mode == radar_mode_sea;
        // half_width is a binary angle and width_degrees is the full scan in plain degrees, so the
        // two must be changed together: SEA gets 60 either side and 120 shown.
        d.half_width = radar_angle(sea ? 60 : 45);
        d.width_degrees = sea ? 120 : 90;
        d.bars = 4;
        d.range_nm = 20;
        d.aging_time = 2000;
        d.beam_half_width_azimuth = radar_angle(5);
        d.beam_half_width_elevation = radar_angle(5);
        if (mode == radar_mode_map)
            clear_gmapping_radar_buffer();
        platform::trace("ground radar mode %s", ag_mode_names[mode - radar_mode_map]);
    }
    trash_the_ag_radar_target_file();
}

void make_target_current_ground_target(ground_radar_target_entry* entry)
{
    // Clearing also recentres the scan and marks current_target as empty, so later readers do not
    // use the old position.
    if (!entry) {
        current_ground_target_file = nullptr;
        current_ground_target_drone = nullptr;
        current_ground_target_ground_object = nullptr;
        ground_radar_data.centre_azimuth = 0;
        ground_radar_data.centre_elevation = 0;
        current_target.type = target_kind_none;
        return;
    }
    if (entry != current_ground_target_file)
        platform::trace("ground target designated: contact %d",
                        static_cast<int32_t>(entry - ground_radar_target_data));
    // The drone and ground object are copied beside the entry pointer because a slot can be
    // emptied and refilled by another contact; update_current_ag_target_details compares them to
    // notice that.
    current_ground_target_ground_object = entry->ground_object;
    current_ground_target_drone = entry->drone;
    current_ground_target_file = entry;
    target_locked_device = ground_radar_device;
}

void trash_the_ag_radar_target_file()
{
    for (ground_radar_target_entry& e : ground_radar_target_data)
        e = {};
    // The current target points into the array just blanked, so it has to be dropped with it.
    make_target_current_ground_target(nullptr);
}

// ---- The sweep --------------------------------------------------------------------------------------

void prune_ag_radar_data()
{
    // The comparison is strict: with an aging time of 2000, a contact last seen at tick 5000
    // survives tick 7000 and goes at 7001. If it was the designated one, its state is now 0 and
    // the next upkeep clears the designation.
    for (ground_radar_target_entry& e : ground_radar_target_data)
        if (e.state == 1 && game_clock_time - e.time_seen > ground_radar_data.aging_time)
            e = {};
}

void scan_air_to_ground_radar()
{
    // Pruning comes first so that the slots it frees can take contacts found in this sweep.
    prune_ag_radar_data();
    sweep_radar_beam(&ag_beam_sweep_accumulator, move_ag_radar_beam, scan_ag_radar_beam);
}

// Aims the raster's base elevation at the ground a third of the way out to the selected range. At
// 20 nm that point is about 40,500 ft ahead, so from 10,000 ft in level flight the beam looks
// about 14 degrees down; at 40 nm it is about 7.
void calculate_antenna_optimum_elevation()
{
    // The radar altitude in world units, as the range is.
    const int32_t height = static_cast<int32_t>(std::clamp(model_radar_altitude * 256.0, 0.0, 2147483647.0));
    const int32_t ahead = static_cast<int32_t>(int64_t{ground_radar_data.range_nm} * world_units_per_nm / 3);
    // Pitch is added because beam elevations are relative to the nose. The sum is 64-bit since 90
    // degrees of depression plus 90 of pitch would reach 2^31, one more than int32_t holds.
    const int64_t depression = int64_t{static_cast<int32_t>(iarctan360f(height, ahead))} +
                               static_cast<int32_t>(cockpit_display_values.pitch);
    ground_radar_data.optimum_elevation =
        static_cast<int32_t>(std::clamp<int64_t>(-depression, -seventy_degrees, seventy_degrees));
}

void move_ag_radar_beam()
{
    // Recalculated at every move because it depends on the present altitude, pitch and range
    // setting, and the raster below uses it as its base.
    calculate_antenna_optimum_elevation();
    ground_radar_data_record& d = ground_radar_data;
    const int32_t mode = current_radar_mode;
    if (mode >= radar_mode_map && mode <= radar_mode_gmt && current_ground_target_file && d.tracking == 1) {
        // Tracking aims at the position stored at the last detection, not at where the drone is
        // now, so it relies on scans refreshing the entry.
        radar_angles_to(current_ground_target_file->position, &d.beam_azimuth, &d.beam_elevation);
        d.beam_azimuth = std::clamp(d.beam_azimuth, -seventy_degrees, seventy_degrees);
    } else {
        // A wider scan leaves less room to shift the centre: 45 degrees either side allows 25 off
        // the nose, 60 allows only 10.
        d.centre_azimuth = limit_scan_centre(d.centre_azimuth, d.half_width);
        d.beam_elevation = raster_beam_move(&d.beam_azimuth, &ag_beam_step, &ag_beam_previous_step, &d.bar, d.bars,
                                            d.centre_azimuth, d.half_width, d.optimum_elevation);
    }
    d.beam_elevation = std::clamp(d.beam_elevation, -seventy_degrees, seventy_degrees);
    // Applied last, to both branches, so that switching between raster and tracking slews the beam
    // instead of making it jump.
    limit_beam_move(&d.beam_azimuth, &d.beam_elevation, ag_beam_previous_position);
}

static bool in_classes(int32_t drone_class, std::initializer_list<int32_t> classes)
{
    return std::find(classes.begin(), classes.end(), drone_class) != classes.end();
}

static int32_t height_above_terrain(const viewpoint& at)
{
    return at.z - get_approx_terrain_elevation(at.x, at.y);
}

// The mode's table of what a mobile object must be to be taken.
static bool ground_mode_takes(const drone_record* drone, const object_3d_instance* object)
{
    const int32_t speed = get_drone_speed(drone);
    const bool dead = object->flags & instance_destroyed;
    const bool player = drone == user_drone;
    // MAP takes slow objects, destroyed ones included, while GMT takes moving ones that are
    // intact. Classes 1 and 2 must also be under 100 ft above the terrain and not be the player;
    // GMT asks that of all its classes. SEA ignores speed and height.
    switch (current_radar_mode) {
    case radar_mode_map:
        if (in_classes(drone->drone_class, {1, 2}))
            return !player && height_above_terrain(drone->position) < low_height && speed < still_speed;
        return in_classes(drone->drone_class, {3, 4, 5, 6, 8}) && speed < still_speed;
    case radar_mode_sea: return drone->drone_class == 7 && !dead;
    case radar_mode_gmt:
        return in_classes(drone->drone_class, {1, 2, 3, 4, 8}) && speed > still_speed && !dead && !player &&
               height_above_terrain(drone->position) < low_height;
    default: return false;
    }
}

// Within the beam's reach and in sight of the aircraft.
static bool ground_contact_visible(const int32_t at[3])
{
    const int32_t from[3] = {model_vp->x, model_vp->y, model_vp->z};
    // The limit is the fixed 40 nm, not the selected range, so the file can hold contacts beyond
    // the range chosen. Testing it first spares distant objects the terrain check.
    if (get_3d_range(at[0] - from[0], at[1] - from[1], at[2] - from[2]) > ground_scan_range)
        return false;
    return terrain_weighted_los_clear(from, at, 4) != 0;
}

static bool side_shown(int32_t side)
{
    // Filtering happens at detection: once the enemy-only display is on, contacts of other sides
    // stop being refreshed and age out instead of vanishing at once.
    return !enemy_only_radar_display || get_game_flow() == game_flow_deathmatch || side == 2;
}

void scan_ag_radar_beam()
{
    const ground_radar_data_record& r = ground_radar_data;
    object_3d_instance** lists = nullptr;
    get_radar_scan_objects(r.beam_azimuth, r.beam_elevation, 0, r.beam_half_width_azimuth, ground_scan_range,
                           &lists);
    // The result is a null-terminated array of linked lists, hence the two nested loops.
    for (int32_t i = 0; lists && lists[i]; i++)
        for (object_3d_instance* object = lists[i]; object; object = object->next) {
            // The masked flag bits must say drone before owner may be cast to drone_record below.
            if ((object->flags & 0x1C0u) != instance_drone_object || !object->owner)
                continue;
            auto* drone = static_cast<drone_record*>(object->owner);
            if (!ground_mode_takes(drone, object) || !side_shown(get_drone_side(drone)))
                continue;
            const int32_t at[3] = {drone->position.x, drone->position.y, drone->position.z};
            if (!ground_contact_visible(at))
                continue;
            // Zero-initialised so that a drone's record has no ground object, and a ground
            // object's record further down has no drone; matching and upkeep tell the two kinds
            // apart by this.
            ground_radar_target_entry record{};
            std::copy(at, at + 3, record.position);
            record.shape = object->shape;
            record.drone = drone;
            add_target_to_ground_target_list(&record);
        }
    if (current_radar_mode != radar_mode_map)
        return;
    get_radar_scan_objects_gnd_static_objects();
    for (int32_t i = 0; i < number_of_ground_targets; i++) {
        const radar_ground_target& g = ground_target_list[i];
        const int32_t at[3] = {g.x, g.y, g.z};
        if (!ground_contact_visible(at))
            continue;
        ground_radar_target_entry record{};
        std::copy(at, at + 3, record.position);
        record.shape = ground_object_shape(g.entry);
        record.ground_object = g.entry;
        add_target_to_ground_target_list_gnd_object(&record);
    }
}

static ground_radar_target_entry* first_free_ground_entry()
{
    for (ground_radar_target_entry& e : ground_radar_target_data)
        if (e.state == 0)
            return &e;
    return nullptr;
}

// Overwrites the entry with the record, keeping its first sighting.
static void refresh_ground_entry(ground_radar_target_entry* e, const ground_radar_target_entry* record)
{
    // Records come from the scan with this field zero, so the whole-struct copy would wipe it.
    const int32_t first_seen = e->time_first_seen;
    *e = *record;
    e->time_first_seen = first_seen;
}

void add_target_to_ground_target_list(ground_radar_target_entry* record)
{
    record->state = 1;
    record->time_seen = game_clock_time;
    // One entry per drone: a sighting less than 2000 ticks after the last one updates the slot in
    // place, which keeps a designation pointing at it valid.
    for (ground_radar_target_entry& e : ground_radar_target_data)
        if (e.state == 1 && e.drone == record->drone && game_clock_time - e.time_seen < 2000) {
            refresh_ground_entry(&e, record);
            return;
        }
    ground_radar_target_entry* e = first_free_ground_entry();
    if (!e)
        return;     // all 512 tracked: dropped until an entry ages out
    *e = *record;
    e->time_first_seen = game_clock_time;
    // Reached only when a drone takes a new slot, not on a refresh or when the file is full.
    note_enemy_sighting(record->drone);
}

void add_target_to_ground_target_list_gnd_object(ground_radar_target_entry* record)
{
    record->state = 1;
    record->time_seen = game_clock_time;
    // Unlike drones, ground objects match whatever the entry's age, and no enemy sighting is noted
    // for them.
    for (ground_radar_target_entry& e : ground_radar_target_data)
        if (e.state == 1 && e.ground_object == record->ground_object) {
            refresh_ground_entry(&e, record);
            return;
        }
    ground_radar_target_entry* e = first_free_ground_entry();
    if (!e)
        return;
    *e = *record;
    e->time_first_seen = game_clock_time;
}

// ---- Current target upkeep ----------------------------------------------------------------------

void update_current_ag_target_details()
{
    const ground_radar_target_entry* e = current_ground_target_file;
    // Fails if the slot was pruned, or now holds a different contact from the one designated.
    const bool held = e && e->state == 1 && e->drone == current_ground_target_drone &&
                      e->ground_object == current_ground_target_ground_object;
    target_handle& t = current_target;
    // A destroyed drone fails here and has no ground object either, so it falls through to the
    // clearing call at the end.
    if (held && e->drone && !(e->drone->object.flags & instance_destroyed)) {
        set_current_target_position(e->position);
        radar_closing_velocity(e->drone, t.closing_velocity);
        t.type = target_kind_mobile_object;
        t.classification = 1;
        // The type set above tells readers what object points to: a 3D instance here, a ground
        // object entry in the branch below.
        t.object = &e->drone->object;
        return;
    }
    if (held && e->ground_object) {
        set_current_target_position(e->position);
        std::fill(t.closing_velocity, t.closing_velocity + 3, 0);
        t.type = target_kind_ground_object;
        t.classification = 1;
        t.object = e->ground_object;
        return;
    }
    make_target_current_ground_target(nullptr);
}

// ---- Parameter steps ------------------------------------------------------------------------------

void increase_ag_radar_range()
{
    // Steps 5, 10, 20, 40 and stops there, while the decrease also accepts 80. The new range
    // changes the beam's base elevation at the next move.
    int32_t& r = ground_radar_data.range_nm;
    if (r == 5 || r == 10 || r == 20)
        r *= 2;
}

void decrease_ag_radar_range()
{
    int32_t& r = ground_radar_data.range_nm;
    if (r == 80 || r == 40 || r == 20 || r == 10)
        r /= 2;
}

void increase_ag_azimuth_range()
{
    struct width_step {
        double half_width_degrees;
        int32_t width_degrees;
    };
    static const width_step widths[] = {{10, 20}, {22.5, 45}, {45, 90}, {60, 120}};
    ground_radar_data_record& d = ground_radar_data;
    // Exact comparison works because half_width is set through the same radar_angle conversion. A
    // width not in the table is left alone.
    for (int32_t i = 0; i < 4; i++)
        if (d.half_width == radar_angle(widths[i].half_width_degrees)) {
            // GMT has no 60-degree scan: 45 goes back to 10.
            int32_t next = (i + 1) % 4;
            if (current_radar_mode == radar_mode_gmt && i == 2)
                next = 0;
            d.half_width = radar_angle(widths[next].half_width_degrees);
            d.width_degrees = widths[next].width_degrees;
            return;
        }
}

void increase_ag_bar_count()
{
    // Cycles 2, 4, 6 and back to 2; other counts stay as they are.
    int32_t& b = ground_radar_data.bars;
    if (b == 2 || b == 4)
        b += 2;
    else if (b == 6)
        b = 2;
}

} // namespace skarn
