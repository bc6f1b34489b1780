// source/weapons/blowup.cpp
#include "source/weapons/blowup.h"

#include <cstdio>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/fx/water.h"
#include "library/maths/random.h"
#include "source/calllog.h"
#include "source/sound/gamefx.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Rows of the random-sound table: 0 the explosions; 1 and 2 the bangs of the shapes' sound
// classes (4, and 1 to 3).
enum : int32_t {
    explosion_sound_row = 0,
    class_4_sound_row = 1,
    class_1_to_3_sound_row = 2,
};

// Puffs of the debris fragments and of the burning wrecks.
constexpr int32_t debris_puff_size = 1024;
constexpr int32_t wreck_puff_size = 512;

// A gun or anti-aircraft round on the water; any other burst on the water; a wreck in the water.
constexpr int32_t small_water_base_growth = 3000, small_water_base_spread = 768;
constexpr int32_t large_water_base_growth = 10000, large_water_base_spread = 12800;
constexpr int32_t wreck_water_base_growth = 20000, wreck_water_base_spread = 256000;

// Ground objects that show nothing when destroyed.
constexpr int32_t quiet_ground_shapes[] = {13, 19, 141, 144};

// Relies on the surface constants running without a gap from river to ocean; a new surface value
// placed between them would count as water everywhere in this file.
static bool is_water(int32_t surface)
{
    return surface >= surface_river && surface <= surface_ocean;
}

static bool is_ground(int32_t surface)
{
    return surface == surface_unknown || (surface >= surface_road && surface <= surface_taxiway);
}

// A header word of a shape, 0 for a shape the library lacks.
static int32_t shape_word(int32_t shape, int32_t word)
{
    const object_3d_header* h = find_3d_object_header(shape);
    // The 0 carries through to the callers: with no header the blast radius is 0, so
    // create_explosion_sound stays silent, and sound class 0 picks the explosions' row.
    return h ? header_word(h, word) : 0;
}

// The blow-ups are noted in the call log with where they happened: the flight traces read
// the kills from it.
static void note_at(const char* name, const vec3d* position)
{
    // Stays an empty string when there is no position, so the call is still logged. Three 32-bit
    // numbers with their signs and two spaces take at most 35 characters, well inside the buffer.
    char at[64] = "";
    if (position)
        std::snprintf(at, sizeof(at), "%d %d %d", position->x, position->y, position->z);
    note_call(name, at);
}

// Burning objects smoke, and four in ten also keep exploding.
static void create_wreck_smoke(const vec3d* position, int32_t size)
{
    int32_t type = skarn::rand() % 10 < 4 ? emitter_exploding : emitter_burning;
    create_smoke_emitter(position, nullptr, wreck_puff_size, type, size);
}

// ---- Craters -------------------------------------------------------------------------------------

void create_creative_cannon_crater(const vec3d* position, binary_angle heading)
{
    int32_t matrix[9];
    get_skew_only_transformation_matrix(heading, matrix);
    create_cannon_crater(position, matrix);
}

void create_creative_crater(int32_t size, const vec3d* position, binary_angle heading)
{
    // Tested before the surface lookup, so a point off the map never reaches it.
    if (!position_on_map(position->x, position->y))
        return;
    int32_t surface = get_surface_type(position->x, position->y);
    // Water comes before the size test, so a burst of size 0 on water still splashes instead of
    // leaving a cannon crater.
    if (is_water(surface)) {
        create_splash(position);
        return;
    }
    if (!is_ground(surface))
        return;
    // Size 0 is settled before the kind of ground. Otherwise the size is halved on plain ground
    // only: 500 gives a crater of 250 there and 500 on a road.
    if (size == 0)
        create_creative_cannon_crater(position, heading);
    else if (surface == surface_unknown)
        create_scalable_crater(position, size / 2, 0);
    else
        create_scalable_crater(position, size, 1);
}

void create_creative_air_explosion() {}

void create_creative_ground_explosion() {}

// ---- Debris and sound ------------------------------------------------------------------------------

void create_debris_explosion(const vec3d* position, int32_t size)
{
    if (!position_on_map(position->x, position->y))
        return;
    int32_t pieces = 6 + skarn::rand() % 4;
    for (int32_t i = 0; i < pieces; i++) {
        // From 102400 up to 127744 in steps of 256, drawn afresh for each fragment so that they
        // spread apart.
        int32_t speed = 102400 + (skarn::rand() % 100) * 256;
        // Tipped up to 50 degrees off the vertical, towards any side.
        int32_t roll = skarn::rand() % 100 - 50;
        int32_t pitch = skarn::rand() % 100 - 50;
        int32_t heading = skarn::rand() % 359;
        int32_t m[9];
        get_transformation_matrix(static_cast<binary_angle>(heading) * angle_per_degree,
                                  static_cast<binary_angle>(pitch) * angle_per_degree,
                                  static_cast<binary_angle>(roll) * angle_per_degree, m);
        // The third row of the matrix is the fragment's own up axis. Scaling it by the speed turns
        // the three angles into a velocity; with no roll or pitch the fragment would go straight
        // up.
        vec3d thrown = {q31_mul(m[6], speed), q31_mul(m[7], speed), q31_mul(m[8], speed)};
        create_smoke_emitter(position, &thrown, debris_puff_size, emitter_ballistic, size);
    }
}

// The size only decides whether there is a bang and is not passed on: sizes 1 and 5000 draw from
// the same row.
void create_explosion_sound(int32_t size, const vec3d* position)
{
    if (size == 0)
        return;
    play_random_sound(explosion_sound_row, position, nullptr);
}

// ---- A round's explosion -------------------------------------------------------------------------

void blow_up_weapon_object(weapon_round* round, int32_t skip, int32_t skip_effects, const vec3d* position)
{
    // The type indexes weapons_data below, so anything outside 1 to weapon_types - 1 must be
    // turned away here.
    if (skip || !round || round->type <= 0 || round->type >= weapon_types)
        return;
    vec3d point = position ? *position : vec3d{round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
    note_at("blow_up_weapon_object", &point);
    const weapon_record& w = weapons_data[round->type];
    // Widened to 64 bits before subtracting, so extreme heights cannot overflow. A burst exactly
    // at airburst_height already counts as an airburst.
    int64_t above = int64_t{point.z} - get_terrain_elevation(point.x, point.y);
    bool airburst = above >= airburst_height;
    // An airburst is never on water, even over the sea: it gets no water base, and its sound is
    // the explosion, not the water impact.
    bool on_water = !airburst && is_water(get_surface_type(point.x, point.y));
    bool small_round = w.category == weapon_category_aaa || w.category == weapon_category_gun ||
                       w.category == weapon_category_countermeasure;

    // 1. What is seen. A burst high above the ground leaves no crater below it.
    if (!skip_effects) {
        // Small rounds show something only on water; on land or in the air this function adds no
        // sight for them.
        if (small_round) {
            if (on_water)
                create_water_base(point.x, point.y, point.z, 0, 0, 0, small_water_base_growth,
                                  small_water_base_spread);
        } else if (airburst) {
            create_air_explosion(&point, w.blast_radius / 2, nullptr);
        } else {
            // On water this call makes the splash, and the water base below is added to it. The
            // radius is halved here and again on plain ground, so 1000 leaves a crater of 250
            // there and 500 on a road. The heading matters only when the half comes to 0, which
            // leaves a cannon crater.
            create_creative_crater(w.blast_radius / 2, &point, 0);
            if (on_water)
                create_water_base(point.x, point.y, point.z, 0, 0, 0, large_water_base_growth,
                                  large_water_base_spread);
            else
                create_debris_explosion(&point, w.blast_radius);
        }
    }
    // 2. What is heard.
    if (w.category == weapon_category_aaa || w.category == weapon_category_countermeasure)
        return;
    // Gun rounds do get this far. The water impact plays whatever the blast radius, while on land
    // a radius of 0 is silent.
    if (on_water)
        play_short_sound_effect(water_impact_sound, &point, nullptr);
    else
        create_explosion_sound(w.blast_radius, &point);
}

// ---- Destroyed and damaged objects ----------------------------------------------------------------

void blow_up_ground_object(ground_object_entry* entry, const vec3d* position)
{
    if (!entry || !position)
        return;
    // Logged before the quiet shapes are sorted out, so their destruction is still in the trace.
    // They then return before craterise_ground_object as well.
    note_at("blow_up_ground_object", position);
    int32_t shape = ground_object_shape(entry);
    for (int32_t quiet : quiet_ground_shapes)
        if (shape == quiet)
            return;
    // Both words are read from the shape as it stood on entry, ahead of craterise_ground_object,
    // so the sounds below go by the object that was hit.
    int32_t a = shape_word(shape, header_secondary_blast_radius);
    int32_t sound_class = shape_word(shape, header_sound_class);
    create_debris_explosion(position, a);
    create_wreck_smoke(position, a);
    if (shape == chimney_shape_index)
        remove_chimney(position);
    craterise_ground_object(entry);
    int32_t row = sound_class == 3   ? class_1_to_3_sound_row
                  : sound_class == 4 ? class_4_sound_row
                                     : explosion_sound_row;
    // Two sounds may play: one from the row just chosen, then one from the explosions' row unless
    // the secondary blast radius is 0.
    play_random_sound(row, position, nullptr);
    create_explosion_sound(a, position);
}

void blow_up_mobile_object(object_3d_instance* object, int32_t)
{
    if (!object)
        return;
    // With no world data there is no place to show or sound anything, but the kill is still
    // logged, without coordinates.
    if (!object->world) {
        note_at("blow_up_mobile_object", nullptr);
        return;
    }
    vec3d at = {object->world->x, object->world->y, object->world->z};
    note_at("blow_up_mobile_object", &at);
    // The carrier leaves after the log entry, so a trace can show it here although nothing is seen
    // or heard.
    if (object->shape == carrier_shape_index)
        return;
    int32_t a = shape_word(object->shape, header_secondary_blast_radius);
    int32_t sound_class = shape_word(object->shape, header_sound_class);
    int64_t above = int64_t{at.z} - get_terrain_elevation(at.x, at.y);
    // Strictly above: a wreck at exactly burning_in_the_air_height is handled as being on the
    // surface. All three branches go on to the sounds below.
    if (above > burning_in_the_air_height) {
        // A burning wreck in the air: a trail of fire.
        create_smoke_emitter(&at, nullptr, wreck_puff_size, emitter_moving_fire, a);
    } else if (is_water(get_surface_type(at.x, at.y))) {
        // The wreck ploughs in along its forward axis.
        int32_t speed = 25600 + skarn::rand() % 25600;
        // The second row of the matrix is the forward axis. The water is thrown the way the nose
        // points, at a random 25600 to 51199, not by the object's actual velocity.
        const int32_t* forward = object->world->matrix + 3;
        create_water_base(at.x, at.y, at.z, q31_mul(forward[0], speed), q31_mul(forward[1], speed),
                          q31_mul(forward[2], speed), wreck_water_base_growth, wreck_water_base_spread);
    } else {
        create_debris_explosion(&at, a);
        create_wreck_smoke(&at, a);
    }
    int32_t row = sound_class >= 1 && sound_class <= 3 ? class_1_to_3_sound_row : explosion_sound_row;
    play_random_sound(row, &at, nullptr);
    create_explosion_sound(a, &at);
}

// A quarter of the shape's radius sizes the bang of a hit that did not destroy.
static void partly_blow_up(const char* name, int32_t shape, const vec3d* position)
{
    note_at(name, position);
    if (shape == carrier_shape_index)
        return;
    int32_t radius = shape_word(shape, header_radius);
    // The quarter is cut to a whole number and only gates the sound: radii 0 to 3 give 0 and stay
    // silent, 4 and up are heard.
    create_explosion_sound(static_cast<int32_t>(radius * 0.25), position);
}

void partly_blow_up_ground_object(ground_object_entry* entry, const vec3d* position)
{
    if (!entry || !position)
        return;
    partly_blow_up("partly_blow_up_ground_object", ground_object_shape(entry), position);
}

void partly_blow_up_mobile_object(object_3d_instance* object, int32_t)
{
    // Unlike blow_up_mobile_object, an object without world data returns before anything is
    // logged.
    if (!object || !object->world)
        return;
    vec3d at = {object->world->x, object->world->y, object->world->z};
    partly_blow_up("partly_blow_up_mobile_object", object->shape, &at);
}

} // namespace skarn
