// source/models/ground_contact.cpp
#include "source/models/ground_contact.h"

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/drone.h"
#include "source/drone/notify.h"
#include "source/drone/shipair.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/engine.h"
#include "source/models/fmmaths.h"
#include "source/models/landing_eval.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Turns contact between the player's aircraft and the world into die flags, gear damage or a
// graded ship landing, and holds the deck geometry of the catapults. The collision test stops at
// the first hit among mobile objects, ground objects and craters, while the velocity check looks
// at surface, speed and gear. Gear failures and belly slides only mark a pending crash in
// crash_evaluation, which a later on-ground call gives a die code and time.
// check_catapult_proximity must run before validate_catapult, because it stores the catapult
// number that the other reads.
const catapult_position catapult_positions[4] = {
    {53.0, 186.5, 52.653, 192.494, -0.0693, -0.0691},
    {-16.75, 168.0, -16.94, 174.99, -0.0326, -0.0326},
    {-70.0, -122.75, -70.392, -116.489, -0.0745, -0.0743},
    {-103.5, -180.0, -103.5, -174.0, 0.0, 0.0},
};

namespace {

// Positions are held in 1/256 ft, so 30 ft is 30 * 256 = 7680.
constexpr int32_t point_test_range = 7680;     // 30 ft
constexpr int32_t crash_delay_ticks = 1000;
constexpr int32_t crater_shape = 11;
constexpr double two_pi = 6.283186, pi = 3.141593;

// Rough-ground rolling: how long, and the random limit the gear stands.
double rough_time, previous_rough_time, rough_limit;

// Levels the aircraft after a ship landing.
double_matrix level_matrix;

void damage_message() { add_comms_panel_message("GEAR DAMAGED", 3, 400); }

// Any state other than 0 counts as gear out in the speed checks below.
bool gear_up() { return uc_state == 0; }

// True for an entry to be left standing after a hit: bit 0 of its flags is set, or its shape's
// damage value is 255. A shape without a header is not spared.
bool spared_ground_object(const ground_object_entry* entry)
{
    if (ground_object_field_value(entry, ground_object_flags_field) & 1) return true;
    object_3d_header* header = find_3d_object_header(ground_object_field_value(entry, ground_object_shape_field));
    return header && header_word(header, header_damage) == 255;
}

// A ship landing: level on the present heading and grade it as a touchdown without speeds.
void land_on_ship()
{
    model_pitch = model_roll = 0;
    // The heading is a 32-bit binary angle with 2^31 for pi radians, so 2^30 becomes pi / 2. The
    // matrix is then stored as integers with 1.0 scaled to 2147483647.
    get_mat(model_heading * (pi / 2147483648.0), 0.0, 0.0, level_matrix);
    for (int32_t i = 0; i < 9; i++) model_vp->matrix[i] = truncate_to_int32(level_matrix[i / 3][i % 3] * 2147483647.0);
    landing_evaluation(0.0, 0.0, 0.0, 0.0, 0.0);
}

// Returns the key whether or not the lever moved, so callers cannot tell that a joystick throttle
// blocked it.
int32_t set_lever(int32_t key, double value)
{
    if (!throttle_control) model.controls.throttle_lever_1 = value;
    return key;
}

} // namespace

void skarn_collision_test()
{
    vec3d now{model_vp->x, model_vp->y, model_vp->z};
    int32_t moved = get_approx_3d_range(now.x - prev_position.x, now.y - prev_position.y, now.z - prev_position.z);
    // After a long step the path from prev_position is tested, since a point test at the new
    // position alone could miss something passed on the way.
    bool line = moved >= point_test_range;
    note_call("skarn_collision_test", line ? "line" : "point");

    object_3d_instance* object = line ? mobile_object_line_collision_test(&prev_position, &now, model_3d, nullptr)
                                      : mobile_object_point_collision_test(&now, model_3d, nullptr);
    // A line hit counts only if the new position is also inside the object's bounding box.
    // Otherwise the ground object and crater tests still run.
    if (object && bounding_box_point_collision_test(object, &now)) {
        collision_object = object->shape;
        // The landing test comes before the crash handling, so a good arrival on a ship is not
        // treated as a collision. skarn_landed keeps a landed aircraft from being graded again.
        if (!skarn_landed && drone_has_landed(user_drone, object, prev_position)) {
            land_on_ship();
            return;
        }
        // Contact while above the carrier is not fatal and does not destroy the object, but it
        // still ends the test here.
        if (!model_above_carrier && !jettison_detected) set_die_flag(2);
        if (((object->flags >> 6) & 7) == 1 && !model_above_carrier) kill_3d_instance(object, 0);
        return;
    }

    vec3d hit_position{};
    ground_object_entry* entry = line ? ground_object_line_collision_test(&prev_position, &now, &hit_position, nullptr)
                                      : ground_object_point_collision_test(&now, &hit_position, nullptr);
    if (entry) {
        set_die_flag(2);
        collision_object = ground_object_field_value(entry, ground_object_shape_field);
        if (!spared_ground_object(entry)) kill_ground_object(entry, &hit_position, 0);
        return;
    }

    int32_t crater = line ? crater_object_line_collision_test(&prev_position, &now) : crater_object_point_collision_test(&now);
    if (crater) {
        set_die_flag(2);
        collision_object = crater_shape;
    }
}

void skarn_velocity_check()
{
    crash_evaluation_record& ce = crash_evaluation;
    bool damaged = skarn_fault_bit(fault_gear_damage);
    // The order matters: step 1 runs before the steps that set pending_crash, so a crash found in
    // this call is scheduled by a later one with the aircraft on the ground. Once the die code is
    // set, the time is not moved again.
    if (model.ground.on_ground) {
        // 1. A crash found earlier falls due a little later.
        if (ce.pending_crash && !ce.pending_die_code) {
            ce.pending_die_code = 3;
            ce.die_time = game_clock_time + crash_delay_ticks;
        }
        // 2. Wheels on raised ground.
        if (!no_crashes && get_terrain_elevation(model_vp->x, model_vp->y) > 0) set_die_flag(3);

        // 3. By surface.
        bool break_gear = false;
        int32_t surface = model_above_carrier ? 6 : model.ground.surface_type;
        switch (surface) {
        case 0:
            previous_rough_time = rough_time;
            if (model_airspeed > 50 && !gear_up()) {
                // The limit is drawn once, when a rough run starts from zero. Slowing to 50 or
                // less on this surface, or raising the gear, clears the time, and the next run
                // draws a new limit.
                if (rough_time == 0.0) rough_limit = randomise(10.0, 20.0);
                rough_time += frame_time;
                break_gear = rough_time > rough_limit;
            } else {
                rough_time = 0.0;
            }
            break;
        case 1:
        case 2:
        case 3: set_die_flag(12); break;
        case 4:
        case 6:
        case 7: break_gear = model_airspeed >= 276 && !gear_up(); break;
        default: break;
        }
        // 4. The gear gives way, once.
        if (break_gear && !damaged) {
            damage_message();
            set_skarn_fault_bit(fault_gear_damage, 1);
            // Keeps step 5 from replacing crash kind 3 with 2 in this same call.
            damaged = true;
            set_gear_state(0);
            ce.crash_kind = 3;
            model.ground.on_ground = 0;
            ce.pending_crash = 1;
        }
        // 5. Sliding on the belly.
        if (gear_up() && !damaged && model_airspeed > 130) {
            ce.crash_kind = 2;
            ce.pending_crash = 1;
        }
    }
    // 6. The gear out far too fast.
    if (!gear_up() && !damaged && model_airspeed > 325 && rand() % 70 < 3) {
        damage_message();
        set_skarn_fault_bit(fault_gear_damage, 1);
    }
}

int32_t get_nearest_catapult(double x, double y)
{
    for (int32_t i = 0; i < 4; i++) {
        double dx = x - catapult_positions[i].hook_up_x, dy = y - catapult_positions[i].hook_up_y;
        // The box reaches 5 ft to each side, 10 ft behind the hook-up point and 20 ft ahead of it.
        if (dx >= -5.0 && dx <= 5.0 && dy >= -10.0 && dy <= 20.0) return i + 1;
    }
    return 0;
}

int32_t check_catapult_proximity()
{
    ground_block& g = model.ground;
    double c = std::cos(g.carrier_heading), s = std::sin(g.carrier_heading);
    double X = g.offset_x, Y = g.offset_y;
    // Turns the world offset into the deck frame, the inverse of the rotation in jump_to_catapult.
    // With a carrier heading of pi / 2, an offset of (256, 0) becomes (0, 256), one foot forward.
    double deck_x = X * c - Y * s, deck_y = X * s + Y * c;
    skarn_carrier_x_offset = truncate_to_int32(deck_x);
    skarn_carrier_y_offset = truncate_to_int32(deck_y);
    // The tested point lies 6 ft behind the aircraft's offset. At 174 ft aft on catapult 4, y
    // becomes -174 - 6 = -180, exactly its hook-up point.
    int32_t catapult = get_nearest_catapult(deck_x / 256.0, deck_y / 256.0 - 6.0);
    model.undercarriage.near_catapult = catapult ? 1 : 0;
    model.undercarriage.catapult_number = catapult;
    return catapult ? 1 : 0;
}

int32_t validate_catapult()
{
    const ground_block& g = model.ground;
    int32_t catapult = model.undercarriage.catapult_number;
    if (!g.locked || catapult < 1 || catapult > 4) return 0;
    double d = model.state.heading - g.carrier_heading;
    // Brings the difference into -pi..pi so that headings on either side of north compare
    // properly: 6.27 becomes about -0.013, within 0.02 of catapult 4's 0. One turn is enough only
    // while both headings stay within the same full circle.
    if (d > pi) d -= two_pi;
    else if (d < -pi) d += two_pi;
    return std::fabs(d - catapult_positions[catapult - 1].hook_up_heading) <= 0.02 ? 1 : 0;
}

void jump_to_catapult()
{
    ground_block& g = model.ground;
    navigation_state& s = model.state;
    int32_t catapult = user_drone_aircraft_specific_data.catapult;
    // A request without a catapult has no launch position: only the lock and the reset below.
    if (catapult >= 0 && catapult < 4) {
        g.locked = 0;
        Jumped_To_Catapult = 1;
        const catapult_position& p = catapult_positions[catapult];
        double psi_c = g.carrier_heading, c = std::cos(psi_c), sn = std::sin(psi_c);
        s.heading = psi_c + p.launch_heading;
        s.pitch = s.roll = 0.0;
        // Rotates the launch point from deck to world axes and scales feet to 1/256 ft.
        double ox = 256.0 * (p.launch_x * c + p.launch_y * sn), oy = 256.0 * (p.launch_y * c - p.launch_x * sn);
        g.offset_x = truncate_to_int32(ox);
        g.offset_y = truncate_to_int32(oy);
        // Added as unsigned so that a sum past the 32-bit range wraps instead of being a signed
        // overflow.
        vec3d world{static_cast<int32_t>(static_cast<uint32_t>(g.carrier_x) + static_cast<uint32_t>(g.offset_x)),
                    static_cast<int32_t>(static_cast<uint32_t>(g.carrier_y) + static_cast<uint32_t>(g.offset_y)), model_vp->z};
        // The height is saved and put back, so the jump changes only the horizontal position.
        double z = s.position.z;
        get_earth_vector_from_world_vector(&s.position, &world);
        s.position.z = z;
        model_vp->x = world.x;
        model_vp->y = world.y;
        skarn_toggle_catapult();
        quick_engine_start(0);
        switch_flaps_half();
        rebuild_model_attitude();
        // Gives the aircraft the carrier's velocity on its own axes, so it starts at rest relative
        // to the deck. For catapult 1, turned -0.0693 rad, u is about 0.998 and v about -0.069 of
        // the ship's speed.
        s.u = g.carrier_speed * std::cos(psi_c - s.heading);
        s.v = g.carrier_speed * std::sin(s.heading - psi_c);
    }
    g.locked = 1;
    // Clears the request even when the catapult was out of range.
    model_jump_to_catapult = 0;
}

void position_skarn_object(int32_t x, int32_t y, int32_t z)
{
    if (!model_3d) return;
    const drone_record* ship = user_drone && (user_drone->flags & drone_flag_on_ship) ? get_drone_carrier(user_drone) : nullptr;
    if (!ship) {
        set_mobile_object(model_3d, x, y, z);
        return;
    }
    // On board the arguments are not used: the pose relative to the ship turned into the world.
    const viewpoint& frame = ship->position;
    const viewpoint& local = *model_rel_vp;
    viewpoint& world = *model_3d->world;
    mat_mul_3x3_3x3(local.matrix, frame.matrix, world.matrix);
    vec3d at = world_of_relative_offset(frame, local.x, local.y, local.z);
    world.x = at.x;
    world.y = at.y;
    world.z = at.z;
}

void notify_skarn_has_taken_off()
{
    // Clearing skarn_landed lets the next contact with a ship be graded as a landing again.
    notify_drone_list(user_drone, notify_takeoff);
    skarn_landed = 0;
}

int32_t slam_open_throttle(int32_t key)
{
    if (!model.engine.engines[0].running) return key;
    // Works in two stages: a press gives 0.75 until the engine has spooled past 0.98, after which
    // a press gives 1.0.
    return set_lever(key, model.engine.engines[0].spool > 0.98 ? 1.0 : 0.75);
}

int32_t slam_shut_throttle(int32_t key) { return set_lever(key, model.controls.power_setting_1 > 0.02 ? 0.75 : 0.0); }
int32_t set_100_percent_mil_power(int32_t key) { return set_lever(key, 0.76); }
int32_t set_90_percent_mil_power(int32_t key) { return set_lever(key, 0.563); }
int32_t set_80_percent_mil_power(int32_t key) { return set_lever(key, 0.383); }
int32_t set_70_percent_mil_power(int32_t key) { return set_lever(key, 0.192); }
int32_t set_60_percent_mil_power(int32_t key) { return set_lever(key, 0.02); }

} // namespace skarn
