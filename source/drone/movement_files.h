// source/drone/movement_files.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct human_record;
struct crew_station_record;

// ---- Movement files -------------------------------------------------------------------------
// One keyframed skeleton sequence per file, 3DDATA\<name>.ROT, loaded once at program start.
// A frame (and a pose) is 29 values: [0] first value (unused by posing), [1] body height in
// world units, [2] body turn, [3] body pitch, [4]-[15] first-channel joint angles, [16] body
// roll, [17]-[28] second-channel joint angles. Keyframe angles are 1/65,536 turn; pose angles
// are binary angles (keyframe value shifted left 16).
constexpr int32_t pose_values = 29;
constexpr int32_t movement_file_count = 88;
constexpr int32_t play_once_type = 'I';

struct movement_file {
    int32_t stride;          // distance of a full cycle, see speed_human
    int32_t frame_count;
    int32_t playback_type;   // 'I' plays once, anything else loops
    int32_t cycle_length;    // ms
    int32_t* frames;         // frame_count x pose_values, owned
};

extern movement_file manipulator[movement_file_count];
extern const char* const manipulator_filenames[movement_file_count];

// Loads all 88 files; a missing one is fatal "Unable to open movement file %s", a file whose
// values run out or whose counts would divide by zero is fatal "Corrupt movement file %s".
void initialise_manipulation_data();
int32_t Manip_Load(movement_file* entry, const char* name);   // 1

// Advances a clock through the sequence: true when it completed (play once, held at its end)
// or wrapped (loop) in this advance. The clock stays within 0 .. cycle length.
bool Manip_Cycle(const movement_file* entry, int32_t advance, int32_t* clock);

// Advances of a human's clock; each sets the articulate bit. cycle_human, speed_human: 2 when
// the sequence completed, else 1.
int32_t cycle_human(drone_record* human);                  // by the frame time
void fast_forward_human(drone_record* human);              // by 10 s: a play-once ends at once
int32_t speed_human(drone_record* human);                  // by the distance walked
void direct_speed_cycle(drone_record* human, const crew_station_record* station);

// The pose at a clock (blending from the previous pose during a transition) with footsteps;
// a transition that ends moves the clock back to the normal timeline.
void Man_Move(const movement_file* entry, int32_t* clock, int32_t* pose, int32_t* last_frame,
              int32_t* previous_pose, int32_t* transition, int32_t move_state, human_record* human,
              drone_record* drone);
// Writes the pose into the drone's 3D object and its joint matrices.
void artic_human(drone_record* drone);
// Pose and skeleton together, when the human is drawn close.
void operate_human_body(drone_record* drone);
// Starts a blended change of sequence over the next keyframe interval.
void smooth_animation_transition(human_record* human, int32_t time);
// Footstep samples: runway and taxiway 652, road 656, the deck (type 3 with a vehicle) 652,
// anything else 654; the paired foot sounds the next sample.
int32_t get_footstep_sample(int32_t surface_type, bool has_vehicle);
int32_t get_footstep_sample_for_surface_type(drone_record* drone);

} // namespace skarn
