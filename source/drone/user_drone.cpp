// source/drone/user_drone.cpp
#include "source/drone/user_drone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/debug/debug.h"
#include "library/fx/afterburn.h"
#include "library/fx/trails.h"
#include "library/maths/matrix.h"
#include "platform/process.h"
#include "source/avionics/avionics.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/shipair.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/maps/map.h"
#include "source/menus/maps/payload.h"
#include "source/models/fuel.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Builds the player's aircraft as a 3D object and moves its parts, flames, trails and fires to
// match the flight model. Construction first fills the list of variable shapes from the gear, view
// and stores, builds the object from it, then articulates it and shifts the stores. Articulation
// turns model outputs into rate-limited binary angles and writes them as matrices into sub-objects
// found by index path. These angles and states are shared globals, and some are read by a step
// that runs before the one writing them, so they act one pass later.
int32_t rudder_angle, taileron_angle, left_taileron_angle, right_taileron_angle, aileron_angle;
int32_t leading_flap_angle, trailing_flap_angle, nosewheel_angle, spoiler_angle;
double uc_lower_angle, nose_gear_angle, jbd_angle, taileron_diff_roll_angle;
// Written by show_secondary_surfaces and added to the main surfaces while the speedbrake or
// take-off state is not 0. The rudder and aileron values are added to radians, the taileron ones
// are taken as fractions of a half turn.
double rudder_spdbrk, aileron_spdbrk, taileron_spdbrk;
double rudder_takeoff_angle, aileron_takeoff_angle, taileron_takeoff_angle;
// 0 down, 1 rising, 2 up, 3 lowering; stepped by update_jbd.
int32_t jbd_state;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 6.28318530718;
// One degree in 32-bit binary angle, where 2^31 is 180 degrees. 180 times this rounded value just
// exceeds an int32_t, so products must stay below 180 degrees.
constexpr int32_t binary_degree = 11930465;
constexpr int32_t drone_flag_left_fire_smoke = 1 << 20, drone_flag_right_fire_smoke = 1 << 21;
constexpr uint32_t instance_owner_bits = 7u << 6;

// Without a player drone in the mission (a bare flight) the aircraft still needs a record.
drone_record free_flight_drone;

// Wheels: angle and spin rate, main then nose; the lower legs' droop in the air.
double wheel_angle[2], wheel_rate[2];
// Runs from 0 on the ground to 1.02 in the air and scales a small lag of the lower legs' roll.
double main_gear_droop;

// Nozzle vertices as first seen, left and right; 0 until copied.
constexpr int32_t nozzle_vertices = 12;
constexpr int32_t nozzle_shapes[2] = {1325, 2108};
int16_t nozzle_copy[2][nozzle_vertices][3];
// Set once the side's vertices are saved. The saved copy must come from the untouched shape,
// because every later pass overwrites the shape itself.
int32_t nozzle_copied[2];

// Vapour trails, -1 none.
int32_t wingtip_trail[2] = {-1, -1};
int32_t fuel_trail[2] = {-1, -1};

// Maps the full int32_t range to -pi up to just under pi: 1073741824, a quarter turn, gives
// 1.5708.
double radians(int32_t binary) { return binary * pi / 2147483648.0; }

// ---- Matrices in doubles (row-major): x right, y forward, z up ------------------------------
struct dmat {
    double m[9];
};
dmat identity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
dmat pitch(double a)    // about x
{
    double c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0, 0, c, -s, 0, s, c}};
}
dmat roll(double a)     // about y
{
    double c = std::cos(a), s = std::sin(a);
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}
dmat yaw(double a)      // about z
{
    double c = std::cos(a), s = std::sin(a);
    return {{c, -s, 0, s, c, 0, 0, 0, 1}};
}
// The right-hand matrix acts first on a point, so h * d * transpose(h) goes into the hinge's axes,
// deflects, and comes back.
dmat operator*(const dmat& a, const dmat& b)
{
    dmat out;
    double_mat_mul_3x3_3x3(a.m, b.m, out.m);
    return out;
}
// Equals the inverse for pure rotations only; the stretch matrix of the nose strut must not go
// through it.
dmat transpose(const dmat& a) { return {{a.m[0], a.m[3], a.m[6], a.m[1], a.m[4], a.m[7], a.m[2], a.m[5], a.m[8]}}; }

// Looks up a part by child indices from the aircraft's root. It gives nullptr when the built shape
// lacks that part, which set_part_matrix tolerates, so callers that use the result directly must
// test it.
object_3d_instance* part(std::initializer_list<int32_t> path)
{
    return get_sub_object(model_3d, path.begin(), static_cast<int32_t>(path.size()));
}

void set_part_matrix(object_3d_instance* p, const dmat& m)
{
    if (p && p->relative) convert_double_int_matrix(m.m, p->relative->matrix);
}
// A surface turned about its hinge: H x D x H^-1.
void hinge(object_3d_instance* p, const dmat& h, const dmat& d) { set_part_matrix(p, h * d * transpose(h)); }

// The frame's rate step of a surface, in binary angle.
int32_t rate_step(double degrees_per_second)
{
    // The rate is made a binary angle per second and multiplied by the frame's share of a second.
    // Rates of 180 or more would overflow the cast.
    return q31_mul(static_cast<int32_t>(degrees_per_second * binary_degree), delta_time);
}

// Lands exactly on the target instead of overshooting: from 10 towards 12 with step 5 gives 12.
// The sums are made in 64 bits so that a step near the end of the range cannot wrap. The step must
// not be negative.
int32_t move_toward(int32_t angle, int32_t target, int32_t step)
{
    int64_t a = angle, t = target;
    return static_cast<int32_t>(a < t ? std::min(a + step, t) : std::max(a - step, t));
}

// Takes 64 bits so that callers can pass sums beyond 32 bits and have them limited before the
// narrowing. The limits are in degrees.
int32_t clamp_degrees(int64_t angle, double low, double high)
{
    return static_cast<int32_t>(std::clamp<int64_t>(angle, static_cast<int64_t>(low * binary_degree),
                                                    static_cast<int64_t>(high * binary_degree)));
}

// At speed the surfaces move less.
double speed_factor()
{
    // Falls with the square of airspeed: 500 gives 1 - 0.2375 = 0.7625, and from about 973 upward
    // the floor of 0.1 holds, so the surfaces still move.
    double v = model_airspeed;
    return std::clamp(1.0 - 9.5e-7 * v * v, 0.1, 1.0);
}

int32_t scaled(int32_t angle, double f) { return static_cast<int32_t>(angle * f); }

// The surfaces' own positions, before the speed factor scales what is shown.
int32_t rudder_position, taileron_position, aileron_position;

bool brake_or_takeoff_active() { return speedbrake_state != 0 || takeoff_control_surface_state != 0; }

bool on_deck_or_ground() { return skarn_on_carrier || model.ground.on_ground || model.ground.on_deck; }

// Adds through unsigned because world coordinates may wrap round and signed overflow is undefined.
int32_t add_wrapped(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// A point in the aircraft's axes, turned and moved into the world.
vec3d aircraft_point(int32_t x, int32_t y, int32_t z)
{
    vec3d local{x, y, z}, turned{};
    mat_mul_vec3d(model_vp->matrix, &local, &turned);
    return {add_wrapped(turned.x, model_vp->x), add_wrapped(turned.y, model_vp->y), add_wrapped(turned.z, model_vp->z)};
}

// ---- Undercarriage geometry -------------------------------------------------------------------

void show_wheels()
{
    static constexpr double spin[2] = {0.593 * 0.72727, 0.593 * 1.1428571};
    static constexpr double decay[2] = {0.9, 0.925};
    for (int32_t w = 0; w < 2; w++) {
        if (on_deck_or_ground()) {
            // On the surface the spin follows the ground speed directly, with no run-up.
            wheel_rate[w] = model_speed_relative_to_surface * spin[w];
        } else {
            // The decay is applied once per call. A main wheel at 10 falls below 0.001 after 88
            // calls, and the next line then stops it fully.
            wheel_rate[w] *= decay[w];
            if (std::fabs(wheel_rate[w]) < 0.001) wheel_rate[w] = 0.0;
        }
        // Subtracting makes forward rolling a negative pitch; fmod keeps the angle within one
        // turn, so it does not lose precision over a long roll.
        wheel_angle[w] = std::fmod(wheel_angle[w] - wheel_rate[w] * frame_time, two_pi);
    }
    // The two main wheels share one angle, as do the two nose wheels below.
    set_part_matrix(part({2, 0, 0}), pitch(wheel_angle[0]));
    set_part_matrix(part({6, 0, 0}), pitch(wheel_angle[0]));
    set_part_matrix(part({0, 0, 4, 0}), pitch(wheel_angle[1]));
    set_part_matrix(part({0, 0, 4, 1}), pitch(wheel_angle[1]));
}

// Leg twist of the main gear's law at leg position m.
double leg_twist(double m, double full) { return m < 0.4 ? full * (-6.25 * m * (m - 0.8)) : full; }

void show_undercarriage()
{
    double inner = radians(uc_inner_doors_angle), outer = radians(uc_outer_doors_angle);
    // The doors on the two sides take opposite signs, so one angle opens both pairs symmetrically.
    set_part_matrix(part({3}), roll(-inner));
    set_part_matrix(part({7}), roll(inner));
    set_part_matrix(part({4}), roll(outer));
    set_part_matrix(part({8}), roll(-outer));

    // Nose gear: bay doors, the strut's two links and the leg.
    nose_gear_angle = std::clamp(uc_main_angle, 0.0, 1.0) * (pi / 2);
    set_part_matrix(part({0, 0, 0}), roll(-outer));
    set_part_matrix(part({0, 0, 1}), roll(-outer));
    set_part_matrix(part({0, 0, 2}), roll(outer));
    // The strut follows the leg's swing: p runs from -0.09 with the gear up to about -1.66 with it
    // down. The next line takes the strut's direction from the two ends this gives.
    double p = nose_gear_angle - pi / 2 - 0.09;
    double strut = std::atan((0.25 + 2.6875 * std::sin(p)) / (3.5 + 2.6875 * std::cos(p)));
    set_part_matrix(part({0, 0, 3}), pitch(strut));
    dmat stretch = identity();
    // Scales the link's length along y to span the gap. It is about 1.0 with the gear up and about
    // 0.66 with it down, where the strut angle is about -0.64 rad.
    stretch.m[4] = 0.16161616 * (3.5 + 2.6875 * std::cos(p)) / std::cos(strut);
    set_part_matrix(part({0, 0, 3, 0}), stretch);
    // The nose leg's unrotated pose is the retracted one: up gives a pitch of 0, down gives -90
    // degrees. The main legs below are the reverse, unrotated when down.
    set_part_matrix(part({0, 0, 4}), pitch(nose_gear_angle - pi / 2));
    static constexpr int32_t nose_wheel_y[3] = {448, 448, 76};
    // The offsets are absolute, so setting them on each pass does not add up.
    for (int32_t i = 0; i < 3; i++)
        if (object_3d_instance* w = part({0, 0, 4, i}); w && w->relative) w->relative->y = nose_wheel_y[i];
    // Uses the nosewheel angle that set_rudder_angle left earlier in the same pass. When steering
    // is not engaged the steered part keeps its last matrix.
    if (model_nws_engage) {
        int32_t limit = model_nws_limit * binary_degree;
        nosewheel_angle = std::clamp(nosewheel_angle, -limit, limit);
        set_part_matrix(part({0, 0, 4, 2}), roll(radians(nosewheel_angle)));
    }

    // Main legs, only on a shape that has both.
    double m = uc_main_angle;
    uc_lower_angle = m;
    // In the air the droop grows by a fixed amount per call and reaches its limit on the 15th; on
    // the surface it drops to 0 at once.
    if (on_deck_or_ground()) main_gear_droop = 0.0;
    else main_gear_droop = std::min(1.02, main_gear_droop + 0.07276);
    object_3d_instance* left = part({2});
    object_3d_instance* right = part({6});
    // get_sub_object returns only objects that have a relative pose, so this test also covers the
    // relative pointers used below.
    if (left && right) {
        // The roll is proportional to the leg position, while the twist rises along a curve and is
        // complete at 0.4. At m = 0.2 the roll is -0.308 and the twist 0.75 of full, 0.476.
        double r = -1.541 * m, t = leg_twist(m, 0.6346);
        double out[9];
        get_double_transformation_matrix(0.0, t, r, out);
        convert_double_int_matrix(out, left->relative->matrix);
        get_double_transformation_matrix(0.0, -t, -r, out);
        convert_double_int_matrix(out, right->relative->matrix);
        // The lower leg hangs from the upper, so it is given only the difference in roll. Fully up
        // with the droop at 1.02 that is 0.0786 rad; fully down it is 0, whatever the droop.
        double lr = -1.541 * uc_lower_angle * (1.0 - 0.05 * main_gear_droop), lt = leg_twist(uc_lower_angle, 0.3644);
        if (object_3d_instance* lower = part({2, 0})) {
            get_double_transformation_matrix(0.0, lt, lr - r, out);
            convert_double_int_matrix(out, lower->relative->matrix);
        }
        if (object_3d_instance* lower = part({6, 0})) {
            get_double_transformation_matrix(0.0, -lt, r - lr, out);
            convert_double_int_matrix(out, lower->relative->matrix);
        }
    }
    show_wheels();
}

void show_secondary_surfaces()
{
    // The angle becomes a fraction of a half turn: 45 degrees gives 0.25, hence 0.475 for the
    // rudders and 0.25 for the ailerons.
    double a = spdbrk_angle / 2147483648.0;
    rudder_spdbrk = 1.9 * a;
    aileron_spdbrk = a;
    taileron_spdbrk = 0.05 * a;
    double t = takeoff_control_surface_angle / 2147483648.0;
    rudder_takeoff_angle = 1.9 * t;
    aileron_takeoff_angle = t;
    // Negative, so the take-off setting moves the tailerons the opposite way to the speedbrake.
    taileron_takeoff_angle = -0.4 * t;
    set_part_matrix(part({13, 0}), pitch(radians(ahook_angle)));
    set_part_matrix(part({0, 0, 4, 3}), pitch(-cat_link_angle));
}

// Gives nullptr unless the player's catapult number is 0 to 3; callers must test it.
catapult_record* player_catapult()
{
    int32_t own = user_drone_aircraft_specific_data.catapult;
    return own >= 0 && own < 4 ? &carrier_contents.catapults[own] : nullptr;
}

} // namespace

// Follows child indices down from the root, checking each against the count held in the object's
// flags. A bad index, an empty slot or an end object without a relative pose gives nullptr. A
// depth of 0 returns the root itself if it has a relative pose.
object_3d_instance* get_sub_object(object_3d_instance* root, const int32_t* path, int32_t depth)
{
    object_3d_instance* o = root;
    for (int32_t i = 0; i < depth; i++) {
        if (!o || !o->sub_objects) return nullptr;
        int32_t count = static_cast<int32_t>(o->flags & instance_sub_object_count_mask);
        if (path[i] < 0 || path[i] >= count) return nullptr;
        o = o->sub_objects[path[i]];
    }
    return o && o->relative ? o : nullptr;
}

// ---- Set-up and rebuild -------------------------------------------------------------------------

void setup_morv_drone()
{
    note_call("setup_morv_drone");
    // The gear and catapult states are not reset here, so they carry over into the object built
    // below.
    speedbrake_state = takeoff_control_surface_state = aoa_stabiliser_state = wheelbrake_state = arrestor_hook_state = flaps_state = 0;
    set_user_task(get_first_task());
    task_record* task = get_user_task();
    drone_record* player = nullptr;
    int32_t driver = 0;
    // These values take the first drone of the player's task, 3 looks the drone up by the local
    // player's id, and any other value leaves without building an aircraft.
    if (qlnet_game == 0 || qlnet_game == 5 || qlnet_game == 6) {
        player = task ? task->first_drone : nullptr;
    } else if (qlnet_game == 3) {
        for (const qln_player_entry& e : qln_player_list)
            if (e.id == local_player_id) player = qln_get_drone_numbered(e.drone_number);
        driver = 1;
    } else {
        return;
    }
    if (!player) {
        // A flight without a player drone in its mission flies a record of its own.
        player = &free_flight_drone;
        // Saves the present pose before construction points model_vp at this record. On a later
        // set-up model_vp may already be that position, and then nothing is copied.
        if (model_vp && model_vp != &free_flight_drone.position) free_flight_drone.position = *model_vp;
    }
    player->driver = driver;
    construct_skarn_drone(player);
}

void construct_skarn_drone(drone_record* drone)
{
    if (!drone) return;
    // 1. The old object goes, leaving the mobile-object map first.
    if (model_3d && model_3d != &drone->object && model_3d->map_list) remove_mobile_object(model_3d);
    // The object must leave the map before its parts are destroyed, or the map would still list
    // it.
    if (drone->object.map_list) remove_mobile_object(&drone->object);
    if (drone->object.allocation || drone->object.sub_objects) destruct_3d_object(&drone->object);
    // Must be set before update_vek_object, which reads the drone's task to choose the squadron's
    // markings. The list must in turn be complete before construct_3d_object takes it.
    user_drone = drone;
    update_vek_object();
    // 2.
    construct_3d_object(user_aircraft_shape, &drone->object, &drone->position, vek_pod_object_numbers);
    // 3.
    drone->target = &current_target;
    model_3d = &drone->object;
    model_vp = &drone->position;
    game_visual_config.own_object = model_3d;
    model_rel_vp = &model_rel_vp_instance;
    model_3d->owner = drone;
    // Clears the three owner bits before writing 1, so an earlier owner value cannot mix into it.
    model_3d->flags = (model_3d->flags & ~instance_owner_bits) | (1u << 6);
    // 4. Carried in a ship's slot the object is the ship's sub-object, at its pose there;
    // otherwise it moves on its own in the mobile-object map.
    if (drone->flags & drone_flag_on_ship) {
        // On a ship the pose is relative to the ship, and the object is not placed in the
        // mobile-object map.
        model_3d->relative = model_rel_vp;
        set_up_user_on_carrier();
    } else {
        place_mobile_object(model_3d);
    }
    // 5.
    articulate_skarn_sub_objects();
    // Runs once per build because the offsets are added to the stores' positions; a second run on
    // the same object would shift them again.
    reposition_weapons_by_offsets();
    maintain_3d_object(model_3d);
}

// ---- The variable list ----------------------------------------------------------------------------

namespace {

void append(int32_t* position, int32_t shape)
{
    // Entries past the table are dropped, but the position still advances, so the count returned
    // can exceed the number of slots.
    if (*position < vek_pod_object_slots) vek_pod_object_numbers[*position] = shape;
    ++*position;
}

// The station's pod if one is fitted there, else the hardpoint's stores.
void station_or_hardpoint(int32_t station, int32_t hardpoint, int32_t* position)
{
    // The callers pair station n with hardpoint n + 4, the same relation place_weapon_on_vek uses
    // to find a station's pylon.
    if (vek_sensors.station[station].type) place_sensor_on_vek(station, position);
    else place_weapon_on_vek(hardpoint, position);
}

int32_t squadron_index()
{
    // A missing drone, a missing task or no match gives 0, so the result is always a valid row of
    // the marking tables.
    for (int32_t i = 1; i < 4; i++)
        if (user_drone && user_drone->task && user_drone->task == player_airfield_task_id[i]) return i;
    return 0;
}

// Gives 0 for no pylon or a type outside the table, which callers read as nothing to add.
int32_t pylon_shape(int32_t type) { return type > 0 && type < pylon_types ? pylons_data[type].object : 0; }

} // namespace

// Fills the shape list in the order in which the model's variable slots are used and returns the
// slots counted. The order is the contract: a part that is not shown still takes a 0, or
// everything after it would move to the wrong slot. The list reflects the gear state and view at
// the time of the call.
int32_t update_vek_object()
{
    // Clearing first matters because place_weapon_on_vek steps over some slots without writing
    // them, and these must read as 0.
    std::memset(vek_pod_object_numbers, 0, sizeof(vek_pod_object_numbers));
    bool gear_up = uc_state == 0;
    int32_t view = get_view_mode();
    bool cockpit_inside = (view >= 13 && view <= 16) || view == 21;
    int32_t i = 0;
    append(&i, gear_up ? 1354 : 1323);
    append(&i, cockpit_inside ? 2016 : 1342);
    append(&i, cockpit_inside ? 0 : 1341);
    append(&i, 1322);
    append(&i, 0);
    station_or_hardpoint(2, 6, &i);
    append(&i, gear_up ? 0 : 1359);
    station_or_hardpoint(1, 5, &i);
    append(&i, gear_up ? 0 : 1361);
    station_or_hardpoint(3, 7, &i);
    static constexpr int32_t squadron_markings[4] = {1321, 1550, 1554, 1567};
    int32_t squadron = squadron_index();
    append(&i, squadron_markings[squadron]);
    for (int32_t h : {1, 2, 3}) place_weapon_on_vek(h, &i);
    station_or_hardpoint(0, 4, &i);
    station_or_hardpoint(4, 8, &i);
    for (int32_t h : {9, 10, 11}) place_weapon_on_vek(h, &i);
    append(&i, 0);
    append(&i, 0);
    static constexpr int32_t tail_markings[4][2] = {{1333, 1331}, {1586, 2082}, {2076, 2085}, {2079, 2088}};
    append(&i, tail_markings[squadron][0]);
    append(&i, tail_markings[squadron][1]);
    return i;
}

void place_sensor_on_vek(int32_t station, int32_t* position)
{
    const vek_sensor_record& s = vek_sensors.station[station];
    // A pylon takes an entry only if it has a shape, while the sensor's entry is always taken, as
    // 0 when it has none.
    if (int32_t pylon = pylon_shape(s.pylon_type)) append(position, pylon);
    append(position, s.type > 0 && s.type < sensor_types ? sensors_data[s.type].object : 0);
}

void place_weapon_on_vek(int32_t hardpoint, int32_t* position)
{
    if (hardpoint < 1 || hardpoint > vek_hardpoints) return;
    const hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    // 1. Pylons.
    int32_t store_positions = 1;
    // Negative for hardpoints 1 to 3, so the range test on the next line has to come before the
    // index.
    int32_t station = hardpoint - 4;
    int32_t station_pylon = hardpoint >= 4 && hardpoint <= 8 ? pylon_shape(vek_sensors.station[station].pylon_type) : 0;
    // A station's pylon replaces both of the hardpoint's own pylon entries, and store_positions
    // stays 1.
    if (station_pylon) {
        append(position, station_pylon);
    } else {
        // The intermediate pylon goes in before the pylon it carries.
        if (int32_t shape = pylon_shape(h.intermediate_pylon_type)) append(position, shape);
        if (int32_t shape = pylon_shape(h.pylon_type)) {
            append(position, shape);
            store_positions = pylons_data[h.pylon_type].stores;
        }
    }
    // 2. An empty hardpoint.
    if (h.weapon_type <= 0 || h.weapon_type >= vek_weapon_types) {
        // An empty hardpoint still uses its pylon's store places: with two stores, one 0 is
        // written and one slot is stepped over, so the next hardpoint starts in its own place.
        append(position, 0);
        *position += store_positions - 1;
        return;
    }
    // 3. The stores.
    const vek_weapon_shape& w = vek_weapon_shapes[h.weapon_type];
    int32_t count = h.pylon_type > 0 && h.pylon_type < pylon_types ? pylons_data[h.pylon_type].stores : 1;
    for (int32_t i = 0; i < count; i++) {
        if (w.pod_shape) {
            append(position, w.pod_shape);
            // The flash uses the slot after the pod only if the gun fired in the last round;
            // otherwise the pod's extra slots are skipped.
            if (h.weapon_type == gun_pod_weapon && cannon_pod_fired_last_round) append(position, muzzle_flash_shape);
            else *position += w.extra_slots;
        } else if (vek_rounds_left(hardpoint, i) > 0 || h.weapon_type == gun_pod_weapon) {
            append(position, w.store_shape);
            if (w.second_shape) append(position, w.second_shape);
            else *position += w.extra_slots;
        } else {
            append(position, 0);
        }
    }
}

// Adds a shift chosen by weapon code to the store's present y and z; unlisted codes move nothing.
// In the cases with an if, the comma joins y and z into one statement, so the condition governs
// both.
void get_weapon_offset(viewpoint* relative, int32_t code, int32_t quantity)
{
    double y = 0, z = 0;
    switch (code) {
    case 23: if (quantity == 1) y = -320, z = -48; break;
    case 24: if (quantity == 1) y = -320, z = -80; break;
    case 27: case 28: y = -320, z = -128; break;
    case 29: y = -320, z = -96; break;
    case 30: case 31: case 32: if (quantity < 3) z = -128; break;
    case 33: case 34: case 35: case 36: case 37: case 38: case 39: if (quantity < 3) z = -144; break;
    case 40: case 41: case 49: case 50: z = -176; break;
    case 42: y = -32, z = -112; break;
    case 44: y = -160, z = -144; break;
    case 45: y = 80, z = -144; break;
    case 46: case 47: y = -160, z = -208; break;
    case 54: y = -256, z = -192; break;
    case 56: y = -352, z = -272; break;
    case 57: y = 96, z = -384; break;
    default: break;
    }
    relative->y = static_cast<int32_t>(relative->y + y);
    relative->z = static_cast<int32_t>(relative->z + z);
}

void reposition_weapons_by_offsets()
{
    for (int32_t hardpoint : {2, 3, 4, 6, 8, 9, 10}) {
        const hardpoint_map_entry& map = vek_hardpoint_map[hardpoint];
        // A depth outside 1 to 3 ends the whole pass, so the hardpoints after it keep their
        // unshifted stores.
        if (map.depth < 1 || map.depth > 3) {
            debug_log_fatal_short("Weapon Hardpoint Map incorrectly accessed for weapon offset!");
            return;
        }
        object_3d_instance* pylon = get_sub_object(model_3d, map.path, map.depth);
        int32_t quantity = GetPayloadQuantity(hardpoint);
        // Only loads of one or two stores are shifted; a missing pylon or any other quantity
        // leaves the hardpoint as built.
        if (!pylon || (quantity != 1 && quantity != 2)) continue;
        for (int32_t i = 0; i < quantity; i++) {
            int32_t child[1] = {i};
            if (object_3d_instance* store = get_sub_object(pylon, child, 1))
                get_weapon_offset(store->relative, GetPayloadWeapon(hardpoint), quantity);
        }
    }
}

// ---- Articulation -----------------------------------------------------------------------------------

void articulate_skarn_sub_objects()
{
    // The order matters. The rudder step sets the nosewheel angle that show_undercarriage uses.
    // The speedbrake and take-off shares are worked out near the end, so the surfaces above use
    // those of the previous pass, and the tailerons likewise use the ailerons' previous roll
    // share.
    set_rudder_angle();
    set_taileron_angles();
    set_aileron_angles();
    set_leading_flap_angles();
    set_trailing_flap_angles();
    update_undercarriage();
    show_undercarriage();
    update_speedbrake();
    update_takeoff_control_surfaces();
    update_aoa_stabiliser();
    update_arrestor_hook();
    update_catapult_link();
    show_secondary_surfaces();
    update_jbd();
}

void set_rudder_angle()
{
    // A full half turn of output asks for 30 degrees, the same as the limit below.
    int32_t target = static_cast<int32_t>(model_heading_output / 6);
    rudder_position = clamp_degrees(move_toward(rudder_position, target, rate_step(60)), -30, 30);
    // Opposite in sign to the rudder. At 30 degrees this is -176.3, just inside the binary range;
    // a larger factor or rudder limit could overflow. It uses the position before the speed
    // factor.
    nosewheel_angle = static_cast<int32_t>(rudder_position * -5.876);
    rudder_angle = scaled(rudder_position, speed_factor());
    double a = radians(rudder_angle), a6 = a, a5 = a;
    if (brake_or_takeoff_active()) {
        // The brake and take-off shares go on with opposite signs, so the rudders splay apart
        // while both still follow the pedal angle.
        a6 = a + rudder_spdbrk + rudder_takeoff_angle;
        a5 = a - rudder_spdbrk - rudder_takeoff_angle;
    }
    dmat h = roll(-0.292343) * pitch(-0.36792), mirror = roll(0.292343) * pitch(-0.36792);
    hinge(part({13, 6, 0}), h, yaw(a6));
    hinge(part({13, 5, 0}), mirror, yaw(a5));
}

void set_taileron_angles()
{
    // During autoland the target is 0, and the surfaces run back at their normal rate rather than
    // jump.
    int32_t target = autoland_on ? 0 : static_cast<int32_t>(-model_pitch_output * 25.0 / 180.0);
    taileron_position = clamp_degrees(move_toward(taileron_position, target, rate_step(50)), -25, 25);
    int64_t common = taileron_position;
    if (brake_or_takeoff_active()) {
        // Each share is limited before the next is added, so the order counts: 24 + 3 stops at 25,
        // and a following -5 gives 20, not 22.
        common = clamp_degrees(common + static_cast<int64_t>(2147483647.0 * taileron_spdbrk), -25, 25);
        common = clamp_degrees(common + static_cast<int64_t>(2147483647.0 * taileron_takeoff_angle), -25, 25);
    }
    // The roll share is taken as a fraction of a half turn, then added on one side and subtracted
    // on the other, so the pair also helps in roll.
    int64_t diff = static_cast<int64_t>(2147483647.0 * taileron_diff_roll_angle);
    double f = speed_factor();
    left_taileron_angle = scaled(clamp_degrees(common - diff, -25, 25), f);
    right_taileron_angle = scaled(clamp_degrees(common + diff, -25, 25), f);
    // The common angle alone, without the roll, brake and take-off shares shown on the two sides.
    taileron_angle = scaled(taileron_position, f);
    set_part_matrix(part({13, 3}), pitch(radians(left_taileron_angle)));
    set_part_matrix(part({13, 4}), pitch(radians(right_taileron_angle)));
}

void set_aileron_angles()
{
    int32_t target = autoland_on ? 0 : static_cast<int32_t>(-model_roll_output * 15.0 / 180.0);
    aileron_position = clamp_degrees(move_toward(aileron_position, target, rate_step(30)), -15, 15);
    aileron_angle = scaled(aileron_position, speed_factor());
    double a = radians(aileron_angle);
    // Read by set_taileron_angles on its next pass. An aileron at 15 degrees gives 0.0131, which
    // becomes about 2.4 degrees of split there.
    taileron_diff_roll_angle = std::clamp(a * 0.05, -0.035, 0.035);
    double near_side = a, far_side = -a;
    if (brake_or_takeoff_active()) {
        // With the brake or take-off setting both ailerons droop together and roll moves them
        // apart, held between 0 and 60 degrees. With a = 0.1 and a share of 0.05, one side gets
        // 0.15 and the other stops at 0 instead of -0.05.
        near_side = std::clamp(a + aileron_spdbrk + aileron_takeoff_angle, 0.0, 1.047166666666667);
        far_side = std::clamp(aileron_spdbrk - a + aileron_takeoff_angle, 0.0, 1.047166666666667);
    }
    dmat h = yaw(-0.2036585425) * roll(-0.043450895), mirror = yaw(0.2036585425) * roll(0.043450895);
    for (object_3d_instance* p : {part({12, 4}), part({12, 7})}) hinge(p, h, pitch(near_side));
    for (object_3d_instance* p : {part({11, 7}), part({11, 0})}) hinge(p, mirror, pitch(far_side));
}

void set_leading_flap_angles()
{
    int32_t target = static_cast<int32_t>(model_LE_flap_setting * 35.0 / 180.0);
    // At 8.75 degrees a second the full 35 degrees takes 4 seconds. No speed factor is applied to
    // the flaps.
    leading_flap_angle = clamp_degrees(move_toward(leading_flap_angle, target, rate_step(8.75)), 0, 35);
    dmat h = yaw(-0.389201) * roll(0.040666), mirror = yaw(0.389201) * roll(-0.040666);
    dmat d = pitch(-radians(leading_flap_angle));
    for (object_3d_instance* p : {part({12, 8}), part({12, 5}), part({12, 6})}) hinge(p, h, d);
    for (object_3d_instance* p : {part({11, 1}), part({11, 8}), part({11, 9})}) hinge(p, mirror, d);
}

void set_trailing_flap_angles()
{
    // A quarter of the setting, so a half turn gives 45 degrees.
    int32_t target = static_cast<int32_t>(std::lround(model_TE_flap_setting / 4.0));
    // A sixteenth of a half turn per second, 11.25 degrees, by the same measure of delta_time as
    // rate_step.
    trailing_flap_angle = clamp_degrees(move_toward(trailing_flap_angle, target, delta_time / 16), 0, 90);
    dmat h = yaw(-0.205774) * roll(0.04241), mirror = yaw(0.205774) * roll(-0.04241);
    dmat d = pitch(radians(trailing_flap_angle));
    for (object_3d_instance* p : {part({10, 2}), part({12, 3})}) hinge(p, h, d);
    for (object_3d_instance* p : {part({10, 3}), part({11, 6})}) hinge(p, mirror, d);
}

void update_aoa_stabiliser()
{
    int32_t target = static_cast<int32_t>(model_max_spoiler_pos * binary_degree);
    spoiler_angle = clamp_degrees(move_toward(spoiler_angle, target, rate_step(30)), 0, 60);
    // Back to degrees and then to radians; the minus sign turns both panels the opposite way to
    // the trailing flaps.
    dmat d = pitch(-(spoiler_angle / static_cast<double>(binary_degree)) * 0.01745329251994444);
    hinge(part({10, 1}), yaw(0.512389), d);
    hinge(part({10, 0}), yaw(-0.512389), d);
}

void update_jbd()
{
    // 0.35 rad a second, sped up with accelerated time, so the travel to 1.2566 rad (72 degrees)
    // takes about 3.6 seconds at normal rate.
    double step = frame_time * 0.35 * accelerated_time;
    catapult_record* record = player_catapult();
    switch (jbd_state) {
    case 0:
        jbd_angle = 0.0;
        // Rises as soon as the launch bar starts down. The ship's record is marked only if the
        // player has a catapult, but the angle runs either way.
        if (catapult_state == 1) {
            jbd_state = 1;
            if (record) record->deflector_up = 1;
        }
        break;
    case 1:
        jbd_angle += step;
        if (jbd_angle > 1.2566) jbd_state = 2;
        break;
    case 2:
        // Removes the overshoot of the last step; state 0 does the same at the bottom.
        jbd_angle = 1.2566;
        // Holds until the aircraft is off the carrier, then frees the catapult and clears its
        // deflector mark before the angle starts down.
        if (!skarn_on_carrier) {
            if (record) record->occupied = record->deflector_up = 0;
            jbd_state = 3;
            platform::trace("catapult shot off the deck");
        }
        break;
    case 3:
        jbd_angle -= step;
        if (jbd_angle <= 0.0) jbd_state = 0;
        break;
    default: break;
    }
}

// ---- Engine effects ---------------------------------------------------------------------------------

namespace {

void afterburner_flame(int32_t side, double b, double n1)
{
    int32_t x = side ? 432 : -432;
    vec3d start = aircraft_point(x, static_cast<int32_t>(-6528 - 512 * b), -96);
    // Without reheat the end lies 640 ahead of the start; from about b = 0.09 it lies behind, and
    // at full reheat it is 6400 behind.
    int32_t length = static_cast<int32_t>(640 * (1 - b) - 6400 * b);
    vec3d end = aircraft_point(x, static_cast<int32_t>(-6528 - 512 * b) + length, -96);
    // The two laws meet at n1 = 0.6 with no reheat, both giving about 166, so the size does not
    // jump there.
    float size = static_cast<float>(n1 >= 0.6 ? 256 * (b * 1.21 + 0.65) : 256 * 0.65 * n1 * 1.6667);
    int32_t s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
    if (side) set_right_after_burner(s, e, size);
    else set_left_after_burner(s, e, size);
}

// The nozzle's petals close with reheat: rolled and widened from their first-seen place.
void afterburner_nozzle(int32_t side, double f)
{
    // The change is made to the shape's own vertex list, not to the aircraft's instance, so it
    // stays until the next call.
    object_3d_header* header = find_3d_object_header(nozzle_shapes[side]);
    if (!header) return;
    uint8_t* list = const_cast<uint8_t*>(header_list(header, header_vertices));
    if (!list || vertex_count(list) < nozzle_vertices) return;
    if (!nozzle_copied[side]) {
        for (int32_t i = 0; i < nozzle_vertices; i++) {
            true_point p = read_true_point(vertex_at(list, i));
            nozzle_copy[side][i][0] = p.x;
            nozzle_copy[side][i][1] = p.y;
            nozzle_copy[side][i][2] = p.z;
        }
        nozzle_copied[side] = 1;
    }
    // With f = 0 the petals are turned 1.5 degrees at their own size; with f = 1 they are unturned
    // and 1.4 times as wide.
    double a = (1 - f) * 1.5 * pi / 180.0, c = std::cos(a), s = std::sin(a), scale = 1 + 0.4 * f;
    // Always starts from the saved vertices, so the turn and widening do not build up from call to
    // call. The y values are not touched.
    for (int32_t i = 0; i < nozzle_vertices; i++) {
        double x = nozzle_copy[side][i][0], z = nozzle_copy[side][i][2];
        double rx = (x * c + z * s) * scale, rz = (z * c - x * s) * scale;
        uint8_t* v = list + 2 + object_point_size * i;
        // Limited before narrowing, since 1.4 times a large coordinate would not fit in 16 bits.
        int16_t nx = static_cast<int16_t>(std::clamp(std::lround(rx), -32768L, 32767L));
        int16_t nz = static_cast<int16_t>(std::clamp(std::lround(rz), -32768L, 32767L));
        // Written low byte first, x in bytes 0 and 1 and z in bytes 4 and 5 of each point.
        v[0] = static_cast<uint8_t>(nx & 0xFF);
        v[1] = static_cast<uint8_t>((nx >> 8) & 0xFF);
        v[4] = static_cast<uint8_t>(nz & 0xFF);
        v[5] = static_cast<uint8_t>((nz >> 8) & 0xFF);
    }
}

void engine_fire(int32_t side, int32_t burning)
{
    drone_record* d = user_drone;
    if (!d || !model_vp) return;
    // A reference to the drone's own pointer, so creating or freeing the emitter below updates the
    // record.
    smoke_emitter_record*& emitter = side ? d->second_smoke : d->smoke;
    uint32_t bit = side ? drone_flag_right_fire_smoke : drone_flag_left_fire_smoke;
    if (!burning) {
        // The flag marks an emitter made for this fire; without it the drone's smoke pointer is
        // left alone.
        if (d->flags & bit) {
            if (emitter) emitter->type = emitter_free;
            emitter = nullptr;
            d->flags &= ~bit;
        }
        return;
    }
    vec3d at = aircraft_point(side ? 432 : -432, -7680, -96);
    if (!(d->flags & bit)) {
        int32_t size = static_cast<int32_t>(256 * (0.8 + 0.02 * (std::rand() % 10)));
        emitter = create_smoke_emitter(&at, nullptr, size, emitter_moving_fire, 0);
        // With no emitter to be had the flag stays clear, so the next call tries again. The flag
        // being set thus means the pointer can be used below.
        if (!emitter) return;
        d->flags |= bit;
    }
    // The floor of 10 keeps the fire's emitter moving even at a standstill. An airspeed of 300
    // gives about 129,600.
    double speed = std::max(10.0, static_cast<double>(model_airspeed)) * 256.0 * 1.6878;
    double h = radians(model_heading), p = radians(model_pitch);
    // Heading is measured from y towards x, so heading 0 puts all the level speed into vy.
    emitter->vx = static_cast<int32_t>(speed * std::sin(h) * std::cos(p));
    emitter->vy = static_cast<int32_t>(speed * std::cos(h) * std::cos(p));
    emitter->vz = static_cast<int32_t>(speed * std::sin(p));
    update_smoke_emitter_pos(emitter, &at);
}

} // namespace

void update_left_afterburner_nozzle(double f) { afterburner_nozzle(0, f); }
void update_right_afterburner_nozzle(double f) { afterburner_nozzle(1, f); }

void update_afterburners()
{
    if (!model_vp) return;
    const engine_record* e = model.engine.engines;
    double settings[2] = {model_left_afterburner_setting, model_right_afterburner_setting};
    double n1[2] = {model_left_n1, model_right_n1};
    for (int32_t side = 0; side < 2; side++) {
        double b = std::clamp(settings[side], 0.0, 1.0);
        afterburner_flame(side, b, n1[side]);
        // A stopped engine's nozzle goes to its f = 0 shape whatever the reheat setting, while the
        // flame above follows the setting alone.
        double f = e[side].running ? b : 0.0;
        if (side) update_right_afterburner_nozzle(f);
        else update_left_afterburner_nozzle(f);
    }
    update_wingtip_vapour_trails();
    update_fuel_vapour_trails();
}

void update_wingtip_vapour_trails()
{
    double a = model_aoa * 360.0 / 4294967296.0, v = model_indicated_airspeed;
    // Angle of attack in degrees times indicated airspeed: 10 degrees at 330 gives 3300 and starts
    // the trails, at 325 it gives exactly 3250 and does not.
    if (std::fabs(a * v) > 3250.0) {
        if (wingtip_trail[0] < 0 || wingtip_trail[1] < 0) {
            // Fixed when the trails are made: 10 degrees at 330 gives width 384 and density 660,
            // and later changes do not alter them.
            int32_t width = static_cast<int32_t>(0.15 * a * 256), density = static_cast<int32_t>(v * 0.01 * 200);
            wingtip_trail[0] = CreateNewTrail(model_3d, density, width, 0, width, 200, -5248, -4416, -64);
            wingtip_trail[1] = CreateNewTrail(model_3d, density, width, 0, width, 200, 5248, -4416, -64);
            // The pair is kept whole: if either trail cannot be made both numbers go back to -1,
            // and the next call tries again.
            if (wingtip_trail[0] < 0 || wingtip_trail[1] < 0) wingtip_trail[0] = wingtip_trail[1] = -1;
        }
        if (wingtip_trail[0] >= 0) {
            vec3d left = aircraft_point(-5248, -4416, -64), right = aircraft_point(5248, -4416, -64);
            AddPointToTrail(wingtip_trail[0], &left);
            AddPointToTrail(wingtip_trail[1], &right);
        }
    } else {
        for (int32_t& t : wingtip_trail) {
            // The trail is told to die and its number forgotten, so the next hard pull starts a
            // new one.
            if (t >= 0) SetTrailToDie(t);
            t = -1;
        }
    }
}

void update_fuel_vapour_trails()
{
    float rates[2] = {left_internal_fuel_jettison_rate, right_internal_fuel_jettison_rate};
    for (int32_t side = 0; side < 2; side++) {
        int32_t& t = fuel_trail[side];
        // Each side is handled by its own rate, so one trail can run without the other.
        if (rates[side] != 0.0f) {
            int32_t x = side ? 1328 : -1328;
            // A failed creation leaves the number negative, and it is tried again on each call
            // while fuel is still being jettisoned.
            if (t < 0) t = CreateNewTrail(model_3d, 128, 64, 0, 64, 200, x, 0, 0);
            vec3d at = aircraft_point(x, 0, 0);
            if (t >= 0) AddPointToTrail(t, &at);
        } else if (t >= 0) {
            SetTrailToDie(t);
            t = -1;
        }
    }
}

void update_left_engine_fire(int32_t burning) { engine_fire(0, burning); }
void update_right_engine_fire(int32_t burning) { engine_fire(1, burning); }

// ---- The player's waypoint ------------------------------------------------------------------------

namespace {
int32_t waypoint_set, waypoint_x, waypoint_y;
}

int32_t get_player_waypoint_position(int32_t* x, int32_t* y)
{
    // The drone's current waypoint takes precedence over the stored position.
    if (user_drone && user_drone->current_waypoint) {
        *x = user_drone->current_waypoint->x;
        *y = user_drone->current_waypoint->y;
        return 1;
    }
    *x = waypoint_x;
    *y = waypoint_y;
    // The outputs are written even when this returns 0, so callers must check the result before
    // using them.
    return waypoint_set;
}

// Stores the fallback only. While the drone has a current waypoint, get_player_waypoint_position
// keeps giving that one.
void set_player_waypoint_position(int32_t x, int32_t y)
{
    waypoint_set = 1;
    waypoint_x = x;
    waypoint_y = y;
}

} // namespace skarn
