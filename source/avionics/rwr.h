// source/avionics/rwr.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct gameplay_object;

// ---- The radar warning receiver -----------------------------------------------------------------
// Every avionics step the enemy emitters near the aircraft are listed, nearest first: the
// aircraft and vehicles with a radar class within two map sectors or locked on the player, and
// the AAA and SAM sites of the enemy sectors around it. The list drives the cockpit scope, the
// HUD overlay, the lock tones, the strongest threat and the HARM's self-protect mode.

// Radar classes and their letters.
enum : int32_t {
    radar_class_none = 0,
    radar_class_interceptor = 1,    // "I"
    radar_class_sam = 2,            // "S"
    radar_class_aaa = 3,            // "A"
};
// The class of the drone's shape, or of the shape given when there is no drone.
int32_t rwr_get_radar_class(const drone_record* drone, int32_t shape);
const char* rwr_radar_class_letter(int32_t radar_class);

struct rwr_threat {
    uint16_t kind;                  // 1 a drone (or formation member), 0 a ground site
    drone_record* drone;
    gameplay_object* site;          // an AAA or SAM site
    int32_t ring;                   // 0 locked on the player; else the sector distance 1 or 2
    char letter[4];                 // one letter and zeros: reads as a text
    int32_t azimuth;                // heading less the bearing to the emitter
    int32_t locked;
    int32_t range;                  // world units
};
// 51 emitters and the entry with neither drone nor site that ends the list.
constexpr int32_t rwr_threat_limit = 51;
extern rwr_threat threat_drone_list[rwr_threat_limit + 1];
extern int32_t number_of_rwr_threats;
// The locked AAA and SAM entries within 30 degrees of the nose, nearest first, ended by none.
extern rwr_threat* harm_threat[rwr_threat_limit + 1];
// The entry the HARM's self-protect mode chose: boxed on both displays, cleared every step.
extern rwr_threat* kill_this_drone;
extern int32_t strongest_threat_priority;       // 0-2
extern int32_t strongest_threat_type;           // 0 none, else the radar class
extern int32_t first_time_display_rwr;
extern int32_t play_lock_warning_tones;         // 1 the lock tones are on
// The lock tone the receiver started, 0 none.
extern int32_t rwr_lock_tone;

// The cockpit effects of the lock tones.
enum : int32_t {
    sound_missile_tone = 682,
    sound_aaa_lock_tone = 683,
    sound_interceptor_lock_tone = 684,
    sound_sam_lock_tone = 685,
};

void initialise_rwr();
void update_rwr_system();
// The cockpit scope in movable display 6, with the threat panel over it.
void display_rwr_threats();
// The emitters over the HUD, drawn in the HUD's window and colour that the HUD has set.
void display_hud_rwr_threats();
// Ctrl+M.
int32_t toggle_lock_warning_tones_on_off(int32_t key);

int32_t calc_threat_azimuth(const drone_record* drone, const gameplay_object* site);
// The larger of the x and y sector differences to the aircraft when both are at most n, else -1.
int32_t rwr_check_drone_grid_sector_range(const drone_record* drone, int32_t n);
int qsort_threats(const void* a, const void* b);

} // namespace skarn
