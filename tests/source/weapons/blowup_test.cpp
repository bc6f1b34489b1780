// tests/source/weapons/blowup_test.cpp
// What explosions and destroyed objects leave in the world over the fixture island: craters,
// splashes, water bases, debris, smoke, fireballs, shapes and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/fx/trails.h"
#include "library/fx/water.h"
#include "library/ltrunks/metfx.h"
#include "library/system/timer.h"
#include "library/maths/random.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"
#include "source/visual.h"
#include "source/weapons/blowup.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"
#include "tests/library/3dvisual/debris_fixture.h"
#include "tests/support/engine_frame.h"
#include "tools/datagen/features.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
using test_support::flat_x, test_support::flat_y, test_support::foot, test_support::sector;

namespace {

// A sector is 16 of these steps, so it spans 1 << 22 = 4,194,304 world units, and 8 steps reach
// its middle.
constexpr int32_t step = 1 << 18;   // a feature step: 1/16 sector

// Weapon types of the table by category.
constexpr int32_t gun = 21;         // 8 gun, blast radius 1,280
constexpr int32_t flak = 61;        // 2 anti-aircraft gun
constexpr int32_t flare = 7;        // 9 countermeasure
constexpr int32_t bomb = 30;        // 6 bomb, blast radius 30,720
constexpr int32_t sidewinder = 23;  // 3 air-to-air missile, blast radius 7,680

// Turns a sector number and a place within it, in steps, into a world coordinate. Steps may be
// fractional: 7.75 steps are 7.75 x 262,144 = 2,031,616 units past the sector's edge, cut to a
// whole unit by the cast.
int32_t world(int32_t sector_index, double steps)
{
    return sector_index * sector + static_cast<int32_t>(steps * step);
}

// The heights here are plain zeros, not read from the terrain. Cases that depend on height above
// the ground go through above() instead.
const vec3d sea = {20 * sector, 20 * sector, 0};
const vec3d flat = {flat_x, flat_y, 0};
const vec3d runway = {world(datagen::island_runway.sx, 7.75), world(datagen::island_runway.sy, 8), 0};
const vec3d lake = {world(datagen::island_lake.sx, 8), world(datagen::island_lake.sy, 8), 0};

// Everything an explosion can leave, counted after it.
struct shown {
    // A shape of -1 means that no crater was found. Where several records are in use the shape and
    // scale are those of the last one scanned, so a test that relies on them should check the
    // count too.
    int32_t long_craters = 0, long_shape = -1, long_scale = 0;
    int32_t short_craters = 0, short_shape = -1, short_heading = 0;
    int32_t bases = 0, base_growth = 0, base_maximum = 0;
    int32_t fireballs = 0, fireball_size = 0;
    // wreck_smoke counts both the burning and the exploding emitters, and burning is the part of
    // it that burns. The exploding ones are therefore wreck_smoke - burning.
    int32_t debris = 0, wreck_smoke = 0, burning = 0, moving_fire = 0, wreck_smoke_size = 0;
    int32_t sounds = 0, last_row = -1;  // random sounds played, and the row of the last
    int32_t short_sounds = 0, short_sound = -1;
};

// Fixture for the blow-up tests. A test calls start_at, sets off one explosion, then reads the
// engine's global buffers through what_is_shown. Those buffers and the sound counters outlive a
// call, so a case that skips start_at adds to what the one before it left.
struct blow_up : test_support::island_debris {
    void SetUp() override
    {
        island_debris::SetUp();
        initialise_weapon_data();
        visual_configuration.flags |= visual_splashes;
        // A fixed seed makes the random throws and choices the same on each run. Tests that need a
        // spread of outcomes seed again or repeat the call many times.
        skarn::srand(5);
    }

    // A fresh world, the eye beside the place (debris is made only near the eye).
    void start_at(const vec3d& place)
    {
        look_north_from(place.x, place.y - 2000 * foot, 100 * foot);
        visual_configuration.flags |= visual_splashes;
        initialise_craters();
        initialise_smoke();
        initialise_explosions();
        init_splashes();
        // The log and the sound counters are cleared last, so that nothing done while preparing
        // the world counts towards the case. The last row goes back to -1 and not 0, because row 0
        // is a real row, that of the explosion sound.
        clear_call_log();
        short_sound_effects_played = 0;
        last_short_sound_effect = -1;
        random_sounds_played = 0;
        last_random_sound_row = -1;
    }

    // Takes a snapshot by scanning the global buffers, and changes nothing. It can be called
    // repeatedly: the counts are of what is in the buffers now, while the sounds are running
    // totals since start_at.
    static shown what_is_shown()
    {
        shown s;
        for (const crater_record& c : long_life_crater_buffer)
            if (c.shape != -1) {
                s.long_craters++;
                s.long_shape = c.shape;
                s.long_scale = c.scale[0];
            }
        for (const crater_record& c : short_life_crater_buffer)
            if (c.shape != -1) {
                s.short_craters++;
                s.short_shape = c.shape;
                s.short_heading = c.heading;
            }
        // The number of bases is the engine's own counter, whereas growth and maximum come from
        // the records marked in use. A counter out of step with the records would show as a count
        // of one with a growth of 0, or the reverse.
        s.bases = num_bases;
        for (const base& b : bases)
            if (b.in_use == 1) {
                s.base_growth = b.growth;
                s.base_maximum = b.maximum;
            }
        for (const explosion_record& e : explosion_buffer)
            if (e.type != explosion_free) {
                s.fireballs++;
                s.fireball_size = e.size;
            }
        for (const smoke_emitter_record& e : smoke_emit_buffer) {
            // Adding a comparison adds 1 or 0, so each emitter type is counted without a branch.
            s.debris += e.type == emitter_ballistic;
            s.moving_fire += e.type == emitter_moving_fire;
            if (e.type == emitter_burning || e.type == emitter_exploding) {
                s.wreck_smoke++;
                s.burning += e.type == emitter_burning;
                s.wreck_smoke_size = e.burst_size;
            }
        }
        s.sounds = random_sounds_played;
        s.last_row = last_random_sound_row;
        s.short_sounds = short_sound_effects_played;
        s.short_sound = last_short_sound_effect;
        return s;
    }

    // Writes one word into the loaded header of the shape itself, not into a copy for one object.
    // Each object of that shape sees the change, and it stays for the later cases of a test until
    // it is written again.
    static void set_shape_word(int32_t shape, int32_t word, int32_t value)
    {
        set_header_word(find_3d_object_header(shape), word, value);
    }
};

// Gives the point that many feet over the terrain at p, ignoring p's own z. With 0 feet it lies
// exactly on the ground, which is how the hill case gets its height.
vec3d above(const vec3d& p, int32_t feet)
{
    return {p.x, p.y, get_terrain_elevation(p.x, p.y) + feet * foot};
}

} // namespace

// Checks the premises of the tables below. If the fixture island or the weapon table changes, this
// test fails first and shows that the cases, not the explosion code, have lost their footing.
TEST_F(blow_up, places_of_the_fixture_have_the_surfaces_the_table_needs)
{
    EXPECT_EQ(get_surface_type(sea.x, sea.y), surface_ocean);
    EXPECT_EQ(get_surface_type(flat.x, flat.y), surface_unknown);
    EXPECT_EQ(get_surface_type(runway.x, runway.y), surface_runway);
    EXPECT_EQ(get_surface_type(lake.x, lake.y), surface_lake);
    EXPECT_EQ(weapons_data[gun].category, weapon_category_gun);
    EXPECT_EQ(weapons_data[flak].category, weapon_category_aaa);
    EXPECT_EQ(weapons_data[flare].category, weapon_category_countermeasure);
    EXPECT_EQ(weapons_data[bomb].category, weapon_category_bomb);
    EXPECT_EQ(weapons_data[sidewinder].category, weapon_category_air_to_air);
}

// The explosions table: category x surface x height.
TEST_F(blow_up, a_rounds_explosion_leaves_what_its_category_surface_and_height_call_for)
{
    // The expected sizes are fractions of the table's blast radius, so they follow the table. A
    // bomb of 30,720 makes a crater of scale 7,680 on land and 15,360 on the runway, and an
    // airburst fireball of 15,360; the missile of 7,680 gives 1,920 and 3,840.
    const int32_t bomb_blast = weapons_data[bomb].blast_radius;
    const int32_t missile_blast = weapons_data[sidewinder].blast_radius;
    struct expected {
        int32_t long_shape, long_scale;     // -1: no long-life crater
        int32_t short_shape;                // -1: no short-life crater
        int32_t base_growth, base_maximum;  // 0: no water base
        int32_t fireball_size;              // 0: no fireball
        bool debris;
        int32_t explosion_sounds;           // play_random_sound row 0
        int32_t splash_sounds;              // effect 688
    };
    // The pairs matter more than the single rows. A bomb 99 feet up still counts as a ground hit
    // with crater and debris, while at 100 feet it leaves a fireball alone. Gun and flak raise the
    // same water base, but only the gun is heard to splash. The runway takes another crater shape
    // than open land, at twice the scale.
    struct {
        const char* what;
        int32_t type;
        vec3d point;
        expected e;
    } cases[] = {
        {"gun into the sea", gun, sea, {-1, 0, -1, 3000, 768, 0, false, 0, 1}},
        {"gun into the lake", gun, lake, {-1, 0, -1, 3000, 768, 0, false, 0, 1}},
        {"gun on flat land", gun, flat, {-1, 0, -1, 0, 0, 0, false, 1, 0}},
        {"flak into the sea", flak, sea, {-1, 0, -1, 3000, 768, 0, false, 0, 0}},
        {"flak burst at 2,000 ft", flak, above(flat, 2000), {-1, 0, -1, 0, 0, 0, false, 0, 0}},
        {"flare on flat land", flare, flat, {-1, 0, -1, 0, 0, 0, false, 0, 0}},
        {"bomb on flat land", bomb, flat, {small_crater_shape, bomb_blast / 4, -1, 0, 0, 0, true, 1, 0}},
        {"bomb on the runway", bomb, runway, {heave_crater_shape, bomb_blast / 2, -1, 0, 0, 0, true, 1, 0}},
        {"bomb 99 ft up over land", bomb, above(flat, 99),
         {small_crater_shape, bomb_blast / 4, -1, 0, 0, 0, true, 1, 0}},
        {"bomb into the sea", bomb, sea, {-1, 0, splash_crater_shape, 10000, 12800, 0, false, 0, 1}},
        {"bomb airburst at 100 ft", bomb, above(flat, 100), {-1, 0, -1, 0, 0, bomb_blast / 2, false, 1, 0}},
        {"missile at 20,000 ft over the sea", sidewinder, above(sea, 20000),
         {-1, 0, -1, 0, 0, missile_blast / 2, false, 1, 0}},
        {"missile into the hill", sidewinder, above({33 * sector, 31 * sector, 0}, 0),
         {small_crater_shape, missile_blast / 4, -1, 0, 0, 0, true, 1, 0}},
    };
    for (auto c : cases) {
        // The eye moves to each case's own place. Were it left behind, a case that expects no
        // debris could pass merely because the burst was too far away.
        start_at(c.point);
        weapon_round round{};
        round.type = c.type;
        round.viewpoint.x = c.point.x;
        round.viewpoint.y = c.point.y;
        round.viewpoint.z = c.point.z;
        // With no point given, the burst happens at the round's own viewpoint, which is why all
        // three coordinates are filled in above.
        blow_up_weapon_object(&round, 0, 0, nullptr);
        shown s = what_is_shown();
        const expected& e = c.e;
        EXPECT_EQ(s.long_craters, e.long_shape == -1 ? 0 : 1) << c.what;
        EXPECT_EQ(s.long_shape, e.long_shape) << c.what;
        EXPECT_EQ(s.long_scale, e.long_scale) << c.what;
        EXPECT_EQ(s.short_shape, e.short_shape) << c.what;
        EXPECT_EQ(s.bases, e.base_growth ? 1 : 0) << c.what;
        EXPECT_EQ(s.base_growth, e.base_growth) << c.what;
        EXPECT_EQ(s.base_maximum, e.base_maximum) << c.what;
        EXPECT_EQ(s.fireballs, e.fireball_size ? 1 : 0) << c.what;
        EXPECT_EQ(s.fireball_size, e.fireball_size) << c.what;
        // The number of pieces is random, so only its range of six to nine can be checked here.
        // The debris test further down checks that each number in it occurs.
        if (e.debris) {
            EXPECT_GE(s.debris, 6) << c.what;
            EXPECT_LE(s.debris, 9) << c.what;
        } else {
            EXPECT_EQ(s.debris, 0) << c.what;
        }
        // Wreck smoke and moving fire belong to destroyed objects; a round's burst must start
        // neither, whatever it hits.
        EXPECT_EQ(s.wreck_smoke + s.moving_fire, 0) << c.what;
        EXPECT_EQ(s.sounds, e.explosion_sounds) << c.what;
        EXPECT_EQ(s.last_row, e.explosion_sounds ? 0 : -1) << c.what;
        EXPECT_EQ(s.short_sounds, e.splash_sounds) << c.what;
        if (e.splash_sounds) {
            EXPECT_EQ(s.short_sound, water_impact_sound) << c.what;
        }
    }
}

TEST_F(blow_up, a_round_bursts_at_the_given_point_and_skip_and_skip_effects_hold_back_what_they_say)
{
    weapon_round round{};
    round.type = bomb;
    // The round itself lies at sea while the point passed below is on land. If the round's own
    // place were used, a water base would appear instead of a land crater.
    round.viewpoint = {sea.x, sea.y, 0, {}};
    // The point given wins over the round's own place.
    start_at(flat);
    blow_up_weapon_object(&round, 0, 0, &flat);
    shown s = what_is_shown();
    EXPECT_EQ(s.long_shape, small_crater_shape);
    EXPECT_EQ(s.bases, 0);
    // Record 0 is the new crater because start_at emptied the buffer just before.
    EXPECT_EQ(long_life_crater_buffer[0].x, flat.x);
    // skip: nothing at all.
    start_at(flat);
    blow_up_weapon_object(&round, 1, 0, &flat);
    s = what_is_shown();
    EXPECT_EQ(s.long_craters + s.debris + s.fireballs, 0);
    EXPECT_EQ(s.sounds, 0);
    EXPECT_EQ(call_log_count(), 0);
    // skip_effects: the sound alone.
    start_at(flat);
    blow_up_weapon_object(&round, 0, 1, &flat);
    s = what_is_shown();
    EXPECT_EQ(s.long_craters + s.debris + s.fireballs + s.bases, 0);
    EXPECT_EQ(s.sounds, 1);
    EXPECT_EQ(s.last_row, 0);
    // No round, a free slot, a type outside the table: nothing.
    start_at(flat);
    blow_up_weapon_object(nullptr, 0, 0, &flat);
    round.type = 0;
    blow_up_weapon_object(&round, 0, 0, &flat);
    // weapon_types is the lowest number past the end of the table, so this tests the upper bound
    // exactly; the 0 above tests the lower one.
    round.type = weapon_types;
    blow_up_weapon_object(&round, 0, 0, &flat);
    s = what_is_shown();
    EXPECT_EQ(s.long_craters + s.debris + s.fireballs, 0);
    EXPECT_EQ(call_log_count(), 0);
    // Off the map: no mark, no debris, no fireball, and no crash.
    for (vec3d off : {vec3d{-1, flat.y, 0}, vec3d{0x10000000, 0x10000000, 0}, vec3d{-0x7FFFFFFF, 0x7FFFFFFF, 0},
                      vec3d{0x7FFFFFFF, -0x7FFFFFFF - 1, 0x7FFFFFFF}}) {
        // The points range from one unit beyond the western edge, through 64 sectors (0x10000000 /
        // 4,194,304), to the limits of a 32-bit integer, where a careless difference or index
        // would overflow. The eye stays at the flat place throughout.
        start_at(flat);
        round.type = bomb;
        blow_up_weapon_object(&round, 0, 0, &off);
        s = what_is_shown();
        // Sounds are left out of this sum, so the test does not settle whether a burst off the map
        // is heard.
        EXPECT_EQ(s.long_craters + s.short_craters + s.debris + s.fireballs + s.bases, 0) << off.x;
    }
}

TEST_F(blow_up, creative_craters_follow_the_surface_and_size)
{
    // Binary angles divide the full circle into 2^32 parts, so 0x40000000 is a quarter turn.
    const binary_angle quarter = 0x40000000u;
    // Open ground halves the size for the scale, 1000 to 500, while runway and road take it whole.
    // This agrees with the rounds' table if a bomb passes half its blast radius: 15,360 becomes
    // 7,680 on land and stays 15,360 on the runway. Size 0 leaves a short-life cannon mark on
    // land, and water gives the splash shape at either size.
    struct {
        const char* what;
        vec3d point;
        int32_t size;
        int32_t long_shape, long_scale, short_shape;
    } cases[] = {
        {"plain ground", flat, 1000, small_crater_shape, 500, -1},
        {"runway", runway, 1000, heave_crater_shape, 1000, -1},
        {"road", {world(datagen::island_road.sx, 9), world(datagen::island_road.sy, 7.5), 0}, 1000,
         heave_crater_shape, 1000, -1},
        {"lake", lake, 1000, -1, 0, splash_crater_shape},
        {"sea, no size", sea, 0, -1, 0, splash_crater_shape},
        {"plain ground, no size", flat, 0, -1, 0, cannon_crater_shape},
        {"runway, no size", runway, 0, -1, 0, cannon_crater_shape},
        {"off the map", {-5, flat.y, 0}, 1000, -1, 0, -1},
    };
    for (auto c : cases) {
        start_at(flat);
        create_creative_crater(c.size, &c.point, quarter);
        shown s = what_is_shown();
        EXPECT_EQ(s.long_shape, c.long_shape) << c.what;
        EXPECT_EQ(s.long_scale, c.long_scale) << c.what;
        EXPECT_EQ(s.short_shape, c.short_shape) << c.what;
        EXPECT_EQ(s.long_craters + s.short_craters, c.long_shape == -1 && c.short_shape == -1 ? 0 : 1) << c.what;
        // The heading is read as unsigned, so that angles of half a turn and more would not turn
        // negative. The tolerance of 1 << 20 is 1/4096 of a circle, about 0.09 degrees.
        if (c.short_shape == cannon_crater_shape) {
            EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(s.short_heading)), double(quarter), 1 << 20)
                << c.what;
        }
        // The crater must lie at the terrain's height at its point, not at the z that was passed
        // in.
        if (c.long_shape != -1) {
            EXPECT_EQ(long_life_crater_buffer[0].z, get_terrain_elevation(c.point.x, c.point.y)) << c.what;
        }
    }
}

TEST_F(blow_up, debris_is_thrown_upward_within_fifty_degrees_a_side_at_its_speeds)
{
    std::vector<int32_t> counts;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        start_at(flat);
        // The seed is set after start_at, so that whatever the initialisers may draw cannot shift
        // the sequence. Each seed then gives one repeatable explosion.
        skarn::srand(seed);
        create_debris_explosion(&flat, 7000);
        int32_t n = 0;
        for (const smoke_emitter_record& e : smoke_emit_buffer) {
            if (e.type != emitter_ballistic)
                continue;
            n++;
            EXPECT_EQ(e.x, flat.x);
            EXPECT_EQ(e.puff_size, 1024);
            EXPECT_EQ(e.burst_size, 7000);
            // The squares are taken in double because 102,400 squared is about 10.5 thousand
            // million, far beyond a 32-bit integer.
            double v = std::sqrt(double(e.vx) * e.vx + double(e.vy) * e.vy + double(e.vz) * e.vz);
            EXPECT_GE(v, 102400 - 2);
            // The speed is 102,400 plus up to 99 steps of 256, so at most 127,744. The 2 on either
            // side allows for rounding when the throw is split into whole-number components.
            EXPECT_LE(v, 102400 + 99 * 256 + 2);
            // Roll and pitch of at most 50 degrees each: the throw is never flatter than the
            // tilt of both together.
            double tilt = std::acos(std::cos(50 * M_PI / 180) * std::cos(50 * M_PI / 180));
            // cos 50 squared is about 0.413, so the steepest joint tilt is some 65.6 degrees from
            // the vertical. A piece thrown at 102,400 must therefore rise at no less than about
            // 42,300.
            EXPECT_GE(e.vz / v, std::cos(tilt) - 1e-6);
        }
        counts.push_back(n);
        EXPECT_GE(n, 6);
        EXPECT_LE(n, 9);
    }
    // Every count of six to nine comes up.
    for (int32_t n = 6; n <= 9; n++)
        EXPECT_NE(std::count(counts.begin(), counts.end(), n), 0) << n;
    start_at(flat);
    vec3d off = {flat.x, 0x10000000, 0};
    create_debris_explosion(&off, 7000);
    EXPECT_EQ(what_is_shown().debris, 0);
}

TEST_F(blow_up, explosion_sound_is_row_zero_and_none_for_size_zero)
{
    start_at(flat);
    // Size 0 is silent and 1 is already enough for the sound, so the border lies exactly between
    // them.
    create_explosion_sound(0, &flat);
    EXPECT_EQ(random_sounds_played, 0);
    create_explosion_sound(1, &flat);
    EXPECT_EQ(random_sounds_played, 1);
    EXPECT_EQ(last_random_sound_row, 0);
}

TEST_F(blow_up, a_destroyed_tank_entry_takes_its_destroyed_shape_with_debris_smoke_and_its_sounds)
{
    // The box made a tank: a destroyed shape, a secondary blast and the vehicles' sound class.
    const int32_t tank = datagen::box_shape, wreck = datagen::chimney_destroyed_shape;
    // The three words steer the whole outcome: which shape the entry turns into, the size of the
    // wreck's smoke and whether there is an explosion sound, and which row the first bang comes
    // from.
    set_shape_word(tank, header_destroyed_shape, wreck);
    set_shape_word(tank, header_secondary_blast_radius, 6000);
    set_shape_word(tank, header_sound_class, 3);
    start_at(flat);
    ground_object_entry entry{};
    set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(tank));
    // The entry is changed in place: its shape field holds the wreck's shape afterwards.
    blow_up_ground_object(&entry, &flat);
    EXPECT_EQ(ground_object_shape(&entry), wreck);
    shown s = what_is_shown();
    EXPECT_GE(s.debris, 6);
    EXPECT_EQ(s.wreck_smoke, 1);
    EXPECT_EQ(s.wreck_smoke_size, 6000);
    // Two sounds are heard: first the row of the sound class, then the explosion, which comes from
    // the secondary blast. That the last row is 0 fixes the order, since class 3 plays row 2.
    EXPECT_EQ(s.sounds, 2);
    EXPECT_EQ(s.last_row, 0);
    EXPECT_EQ(s.long_craters + s.short_craters + s.bases + s.fireballs, 0);

    // Four in ten wrecks keep exploding, the others burn.
    int32_t burning = 0, exploding = 0;
    for (int i = 0; i < 400; i++) {
        // The emitters are emptied each time so that exactly one wreck's smoke is found, and the
        // tank's shape is put back because the previous round turned the entry into a wreck.
        initialise_smoke();
        set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(tank));
        blow_up_ground_object(&entry, &flat);
        s = what_is_shown();
        burning += s.burning;
        exploding += s.wreck_smoke - s.burning;
    }
    EXPECT_EQ(burning + exploding, 400);
    // The tolerance accepts 128 to 192 exploding wrecks out of 400. The spread expected from
    // chance is about 10 wrecks, so the margin is more than three times that.
    EXPECT_NEAR(exploding / 400.0, 0.4, 0.08);

    // A shape without a destroyed shape is gone.
    set_shape_word(tank, header_destroyed_shape, -1);
    set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(tank));
    blow_up_ground_object(&entry, &flat);
    // Shape 0 marks an emptied entry.
    EXPECT_EQ(ground_object_shape(&entry), 0);
}

TEST_F(blow_up, the_sound_class_chooses_the_row_of_the_bang)
{
    // Without a secondary blast there is no explosion sound: the class's row alone is heard.
    const int32_t shape = datagen::box_shape;
    set_shape_word(shape, header_secondary_blast_radius, 0);
    // The same class can sound different on the ground and as a mobile object: classes 1 and 2
    // play row 0 from a ground entry but row 2 from a mobile one, and class 4 plays 1 and 0.
    // Classes 0 and 5, on either side of the special ones, fall back to row 0.
    struct {
        int32_t sound_class, ground_row, mobile_row;
    } cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 2}, {3, 2, 2}, {4, 1, 0}, {5, 0, 0}};
    for (auto c : cases) {
        set_shape_word(shape, header_sound_class, c.sound_class);
        start_at(flat);
        ground_object_entry entry{};
        set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(shape));
        blow_up_ground_object(&entry, &flat);
        EXPECT_EQ(random_sounds_played, 1) << c.sound_class;
        EXPECT_EQ(last_random_sound_row, c.ground_row) << c.sound_class;
        viewpoint place = {flat.x, flat.y, 0, {}};
        object_3d_instance object{};
        object.world = &place;
        object.shape = static_cast<uint16_t>(shape);
        blow_up_mobile_object(&object, 0);
        // The count is 2 because the counters run on from the ground object's bang; there is no
        // start_at between the two calls.
        EXPECT_EQ(random_sounds_played, 2) << c.sound_class;
        EXPECT_EQ(last_random_sound_row, c.mobile_row) << c.sound_class;
    }
}

TEST_F(blow_up, the_chimney_goes_out_and_the_quiet_shapes_show_nothing)
{
    start_at(flat);
    // This must come after start_at, which empties the smoke emitters.
    add_chimney_smoke_emitters();
    auto chimneys = [] {
        int32_t n = 0;
        for (const smoke_emitter_record& e : smoke_emit_buffer)
            n += e.type == emitter_chimney;
        return n;
    };
    ASSERT_EQ(chimneys(), 1);
    // The chimney is taken by its position in the fixture's table, and the assertion below stops
    // the test if that order changes.
    const datagen::ground_object& c = datagen::island_ground_objects[3];
    ASSERT_EQ(c.shape, chimney_shape_index);
    ground_object_list list = get_static_sector_list(c.sx, c.sy);
    ground_object_entry* entry = nullptr;
    for (int32_t i = 0; i < list.count; i++)
        if (ground_object_shape(&list.entries[i]) == chimney_shape_index)
            entry = &list.entries[i];
    ASSERT_NE(entry, nullptr);
    // The entry belongs to its sector's list, so its world position needs the sector numbers as
    // well.
    vec3d at = ground_object_position(entry, c.sx, c.sy);
    blow_up_ground_object(entry, &at);
    EXPECT_EQ(chimneys(), 0);
    EXPECT_EQ(ground_object_shape(entry), datagen::chimney_destroyed_shape);

    // These shapes ignore the blow-up altogether: the entry keeps its shape and there is no
    // debris, wreck smoke or sound.
    for (int32_t quiet : {13, 19, 141, 144}) {
        start_at(flat);
        ground_object_entry e{};
        set_ground_object_field(&e, ground_object_shape_field, static_cast<uint16_t>(quiet));
        blow_up_ground_object(&e, &flat);
        shown s = what_is_shown();
        EXPECT_EQ(ground_object_shape(&e), quiet);
        EXPECT_EQ(s.debris + s.wreck_smoke, 0) << quiet;
        EXPECT_EQ(s.sounds, 0) << quiet;
    }
}

TEST_F(blow_up, a_destroyed_mobile_object_burns_in_the_air_ploughs_into_water_or_wrecks_on_land)
{
    const int32_t jet = datagen::box_shape;
    // A secondary blast above 0 adds the explosion sound after the class's own row. That is why
    // the jet's cases expect two sounds and end on row 0.
    set_shape_word(jet, header_secondary_blast_radius, 9000);
    set_shape_word(jet, header_sound_class, 1);
    // Height decides first: 21 feet over land still burns in the air, 20 feet is a wreck on the
    // ground. Near the surface, water gives a base without debris or smoke, and land or runway
    // gives both. The carrier shows and sounds nothing at either height, though its call is still
    // logged.
    struct {
        const char* what;
        int32_t shape;
        vec3d at;
        int32_t moving_fire, bases, wreck_smoke;
        bool debris;
        int32_t sounds;     // the class's row, then the explosion
    } cases[] = {
        {"21 ft over land", jet, above(flat, 21), 1, 0, 0, false, 2},
        {"20 ft over land", jet, above(flat, 20), 0, 0, 1, true, 2},
        {"on the sea", jet, sea, 0, 1, 0, false, 2},
        {"on the runway", jet, runway, 0, 0, 1, true, 2},
        {"the carrier", carrier_shape_index, sea, 0, 0, 0, false, 0},
        {"the carrier aloft", carrier_shape_index, above(flat, 500), 0, 0, 0, false, 0},
    };
    for (auto& c : cases) {
        // Besides the buffers this clears the call log, so that entry 0 read at the end of the
        // loop belongs to this case.
        start_at(c.at);
        viewpoint place = {c.at.x, c.at.y, c.at.z, {}};
        get_transformation_matrix(0x20000000u, 0, 0, place.matrix);
        object_3d_instance object{};
        object.world = &place;
        object.shape = static_cast<uint16_t>(c.shape);
        blow_up_mobile_object(&object, 0);
        shown s = what_is_shown();
        EXPECT_EQ(s.moving_fire, c.moving_fire) << c.what;
        EXPECT_EQ(s.bases, c.bases) << c.what;
        EXPECT_EQ(s.wreck_smoke, c.wreck_smoke) << c.what;
        EXPECT_EQ(s.debris != 0, c.debris) << c.what;
        EXPECT_EQ(s.sounds, c.sounds) << c.what;
        EXPECT_EQ(s.last_row, c.sounds ? 0 : -1) << c.what;
        EXPECT_EQ(s.long_craters + s.short_craters + s.fireballs, 0) << c.what;
        if (c.bases) {
            EXPECT_EQ(s.base_growth, 20000) << c.what;
            EXPECT_EQ(s.base_maximum, 256000) << c.what;
        }
        if (c.moving_fire) {
            // Emitter 0 is the fire, as the buffer was emptied and this case starts no other
            // emitter. It must begin at the object's own height, not on the ground, and its burst
            // size is the secondary blast radius set above.
            const smoke_emitter_record& e = smoke_emit_buffer[0];
            EXPECT_EQ(e.z, c.at.z) << c.what;
            EXPECT_EQ(e.puff_size, 512) << c.what;
            EXPECT_EQ(e.burst_size, 9000) << c.what;
        }
        // The flight's traces read the blow-ups from the call log.
        EXPECT_EQ(std::string(call_log_entry(0)), "blow_up_mobile_object " + std::to_string(c.at.x) + " " +
                                                      std::to_string(c.at.y) + " " + std::to_string(c.at.z))
            << c.what;
    }
    // A water impact is thrown along the wreck's forward axis: pitched up 30 degrees, its
    // splashes leave upward at half the throw of 25,600 to 51,199.
    start_at(sea);
    viewpoint place = {sea.x, sea.y, 0, {}};
    // The sine of 30 degrees is 0.5, so a throw of 25,600 gives an upward speed of 12,800. The 2
    // in the checks below allows for rounding in the matrix.
    get_transformation_matrix(0, 30 * angle_per_degree, 0, place.matrix);
    object_3d_instance object{};
    object.world = &place;
    object.shape = static_cast<uint16_t>(jet);
    blow_up_mobile_object(&object, 0);
    // Stops the test before splashes[0] is read if the impact made no splash.
    ASSERT_GT(num_splashes, 0);
    EXPECT_GE(splashes[0].vz, 12800 - 2);
    EXPECT_LT(splashes[0].vz, 25600 + 2);
    // None, or an instance without a place: nothing to see or hear, though the call is noted.
    start_at(flat);
    blow_up_mobile_object(nullptr, 0);
    object.world = nullptr;
    blow_up_mobile_object(&object, 0);
    shown s = what_is_shown();
    EXPECT_EQ(s.debris + s.wreck_smoke + s.moving_fire + s.bases + s.sounds, 0);
    // The two calls together leave a single entry, and nothing follows the name in it because
    // there was no place to print.
    ASSERT_EQ(call_log_count(), 1);
    EXPECT_STREQ(call_log_entry(0), "blow_up_mobile_object ");
}

TEST_F(blow_up, a_partial_blow_up_bangs_by_a_quarter_of_the_radius)
{
    const int32_t shape = datagen::box_shape;
    // The radius is divided as a whole number: 3 / 4 is 0 and silent, 4 / 4 is 1 and heard. The
    // carrier stays silent even with a radius of 5000.
    struct {
        int32_t shape, radius;
        size_t sounds;
    } cases[] = {{shape, 3, 0}, {shape, 4, 1}, {shape, 5000, 1}, {carrier_shape_index, 5000, 0}};
    for (auto c : cases) {
        set_shape_word(c.shape, header_radius, c.radius);
        start_at(flat);
        viewpoint place = {flat.x, flat.y, 0, {}};
        object_3d_instance object{};
        object.world = &place;
        object.shape = static_cast<uint16_t>(c.shape);
        partly_blow_up_mobile_object(&object, 0);
        ground_object_entry entry{};
        set_ground_object_field(&entry, ground_object_shape_field, static_cast<uint16_t>(c.shape));
        partly_blow_up_ground_object(&entry, &flat);
        shown s = what_is_shown();
        // The expected count is doubled because each case goes through both the mobile and the
        // ground function before the sounds are read.
        EXPECT_EQ(s.sounds, 2 * c.sounds) << c.shape << " " << c.radius;
        EXPECT_EQ(s.last_row, c.sounds ? 0 : -1);
        EXPECT_EQ(s.debris + s.wreck_smoke + s.long_craters, 0);
        // Unlike a full blow-up, a partial one must leave the entry's shape alone.
        EXPECT_EQ(ground_object_shape(&entry), c.shape);
    }
}

// ---- Headless frames, for a person to look at ------------------------------------------------------

namespace {

constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;
// The time step is given as a fraction of 0x7FFFFFFF, here 42,949,672 for one fiftieth.
constexpr int32_t fiftieth = 0x7FFFFFFF / 50;

// Fixture for the drawn frames. The tests draw the same view with and without one effect and count
// the pixels that differ, so nothing else may change between two compared draws. The PNG files are
// for a person; the checks rest on the counts and on the buffers.
struct blow_up_picture : blow_up {
    void SetUp() override
    {
        blow_up::SetUp();
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
    }

    // The eye at the place, facing north, pitched by the degrees.
    void look_from(int32_t x, int32_t y, int32_t z, int32_t pitch_degrees)
    {
        // start_at sets the eye 2000 feet south of the place it is given, so the place is moved
        // 2000 feet north to bring the eye back to y.
        start_at({x, y + 2000 * foot, z});
        // The eye set by start_at is replaced, as the pictures need their own height and pitch.
        // The viewpoint is initialised again only once the new matrix is in place.
        eye = {x, y, z, {}};
        get_transformation_matrix(0, static_cast<binary_angle>(pitch_degrees) * angle_per_degree, 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
    }

    std::vector<uint16_t> draw(const std::function<void()>& before_each = {})
    {
        // Each frame starts from the default configuration with the effect flags added, so all
        // frames of a test are drawn with the same settings, whatever start_at or the test has
        // set.
        visual_configuration_record config = default_visual_config;
        config.flags |= visual_splashes | visual_afterburner | visual_missile_trails | visual_smoke;
        set_3d_visual_configuration(&config);
        return test_support::draw_engine_frame(&eye, clear_colour, width, height, before_each);
    }

    // Where a world point lands on the screen; false behind the eye.
    bool screen_of(const vec3d& p, double* sx, double* sy) const
    {
        // The point is taken relative to the eye, and in double, so that the differences of large
        // world coordinates cannot overflow.
        double w[3] = {double(p.x) - eye.x, double(p.y) - eye.y, double(p.z) - eye.z};
        return test_support::project_direction(eye.matrix, w, view_fov_scaler, width, height, sx, sy);
    }

    // A round of the type bursts at the point; the world then runs for some fiftieths.
    shown burst_and_run(int32_t type, const vec3d& point, int32_t steps)
    {
        // The round carries only its type; its own place stays zero, and the burst is put where
        // the point says.
        weapon_round round{};
        round.type = type;
        blow_up_weapon_object(&round, 0, 0, &point);
        for (int32_t i = 0; i < steps; i++)
            update_3d_visual(fiftieth);
        return what_is_shown();
    }

    // Pixels that differ between two frames, within a square about a screen point (all of the
    // frame for a half-side of 0).
    static int32_t changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, double cx = 0,
                           double cy = 0, int32_t half = 0)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++) {
                // A half-side of 0 switches the window off. With 40 the window is a square about
                // 80 pixels wide around the screen point.
                if (half && (std::abs(x - cx) > half || std::abs(y - cy) > half))
                    continue;
                n += a[y * width + x] != b[y * width + x];
            }
        return n;
    }
};

} // namespace

TEST_F(blow_up_picture, an_airburst_shows_a_fireball_in_the_sky_and_nothing_on_the_ground)
{
    // A surface-to-air missile bursts 300 feet up, 1,000 feet ahead of an eye 50 feet up.
    const int32_t sam = 75;
    ASSERT_EQ(weapons_data[sam].category, weapon_category_sam);
    // The eye is 1,000 feet south of the burst and 250 feet below it, so the burst stands about 14
    // degrees up. With the view pitched up 8 degrees it appears a little above the middle.
    look_from(flat_x, flat_y - 1500 * foot, 50 * foot, 8);
    vec3d burst = {flat_x, flat_y - 500 * foot, 300 * foot};
    shown s = burst_and_run(sam, burst, 4);
    ASSERT_EQ(s.fireballs, 1);
    EXPECT_EQ(s.long_craters + s.short_craters + s.debris, 0);
    std::vector<uint16_t> with = draw();
    test_support::save_frame_png(with, width, height, "blowup_airburst");
    EXPECT_EQ(filed(object_explosion), 1);
    // Only the fireball is removed, so any difference between the two frames is due to it.
    initialise_explosions();
    std::vector<uint16_t> without = draw();
    double cx, cy;
    ASSERT_TRUE(screen_of(burst, &cx, &cy));
    // The fireball's square is 2 x 12,800 units across at 1,000 feet: about 30 pixels.
    int32_t near = changed(with, without, cx, cy, 40);
    EXPECT_GT(near, 200);
    // The whole frame must differ in exactly as many pixels as the square does: the burst has
    // changed nothing outside it.
    EXPECT_EQ(changed(with, without), near);
}

TEST_F(blow_up_picture, a_bomb_on_the_island_leaves_a_crater_and_throws_burning_debris)
{
    look_from(flat_x, flat_y - 160 * foot, 25 * foot, 6);
    vec3d impact = {flat_x, flat_y, 0};
    shown s = burst_and_run(bomb, impact, 12);
    ASSERT_EQ(s.long_shape, small_crater_shape);
    ASSERT_GE(s.debris, 6);
    std::vector<uint16_t> with = draw();
    test_support::save_frame_png(with, width, height, "blowup_bomb_on_the_island");
    EXPECT_EQ(filed(object_crater), 1);
    // A bomb throws nine pieces at most, so more than 20 smoke objects means that the picture
    // holds more than the pieces themselves.
    EXPECT_GT(filed(object_smoke), 20);
    // The debris hides the crater: it is looked at alone as well.
    initialise_smoke();
    std::vector<uint16_t> crater = draw();
    test_support::save_frame_png(crater, width, height, "blowup_bomb_crater");
    // The three frames peel the scene apart: all of it, then the crater without the smoke, then
    // bare ground. Each pair differs by one effect only.
    initialise_craters();
    std::vector<uint16_t> without = draw();
    double cx, cy;
    ASSERT_TRUE(screen_of(impact, &cx, &cy));
    EXPECT_GT(changed(crater, without, cx, cy, 40), 100) << "the crater";
    // The crater's marks must all lie within 40 pixels of the impact point on the screen.
    EXPECT_EQ(changed(crater, without, cx, cy, 40), changed(crater, without));
    EXPECT_GT(changed(with, crater), 5000) << "the debris";
}

TEST_F(blow_up_picture, a_missiles_flame_and_a_sams_smoke_trail_show_against_the_sky)
{
    look_from(flat_x, flat_y - 300 * foot, 200 * foot, 12);
    // A surface-to-air missile comes in from the distance on the left, climbing, and passes 80
    // feet ahead of the eye, its motor burning for 1.2 seconds: the flame and the trail are the
    // rounds' own.
    const int32_t sam = 73;
    ASSERT_EQ(weapons_data[sam].category, weapon_category_sam);
    game_visual_config.flags |= visual_missile_trails;
    frame_time = 0.02;
    // A value of 2 gives two sub-steps to a frame, so quick_frame 0 is the first and 1 the last.
    acceleration = 2;   // the flame is made on a frame's last sub-step only
    weapon_round round{};
    round.type = sam;
    // A trail of -1 means that the round has none yet. The check after the loop that it has
    // changed shows that the calls started one.
    round.trail = -1;
    const int32_t points = 60;
    for (int32_t k = 0; k < points; k++) {
        game_clock_time = 1000 + 4 * k;
        // t runs from 0 to exactly 1, as the last k is 59 and the divisor is 59.
        double t = double(k) / (points - 1);
        // Relative to the eye, the flight goes from 300 feet left, 500 ahead and 150 below to 10
        // feet right, 80 ahead and 25 above. The climb follows 2t - t², so it is steep at first
        // and levels out at the end.
        round.viewpoint.x = eye.x + static_cast<int32_t>((-300 + 310 * t) * foot);
        round.viewpoint.y = eye.y + static_cast<int32_t>((500 - 420 * t) * foot);
        round.viewpoint.z = eye.z + static_cast<int32_t>((-150 + 175 * (2 * t - t * t)) * foot);
        // This is the rate of change of the position above, so the missile points along its path.
        // At t = 1 the upward part is 0 and it flies level.
        vec3d along = {310 * foot, -420 * foot, static_cast<int32_t>(175 * (2 - 2 * t) * foot)};
        get_3d_normalised_unit_vector(&along);
        generate_matrix_from_vector(&along, round.viewpoint.matrix);
        // The first sub-step is chosen on purpose: the calls then lay the trail point by point
        // without making any flame, which the check after the loop confirms.
        quick_frame = 0;
        add_exhaust_flame(&round);
    }
    ASSERT_NE(round.trail, -1);
    EXPECT_EQ(next_free_flame, 0) << "no flame on a frame's first sub-step";
    quick_frame = 1;
    // The flame is added from the hook that draw passes on, now on the last sub-step. The next
    // frame is drawn without the hook and so shows the trail alone.
    std::vector<uint16_t> with = draw([&] { add_exhaust_flame(&round); });
    test_support::save_frame_png(with, width, height, "blowup_missile_flame_and_trail");
    std::vector<uint16_t> trail_only = draw();
    // Clearing the trails leaves the empty sky, the frame against which the trail is measured.
    InitTrails();
    std::vector<uint16_t> sky = draw();
    double cx, cy;
    vec3d missile = {round.viewpoint.x, round.viewpoint.y, round.viewpoint.z};
    ASSERT_TRUE(screen_of(missile, &cx, &cy));
    EXPECT_GT(changed(with, trail_only, cx, cy, 40), 30) << "the flame";
    EXPECT_GT(changed(trail_only, sky), 1000) << "the trail";
}
