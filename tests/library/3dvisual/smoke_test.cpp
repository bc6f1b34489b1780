// tests/library/3dvisual/smoke_test.cpp
#include "library/3dvisual/smoke.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/explode.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/display_setup.h"

using namespace skarn;

namespace {

// World lengths are whole units, 256 to the foot. A sector is 1 << 22 = 4,194,304 units or 16,384
// feet, and middle is exactly 32 sectors, so a point there sits on a sector border.
constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;
constexpr int32_t middle = 0x8000000;

// The smoke pools afresh, a seeded generator and an eye 1,000 feet up in the middle of the map
// looking north, level: its right axis is +x, its forward axis +y.
struct smoke_world : testing::Test {
    viewpoint eye{};

    void SetUp() override
    {
        initialise_maths_library();
        skarn::srand(1);
        // Tests here change smoke_mode and the night vision flag in this global, so each one
        // starts from the default. The explosion pool is emptied as well, because moving fire
        // emitters put records into it.
        visual_configuration = default_visual_config;
        initialise_smoke();
        initialise_explosions();
        look_from(middle, middle, 1000 * foot);
    }

    void look_from(int32_t x, int32_t y, int32_t z)
    {
        // The assignment wipes the matrix, so it has to be rebuilt before the viewpoint is
        // initialised from it. Any roll the eye had is lost as well.
        eye = {x, y, z, {}};
        get_transformation_matrix(0, 0, 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
    }

    // One simulation step of the length, as the frame driver hands it to the update.
    static void step(double seconds)
    {
        // The length is a fraction of a second scaled to 31 bits, so seconds must not exceed 1.
        // The ticks are the same length at 200 a second, rounded: 0.05 gives 107,374,182, and 200
        // times that comes to 9.99 ticks, rounded to 10.
        visual_delta_time = static_cast<int32_t>(seconds * 2147483647.0);
        visual_clock_ticks = static_cast<int32_t>((int64_t{200} * visual_delta_time + (int64_t{1} << 30)) >> 31);
        update_smoke();
    }

    // A negative kind counts the puffs of the type whatever their kind. Smoke and fireball kinds
    // are separate sets, so a kind is only meaningful together with its type.
    static int32_t count_puffs(int32_t type, int32_t kind = -1)
    {
        int32_t n = 0;
        for (const smoke_record& p : smoke_buffer)
            n += p.type == type && (kind < 0 || p.kind == kind);
        return n;
    }
    // Frees the records only. next_smoke stays where it was, so puffs made afterwards do not
    // necessarily start at smoke_buffer[0].
    static void clear_puffs()
    {
        for (smoke_record& p : smoke_buffer)
            p.type = puff_free;
    }
};

// Measured from the map's middle at 1,000 feet, not from the current eye. After look_from has
// moved the eye, the point is no longer the given distance ahead of it.
vec3d ahead(int32_t feet, int32_t up_feet = 0)
{
    return {middle, middle + feet * foot, 1000 * foot + up_feet * foot};
}

} // namespace

TEST_F(smoke_world, burning_emitter_opens_with_a_fireball_then_smokes_twelve_young_and_two_old_puffs_a_second)
{
    vec3d at = ahead(2000);
    smoke_emitter_record* e = create_smoke_emitter(&at, nullptr, 512, emitter_burning, 20000);
    ASSERT_NE(e, nullptr);
    // Although 20,000 ticks are asked for, the accepted lifetimes run from 8,000 to 9,999 ticks,
    // which is 40 to just under 50 seconds.
    EXPECT_GE(e->lifetime, 8000);
    EXPECT_LT(e->lifetime, 10000);
    // The opening fireball belongs to the first update alone and smoke starts after it, so this
    // step is taken before any smoke is counted.
    step(0.05);
    EXPECT_GT(count_puffs(puff_fireball, fireball_explosion), 10);
    EXPECT_EQ(count_puffs(puff_smoke), 0);

    struct { const char* life; int32_t ticks_left; int32_t least, most; } cases[] = {
        {"young", -1, 11, 12},      // from the second update on, f near 0
        {"old", 201, 2, 2},         // its last second, f near 1
    };
    for (auto c : cases) {
        // Also removes the opening fireball's puffs, so that the zero count at the end of the loop
        // shows that no later update makes another.
        clear_puffs();
        // Twenty steps of 10 ticks use 200 of the 201 ticks left. The emitter is therefore still
        // burning, with one tick to go, when its type is checked.
        if (c.ticks_left > 0)
            e->age = e->lifetime - c.ticks_left;
        // A share of a puff carried over from earlier steps would shift the count, so each second
        // is measured from an empty accumulator.
        e->accumulator = 0.0f;
        for (int i = 0; i < 20; i++)
            step(0.05);
        ASSERT_EQ(e->type, emitter_burning) << c.life;
        int32_t made = count_puffs(puff_smoke, smoke_burning);
        EXPECT_GE(made, c.least) << c.life;
        EXPECT_LE(made, c.most) << c.life;
        EXPECT_EQ(count_puffs(puff_fireball), 0) << c.life;
    }
}

TEST_F(smoke_world, emitters_end_with_their_lifetime_except_chimneys)
{
    // A requested lifetime of 0 gives each of these types its own default: 60 ticks is 0.3 seconds
    // and 160,000 ticks is 800 seconds.
    struct { int32_t type; int32_t lifetime; } cases[] = {
        {emitter_ballistic, 60}, {emitter_moving_fire, 160000}, {emitter_steam, 160000}, {emitter_chimney, 0x7FFFFFFF},
    };
    for (auto c : cases) {
        vec3d at = ahead(500);
        smoke_emitter_record* e = create_smoke_emitter(&at, nullptr, 256, c.type, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lifetime, c.lifetime) << c.type;
        // One tick before the end, so a step of 10 ticks passes it. For the chimney the same sum
        // would go beyond the int32_t range, and the chimney still has to be there afterwards.
        e->age = c.lifetime - 1;
        step(0.05);
        EXPECT_EQ(e->type, c.type == emitter_chimney ? emitter_chimney : emitter_free) << c.type;
    }
}

TEST_F(smoke_world, ballistic_emitter_is_made_only_near_the_eye_and_bounces_off_the_ground)
{
    // The eye stands 100 units inside sector 32 on both axes, so whole-sector offsets land in
    // sectors 33, 31, 34 and 30. One sector away is accepted and two are refused, on either axis.
    look_from(32 * sector + 100, 32 * sector + 100, 1000 * foot);
    struct { int32_t dx_sectors, dy_sectors; bool made; } places[] = {
        {1, 1, true}, {-1, 0, true}, {2, 0, false}, {0, -2, false},
    };
    for (auto p : places) {
        int32_t before = next_smoke_emitter;
        vec3d at = {vp.x + p.dx_sectors * sector, vp.y + p.dy_sectors * sector, 1000};
        smoke_emitter_record* e = create_smoke_emitter(&at, nullptr, 64, emitter_ballistic, 0);
        EXPECT_EQ(e != nullptr, p.made) << p.dx_sectors << ", " << p.dy_sectors;
        // A refused request must not use up a slot of the ring.
        EXPECT_EQ(next_smoke_emitter, before + (p.made ? 1 : 0));
    }

    // 100 units up, falling at 20,000 a second: one step of 0.05 s goes through the ground.
    vec3d at = {vp.x, vp.y + 1000, 100};
    vec3d velocity = {10000, 0, -20000};
    smoke_emitter_record* e = create_smoke_emitter(&at, &velocity, 16, emitter_ballistic, 0);
    ASSERT_NE(e, nullptr);
    // The two emitters made in the loop above are still in the ring and are updated by this step
    // too. The exact puff count below holds only as long as they lay no puffs of their own.
    clear_puffs();
    step(0.05);
    // per_second_step is given only the speed, so it is called after step(), which sets the step's
    // length. Gravity takes about 411 off the speed, leaving about -20,411. The fall of some 1,020
    // units passes the ground, z is set to 0 and the speed turns to about +14,288.
    int32_t vz = -20000 - per_second_step(8231);
    EXPECT_EQ(e->z, 0);
    EXPECT_EQ(e->vz, static_cast<int32_t>(vz * -0.7));
    EXPECT_EQ(e->vx, 8000);
    // The position moves by the speed from before the bounce, 500 units at 10,000 a second. The
    // cut to 8,000 only applies from the next step.
    EXPECT_EQ(e->x, at.x + per_second_step(10000));
    // Puffs 16 units apart along the path, shrinking from the start.
    int32_t made = count_puffs(puff_smoke, smoke_ballistic);
    // The path is measured with the whole fall, including the part below the ground: 500 across
    // and about 1,020 down is some 1,136 units, or about 71 puffs at 16 units each.
    int32_t expected = get_3d_range(per_second_step(10000), 0, per_second_step(vz)) / 16;
    EXPECT_EQ(made, expected);
    // The new puffs drift in the same update, up to 256 units a second.
    EXPECT_NEAR(smoke_buffer[0].x, at.x, 13);
    EXPECT_EQ(smoke_buffer[0].size, 16);
    EXPECT_LT(smoke_buffer[made - 1].size, 16);
}

TEST_F(smoke_world, paused_steps_and_zero_puff_sizes_move_emitters_without_faults)
{
    // Moving fire and steam whose owner moved them, updated with no ticks: no speed, no division.
    for (int32_t type : {emitter_moving_fire, emitter_steam}) {
        // Empties the pool for each type, so that slot 0 holds the explosion the moving fire makes
        // in this update.
        initialise_explosions();
        vec3d at = ahead(800);
        smoke_emitter_record* e = create_smoke_emitter(&at, nullptr, 256, type, 0);
        vec3d moved = {at.x + 40000, at.y, at.z};
        update_smoke_emitter_pos(e, &moved);
        // The two values are set by hand to give a step that has some length but rounds to no
        // ticks. Speed is distance over ticks, so this is the case where the divisor is zero; the
        // explosion is still made, with speed 0.
        visual_delta_time = 1000;
        visual_clock_ticks = 0;
        update_smoke();
        EXPECT_EQ(e->type, type);
        if (type == emitter_moving_fire) {
            EXPECT_EQ(explosion_buffer[0].type, explosion_animated);
            EXPECT_EQ(explosion_buffer[0].vx, 0);
        }
        // Takes the emitter out of the ring, so that the later updates in this test do not run it
        // again.
        e->type = emitter_free;
    }
    // A ballistic emitter of puff size 0 flies on and spaces no puffs.
    clear_puffs();
    // A ballistic emitter spaces its puffs by their size, so size 0 would be a zero spacing. It
    // must still move, by 250 units in this step.
    vec3d at = ahead(300);
    vec3d velocity = {0, 5000, 0};
    smoke_emitter_record* e = create_smoke_emitter(&at, &velocity, 0, emitter_ballistic, 0);
    ASSERT_NE(e, nullptr);
    step(0.05);
    EXPECT_EQ(e->y, at.y + per_second_step(5000));
    EXPECT_EQ(count_puffs(puff_smoke), 0);
}

TEST_F(smoke_world, moving_fire_explodes_in_its_first_second_and_smokes_back_along_its_step)
{
    vec3d at = ahead(800);
    smoke_emitter_record* e = create_smoke_emitter(&at, nullptr, 256, emitter_moving_fire, 0);
    vec3d moved = {at.x + 10240, at.y, at.z};
    update_smoke_emitter_pos(e, &moved);
    step(0.05);
    // 10,240 units a step of 10 ticks: 204,800 a second.
    EXPECT_EQ(explosion_buffer[0].type, explosion_animated);
    EXPECT_EQ(explosion_buffer[0].vx, 204800);
    // Ten puffs over 10,240 units lie 1,024 apart. The first is at the new position and the last
    // is nine gaps back, at at.x + 1,024, which gives the bounds below. The margin of 116 is 2,304
    // * 0.05 = 115.2, rounded up.
    EXPECT_EQ(count_puffs(puff_smoke, smoke_moving_fire), 10);
    // Spread back from the emitter, each drifting up to 2,304 units a second in the update.
    for (const smoke_record& p : smoke_buffer)
        if (p.type == puff_smoke) {
            EXPECT_LE(p.x, moved.x + 116);
            EXPECT_GT(p.x, at.x + 1024 - 116);
            EXPECT_EQ(p.size, 512);
        }
}

TEST_F(smoke_world, with_the_ring_full_of_chimneys_a_new_emitter_takes_the_slot_at_the_pointer)
{
    vec3d at = ahead(500);
    for (int32_t i = 0; i < smoke_emitter_buffer_size; i++)
        ASSERT_NE(create_smoke_emitter(&at, nullptr, 512, emitter_chimney, 256), nullptr);
    // Every slot holds a chimney, so there is none to pass over to. The new emitter replaces the
    // chimney at the pointer rather than being refused, and one chimney is lost.
    int32_t slot = next_smoke_emitter;
    smoke_emitter_record* e = create_smoke_emitter(&at, nullptr, 512, emitter_burning, 1000);
    EXPECT_EQ(e, &smoke_emit_buffer[slot]);
    EXPECT_EQ(e->type, emitter_burning);
    int32_t chimneys = 0;
    for (const smoke_emitter_record& c : smoke_emit_buffer)
        chimneys += c.type == emitter_chimney;
    EXPECT_EQ(chimneys, smoke_emitter_buffer_size - 1);

    // Among chimneys and free slots the pointer passes over the chimneys.
    initialise_smoke();
    create_smoke_emitter(&at, nullptr, 512, emitter_burning, 1000);
    create_smoke_emitter(&at, nullptr, 512, emitter_chimney, 256);
    // Slot 0 holds a burning emitter and slot 1 a chimney. The third emitter may take over slot 0
    // although it is in use; the pointer then skips slot 1 and rests at 2.
    next_smoke_emitter = 0;
    create_smoke_emitter(&at, nullptr, 512, emitter_burning, 1000);
    EXPECT_EQ(next_smoke_emitter, 2);
}

TEST_F(smoke_world, chimneys_smoke_eight_puffs_a_second_and_the_nearest_is_put_out)
{
    vec3d a = {middle, middle + 4096, 89681}, b = {middle + 100000, middle, 89681};
    create_smoke_emitter(&a, nullptr, 512, emitter_chimney, 256);
    create_smoke_emitter(&b, nullptr, 512, emitter_chimney, 256);
    // A little over a second, so that the eighth puff's share is whole.
    for (int i = 0; i < 21; i++)
        step(0.05);
    EXPECT_EQ(count_puffs(puff_smoke, smoke_burning), 16);
    // About 10,400 units from b and 90,000 from a, so b goes first. The second call then removes a
    // despite the distance, and the third finds no chimney left and must change nothing.
    vec3d near_b = {middle + 90000, middle + 3000, 0};
    remove_chimney(&near_b);
    EXPECT_EQ(smoke_emit_buffer[0].type, emitter_chimney);
    EXPECT_EQ(smoke_emit_buffer[1].type, emitter_free);
    remove_chimney(&near_b);
    remove_chimney(&near_b);
    EXPECT_EQ(smoke_emit_buffer[0].type, emitter_free);
}

TEST_F(smoke_world, a_fireball_explosion_partly_off_the_map_makes_only_the_puffs_on_it)
{
    struct { const char* where; int32_t x; } places[] = {{"middle", middle}, {"west edge", 0}};
    int32_t made[2];
    for (int i = 0; i < 2; i++) {
        initialise_smoke();
        // Reseeding before each explosion makes both draw the same random numbers, so the two
        // counts differ only through the map's edge.
        skarn::srand(5);
        vec3d at = {places[i].x, middle + 3000 * foot, 500 * foot};
        create_fireball_explosion(&at, 0, 0.5f);
        made[i] = count_puffs(puff_fireball, fireball_explosion);
        for (const smoke_record& p : smoke_buffer)
            if (p.type != puff_free) {
                EXPECT_GE(p.x, 0) << places[i].where;
                EXPECT_EQ(p.angle, 0u);
                EXPECT_GE(p.lifetime, 1600);
            }
    }
    // The same rows from the same seed: the western half of each row lies off the map.
    EXPECT_GT(made[0], 40);
    // About half is expected. The limits of a quarter and three quarters leave room for the random
    // spread of the puffs.
    EXPECT_LT(made[1], made[0] * 3 / 4);
    EXPECT_GT(made[1], made[0] / 4);

    // A scale whose row step is under one unit makes nothing.
    initialise_smoke();
    vec3d at = ahead(3000);
    create_fireball_explosion(&at, 1, 1.0f / 1300);
    create_fireball_explosion(&at, 0, -1.0f);
    EXPECT_EQ(count_puffs(puff_fireball), 0);
}

TEST_F(smoke_world, puffs_drift_turn_and_age_out)
{
    vec3d at = ahead(1000);
    // The lifetime of 20 ticks is two steps. The puff is still there to be checked after the first
    // and is freed by the second, when its age reaches the lifetime. The fireball, with 2,000
    // ticks, outlives both.
    smoke_record* s = create_single_damage_smoke(&at, 256, smoke_ballistic, 20);
    smoke_record* f = create_single_fireball(&at, 256, 0x10000000, fireball_burning, 2000);
    set_damage_smoke_drift(s, 2000, 0, 0);
    set_fireball_drift(f, 0, 0, 4000);
    set_damage_smoke_drift(f, 999, 999, 999);     // the wrong kind of puff: ignored
    // create_single_fireball returns null for a point off the map, as checked at the end of this
    // test, so a caller can pass its result on without testing it.
    set_fireball_drift(nullptr, 1, 1, 1);
    binary_angle start = f->angle;
    step(0.05);
    EXPECT_EQ(s->x, at.x + per_second_step(2000));
    EXPECT_EQ(f->z, at.z + per_second_step(4000));
    EXPECT_EQ(f->drift_x, 0);
    // Only the change is compared, because the test does not choose the angle a puff starts with.
    EXPECT_EQ(f->angle - start, static_cast<binary_angle>(per_second_step(0x10000000)));
    step(0.05);
    EXPECT_EQ(s->type, puff_free);
    EXPECT_EQ(f->type, puff_fireball);

    vec3d off = {-1, middle, 0};
    int32_t before = next_smoke;
    EXPECT_EQ(create_single_damage_smoke(&off, 256, smoke_burning, 100), nullptr);
    EXPECT_EQ(create_single_fireball(&off, 256, 0, fireball_explosion, 100), nullptr);
    EXPECT_EQ(next_smoke, before);
}

TEST_F(smoke_world, smoke_is_filed_by_the_cloud_rule_and_mode_while_flames_always_are)
{
    // The cloud layer reaches from 15,000 to 20,000 feet. A puff is filed when it and the eye are
    // both below the layer or both above it; with the eye inside the layer, no smoke is filed.
    constexpr int32_t base = 3840000, top = 5120000;
    struct { const char* view; int32_t eye_z, puff_z, smoke_mode; bool filed; } cases[] = {
        {"below the base", 1000 * foot, 300000, 0, true},
        {"above the base seen from below", 1000 * foot, base + 1000, 0, false},
        {"smoke mode 2", 1000 * foot, 300000, 2, false},
        {"eye inside the layer", base + 10000, base + 20000, 0, false},
        {"above the top seen from above", top + 50000, top + 1000, 0, true},
        {"below the top seen from above", top + 50000, top - 1000, 0, false},
    };
    for (auto c : cases) {
        visual_configuration.smoke_mode = c.smoke_mode;
        look_from(middle, middle, c.eye_z);
        // Drops the last case's puff, and the next call drops its filed objects, so the counts
        // below belong to this case alone.
        initialise_smoke();
        initialise_object_buffer();
        vec3d puff = {middle, middle + 2000 * foot, c.puff_z};
        create_single_damage_smoke(&puff, 256, smoke_burning, 1000);
        int32_t start[3] = {middle, middle + 1000 * foot, c.eye_z}, end[3] = {middle, middle + 1100 * foot, c.eye_z};
        create_flame(512, start, end);
        int32_t muzzle[3] = {middle, middle + 500 * foot, c.eye_z};
        create_tank_muzzle(muzzle);
        scan_smoke();
        scan_flames();
        // Indexed by object type, so each type filed here must be below 14.
        int32_t types[14] = {};
        for (int32_t i = 0; i < num_buffered_objects; i++)
            types[object_buffer[i].type]++;
        EXPECT_EQ(types[object_smoke], c.filed ? 1 : 0) << c.view;
        EXPECT_EQ(types[object_flame], 1) << c.view;
        EXPECT_EQ(types[object_tank_muzzle], 1) << c.view;
        // The scans empty the flame and muzzle lists, so both have to be created again for every
        // frame, whereas puffs stay in their buffer until they age out.
        EXPECT_EQ(next_free_flame, 0);
        EXPECT_EQ(current_muzzle_index, 0);
    }
}

TEST_F(smoke_world, filing_keeps_to_the_depth_band_signs_the_range_and_stops_when_the_buffer_is_full)
{
    // The first puff is 100 feet behind the eye and is still filed, with a range of -25,600. The
    // second is 10 units more than a sector ahead and is left out, so the third puff becomes entry
    // 1.
    vec3d behind = ahead(-100), beyond = {middle, middle + 0x400000 + 10, 1000 * foot}, in_view = ahead(3000);
    create_single_damage_smoke(&behind, 256, smoke_burning, 1000);
    create_single_damage_smoke(&beyond, 256, smoke_burning, 1000);
    create_single_damage_smoke(&in_view, 256, smoke_burning, 1000);
    initialise_object_buffer();
    scan_smoke();
    ASSERT_EQ(num_buffered_objects, 2);
    EXPECT_EQ(object_buffer[0].range, -100 * foot);
    EXPECT_EQ(object_buffer[1].data.smoke.puff, &smoke_buffer[2]);
    EXPECT_EQ(object_buffer[1].range, 3000 * foot);

    // Flames past the room left are dropped, and the list is emptied all the same.
    for (int32_t i = 0; i < flame_buffer_size + 5; i++) {
        int32_t start[3] = {middle, middle + 1000 + i, 1000 * foot};
        create_flame(100, start, start);
    }
    EXPECT_EQ(next_free_flame, flame_buffer_size);
    initialise_object_buffer();
    // Claims entries until none is left, so that scan_flames finds no room for a single flame.
    while (get_object_buffer_space())
        ;
    scan_flames();
    EXPECT_EQ(next_free_flame, 0);
    int32_t muzzle[3] = {middle, middle + 1000, 1000 * foot};
    for (int32_t i = 0; i < tank_muzzle_buffer_size + 1; i++)
        create_tank_muzzle(muzzle);
    EXPECT_EQ(current_muzzle_index, tank_muzzle_buffer_size);
}

// ---- Drawing ----------------------------------------------------------------------------------------

struct smoke_drawing : smoke_world {
    void SetUp() override
    {
        smoke_world::SetUp();
        test_support::load_game_textures();
        set_3d_viewport(0, 0, 640, 480);
        // The base set-up initialised the viewpoint before this viewport existed, so it is done
        // again now that the viewport is set.
        look_from(middle, middle, 1000 * foot);
    }

    // Draws the puff alone; the caller's quad then holds its eye-space corners.
    static void draw(smoke_record* puff)
    {
        // The entry is filled in by hand, so the cloud rule, smoke mode and depth band of
        // scan_smoke play no part. The log is cleared after the scene begins, which keeps earlier
        // draws out of it.
        object_buffer_entry entry{};
        entry.type = object_smoke;
        entry.data.smoke.puff = puff;
        ASSERT_EQ(D3DBeginScene(), 0);
        platform::clear_device_log();
        draw_smoke(&entry);
        D3DEndScene();
    }
};

TEST_F(smoke_drawing, each_kind_grows_by_its_rule_fades_over_its_life_and_takes_its_texture)
{
    struct { int32_t type, kind, age, lifetime; double factor; int32_t* texture; } cases[] = {
        {puff_smoke, smoke_burning, 999, 1000, 1 + 20 * 0.999, &smoke_index},   // last tick: 21 times
        {puff_smoke, smoke_ballistic, 500, 1000, 2.5, &smoke_index},
        {puff_smoke, smoke_exploding, 500, 1000, 8.5, &smoke_index},
        {puff_smoke, smoke_steam, 250, 1000, 4.75, &steam_index},
        {puff_fireball, fireball_explosion, 40, 1000, 15, &explode_index},       // swelling
        {puff_fireball, fireball_explosion, 500, 1000, 65, &explode_index},
        {puff_fireball, fireball_burning, 500, 1000, 10, &explode_index},
    };
    for (auto c : cases) {
        initialise_smoke();
        vec3d at = ahead(4000);
        smoke_record* p = create_single_damage_smoke(&at, 300, c.kind, c.lifetime);
        // The record is made as smoke and then switched, so one creator serves both types. Age is
        // set directly too, without running any updates.
        p->type = c.type;
        p->age = c.age;
        p->angle = 0;
        draw(p);
        // Corners 0 and 2 are opposite. Their x distance is twice the half-width only because the
        // puff's angle and the eye's roll are both 0; any turn would change it.
        double half = (quad[2].fx - quad[0].fx) / 2;
        EXPECT_NEAR(half, 300 * c.factor, 1.0) << c.type << " " << c.kind << " " << c.age;
        EXPECT_EQ(quad[0].fy, 4000.0f * foot);
        // The share of life gone, in 31 bits, is cut to its top 8. At 500 of 1,000 it is 128, so
        // alpha is 127; at 999 it is 255 and alpha is 0. Age must stay below the lifetime, as
        // equality would give 256 and wrap the subtraction.
        uint32_t alpha = 255 - static_cast<uint32_t>(((int64_t{c.age} << 31) / c.lifetime) >> 23);
        EXPECT_EQ(quad[0].colour >> 24, alpha);
        if (c.age == 999) {
            EXPECT_EQ(alpha, 0u);
        }
        EXPECT_EQ(lasttexture, DDGetTexTextures()->slots[*c.texture].texture_in_use);
        EXPECT_EQ(test_support::calls_of(platform::device_call::draw_primitive).size(), 1u);
    }
}

TEST_F(smoke_drawing, squares_turn_with_the_eye_and_the_puff_and_take_the_light_or_night_vision)
{
    // One channel within range and one beyond each end: 0.5 * 255 = 127.5 is cut to 0x7F, 1.5 is
    // held at 0xFF and -0.25 at 0, which gives 0x7FFF00.
    SetTrunkColour(trunk_obj_dir, 0.5f, 1.5f, -0.25f);
    vec3d at = ahead(4000);
    smoke_record* p = create_single_damage_smoke(&at, 1000, smoke_burning, 1000);
    p->angle = 30 * angle_per_degree;
    // The matrix is set here directly because look_from would put the roll back to 0. The puff's
    // age is 0, so it has not grown and w is its size, 1,000.
    get_transformation_matrix(0, 0, 60 * angle_per_degree, eye.matrix);
    initialise_3d_viewpoint(&eye);
    draw(p);
    // b = 90 degrees: S = w, C = 0; the first corner lies at (x + w, z - w) of the puff's centre.
    EXPECT_NEAR(quad[0].fx, static_cast<float>(effect_eye_position(at.x, at.y, at.z).x) + 1000, 2.0f);
    EXPECT_NEAR(quad[0].fz, static_cast<float>(effect_eye_position(at.x, at.y, at.z).z) - 1000, 2.0f);
    EXPECT_EQ(quad[0].colour & 0xFFFFFF, 0x7FFF00u);
    visual_configuration.flags |= visual_night_vision;
    draw(p);
    EXPECT_EQ(quad[0].colour & 0xFFFFFF, 0x00FF00u);
    // Behind the eye nothing is drawn.
    vec3d behind = ahead(-10);
    // scan_smoke does file puffs a little behind the eye, as the depth band test shows, so
    // draw_smoke has to turn them away itself.
    draw(create_single_damage_smoke(&behind, 1000, smoke_burning, 1000));
    EXPECT_TRUE(test_support::calls_of(platform::device_call::draw_primitive).empty());
}

// ---- Fatal types --------------------------------------------------------------------------------------

TEST_F(smoke_world, unknown_emitter_and_puff_types_are_fatal)
{
    // The statement runs in a child process, which is expected to exit with code 255 and this
    // message. The bad type is written only there, so the second check starts with a valid emitter
    // ring.
    EXPECT_EXIT(
        {
            smoke_emit_buffer[7].type = 9;
            step(0.05);
        },
        testing::ExitedWithCode(255), "Invalid smoke emitter type\\.");
    EXPECT_EXIT(
        {
            smoke_buffer[100].type = 4;
            step(0.05);
        },
        testing::ExitedWithCode(255), "Invalid smoke type\\.");
}
