// library/fx/wakes.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Ship wakes ----------------------------------------------------------------------------------
// Flat squares of foam on the sea surface, each growing from a start size to an end size and
// fading out over its life, turned to a heading and drawn with its own texture. The frame
// driver ages them once a simulation step and draws them once a frame while the configuration's
// wake flag is set.

struct wake_particle {
    int32_t x, y, z;            // centre; the square lies at sea level
    int32_t reserved_0;
    int32_t age;                // ticks
    int32_t in_use;             // 1 while alive
    int32_t lifetime;           // ticks
    int32_t texture;            // texture stash index
    int32_t heading;            // binary angle of the square's turn
    int32_t start_size;         // half-diagonal at age 0, world units
    int32_t reserved_1;         // stored, not read
    int32_t end_size;           // half-diagonal at the end of the life
    int32_t reserved_2;         // stored, not read
};
static_assert(sizeof(wake_particle) == 52);

constexpr int32_t max_wake_particles = 400;
extern wake_particle wake_p[max_wake_particles];
extern int32_t num_wake_ps;     // live particles

// Empties the pool and links its square.
void init_wakes();
// Takes the first free particle while fewer than 400 are alive; otherwise does nothing.
void create_water_wake(int32_t x, int32_t y, int32_t z, int32_t start_size, int32_t a, int32_t end_size, int32_t b,
                       int32_t lifetime, int32_t texture, int32_t heading);
// Ages every particle by the engine's last ticks, freeing those whose life is over.
void ProcessWakes();
// Draws every live particle at once, not through the object buffer.
void ScanWakes();
void UpdateSpares();
void DrawSpares();

// ---- The older per-ship wake model --------------------------------------------------------------
// A table of ten per-ship wake records; nothing extends it. The game empties it when a flight
// ends.

struct ship_wake_record {
    const void* ship;           // the game's record of the ship it follows
    int32_t points;             // points laid behind it
};
constexpr int32_t max_ship_wakes = 10;
extern ship_wake_record ship_wakes[max_ship_wakes];
extern int32_t ship_wake_count;     // records in use
void reset_wake();

} // namespace skarn
