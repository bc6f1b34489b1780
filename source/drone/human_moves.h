// source/drone/human_moves.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct object_3d_instance;
struct carrier_object_slot;
struct crew_station_record;

// ---- Sequences by shape group ------------------------------------------------------------
// Movement file numbers for each body action of the human's shape; a shape without the action
// is fatal "Unknown". The shooting, kneeling and waving actions are the infantry's only.
int32_t h_def(drone_record* human);
int32_t walk(drone_record* human);          // a stretcher-team leader walks the casualty walk
int32_t walk_jog(drone_record* human);
int32_t jog(drone_record* human);
int32_t jog_run(drone_record* human);
int32_t run(drone_record* human);
int32_t ishoot(drone_record* human);
int32_t shoot_up(drone_record* human);
int32_t oshoot(drone_record* human);
int32_t ikneel(drone_record* human);
int32_t kneel_up(drone_record* human);
int32_t okneel(drone_record* human);
int32_t wave(drone_record* human);
int32_t idive(drone_record* human);
int32_t odive(drone_record* human);
int32_t get_in(drone_record* human);
int32_t get_out(drone_record* human);
// The next idle sequence; infantry advance their idle variant with each call.
int32_t next_fidget(drone_record* human);

// ---- Move states -------------------------------------------------------------------------
void perform_move_states(drone_record* human);
void carrier_perform_move_states(drone_record* human, drone_record* carrier, carrier_object_slot* slot,
                                 const crew_station_record* station);

void get_him_on_his_way(drone_record* human);
void carrier_get_him_on_his_way(drone_record* human, int32_t x, int32_t y, int32_t speed, carrier_object_slot* slot);
// Move state 0 and the standing sequence; without reset the sequence stays.
void make_him_stop(drone_record* human);
void carrier_make_him_stop_without_reset(drone_record* human);
void stop_to_wait_again(drone_record* human);

void update_moving_human(drone_record* human);
void carrier_update_moving_human(drone_record* human, drone_record* carrier, carrier_object_slot* slot);
void adjust_his_speed(drone_record* human);
void articulate_accelerating_human(drone_record* human);
// True on arrival.
bool update_human_drone_to_point(drone_record* human);
bool carrier_update_human_drone_to_point(drone_record* human, drone_record* carrier, carrier_object_slot* slot);

void make_him_track_the_target(drone_record* human);
void make_dshk_track_the_target(drone_record* gun);

void carrier_make_him_face_the_target(drone_record* human, drone_record* carrier);
void carrier_make_him_point_to_the_target(drone_record* human, drone_record* carrier);
void carrier_make_him_face_the_target_without_anim(drone_record* human, drone_record* carrier);

// A listed human boards its landed vehicle or leaves it now.
void human_board_or_disembark_now(drone_record* human, drone_record* vehicle);

// The engine's user object routine, installed at program start and at each flight start: a
// human drawn at the two finest levels of detail whose pose changed is posed now.
void articulate_because_visible(object_3d_instance* instance, int32_t level_of_detail);

} // namespace skarn
