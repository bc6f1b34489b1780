// source/drone/dying.cpp
#include "source/drone/dying.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/fx/trails.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/gameloop.h"
#include "source/weapons/weapons.h"

namespace skarn {

namespace {

// Brings down destroyed aircraft and animates the moving parts of drones: rotors, swing wings,
// folding wings, tailerons, afterburner flames and wing tip trails. The fall runs one step per
// call, with its progress kept in the drone's flags, control_deflections and movement_words, so
// these must survive between calls. The animators ease or accumulate an angle stored in the drone
// and then write it to a sub-object as a fresh matrix. Flight angles are 32-bit integers with a
// full circle of 2^32, while part angles are floats in radians. Steps given per second are scaled
// by delta_time, a Q31 fraction of a second.
constexpr double pi = 3.14159265358979323846;
constexpr double q31_second = 2147483647.0;
// One degree when 2^32 is a full circle. Angles above 180 degrees read as negative once cast to
// int32_t, which the signed tests below rely on.
constexpr int32_t deg = 11930465;
constexpr int32_t tail_length = 6912;               // 27 ft
constexpr int32_t map_limit = 0x0FFFFFFF;
// (2^31 - 1) / pi, which turns radians into the 32-bit angles the trig tables take.
constexpr double units_per_radian = 683565275.2580767;

enum : int32_t { axis_yaw = 0, axis_pitch = 1, axis_roll = 2 };

// A group of rotating sub-objects: `count` slots from `first`, turned about one axis.
struct rotor_group {
    int32_t first, count, axis, sense;
};
struct rotor_row {
    int32_t shapes[4];              // 0 ends
    rotor_group groups[2];          // count 0 ends
    bool dome;                      // 6 a minute instead of 100
};

// Propellers sit after the shape's gear slots; the main and tail rotors and the dome are the
// shape's first sub-objects.
const rotor_row rotor_rows[] = {
    {{34, 932}, {{2, 4, axis_roll, 1}, {}}, false},
    {{1558, 1916}, {{3, 4, axis_roll, 1}, {7, 4, axis_roll, -1}}, false},
    {{64, 507}, {{0, 1, axis_yaw, -1}, {1, 1, axis_pitch, -1}}, false},
    {{222, 1894, 686, 1898}, {{0, 1, axis_yaw, 1}, {1, 1, axis_pitch, 1}}, false},
    {{307, 1603}, {{0, 1, axis_pitch, -1}, {1, 1, axis_yaw, -1}}, false},
    {{1085, 1145}, {{0, 1, axis_yaw, 1}, {}}, true},
};

// The two moving wing sub-objects of the swing-wing shapes (after three gear slots) and of the
// folding shape (after its two fixed parts and five variable slots).
constexpr int32_t swing_wing_slot = 3;
constexpr int32_t outer_wing_slot = 7;
constexpr int32_t taileron_slot = 9;

// Unused places in shapes hold 0, so the test for a non-zero s keeps shape 0 from matching them.
const rotor_row* find_rotor_row(int32_t shape)
{
    for (const rotor_row& r : rotor_rows)
        for (int32_t s : r.shapes)
            if (s && s == shape)
                return &r;
    return nullptr;
}

double seconds()
{
    return delta_time / q31_second;
}

// Turns an amount per second into the amount for this step. With delta_time at 2^30, half a
// second, 100 gives 50. The shift rounds down, so small negative amounts become -1 rather than 0.
int32_t times_delta(int64_t value)
{
    return static_cast<int32_t>((value * delta_time) >> 31);
}

// Multiplies by a Q31 fraction and rounds to nearest through the added half: 3 times 2^30 (one
// half) gives 2, not 1.
int32_t q31_times(int64_t length, int32_t q31)
{
    return static_cast<int32_t>((length * q31 + (1LL << 30)) >> 31);
}

// Turns sub-object slot `i` of the drone's instance about an axis.
void turn_sub_object(drone_record* drone, int32_t i, int32_t axis, double angle)
{
    object_3d_instance& o = drone->object;
    int32_t slots = static_cast<int32_t>(o.flags & instance_sub_object_count_mask);
    // Shapes differ in their number of sub-objects, and a slot may be empty or have no relative
    // placement, so such slots are skipped.
    if (!o.sub_objects || i < 0 || i >= slots || !o.sub_objects[i] || !o.sub_objects[i]->relative)
        return;
    double m[9];
    if (axis == axis_yaw)
        get_yaw_double_trans_matrix(angle, m);
    else if (axis == axis_pitch)
        get_pitch_double_trans_matrix(angle, m);
    else
        get_roll_double_trans_matrix(angle, m);
    // The matrix is replaced, not multiplied, so the angle is absolute and callers must keep the
    // running total themselves.
    convert_double_int_matrix(m, o.sub_objects[i]->relative->matrix);
}

// A point in the aircraft's own axes (x right, y forward, z up) turned into the world.
vec3d to_world(const drone_record* drone, int32_t x, int32_t y, int32_t z)
{
    // Elements 0 to 2 are the aircraft's right axis in world terms, 3 to 5 its forward axis and 6
    // to 8 its up axis.
    const int32_t* m = drone->position.matrix;
    vec3d w;
    w.x = add_wrapping(drone->position.x, q31_times(x, m[0]) + q31_times(y, m[3]) + q31_times(z, m[6]));
    w.y = add_wrapping(drone->position.y, q31_times(x, m[1]) + q31_times(y, m[4]) + q31_times(z, m[7]));
    w.z = add_wrapping(drone->position.z, q31_times(x, m[2]) + q31_times(y, m[5]) + q31_times(z, m[8]));
    return w;
}

vec3d tail_point(const drone_record* drone)
{
    return to_world(drone, 0, -tail_length, 0);
}

// The position.z at which the aircraft touches the ground at x, y. The shape's offset is
// subtracted, so a negative offset puts this height above the terrain.
int32_t standing_height(const drone_record* drone, int32_t x, int32_t y)
{
    return add_wrapping(get_terrain_elevation(x, y), -get_drone_vertical_offset(get_drone_object_number(drone)));
}

// The side a falling aircraft rolls to: the side it banks to, a random one when level.
int32_t bank_side(const drone_record* drone)
{
    int32_t roll = static_cast<int32_t>(drone->roll);
    if (roll > 0)
        return 1;
    if (roll < 0)
        return -1;
    return rand() % 10 > 4 ? 1 : -1;
}

// Takes 64 bits so that a sum past the int32_t range is still seen as off the map instead of
// wrapping back onto it.
int32_t off_map(int64_t v)
{
    return v < 0 || v > map_limit;
}

// Moves the angle towards the target by at most step.
float approach(float angle, double target, double step)
{
    // Clamping to the target stops the angle overshooting and then swinging back and forth around
    // it.
    if (angle < target)
        return static_cast<float>(std::min<double>(angle + step, target));
    return static_cast<float>(std::max<double>(angle - step, target));
}

} // namespace

// Runs one step of the fall: a ground check, then new attitude and speed, then the move, then the
// smoke. The first airborne call picks the starting rates, and drone_flag_falling marks that this
// has been done.
void update_dying_air_drone(drone_record* drone)
{
    if (drone->flags & drone_flag_parked_on_deck)
        return;
    if (drone->position.z <= standing_height(drone, drone->position.x, drone->position.y)) {
        // An aircraft destroyed while already on the ground never fell, so it is marked as falling
        // here to go through the impact below at once.
        if (!(drone->flags & (drone_flag_falling | drone_flag_crash_handled)))
            drone->flags |= drone_flag_falling | drone_flag_crash_handled;
        if (drone->flags & drone_flag_falling) {
            drone->speed = 0;
            // Clearing falling while crash_handled stays set makes the impact happen once; later
            // calls find neither condition true and just return.
            drone->flags &= ~drone_flag_falling;
            blow_up_mobile_object(&drone->object, 0);
            if (drone->driver == -1)
                remove_mobile_object(&drone->object);
            if (drone->smoke) {
                // The emitter is switched off through its type and the pointer dropped, so the
                // drone no longer steers it.
                drone->smoke->type = 0;
                drone->smoke = nullptr;
            }
        }
        return;
    }
    // Taken before the move, so that the difference from the tail's later position gives the smoke
    // its movement for this step.
    vec3d tail = tail_point(drone);
    rotate_propellers_and_rotors(drone);
    int32_t first = !(drone->flags & drone_flag_falling);
    // The fall reuses the control and movement fields as its own state. The references write
    // straight into the drone, which carries the values to the next call.
    int32_t& rate = drone->control_deflections[0];
    int32_t& pitch_rate = drone->control_deflections[1];
    int32_t& steps = drone->movement_words[0];
    int32_t& roll_acceleration = drone->movement_words[1];
    int32_t helicopter = drone->drone_class == 1;
    if (helicopter) {
        if (first) {
            rate = times_delta(5 * deg);
            drone->roll = static_cast<uint32_t>(5 * deg * bank_side(drone));
            steps = 0;
        }
        int32_t pitch = static_cast<int32_t>(drone->pitch);
        // Pitch moves one degree a call towards -10 degrees, whatever delta_time is. The band from
        // -11 to -9 snaps to exactly -10, so it settles instead of hunting.
        if (pitch < -11 * deg)
            drone->pitch += deg;
        else if (pitch <= -9 * deg)
            drone->pitch = static_cast<uint32_t>(-10 * deg);
        else
            drone->pitch -= deg;
        // The roll, 5 degrees to either side, feeds the spin for 70 steps. On side 1 the first
        // step doubles the starting rate; on side -1 it cancels it, give or take rounding, and
        // later steps spin the other way.
        if (steps < 70)
            rate = add_wrapping(rate, times_delta(static_cast<int32_t>(drone->roll)));
        steps++;
        drone->heading += static_cast<uint32_t>(rate);
        if (drone->speed < 172800)
            drone->speed += times_delta(8192);
    } else {
        int32_t type = get_drone_header_aircraft_type(get_drone_object_number(drone));
        int32_t band;
        if (type == 0 || type == 1) {
            if (first) {
                pitch_rate = times_delta(2 * deg);
                // In this branch rate stays an angle per second and is scaled when applied. In the
                // other branches it is already the angle for one step and is added unscaled.
                rate = 3 * deg * bank_side(drone);
            }
            if (table_cosine(drone->roll) != 0)
                drone->roll += static_cast<uint32_t>(times_delta(rate));
            band = 10 * deg;
        } else {
            if (first) {
                rate = 0;
                pitch_rate = times_delta(5 * deg);
                steps = 0;
                roll_acceleration = 5 * deg * bank_side(drone);
            }
            // The roll speeds up for 80 steps and then goes on at the rate it has reached.
            if (steps < 80)
                rate = add_wrapping(rate, times_delta(roll_acceleration));
            steps++;
            drone->roll += static_cast<uint32_t>(rate);
            band = 30 * deg;
        }
        // Adding a quarter circle makes straight down zero: a pitch of -60 degrees gives 30. The
        // value is widened to 64 bits so that std::abs also holds for the lowest int32_t.
        int64_t from_down = static_cast<int32_t>(drone->pitch + 0x40000000u);   // 0 straight down
        if (std::abs(from_down) > band) {
            // A negative cosine means the nose is past the vertical, on its back, where straight
            // down is reached by increasing the pitch.
            if (table_cosine(drone->pitch) < 0)
                drone->pitch += static_cast<uint32_t>(pitch_rate);
            else
                drone->pitch -= static_cast<uint32_t>(pitch_rate);
        }
        // Speed grows with the steepness of the dive: at -30 degrees the sine is -0.5 and the gain
        // is 4096 a second. A climb loses speed in the same way.
        if (drone->speed < 280800)
            drone->speed += times_delta(q31_times(-8192, table_sine(drone->pitch)));
    }
    int32_t step = times_delta(drone->speed);
    int32_t* v = drone->velocity;
    // A helicopter drops without moving sideways. Only the pitch share of its speed counts, about
    // 17 percent at -10 degrees.
    if (helicopter) {
        v[0] = v[1] = 0;
    } else {
        int32_t across = q31_times(step, table_cosine(drone->pitch));
        v[0] = q31_times(across, table_sine(drone->heading));
        v[1] = q31_times(across, table_cosine(drone->heading));
    }
    v[2] = q31_times(step, table_sine(drone->pitch));
    set_orientation(drone);
    int64_t nx = static_cast<int64_t>(drone->position.x) + v[0];
    int64_t ny = static_cast<int64_t>(drone->position.y) + v[1];
    // Terrain is looked up only for points on the map. Off it, an aircraft with driver -1 is
    // removed, and any other moves on without the ground limit.
    if (off_map(nx) || off_map(ny)) {
        if (drone->driver == -1) {
            remove_mobile_object(&drone->object);
            return;
        }
    } else {
        int32_t floor = standing_height(drone, static_cast<int32_t>(nx), static_cast<int32_t>(ny));
        // Shortens the last drop to end exactly at standing height, so the next call's ground
        // check sees the impact.
        if (static_cast<int64_t>(drone->position.z) + v[2] < floor)
            v[2] = floor - drone->position.z;
    }
    move_mobile_object(&drone->object, v[0], v[1], v[2]);
    vec3d now = tail_point(drone);
    vec3d moved{now.x - tail.x, now.y - tail.y, now.z - tail.z};
    // The flags are set only now because the code above uses the missing falling flag to choose
    // its starting values.
    if (first) {
        drone->flags |= drone_flag_falling | drone_flag_crash_handled;
        drone->smoke = create_smoke_emitter(&now, &moved, 512, emitter_moving_fire, 0);
    } else if (drone->smoke && drone->smoke->type != 0) {
        update_smoke_emitter_pos(drone->smoke, &now);
        drone->smoke->vx = moved.x;
        drone->smoke->vy = moved.y;
        drone->smoke->vz = moved.z;
    }
}

void rotate_propellers_and_rotors(drone_record* drone)
{
    const rotor_row* row = find_rotor_row(get_drone_object_number(drone));
    if (!row)
        return;
    double turns = row->dome ? 0.2 : 5.0 / 6.0 * 4.0;
    // delta_time over 2^32 is half the seconds passed, which halves the turns: 0.2 becomes 0.1 a
    // second, or 6 a minute, and 3.33 becomes 100 a minute.
    drone->rotor_angle += static_cast<float>(delta_time * turns * 2.0 * pi / 4294967296.0);
    for (const rotor_group& g : row->groups)
        for (int32_t i = 0; i < g.count; i++)
            turn_sub_object(drone, g.first + i, g.axis, g.sense * static_cast<double>(drone->rotor_angle));
}

void update_afterburner(drone_record* drone)
{
    int32_t shape = get_drone_object_number(drone);
    if (!object_type_has_afterburner(shape))
        return;
    if (drone->flags & drone_flag_afterburner) {
        // The glow changes by a fixed amount per call, so lighting up fully from zero takes 13
        // calls.
        drone->afterburner_glow += 0.08f;
        if (drone->afterburner_glow >= 1.0f)
            drone->afterburner_glow = 1.0f;
    } else {
        drone->afterburner_glow -= 0.08f;
        if (drone->afterburner_glow <= 0.0f)
            drone->afterburner_glow = 0.0f;
    }
    // The glow moves on in each call, but a flame is made only when quick_frame is
    // accelerated_time - 1, and not for a glow near zero.
    if (quick_frame != accelerated_time - 1 || drone->afterburner_glow < 0.001f)
        return;
    int32_t x, y, z;
    get_drone_afterburner_pos(shape, &x, &y, &z);
    int32_t tip = y - static_cast<int32_t>(drone->afterburner_glow * 6400.0f);
    for (int32_t side : {1, -1}) {
        // An x of 0 puts the flame on the centre line, where the mirrored one would coincide with
        // it.
        if (side < 0 && x == 0)
            break;
        vec3d a = to_world(drone, side * x, y, z);
        vec3d b = to_world(drone, side * x, tip, z);
        int32_t start[3] = {a.x, a.y, a.z};
        int32_t end[3] = {b.x, b.y, b.z};
        create_flame(512, start, end);
    }
}

void update_swing_wings(drone_record* drone)
{
    int32_t shape = get_drone_object_number(drone);
    if (!object_type_has_swing_wings(shape))
        return;
    double angles[3];
    get_drone_swing_wing_angles(shape, &angles[0], &angles[1], &angles[2]);
    double step = 5.0 * pi / 180.0 * seconds();
    int32_t position = drone->wing_position;
    // Position 1 approaches its angle from either side. Position 0 only lowers the sweep and other
    // positions only raise it, so a wing already beyond those limits stays where it is.
    if (position == 1) {
        drone->sweep_angle = approach(drone->sweep_angle, angles[1], step);
        if (std::fabs(drone->sweep_angle - angles[1]) <= 0.01)
            drone->sweep_angle = static_cast<float>(angles[1]);
    } else if (position == 0) {
        if (drone->sweep_angle > angles[0])
            drone->sweep_angle = approach(drone->sweep_angle, angles[0], step);
    } else if (drone->sweep_angle < angles[2]) {
        drone->sweep_angle = approach(drone->sweep_angle, angles[2], step);
    }
    int32_t sense = shape == 1066 ? -1 : 1;
    // The two wings take opposite angles to stay mirrored; shape 1066 needs both signs reversed.
    turn_sub_object(drone, swing_wing_slot, axis_yaw, sense * static_cast<double>(drone->sweep_angle));
    turn_sub_object(drone, swing_wing_slot + 1, axis_yaw, -sense * static_cast<double>(drone->sweep_angle));
}

void update_wing_tip_trails(drone_record* drone)
{
    int32_t shape = get_drone_object_number(drone);
    if (!object_type_has_wing_tip_trails(shape))
        return;
    int16_t* trails = drone->wing_tip_trails;
    // Below 4 g both trails are told to die and their slots return to -1, meaning no trail, so the
    // next hard turn starts new ones.
    if (drone->g_load < 4.0f) {
        for (int32_t i = 0; i < 2; i++)
            if (trails[i] != -1) {
                SetTrailToDie(trails[i]);
                trails[i] = -1;
            }
        return;
    }
    if (trails[0] == -1 || trails[1] == -1) {
        int32_t made[2];
        for (int32_t i = 0; i < 2; i++)
            made[i] = CreateNewTrail(&drone->object, 200, 0, 0, static_cast<int32_t>(drone->g_load * 51.2f),
                                     static_cast<int32_t>(drone->g_load * 200.0f), -1, -1, -1);
        // Trails come as a pair. If one cannot be made, the other is told to die and both slots
        // stay -1, so the next call at 4 g or more tries again.
        if (made[0] < 0 || made[1] < 0) {
            for (int32_t i = 0; i < 2; i++)
                if (made[i] >= 0)
                    SetTrailToDie(made[i]);
            trails[0] = trails[1] = -1;
            return;
        }
        trails[0] = static_cast<int16_t>(made[0]);
        trails[1] = static_cast<int16_t>(made[1]);
    }
    int32_t x, y, z;
    get_drone_wing_tip_pos(shape, &x, &y, &z);
    int32_t px = 0, py = 0, pz = 0;
    int32_t swing = object_type_has_swing_wings(shape);
    if (swing)
        get_drone_wing_offset(shape, &px, &py, &pz);
    for (int32_t i = 0; i < 2; i++) {
        int32_t side = i == 0 ? 1 : -1;
        int32_t tx = side * x, ty = y;
        if (swing) {
            uint32_t a = static_cast<uint32_t>(static_cast<int64_t>(std::llround(drone->sweep_angle * units_per_radian)));
            // Negating the angle along with x mirrors the left tip, so both tips shift equally
            // along the aircraft's length.
            if (side < 0)
                a = 0u - a;
            // The tip is measured from the wing pivot, since the sweep turns it about that point
            // and not about the aircraft's centre.
            int64_t dx = static_cast<int64_t>(tx) - side * px, dy = static_cast<int64_t>(ty) - py;
            // Swept back: the tip turns about the pivot towards the tail.
            tx = side * px + static_cast<int32_t>((dx * table_cosine(a) - dy * table_sine(a)) >> 31);
            ty = py + static_cast<int32_t>((dx * table_sine(a) + dy * table_cosine(a)) >> 31);
        }
        vec3d w = to_world(drone, tx, ty, z);
        AddPointToTrail(trails[i], &w);
    }
}

// Eases the outer wings between 0 and 100 degrees (1.7453293 radians) at 10 degrees a second, so a
// full fold takes ten seconds; at_once jumps to the end. rotor_angle holds the fold angle.
void update_wingman_wings(drone_record* drone, int32_t at_once)
{
    if (get_drone_object_number(drone) != wingman_shape)
        return;
    double limit = 1.7453293;
    double target = drone->wing_position == 0 ? 0.0 : limit;
    if (at_once)
        drone->rotor_angle = static_cast<float>(target);
    else
        drone->rotor_angle = approach(drone->rotor_angle, target, 10.0 * pi / 180.0 * seconds());
    turn_sub_object(drone, outer_wing_slot, axis_roll, drone->rotor_angle);
    turn_sub_object(drone, outer_wing_slot + 1, axis_roll, -static_cast<double>(drone->rotor_angle));
}

void update_wingman_tailerons(drone_record* drone)
{
    if (get_drone_object_number(drone) != wingman_shape)
        return;
    // 0.43633232 radians is 25 degrees, reached in five seconds at 5 degrees a second.
    double target = drone->wing_position != 0 ? 0.43633232 : 0.0;
    drone->rotor_angle = approach(drone->rotor_angle, target, 5.0 * pi / 180.0 * seconds());
    // Both tailerons take the same sign and tilt together, unlike the wings, which mirror each
    // other.
    turn_sub_object(drone, taileron_slot, axis_pitch, -static_cast<double>(drone->rotor_angle));
    turn_sub_object(drone, taileron_slot + 1, axis_pitch, -static_cast<double>(drone->rotor_angle));
}

} // namespace skarn
