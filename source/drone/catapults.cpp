// source/drone/catapults.cpp
#include "source/drone/catapults.h"

#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_planes.h"
#include "source/drone/deck_crew.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"

namespace skarn {

// Places aircraft and crew at the catapults and then moves the deck machinery by elapsed time.
// initialise_catapults has to run first: it fills the catapult records and resets the counters by
// which get_free_catapult shares out start places in order of call. Lift and barrier work as a
// pair through lift_up and barrier_up. A lift that reaches the deck commands its barrier down, an
// aircraft that has left the lift commands it up again, and a barrier that is fully up sends the
// lift down.
const int32_t launch_end_points[4][2] = {{512, 236032}, {-10496, 231680}, {-32000, 155648}, {-26368, 144128}};
const int32_t lift_positions[2][2] = {{27776, 17920}, {27776, -17920}};

double jbd_angle0, jbd_angle1, jbd_angle2, jbd_angle3;
float radar_rotation_angle_one, radar_rotation_angle_two, radar_rotation_angle_three;
int32_t lift_sound_flag;
static int32_t reported_deflector[4];     // the deflector command last sounded, per catapult
static int32_t lift_sound_playing[2];
int32_t front_cat_plane_counter, front_plane_before_one, front_plane_before_two;
int32_t odd_number, user_formation_counter, plane_before;

// Gives the four separately named angles an index, so that loops over the catapults can reach
// them.
static double* const jbd_angles[4] = {&jbd_angle0, &jbd_angle1, &jbd_angle2, &jbd_angle3};

static const char catapults_path[] = "\\source\\drone\\catapults";

constexpr double deflector_top = 0.942477796077;     // 54 degrees
constexpr double two_pi = 6.283185307179586;
constexpr int32_t sound_deflector = 637;
constexpr int32_t sound_lift_moving = 639;

// The signed 64-bit step lets negative angles wrap. update_JBDs passes -0.942 radians for a raised
// deflector, which is -54 degrees and comes out as 306. Converting a negative double straight to
// an unsigned type would be undefined.
static binary_angle radians_to_angle(double a)
{
    return static_cast<binary_angle>(static_cast<int64_t>(a * (4294967296.0 / two_pi)));
}

// Through 64 bits: 270 degrees does not fit a signed 32-bit value, and wraps as angles do.
static binary_angle degrees_to_angle(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * angle_per_degree));
}

// Sub-object i of an instance, or none.
static object_3d_instance* sub_object(object_3d_instance* o, int32_t i)
{
    // A null instance is accepted and gives null back, which lets rotate_that_radar nest three
    // calls and test just the last result.
    if (!o || !o->sub_objects || i < 0 || i >= static_cast<int32_t>(o->flags & instance_sub_object_count_mask))
        return nullptr;
    return o->sub_objects[i];
}

void initialise_catapults(carrier_deck_record* deck)
{
    struct start { int32_t launch[2], hold[2], crew[2], lift_up, lift_height, barrier_up; };
    // The bow pair begins with the lift at the bottom and commanded up. With accelerated_time at
    // 1, update_lifts needs 8960 / 512 = 17.5 seconds to bring it to the deck.
    static const start starts[4] = {
        {{13312, 50944}, {19228, 17920}, {8960, 46080}, 1, lift_lowest, 1},
        {{-4608, 45568}, {-2048, -2560}, {5120, 48640}, 1, lift_lowest, 1},
        {{-18078, -28160}, {-14848, -60160}, {-7680, -34048}, 0, 0, 0},
        {{-26368, -43392}, {-26368, -53760}, {-16128, -49152}, 0, 0, 1},
    };
    for (int i = 0; i < 4; ++i) {
        const start& s = starts[i];
        // Barrier height 0 is up, so the bow barriers start standing, as their command says.
        // Catapult 2 starts commanded down, and its height sinks to -768 over the first updates.
        deck->catapults[i] = {s.launch[0], s.launch[1], s.hold[0], s.hold[1], s.crew[0], s.crew[1],
                              0, 0, s.lift_up, {-1, -1, -1}, s.lift_height, s.barrier_up, 0, nullptr};
        *jbd_angles[i] = 0;
        reported_deflector[i] = 0;
    }
    lift_sound_flag = 1;
    // Starts at 1 so that the first aircraft outside the player's task gets catapult 0:
    // get_free_catapult passes 1, flips it and returns 0. The next call passes 0 and returns 1.
    odd_number = 1;
    lift_sound_playing[0] = lift_sound_playing[1] = 0;
    plane_before = front_cat_plane_counter = front_plane_before_one = front_plane_before_two = 0;
    user_formation_counter = 0;
    radar_rotation_angle_one = radar_rotation_angle_two = radar_rotation_angle_three = 0;
}

static void hellishly_wrong(int line)
{
    debug_log_fatal_long("%s", catapults_path, line, "Something has gone hellishly wrong");
}

// The aircraft stands at a catapult's launch point, directed by the crew member.
static void stand_on_catapult(carrier_deck_record* deck, int32_t slot, int32_t catapult, int32_t crew,
                              double heading_degrees)
{
    // Position and target are set alike, so the aircraft has nowhere to taxi. launch_ready makes
    // check_location_against_catapult answer 1 for the slot without measuring, and station stage 3
    // makes role_step in crew_logic.cpp begin the launch.
    carrier_object_slot& a = deck->aircraft[slot];
    catapult_record& c = deck->catapults[catapult];
    a.deck_x = a.target_x = c.launch_x;
    a.deck_y = a.target_y = c.launch_y;
    a.drone->heading = degrees_to_angle(heading_degrees);
    deck->aircraft_data[slot].launch_ready = 1;
    a.partner = crew;
    deck->crew[crew].partner = slot;
    deck->crew[crew].state = 18;
    deck->stations[crew].stage = 3;
    a.state = 3;
    deck->aircraft_data[slot].catapult = catapult;
    // The value 2 is slot_route_plotted in crew_logic.cpp; while it is clear, the next order to
    // taxi plots a new route.
    a.flags &= static_cast<uint8_t>(~2u);
    c.occupied = 1;
}

void set_up_a_plane_on_front_cat(carrier_deck_record* deck, int32_t slot, int32_t flag)
{
    if (!deck || slot < 0 || slot >= deck_aircraft_slots || !deck->aircraft[slot].drone) {
        hellishly_wrong(__LINE__);
        return;
    }
    carrier_object_slot& a = deck->aircraft[slot];
    aircraft_deck_record& data = deck->aircraft_data[slot];
    // Places go by order of call: the first two aircraft ride lifts 0 and 1, the third and fourth
    // stand at the launch points of catapults 0 and 1, and later ones are stowed out of sight.
    switch (front_cat_plane_counter) {
    case 0:
    case 1: {
        const int32_t lift = front_cat_plane_counter;
        a.deck_x = lift_positions[lift][0];
        a.deck_y = lift_positions[lift][1];
        a.deck_z = deck->catapults[lift].lift_height;
        a.drone->heading = degrees_to_angle(270);
        a.state = 0;
        data.catapult = lift;
        deck->catapults[lift].queue[0] = slot;
        data.on_lift = 1;
        (lift == 0 ? front_plane_before_one : front_plane_before_two) = slot;
        break;
    }
    case 2:
        // The aircraft on lift 0 is held in state 0 while this one has the launch point. The slot
        // was remembered by case 0, so the order of the cases matters.
        deck->aircraft[front_plane_before_one].state = 0;
        stand_on_catapult(deck, slot, 0, 1, -3.97);
        break;
    case 3:
        deck->aircraft[front_plane_before_two].state = 0;
        stand_on_catapult(deck, slot, 1, 5, -1.87);
        break;
    default:
        // Stowed in the hangar, far outside the world.
        a.deck_x = 0;
        // At 256 units to the foot this is 5,000 ft aft, and the height below is 900,000 ft.
        a.deck_y = -1280000;
        a.deck_z = 230400000;
        a.state = 0;
        a.drone->heading = 0;
        a.drone->object.flags &= ~instance_drawable;
        data.on_lift = 0;
        // The flag is odd_number before its flip, so this catapult agrees with the number
        // get_free_catapult returns.
        data.catapult = flag == 1 ? 0 : 1;
        break;
    }
    ++front_cat_plane_counter;
}

// Each sequence overwrites flags left by the one before, so the last one run decides what
// launch_signal_done in crew_logic.cpp does. After sequence 2, handle_the_two_wingman_case is 1
// and crew 9's first launch advances its queue. After sequence 3 it is 0 while my_first_time is
// still 1, and that launch sets last_plane instead.
void set_up_the_sequence_from_here(carrier_deck_record* deck, int32_t sequence, int32_t slot)
{
    if (!deck || slot < 0 || slot >= deck_aircraft_slots || !deck->aircraft[slot].drone) {
        hellishly_wrong(__LINE__);
        return;
    }
    carrier_object_slot& a = deck->aircraft[slot];
    switch (sequence) {
    case 1:
        a.deck_x = -14523;
        a.deck_y = -67433;
        a.drone->heading = degrees_to_angle(-4.27);
        a.state = 22;
        deck->catapults[2].queue[0] = slot;
        plane_before = slot;
        first_time = 0, last_plane = 1, my_first_time = 0, handle_the_two_wingman_case = 0;
        break;
    case 2:
        // Relies on sequence 1 having stored its slot in plane_before; after a plain
        // initialise_catapults this would be slot 0.
        deck->aircraft[plane_before].state = 0;
        a.deck_x = -18078;
        // This is 3433 units aft of catapult 2's launch point, well beyond the 511 that counts as
        // standing on it. launch_ready is what makes the aircraft pass the location test.
        a.deck_y = -31593;
        a.drone->heading = degrees_to_angle(-4.27);
        deck->aircraft_data[slot].launch_ready = 1;
        a.partner = 9;
        deck->crew[9].partner = slot;
        deck->crew[9].state = 18;
        deck->stations[9].stage = 3;
        a.state = 3;
        deck->catapults[2].occupied = 1;
        first_time = 0, last_plane = 0, my_first_time = 1, handle_the_two_wingman_case = 1;
        break;
    case 3:
        a.deck_x = -26368;
        a.deck_y = -45312;
        a.drone->heading = 0;
        deck->aircraft_data[slot].launch_ready = 1;
        a.partner = 13;
        deck->crew[13].partner = slot;
        deck->crew[13].state = 18;
        a.state = 3;
        // Stage -1 parks crew 14 and 15 until hand_signal, run for crew 13, turns it into 1.
        deck->stations[14].stage = deck->stations[15].stage = -1;
        deck->catapults[3].occupied = 1;
        first_time = 1, handle_the_two_wingman_case = 0;
        break;
    default:
        return;
    }
}

int32_t get_free_catapult(carrier_deck_record* deck, int32_t player, int32_t slot)
{
    if (player) {
        user_can_now_jump_to_cat = 1;
        return 3;
    }
    if (slot < 0 || slot >= deck_aircraft_slots || !deck->aircraft[slot].drone)
        return -1;
    // The count advances for each valid slot, whatever its task, so aircraft with the player's
    // task have to come among the first three to get a place.
    const int32_t n = user_formation_counter++;
    if (deck->aircraft[slot].drone->task != get_user_task()) {
        set_up_a_plane_on_front_cat(deck, slot, odd_number);
        odd_number = !odd_number;
        return odd_number;
    }
    user_drone_carrier_data.state = 0;
    user_can_now_jump_to_cat = 0;
    if (n > 2)
        return -1;
    set_up_the_sequence_from_here(deck, n + 1, slot);
    // Counts 0 and 1 both give catapult 2, where the second aircraft stands ahead of the first;
    // count 2 gives catapult 3.
    return n == 0 ? 2 : n + 1;
}

// Worked in 64 bits because a stowed aircraft's y of -1280000 squares to about 1.6 million
// million, far past 32 bits.
static int64_t square_distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    return dx * dx + dy * dy;
}

int32_t check_location_against_catapult(carrier_deck_record* deck, int32_t x, int32_t y, int32_t slot)
{
    // For the player x and y are ignored: the offsets from the carrier are measured against
    // catapult 3 alone, within 768 units or 3 ft. Deck aircraft have to be within 511, just under
    // 2 ft, of some launch point.
    if (slot == player_dependency) {
        const catapult_record& c = deck->catapults[3];
        return square_distance(skarn_carrier_x_offset, skarn_carrier_y_offset, c.launch_x, c.launch_y) <=
               int64_t{768} * 768;
    }
    if (slot < 0 || slot >= deck_aircraft_slots)
        return 0;
    aircraft_deck_record& data = deck->aircraft_data[slot];
    if (data.launch_ready)
        return 1;
    for (catapult_record& c : deck->catapults) {
        if (square_distance(x, y, c.launch_x, c.launch_y) > int64_t{511} * 511)
            continue;
        // Clearing on_lift makes this happen once per ride. The barrier of the lift just left goes
        // up, and raise_those_barriers lowers that lift once the barrier stands.
        if ((data.catapult == 0 || data.catapult == 1) && data.on_lift) {
            deck->catapults[data.catapult].barrier_up = 1;
            data.on_lift = 0;
        }
        return 1;
    }
    return 0;
}

vec3d carrier_sound_velocity(const drone_record* carrier)
{
    if (frame_time <= 0.0)
        return {0, 0, 0};
    return {truncate_to_int32(carrier->velocity[0] / frame_time), truncate_to_int32(carrier->velocity[1] / frame_time),
            truncate_to_int32(carrier->velocity[2] / frame_time)};
}

// Turns a rate per second into this frame's share. At 0.35 radians per second a deflector takes
// about 2.7 seconds to reach 54 degrees.
static double animation_step(double rate)
{
    return rate * frame_time * accelerated_time;
}

void update_JBDs(carrier_deck_record* deck)
{
    static const int32_t sound_offsets[4][2] = {{15360, 34304}, {-3072, 29440}, {-16640, -44800}, {-26112, -59136}};
    drone_record* carrier = deck->carrier;
    for (int i = 0; i < 4; ++i) {
        const catapult_record& c = deck->catapults[i];
        // The sound follows a change of command, not the plate's movement. The command is recorded
        // below even without a carrier, so a change missed then is not sounded later.
        if (c.deflector_up != reported_deflector[i] && carrier) {
            vec3d at{carrier->position.x + sound_offsets[i][0], carrier->position.y + sound_offsets[i][1],
                     carrier->position.z + deck_height};
            vec3d v = carrier_sound_velocity(carrier);
            play_short_sound_effect(sound_deflector, &at, &v);
        }
        reported_deflector[i] = c.deflector_up;
        if (!carrier_model_3d)
            continue;
        double& a = *jbd_angles[i];
        const double step = animation_step(0.35);
        // Clamped at both ends, so a long frame cannot carry the plate past 54 degrees or below
        // the deck.
        a = c.deflector_up ? (a + step > deflector_top ? deflector_top : a + step) : (a - step < 0 ? 0 : a - step);
        if (object_3d_instance* plate = sub_object(carrier_model_3d, i + 1); plate && plate->relative)
            get_pitch_only_transformation_matrix(radians_to_angle(-a), plate->relative->matrix);
    }
}

// Starts the lift's sound once per movement.
static void sound_lift(const drone_record* carrier, int32_t lift)
{
    if (lift_sound_playing[lift] || !carrier)
        return;
    lift_sound_playing[lift] = 1;
    vec3d deck_point{lift == 0 ? -16128 : 19712, 24576, deck_height}, world;
    // The lift's deck point is turned by the carrier's matrix before its position is added, so the
    // sound stays at the lift on any heading.
    mat_mul_brannock(carrier->position.matrix, &deck_point, &world);
    world = {carrier->position.x + world.x, carrier->position.y + world.y, carrier->position.z + world.z};
    vec3d v = carrier_sound_velocity(carrier);
    play_short_sound_effect(sound_lift_moving, &world, &v);
}

void update_lifts(carrier_deck_record* deck)
{
    if (lift_sound_flag) {
        lift_sound_playing[0] = lift_sound_playing[1] = 1;   // no sound for the first rise
        lift_sound_flag = 0;
    }
    if (!carrier_model_3d)
        return;
    // The fraction is dropped: a frame of 1/60 second gives 8 units, not 8.53.
    const int32_t rate = static_cast<int32_t>(animation_step(512));
    for (int lift = 0; lift < 2; ++lift) {
        catapult_record& c = deck->catapults[lift];
        if (c.lift_up) {
            // A lift already at 0 skips this block. Otherwise barrier_up would be cleared again in
            // each frame and the barrier could not be commanded up while the lift is at the deck.
            if (c.lift_height < 0) {
                sound_lift(deck->carrier, lift);
                c.lift_height += rate;
                if (c.lift_height >= 0) {
                    c.lift_height = 0;
                    c.barrier_up = 0;
                    lift_sound_playing[lift] = 0;
                }
            }
        } else if (c.lift_height >= lift_lowest + 1) {
            sound_lift(deck->carrier, lift);
            c.lift_height -= rate;
            if (c.lift_height <= lift_lowest) {
                c.lift_height = lift_lowest;
                lift_sound_playing[lift] = 0;
            }
        }
        if (object_3d_instance* platform = sub_object(carrier_model_3d, lift == 0 ? 16 : 18); platform && platform->relative)
            platform->relative->z = c.lift_height + deck_height;
    }
}

void raise_those_barriers(carrier_deck_record* deck)
{
    if (!carrier_model_3d)
        return;
    const int32_t rate = static_cast<int32_t>(animation_step(256));
    for (int i = 0; i < 3; ++i) {
        catapult_record& c = deck->catapults[i];
        if (c.barrier_up) {
            if (c.barrier_height < 0) {
                c.barrier_height += rate;
                if (c.barrier_height >= 0) {
                    c.barrier_height = 0;
                    // Reached once, as the barrier arrives at the top; the lift may go down only
                    // when the opening is guarded.
                    c.lift_up = 0;
                }
            }
        } else if (c.barrier_height >= barrier_lowest + 1) {
            c.barrier_height -= rate;
            if (c.barrier_height < barrier_lowest)
                c.barrier_height = barrier_lowest;
        }
        if (i == 2)
            continue;
        if (object_3d_instance* barrier = sub_object(carrier_model_3d, i == 0 ? 17 : 19); barrier && barrier->relative)
            barrier->relative->z = c.barrier_height + deck_height;
    }
}

void rotate_that_radar(carrier_deck_record*)
{
    const float step = static_cast<float>(frame_time * accelerated_time);
    radar_rotation_angle_one += 1.5706f * step;
    radar_rotation_angle_two += 1.1f * step;
    // One subtraction is enough as long as a step turns less than a full circle. At 1.5706 radians
    // per second a turn takes about 4 seconds.
    if (radar_rotation_angle_one >= 6.2832f)
        radar_rotation_angle_one -= 6.2832f;
    if (radar_rotation_angle_two >= 6.2832f)
        radar_rotation_angle_two -= 6.2832f;
    if (!carrier_model_3d)
        return;
    object_3d_instance* one = sub_object(sub_object(sub_object(carrier_model_3d, 24), 3), 0);
    if (one && one->relative)
        get_skew_only_transformation_matrix(radians_to_angle(radar_rotation_angle_one), one->relative->matrix);
    object_3d_instance* two = sub_object(sub_object(carrier_model_3d, 10), 0);
    if (two && two->relative)
        get_skew_only_transformation_matrix(radians_to_angle(radar_rotation_angle_two), two->relative->matrix);
}

} // namespace skarn
