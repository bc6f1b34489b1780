// library/fx/water.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Water impacts ----------------------------------------------------------------------------
// Something that explodes on or falls into the sea makes a base (ripples spreading over the
// surface and fading), a spout (a column that shoots up, widens and falls back) and a burst of
// splashes (droplet sprites that fall back; one that hits the water fast enough makes a small
// impact of its own). Positions and sizes in world units, speeds in world units a second;
// surface level is z = 0. Bases are drawn at once during the scan, spouts and splashes through
// the object buffer.

// Texture stash slot of the splash mist, -1 until the game textures are loaded; the ripples and
// the spout follow it in the stash.
extern int32_t splash_texture_index;

struct base {
    int32_t x, y, z;        // centre; the ripples are always drawn at surface level
    int32_t growth;         // half-size increase per second
    int32_t age;            // ticks since creation
    int32_t in_use;
    int32_t size;           // current half-size
    int32_t maximum;        // the base ends when its size reaches this
};

struct spout {
    int32_t x, y, z;        // the column stands at surface level
    int32_t rise;           // per second, slowed by gravity
    int32_t widening;       // radius increase per second
    int32_t height;
    int32_t radius;
    int32_t reserved;
    int32_t in_use;
};

struct splash {
    int32_t x, y, z;
    int32_t vx, vy, vz;
    int32_t size;           // half-width of the sprite
    int32_t reserved[2];
    int32_t cleared;        // 0 at creation
    int32_t in_use;
    int32_t growth;         // size increase per second, 1..200
};

constexpr int32_t max_bases = 100;
constexpr int32_t max_spouts = 100;
constexpr int32_t max_splashes = 800;
constexpr int32_t splashes_per_base = 25;

extern base bases[max_bases];
extern spout spouts[max_spouts];
extern splash splashes[max_splashes];
extern int32_t num_bases, num_spouts, num_splashes;

// Empties the pools and makes the drawing square. At every world start.
void init_splashes();

// A water impact at x, y: a base of growing ripples, 25 splashes thrown at vz (upwards) and
// scattered over spread, and a spout. growth sets the ripples' and the spout's speed, spread
// also the ripples' final half-size. 0 and nothing made when water effects are off or 100
// bases exist, else 1; vx and vy are not used.
int32_t create_water_base(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t growth,
                          int32_t spread);
// A spout rising at 1.4 x size and widening at 0.07 x size; nothing when 100 exist.
void create_water_spout(int32_t x, int32_t y, int32_t z, int32_t unused, int32_t size);
// Nothing when 800 exist.
void create_water_splash(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz);

// Once per simulation step by visual_delta_time: splashes, bases, then spouts.
void ProcessWateryStuff();
void UpdateSplashes();
void UpdateBases();
void UpdateSpouts();

// Once a frame: the bases drawn at once, the spouts and splashes in view filed.
void ScanWateryStuff();
void DrawBases();
void ScanSpouts();
void ScanSplashes();
// The object buffer's draws of a filed spout or splash.
void DrawSpout(int32_t index);
void DrawSplash(int32_t index);

// ---- Test hooks ---------------------------------------------------------------------------------

// The number of create_water_base calls so far, taken or refused.
int32_t water_base_requests();

} // namespace skarn
