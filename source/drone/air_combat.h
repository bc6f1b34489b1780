// source/drone/air_combat.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct target_handle;

// ---- Air combat model ---------------------------------------------------------------------------
// A computer-flown aircraft engaging an aircraft or helicopter flies a pursuit law on its energy
// and turn limits: the load factor available at its equivalent airspeed (at most its type's
// maximum g) gives the turn rate, it rolls its lift vector onto the aim point and pulls, sets its
// speed by the range to the aim point, breaks onto an evasive point when the bandit sits far to
// its right for long, and against the player at its rear flies the player's dead-reckoned track.

// Per dogfight index (the drone header's; 10 does not dogfight).
struct dogfight_characteristic {
    float max_g;
    uint32_t roll_rate;                 // binary angle per second
    float acceleration_factor;
};
constexpr int32_t dogfight_indices = 11;
extern const dogfight_characteristic dogfighting_characteristics[dogfight_indices];

// The square root of the air density ratio at 0, 1,000, ..., 70,000 ft.
constexpr int32_t sigma_sqrt_entries = 71;
extern const double sigma_sqrt_table[sigma_sqrt_entries];
// The table value at the height (world units) per 1,000 ft, limited to 0-70,000 ft.
double sigma_sqrt(int32_t height);

// One sub-step of combat flight: 1 when it flew the aircraft, 0 when it declines (no dogfight
// type, approaching, too slow, no living air target of class 1 or 2).
int32_t new_drone_air_combat_model(drone_record* drone);

// For a world vector from the aircraft, radians: the horizontal angle from the nose (negative to
// the left), the angle from the nose (negative below the wing plane) and the bank that would put
// the vector above the canopy.
void find_required_heading_pitch_and_roll(const drone_record* drone, double dx, double dy, double dz,
                                          double* out_heading, double* out_pitch, double* out_roll);

// A point 20,000 ft away, 31-90 degrees off the heading to a random side, up to 5,000 ft higher
// or lower by the aircraft's height band.
void get_evasive_manoeuvre_point(drone_record* drone, int32_t out_point[3]);
// The point a weaving aircraft pulls towards: 20,000 ft ahead along its heading and pitch and
// 2,000-3,000 ft along its up axis towards its current waypoint's height (either way without a
// waypoint); the point is left alone when the waypoint is on the ground.
void get_bob_and_weave_point(drone_record* drone, int32_t out_point[3]);

// Bits of get_faceoff_status.
enum : int32_t {
    faceoff_a_points_at_b = 1,
    faceoff_b_points_at_a = 2,
    faceoff_a_on_b_tail = 4,
    faceoff_b_on_a_tail = 8,
};
int32_t get_faceoff_status(const drone_record* a, const drone_record* b);
// The clock position 1-12 of the target seen from x, y on the heading.
int32_t get_target_clock_heading(target_handle* target, int32_t x, int32_t y, uint32_t heading);
// The radio sample of a wingman's call sign: 334 + its number in the task, at most 341; 335 for
// numbers of 0 or less; -1 without a drone.
int32_t get_wingman_id_sample(const drone_record* drone);
// Asks the camera drone to weave; nothing calls it.
void test_evade();

// ---- What the last combat step commanded (read by the tests) ------------------------------------
struct air_combat_step {
    drone_record* drone;
    double eas;                         // ft/s
    double load_factor;                 // n
    double omega;                       // rad/s at n
    double omega_limit;                 // the pitch-rate limit used: omega, or the enemy's
    double pitch_rate;                  // the command c, rad/s
    double bank;                        // the bank target, rad
    int32_t floor_rule;                 // 1 while the pitch floor set the pitch error
};
extern air_combat_step last_air_combat_step;

} // namespace skarn
