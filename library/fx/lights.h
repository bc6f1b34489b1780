// library/fx/lights.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "platform/device3d.h"

namespace skarn {

// ---- Light classes --------------------------------------------------------------------------------
// Shapes mark their lamps with light faces that name a class. Each lamp is drawn as two glowing
// squares of the lens texture (an outer glow and an inner core) added to its material buffer, and
// a one-pixel point of light collected for the frame and drawn in one batch after the object
// buffer. A flashing class blends back and forth between its two sets of colours and sizes on a
// timed cycle. Times are in visual-clock ticks (1/200 s), sizes full widths in world units.

struct light_class {
    int32_t last_frame;         // frame_counter when the current values were computed; -1 after set-up
    int32_t flashing;
    int32_t on;                 // 0 draws nothing of the class
    uint32_t core_colour[2];    // ARGB of the inner square, set 0 and set 1
    uint32_t glow_colour[2];    // of the outer square
    float core_size[2];
    float glow_size[2];
    float ramp_0_to_1;          // ticks to blend from set 0 to set 1
    float ramp_1_to_0;
    float hold_0;               // ticks set 0 is held
    float hold_1;
    float offset;               // added to the clock before the cycle position is taken
    float core_half_size;       // from the last computation
    float glow_half_size;
    vertex_record core_square[4];   // linked, texture corners fixed; the current colour
    vertex_record glow_square[4];
};

constexpr int32_t light_class_count = 256;
constexpr int32_t default_light_classes = 200;
constexpr int32_t max_light_points = 2000;

extern light_class m_light[light_class_count];
extern platform::tl_vertex light_point[max_light_points];
extern int32_t m_num_lights;

// Defines class index (0..255, others ignored): last frame -1, on, offset 0, not flashing.
void add_light_type(int32_t index, uint32_t core_colour_0, uint32_t core_colour_1, uint32_t glow_colour_0,
                    uint32_t glow_colour_1, float core_size_0, float core_size_1, float glow_size_0,
                    float glow_size_1, float hold_0, float ramp_0_to_1, float hold_1, float ramp_1_to_0);
// Overwrites the set-1 values and the timing of a class.
void add_secondary_info(int32_t index, uint32_t core_colour_1, uint32_t glow_colour_1, float core_size_1,
                        float glow_size_1, float hold_0, float ramp_0_to_1, float hold_1, float ramp_1_to_0);
// Reads "3ddata\lpoint.lst" (steady classes) and then "3ddata\flashes.lst" (their flashing
// sets); a file that cannot be opened is fatal.
void init_lights();

// Set by the landing-aid code.
void turn_light_class_on(int32_t index);
void turn_light_class_off(int32_t index);
// The class record, none outside 0..255.
light_class* get_light_pointer(int32_t index);

// Where a class stands in its cycle: blending from set phase (0 or 1) to the other by t; a
// class that does not flash, or whose cycle is 0 ticks long, shows set 0 (phase 0, t 0).
void calculate_t_and_phase(const light_class* light, float* t, int32_t* phase);

// Empties the frame's light points; at every frame start.
void reset_light_buffer();
// Appends a point (screen x and y, depth, ARGB); one beyond the 2,000th is dropped.
void add_light_point(float x, float y, float z, uint32_t colour);
// After the object buffer and the material buffers: the frame's points in one draw.
void flush_light_buffer();
// One lamp of a class at a vertex of the object being drawn (eye space scaled for the view,
// projected when its outcode is 0).
void draw_light(int32_t light_class_index, vertex_record* vertex);

} // namespace skarn
