// source/drone/air_combat.cpp
#include "source/drone/air_combat.h"

#include <algorithm>
#include <cmath>

#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/drone/dheader.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/flyto.h"
#include "source/drone/plane_flight.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/forces.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Flies a drone through a turning fight, one frame for each call of new_drone_air_combat_model.
// The call returns 0 if there is no aircraft to fight; otherwise it picks an aim point, turns the
// heading and pitch errors to it into a bank and a pull, limits both by airspeed and aircraft
// type, and then sets attitude and speed and moves the drone. What must last between frames is
// kept in the drone record: the evasive point and its timer, the ghost track and the flags.
// Lengths are in 1/256 ft, and angles are 32-bit with 2^32 as a full turn.
const dogfight_characteristic dogfighting_characteristics[dogfight_indices] = {
    {9.0f, 1073741824u, 1.0f},  {9.0f, 1073741824u, 1.0f},  {7.5f, 835132530u, 0.9f},   {8.0f, 1312351118u, 0.72f},
    {7.5f, 536870912u, 0.54f},  {9.0f, 1073741824u, 1.0f},  {6.5f, 536870912u, 0.54f},  {9.0f, 1073741824u, 0.9f},
    {9.0f, 1431655765u, 1.0f},  {8.6f, 835132530u, 0.6f},   {0.0f, 0u, 0.0f},
};

// Factors from true to equivalent airspeed, one entry per 1000 ft starting at sea level. At 49000
// ft the factor is 0.4, so 1000 ft/s true counts as 400 ft/s.
const double sigma_sqrt_table[sigma_sqrt_entries] = {
    1.0,       0.9853933, 0.9710819, 0.9565563, 0.9423375, 0.9284396, 0.9143304, 0.9005554, 0.8865664,
    0.8729261, 0.8596511, 0.8461678, 0.8324662, 0.8191459, 0.8062258, 0.7930952, 0.7803845, 0.7674634,
    0.7549834, 0.7422937, 0.7300685, 0.717635,  0.7056912, 0.6935416, 0.6811755, 0.669328,  0.6580274,
    0.6457554, 0.6348228, 0.6228965, 0.6115554, 0.6008328, 0.5890671, 0.5787918, 0.5674504, 0.5567764,
    0.5458938, 0.5338539, 0.5205766, 0.507937,  0.4959839, 0.484768,  0.4732864, 0.4615192, 0.4505552,
    0.4404543, 0.4301163, 0.4195235, 0.409878,  0.4,       0.3898718, 0.3807887, 0.3714835, 0.3619392,
    0.3535534, 0.3464102, 0.3376389, 0.3301515, 0.3224903, 0.3146427, 0.3065942, 0.2983287, 0.2915476,
    0.284605,  0.2774887, 0.2720294, 0.2645751, 0.2588436, 0.2529822, 0.2469818, 0.2408319,
};

// Holds the figures of the latest drone flown, whichever it was; a call that declines leaves it as
// it stands.
air_combat_step last_air_combat_step;

constexpr double binary_per_radian = 683565275.5763866;
constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;
constexpr int32_t binary_degree = 11930465;
constexpr int32_t ft = 256;
// The index of the all-zero last row. It has to be refused before use, since a limit of 0 g and no
// roll rate cannot fly a fight.
constexpr int32_t no_dogfight = 10;

// Reading the angle as signed makes a difference of two headings the short way round: from 350 to
// 10 degrees gives 20, not -340.
static double radians(uint32_t angle)
{
    return static_cast<int32_t>(angle) / binary_per_radian;
}

// fmod leaves a result within one turn either way, so a single correction is enough: 200 degrees
// becomes -160.
static double wrap_pi(double a)
{
    a = std::fmod(a, 2.0 * pi);
    if (a > pi)
        a -= 2.0 * pi;
    else if (a < -pi)
        a += 2.0 * pi;
    return a;
}

// Zero counts as positive, so an aim point straight below gives a bank to the right instead of no
// bank.
static double sign_of(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

static int32_t clamp_to_int(double v)
{
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Heights below sea level use the first entry and heights beyond the table use the last, so a
// stray height cannot index outside it.
double sigma_sqrt(int32_t height)
{
    int32_t i = height < 0 ? 0 : height / 256000;
    return sigma_sqrt_table[i > sigma_sqrt_entries - 1 ? sigma_sqrt_entries - 1 : i];
}

// The pitch result is the whole angle off the nose, signed by whether the point lies above or
// below the wings, and the roll result is the turn about the nose that puts the point overhead.
// For a level drone, a point directly to the right gives 90 degrees for all three.
void find_required_heading_pitch_and_roll(const drone_record* drone, double dx, double dy, double dz,
                                          double* out_heading, double* out_pitch, double* out_roll)
{
    const int32_t* m = drone->position.matrix;
    const double right[3] = {m[0] / 2147483648.0, m[1] / 2147483648.0, m[2] / 2147483648.0};
    const double nose[3] = {m[3] / 2147483648.0, m[4] / 2147483648.0, m[5] / 2147483648.0};
    const double up[3] = {m[6] / 2147483648.0, m[7] / 2147483648.0, m[8] / 2147483648.0};
    // 1. On the horizontal plane; clockwise (to the right) is positive.
    *out_heading = std::atan2(nose[1] * dx - nose[0] * dy, nose[0] * dx + nose[1] * dy);
    // 2.
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double along = nose[0] * dx + nose[1] * dy + nose[2] * dz;
    const double above = up[0] * dx + up[1] * dy + up[2] * dz;
    // Rounding can push the ratio just past 1, where acos would give NaN, hence the clamp. A point
    // at the drone's own position has no direction and gives 0.
    double angle = length > 0 ? std::acos(std::clamp(along / length, -1.0, 1.0)) : 0.0;
    *out_pitch = above < 0 ? -angle : angle;
    // 3.
    *out_roll = std::atan2(right[0] * dx + right[1] * dy + right[2] * dz, above);
}

// ---- Geometry for the radio chatter ----------------------------------------------------------------

static double nose_cosine(const drone_record* from, const drone_record* to)
{
    double d[3] = {static_cast<double>(to->position.x) - from->position.x,
                   static_cast<double>(to->position.y) - from->position.y,
                   static_cast<double>(to->position.z) - from->position.z};
    double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Two drones at the same place have no direction between them; 0 fails the pointing test and
    // avoids a division by zero.
    if (length <= 0)
        return 0;
    const int32_t* m = from->position.matrix;
    return (m[3] * d[0] + m[4] * d[1] + m[5] * d[2]) / 2147483648.0 / length;
}

// Pointing at the other means its position is within about 14 degrees of the nose, a cosine above
// 0.97. Being on its tail also needs both noses within about 23 degrees of each other, a cosine
// above 0.92, which rules out a head-on pass.
int32_t get_faceoff_status(const drone_record* a, const drone_record* b)
{
    if (!a || !b)
        return 0;
    int32_t status = 0;
    if (nose_cosine(a, b) > 0.97)
        status |= faceoff_a_points_at_b;
    if (nose_cosine(b, a) > 0.97)
        status |= faceoff_b_points_at_a;
    const int32_t* ma = a->position.matrix;
    const int32_t* mb = b->position.matrix;
    double same_way = (static_cast<double>(ma[3]) * mb[3] + static_cast<double>(ma[4]) * mb[4] +
                       static_cast<double>(ma[5]) * mb[5]) /
                      (2147483648.0 * 2147483648.0);
    if (same_way > 0.92) {
        if (status & faceoff_a_points_at_b)
            status |= faceoff_a_on_b_tail;
        else if (status & faceoff_b_points_at_a)
            status |= faceoff_b_on_a_tail;
    }
    return status;
}

int32_t get_target_clock_heading(target_handle* target, int32_t x, int32_t y, uint32_t heading)
{
    int32_t at[3];
    get_target_position(target, at);
    uint32_t bearing = iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(at[0]) - static_cast<uint32_t>(x)),
                                   static_cast<int32_t>(static_cast<uint32_t>(at[1]) - static_cast<uint32_t>(y)));
    // The clock position is cut down, not rounded, in steps of 30 degrees: a target 95 degrees to
    // the right is at 3, one at 350 degrees is at 11, and one at 20 degrees gives 0, which is
    // spoken as 12.
    int32_t clock = static_cast<int32_t>((bearing - heading) / 357913941u);
    return clock == 0 ? 12 : clock;
}

int32_t get_wingman_id_sample(const drone_record* drone)
{
    if (!drone)
        return -1;
    if (drone->number_in_task <= 0)
        return 335;
    // Numbers 1 to 7 map to samples 335 to 341; higher numbers share 341.
    int32_t sample = 334 + drone->number_in_task;
    return sample > 341 ? 341 : sample;
}

void test_evade()
{
    if (camera_drone)
        camera_drone->flag_byte |= 1u << 1;
}

// ---- Manoeuvre points ---------------------------------------------------------------------------------

void get_evasive_manoeuvre_point(drone_record* drone, int32_t out_point[3])
{
    int32_t side = skarn::rand() % 10;
    int32_t k = skarn::rand() % 60;
    // k runs from 0 to 59, so the turn is 31 to 90 degrees, with an even chance of left or right.
    uint32_t turn = static_cast<uint32_t>(90 - k) * static_cast<uint32_t>(binary_degree);
    uint32_t heading = side >= 5 ? drone->heading + turn : drone->heading - turn;
    // The point lies 20000 ft away. The product with a Q31 sine needs 64 bits before the shift
    // brings it back to position units.
    constexpr int64_t away = 5120000;
    out_point[0] = static_cast<int32_t>(drone->position.x + ((away * table_sine(heading)) >> 31));
    out_point[1] = static_cast<int32_t>(drone->position.y + ((away * table_cosine(heading)) >> 31));
    int64_t h = int64_t{skarn::rand() % 5000} * ft;
    bool up;
    // Below 7000 ft the point is higher than the drone and above 30000 ft it is lower, by up to
    // 4999 ft; between the two the direction is an even draw.
    if (drone->position.z < 1792000)
        up = true;
    else if (drone->position.z > 7680000)
        up = false;
    else
        up = skarn::rand() % 10 < 5;
    out_point[2] = clamp_to_int(static_cast<double>(drone->position.z + (up ? h : -h)));
}

// Puts a point 20000 ft along the nose and shifts it along the drone's up axis: 2000 to 2999 ft
// towards the waypoint's height, or -3000 to 2999 ft if there is no waypoint. A waypoint at height
// 0 returns without writing out_point, so the caller must have a usable value in it beforehand.
void get_bob_and_weave_point(drone_record* drone, int32_t out_point[3])
{
    constexpr int64_t ahead = 20000 * 256;
    const waypoint_record* w = drone->current_waypoint;
    if (w && w->z == 0)
        return;
    int64_t up;
    if (!w)
        up = (skarn::rand() % 6000) - 3000;
    else if (w->z < drone->position.z)
        up = -(2000 + skarn::rand() % 1000);
    else
        up = 2000 + skarn::rand() % 1000;
    up *= 256;
    int32_t m[9];
    // Roll is passed as 0, so the offset stays in the vertical plane of the heading however far
    // the drone is banked.
    get_transformation_matrix(drone->heading, drone->pitch, 0, m);
    for (int32_t i = 0; i < 3; ++i)
        out_point[i] = static_cast<int32_t>(static_cast<int64_t>(i == 0   ? drone->position.x
                                                                  : i == 1 ? drone->position.y
                                                                           : drone->position.z) +
                                            ((ahead * m[3 + i] + up * m[6 + i]) >> 31));
}

// ---- The combat model ----------------------------------------------------------------------------------

constexpr uint8_t missile_warning = 1u << 0, evading = 1u << 2;

// Step 1: the target drone when the aircraft can fight it.
static drone_record* combat_target(drone_record* drone, int32_t dogfight_index)
{
    if (dogfight_index < 0 || dogfight_index >= no_dogfight)
        return nullptr;
    // The speed test refuses anything below 1 ft/s, because the turn rate is later found by
    // dividing by airspeed.
    if ((drone->flags & drone_flag_approach) || drone->speed < ft || !drone->target)
        return nullptr;
    if (get_target_classification(drone->target) != 2 || !drone->target->object)
        return nullptr;
    drone_record* target = get_target_as_drone_func(drone->target);
    if (!target || target->dead || (target->flags & drone_flag_falling))
        return nullptr;
    return target->drone_class == 1 || target->drone_class == 2 ? target : nullptr;
}

static void radio_chatter(drone_record* drone, drone_record* target)
{
    // Only drones in the player's own task talk.
    if (!user_drone || drone->task != user_drone->task)
        return;
    // The cases run from both noses on, through one nose on, to neither. Only in the last does a
    // chance of 49 in 1000 per call report the clock position, with samples 351 to 362.
    int32_t status = get_faceoff_status(drone, target);
    bool a = status & faceoff_a_points_at_b, b = status & faceoff_b_points_at_a;
    if (a && b)
        play_random_radio_sample(-1, 58, 0, 1);
    else if (a)
        play_radio_sample(-1, 347, -1, 0, 1);
    else if (b && (status & faceoff_b_on_a_tail))
        play_random_radio_sample(-1, 26, 0, 1);
    else if (b)
        play_radio_sample(-1, 349, -1, 0, 1);
    else if (skarn::rand() % 1000 > 950)
        play_radio_sample(-1, 350,
                          350 + get_target_clock_heading(drone->target, drone->position.x, drone->position.y,
                                                         drone->heading),
                          0, 1);
}

static void intercept_of(const drone_record* drone, int32_t launch_speed, const int32_t at[3], const int32_t v[3],
                         int32_t speed, int32_t out[3])
{
    vec3d s{drone->position.x, drone->position.y, drone->position.z};
    vec3d t{at[0], at[1], at[2]};
    vec3d dir{v[0], v[1], v[2]};
    vec3d p{};
    get_intercept_point(&s, launch_speed, &t, &dir, speed, -1, &p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Step 6: the aim point, with the ghost rule against the player.
static void aim_point(drone_record* drone, drone_record* target, int32_t out[3])
{
    // While evading, the stored point is flown to instead of a fresh one each frame, and the ghost
    // track is left alone.
    if (drone->flag_byte & evading) {
        for (int32_t i = 0; i < 3; i++)
            out[i] = drone->evasive_point[i];
        return;
    }
    int32_t at[3], v[3];
    get_target_position(drone->target, at);
    get_target_heading_vector(drone->target, v);
    const int32_t speed = get_target_speed(drone->target);
    // With no valid weapon selected the launch speed passed on is 0.
    const int32_t launch = drone->current_weapon_type > 0 && drone->current_weapon_type < weapon_name_count
                               ? weapons_data[drone->current_weapon_type].launch_speed
                               : 0;
    intercept_of(drone, launch, at, v, speed, out);
    if (target != user_drone)
        return;
    double h, p, r;
    find_required_heading_pitch_and_roll(drone, static_cast<double>(out[0]) - drone->position.x,
                                         static_cast<double>(out[1]) - drone->position.y,
                                         static_cast<double>(out[2]) - drone->position.z, &h, &p, &r);
    // The limit is 160 degrees. With the player almost dead astern, a small move flips the error
    // from 179 degrees right to 179 left, and the drone would keep reversing its turn; inside the
    // last 20 degrees on either side it follows a ghost instead.
    if (std::fabs(h) <= 2.792526803191111) {
        drone->flags &= ~drone_flag_ghost_pursuit;
        return;
    }
    // The ghost: direction (Q31), position and speed of the player's track.
    int32_t* g = drone->ghost_target;
    // The first call in this state copies the player's track; later calls carry that copy straight
    // on and ignore what the player does, until the lead point is back within 160 degrees.
    if (!(drone->flags & drone_flag_ghost_pursuit)) {
        for (int32_t i = 0; i < 3; i++) {
            g[i] = v[i];
            g[3 + i] = at[i];
        }
        g[6] = speed;
        drone->flags |= drone_flag_ghost_pursuit;
    } else {
        for (int32_t i = 0; i < 3; i++)
            g[3 + i] = clamp_to_int(g[3 + i] + static_cast<double>(g[i]) / 2147483648.0 * g[6]);
    }
    intercept_of(drone, launch, g + 3, g, g[6], out);
}

// Step 7: a point beyond the map's edge columns or above the ceiling is mirrored back.
static void mirror_aim_point(const drone_record* drone, int32_t p[3])
{
    const int32_t own[2] = {drone->position.x, drone->position.y};
    for (int32_t i = 0; i < 2; i++) {
        // A column is 2^22 units, or 16384 ft, wide, and the edge columns are 0 and 63.
        int32_t column = own[i] >> 22;
        // At x 1000000, in column 0, an aim point at 400000 becomes 1600000: equally far away, but
        // back over the map.
        if ((column == 0 && p[i] < own[i]) || (column == 63 && p[i] > own[i]))
            p[i] = clamp_to_int(2.0 * own[i] - p[i]);
    }
    // The ceiling is 40000 ft, and the point is mirrored about the drone's own height, so a wish
    // to climb turns into an equal descent.
    if (drone->position.z > 10240000 && p[2] > drone->position.z)
        p[2] = clamp_to_int(2.0 * drone->position.z - p[2]);
}

// The player's heading is read from the flight model, not from his drone record.
static uint32_t target_heading(const drone_record* target)
{
    return target == user_drone ? static_cast<uint32_t>(model_heading) : target->heading;
}

// Returns 1 when it has flown the frame and moved the drone, and 0 when the drone still has to be
// flown by other means. The order of steps matters: later steps rework the same errors, dh and dp,
// so a rule placed further down overrides those before it.
int32_t new_drone_air_combat_model(drone_record* drone)
{
    // 1.
    const int32_t index = get_drone_header_dogfight_index(get_drone_object_number(drone));
    drone_record* target = combat_target(drone, index);
    if (!target)
        return 0;
    const dogfight_characteristic& type = dogfighting_characteristics[index];
    // 2-3.
    if (drone->flight_mode != flight_mode_combat)
        drone->flag_byte &= static_cast<uint8_t>(~evading);
    radio_chatter(drone, target);

    // 4. Performance; an aircraft too slow to fly (below 1 ft/s) was declined above.
    const int32_t side = drone->task ? drone->task->side : 0;
    const double eas = (drone->speed / ft) * sigma_sqrt(drone->position.z);
    if (!(eas > 0))
        return 0;
    // Lift grows with the square of the airspeed: 400 ft/s allows 5 g, and from about 537 ft/s a 9
    // g type is held by its own limit.
    const double n = std::min(eas * eas * 3.125e-05, static_cast<double>(type.max_g));
    // At 5 g and 400 ft/s this gives 0.40 radians, about 23 degrees, per second.
    const double omega = n * 32.2 / eas;
    // Side 2 turns at half rate at forces level 0, rising by a twenty-fourth per level: level 6
    // gives three quarters.
    const double omega_enemy = side == 2 ? omega * (0.5 + get_forces_level() * 0.0833333 * 0.5) : omega;

    // 5.
    if ((drone->flag_byte & missile_warning) && !(drone->flag_byte & evading)) {
        // A warning starts one evasion; the evading flag then keeps later warnings from drawing a
        // new point each frame.
        drone->flags &= ~drone_flag_ghost_pursuit;
        get_evasive_manoeuvre_point(drone, drone->evasive_point);
        drone->flag_byte |= evading;
    }
    // 6-7.
    int32_t p[3];
    aim_point(drone, target, p);
    // Mirroring must come before the errors are measured, or the drone would still steer for the
    // point off the map.
    mirror_aim_point(drone, p);

    // 8. Errors to the aim point.
    const double dx = static_cast<double>(p[0]) - drone->position.x;
    const double dy = static_cast<double>(p[1]) - drone->position.y;
    const double dz = static_cast<double>(p[2]) - drone->position.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const uint32_t bearing = iarctan360f(clamp_to_int(dx), clamp_to_int(dy));
    // The differences are taken as doubles and clamped, since two far-apart positions can differ
    // by more than an int32 holds.
    const uint32_t elevation = iarctan360f(clamp_to_int(dz), clamp_to_int(std::sqrt(dx * dx + dy * dy)));
    double dh = radians(bearing - drone->heading);
    double dp = radians(elevation - drone->pitch);

    // 9. Only a bandit far to the right counts towards the break.
    if (dh > 1.919862177193889 || (drone->flag_byte & evading)) {
        // The timer gains 200 per second, so it passes 4000 after about 20 s. An evasion lasting
        // that long also gets a new point.
        drone->evasive_timer += static_cast<float>(frame_time * 200);
        if (drone->evasive_timer > 4000) {
            get_evasive_manoeuvre_point(drone, drone->evasive_point);
            drone->flag_byte |= evading;
            drone->evasive_timer = 0;
        }
    } else {
        drone->evasive_timer = 0;
    }
    // The evasion ends once the nose is within 10 degrees in heading and 5 in pitch.
    if ((drone->flag_byte & evading) && std::fabs(dh) < 10 * degree && std::fabs(dp) < 5 * degree)
        drone->flag_byte &= static_cast<uint8_t>(~evading);

    // 10. Closing faster than the distance: turn away rather than overshoot.
    {
        int32_t tv[3];
        get_target_heading_vector(drone->target, tv);
        const double ts = get_target_speed(drone->target);
        const int32_t* m = drone->position.matrix;
        double rel = 0;
        for (int32_t i = 0; i < 3; i++) {
            // Sums the squares of the velocity difference. The test below compares one second of
            // that motion with the distance, so a difference of 300 ft/s reverses the errors
            // inside 300 ft.
            double c = (m[3 + i] * static_cast<double>(drone->speed) - tv[i] * ts) / 2147483648.0;
            rel += c * c;
        }
        if (std::sqrt(rel) > d) {
            dh = -dh;
            dp = -dp;
        }
    }
    // 11.
    bool floor_rule = false;
    // If the nose needs to rise more to reach pitch_floor than to reach the aim point, the floor
    // wins. With the floor at 5 degrees, a level nose and dp at -10, dp becomes 5. This follows
    // the reversal above, so turning away cannot force a dive below the floor.
    const double floor_error = radians(drone->pitch_floor - drone->pitch);
    if (floor_error > dp) {
        dp = floor_error;
        floor_rule = true;
    }

    // 12. Bank target.
    double phi;
    // The bank that puts the lift towards the error: 10 degrees right and 10 up gives 45, while 10
    // right and 10 down gives 135, a roll past the vertical to pull down.
    if (dp > 0)
        phi = std::atan(dh / dp);
    else if (dp < 0)
        phi = sign_of(dh) * pi - std::atan(dh / -dp);
    else
        phi = sign_of(dh) * pi / 2;
    const double error = std::fabs(dh) + std::fabs(dp);
    // Within 5 degrees of the aim, a bank past 90 degrees is folded back, 135 to 45, so that a
    // small downward error does not roll the drone over. The bank then shrinks with the square of
    // the error: 2.5 degrees leaves a quarter.
    if (error < 5 * degree) {
        if (dp < 0) {
            if (phi > pi / 2)
                phi = pi - phi;
            else if (phi < -pi / 2)
                phi = -pi - phi;
        }
        phi *= (error * 11.45915590261571) * (error * 11.45915590261571);
    }
    // Below 4000 ft the bank shrinks in proportion to height: half at 2000 ft and wings level at
    // 0.
    if (drone->position.z < 1024000)
        phi *= std::max(drone->position.z, 0) / 1024000.0;

    // 13. Pull.
    const double r = radians(drone->roll);
    // The part of the error that lies along the present lift direction: all of dp with wings
    // level, all of dh at 90 degrees right.
    double q = std::sin(r) * dh + std::cos(r) * dp;
    const double yaw_drift = std::sin(r) * 2 * degree * frame_time;
    // Wrapping makes the roll take the short way: from -170 to 170 degrees is -20, not 340.
    const double e = wrap_pi(phi - r);
    // No pull until the bank is within 10 degrees of its target, as the lift would swing the nose
    // the wrong way.
    if (std::fabs(e) > 10 * degree) {
        q = 0;
    } else {
        // The pull fades in as the roll completes: 5 degrees of bank error still halves it.
        q *= 1 - std::fabs(e) * 5.729577951307856;
        // Small pulls are softened so the nose settles instead of hunting: a pull of 2.5 degrees
        // is halved, while a push is softened only below 1 degree.
        q *= q > 0 ? std::min(std::fabs(q) * 11.45915590261571, 1.0) : std::min(std::fabs(q) * 57.29577951307857, 1.0);
    }
    // 14.
    const double limit = floor_rule || side == 1 ? omega : omega_enemy;
    // Pushing is limited to a fifth of the pull. The floor rule lifts the side 2 reduction, so
    // these drones recover at their full rate.
    const double c = std::clamp(q, -0.2 * limit, limit);
    drone->g_load = omega > 0 ? static_cast<float>(c / omega * n) : 0.0f;
    // 15.
    const double roll_limit = radians(type.roll_rate) * std::min(error * 11.45915590261571, 1.0);
    // The roll rate follows the bank error and eases off in the last 3 degrees: 1.5 degrees left
    // gives 0.75 degrees per second. Its ceiling also shrinks when the aim error is under 5
    // degrees.
    const double roll_rate = std::clamp(e * std::min(std::fabs(e) * 19.09859317102618, 1.0), -roll_limit, roll_limit);

    // 16. Attitude.
    const double c_dt = c * frame_time;
    // Besides the pull, a bank slides the nose towards the low wing and lets it sink, by up to 2
    // degrees per second at 90 degrees.
    const uint32_t heading_change = radians_to_binary(std::fabs(std::cos(r)) * yaw_drift + c_dt * std::sin(r));
    drone->heading += heading_change;
    drone->pitch += radians_to_binary(std::cos(r) * c_dt - yaw_drift * std::sin(r));
    drone->roll += radians_to_binary(roll_rate * frame_time);
    set_orientation(drone);
    // Turning runs the ground check timer down, by 1456 for each degree of heading change, left or
    // right.
    drone->ground_check_timer -= static_cast<int32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(heading_change))) >> 13);

    // 17. Speed target.
    const int32_t* row = get_air_drone_characteristics(drone);
    const double min_speed = row[characteristic_min_speed], max_speed = row[characteristic_max_speed];
    const double speed = drone->speed;
    double s;
    if (floor_rule) {
        // The more the nose must rise, the slower the wanted speed: halfway to the minimum at 10
        // degrees and the minimum itself from 20.
        double t = std::clamp(dp * binary_per_radian, 0.0, 20.0 * binary_degree);
        s = speed - (speed - min_speed) * t / (20.0 * binary_degree);
    } else if (std::fabs(dh) >= 60 * degree ||
               std::abs(static_cast<int64_t>(static_cast<int32_t>(drone->heading - target_heading(target)))) >=
                   60LL * binary_degree) {
        // With the nose or the two headings 60 degrees or more apart, a fixed speed of about 591
        // ft/s is used whatever the distance.
        s = 151200;
    } else {
        // The low 31 bits of the seed become a fraction below 1, which spreads the preferred
        // distance from about 211 to 511 ft.
        const double seed = (static_cast<uint32_t>(drone->random_seed) & 0x7FFFFFFFu) / 2147483648.0;
        const double preferred = static_cast<int32_t>(76800 * seed + 54067.2);
        const double vt = get_target_speed(drone->target);
        // Inside the preferred distance the speed falls from the target's towards the minimum, so
        // the drone drops back; from there out to 3960 ft it rises towards the maximum. The two
        // ramps meet at the target's speed, so there is no jump between them.
        if (d <= preferred)
            s = d / preferred * (vt - min_speed) + min_speed;
        else if (d > 1013760)
            s = max_speed;
        else
            s = (d - preferred) / (1013760 - preferred) * (max_speed - vt) + vt;
    }
    // The target's speed can lie outside this type's range. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    s = std::clamp(s, min_speed, std::max(min_speed, max_speed));
    // 18.
    const double a = static_cast<int32_t>(row[characteristic_acceleration] * type.acceleration_factor);
    double change = s - speed;
    // Slowing may be six times as quick as speeding up. Both are rates per second, scaled by
    // frame_time when applied.
    change = change > 0 ? std::min(change, a) : std::max(change, -6 * a);
    if (change >= 0 && (speed > 280800 || change > 0.9 * a))
        drone->flags |= drone_flag_afterburner;
    drone->speed = clamp_to_int(speed + change * frame_time);

    last_air_combat_step = {drone, eas, n, omega, limit, c, phi, floor_rule ? 1 : 0};
    // 19.
    move_plane(drone);
    // The mode tells the next call that the fight is running, so its evasion is kept.
    drone->flight_mode = flight_mode_combat;
    // The warning is used up here and has to be raised again to count in a later frame.
    drone->flag_byte &= static_cast<uint8_t>(~missile_warning);
    return 1;
}

} // namespace skarn
