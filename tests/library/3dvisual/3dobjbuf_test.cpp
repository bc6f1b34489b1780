// tests/library/3dvisual/3dobjbuf_test.cpp
#include "library/3dvisual/3dobjbuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/nightvis.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

// Files entries in the object buffer, flushes it and checks the order, the routine and the device
// state of each drawing. An entry is taken from the buffer, given its type and range, and sorted
// into a distance bin, the rear list or the list of flat ground objects; the flush then walks
// those lists. The library's trace hook calls note_drawn for each drawing, which fills
// drawn_entries. The fixture supplies a device, an empty buffer and a reset render state cache,
// and a test that flushes twice must empty both the buffer and the record in between.
struct drawn {
    std::string routine;
    int32_t type, range;
    uint32_t z_writes;      // the device's depth-write state as the entry was drawn
    uint32_t source_blend;  // and its source blend factor
};
std::vector<drawn> drawn_entries;

// Reads the states back from the device, not from the library's cache in current_state, so the
// record shows what was in force at the moment of drawing.
void note_drawn(const char* routine, int32_t type, int32_t range)
{
    uint32_t z_writes = 0, source_blend = 0;
    platform::get_render_state(platform::render_state_z_write_enable, &z_writes);
    platform::get_render_state(platform::render_state_source_blend, &source_blend);
    drawn_entries.push_back({routine, type, range, z_writes, source_blend});
}

// Follows the order the buffer needs: take an entry, fill it in, then sort it, because sorting
// reads the type, range and depth sum. Returns null when the buffer is full. Callers may set the
// water data afterwards, as it plays no part in the sorting.
object_buffer_entry* file(int32_t type, int32_t range, int32_t depth_sum = 0)
{
    object_buffer_entry* e = get_object_buffer_space();
    if (!e)
        return nullptr;
    e->type = type;
    e->range = range;
    // Entries are reused from the first slot after initialise_object_buffer, so data left from an
    // earlier frame is wiped before the depth sum is set.
    e->data = {};
    e->data.terrain.depth_sum = depth_sum;
    distance_sort_object(e);
    return e;
}

// The bin an entry went into: -1 for the rear list, -2 when it is in none.
int32_t bin_holding(const object_buffer_entry* entry)
{
    // The list of flat ground objects is not searched, so an entry filed there would come back as
    // -2.
    for (const object_buffer_entry* e = behind_bin; e; e = e->next)
        if (e == entry)
            return -1;
    for (int32_t bin = 0; bin < distance_sort_bin_count; bin++)
        for (const object_buffer_entry* e = distance_sort_bins[bin]; e; e = e->next)
            if (e == entry)
                return bin;
    return -2;
}

// Lists the entries from the head of the bin along next, which is the order in which the flush
// visits them.
std::vector<const object_buffer_entry*> bin_list(int32_t bin)
{
    std::vector<const object_buffer_entry*> out;
    for (const object_buffer_entry* e = distance_sort_bins[bin]; e; e = e->next)
        out.push_back(e);
    return out;
}

// A device to set states on, an empty buffer, the flush traced.
struct object_buffer_frame : testing::Test {
    std::vector<uint16_t> colour = std::vector<uint16_t>(16 * 16);
    std::vector<float> depth = std::vector<float>(16 * 16);

    void SetUp() override
    {
        platform::colour_target c = {colour.data(), 16 * 2, 16, 16};
        platform::depth_target d = {depth.data(), 16 * 4, 16, 16};
        ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, &d), platform::device_ok);
        // The library remembers the states it has set. With a new device those memories are stale,
        // and a set that seems to change nothing could be skipped; marking them unknown makes the
        // first set of each state reach the device.
        for (uint32_t& s : current_state)
            s = render_state_unknown;
        initialise_object_buffer();
        drawn_entries.clear();
        clear_bright_thing_log();
        visual_trace = note_drawn;
    }
    void TearDown() override
    {
        visual_trace = nullptr;
        platform::release_device();
    }
};

} // namespace

TEST_F(object_buffer_frame, files_each_range_into_its_bin)
{
    // The cases fit three scales. Below 0x100000 the bin is range >> 12, so 4096 gives 1. Below
    // 0x1000000 it is 256 + (range >> 16), so 0x100000 gives 256 + 16 = 272. Below 0x4000000 it is
    // 512 + (range >> 18), so 0x1000000 gives 512 + 64 = 576. Greater ranges share bin 767, and
    // negative ones go to the rear list.
    struct { int32_t range; int32_t bin; } cases[] = {
        {0, 0}, {4095, 0}, {4096, 1}, {0xFFFFF, 255}, {0x100000, 272}, {0xFFFFFF, 511},
        {0x1000000, 576}, {0x3FFFFFF, 767}, {0x4000000, 767}, {0x7FFFFFFF, 767}, {-1, -1},
        {-0x7FFFFFFF - 1, -1},
    };
    for (auto c : cases) {
        object_buffer_entry* e = file(object_smoke, c.range);
        EXPECT_EQ(bin_holding(e), c.bin) << c.range;
    }
    EXPECT_EQ(num_behind_objects, 2);
    // Entries in the rear list count towards the buffer's total as well: ten in bins and two
    // behind make twelve.
    EXPECT_EQ(num_buffered_objects, 12);
}

TEST_F(object_buffer_frame, keeps_bins_farthest_first_and_equal_ranges_in_filing_order_but_terrain_by_depth_sum)
{
    // These ranges all lie below 4096 and share bin 0, so the order comes from the insertion
    // alone. The second 100 goes in after the first.
    object_buffer_entry* a = file(object_smoke, 100);
    object_buffer_entry* b = file(object_mobile, 200);
    object_buffer_entry* c = file(object_smoke, 100);
    object_buffer_entry* d = file(object_crater, 150);
    EXPECT_EQ(bin_list(0), (std::vector<const object_buffer_entry*>{b, d, a, c}));

    // Terrain of equal range: the greater depth sum first; a tie keeps the filing order, and so
    // does terrain beside another type.
    object_buffer_entry* t1 = file(object_terrain, 5000, 10);
    object_buffer_entry* t2 = file(object_terrain, 5000, 30);
    object_buffer_entry* t3 = file(object_terrain, 5000, 20);
    object_buffer_entry* t4 = file(object_terrain, 5000, 20);
    object_buffer_entry* s = file(object_smoke, 5000);
    object_buffer_entry* t5 = file(object_terrain, 5000, 5);
    // Range 5000 falls in bin 1. A new terrain entry goes in before the first terrain entry of
    // equal range with a smaller depth sum. With 50 it stops at t2 and heads the list; t5, with 5,
    // passes t1 and the smoke and ends up last.
    object_buffer_entry* t6 = file(object_terrain, 5000, 50);
    EXPECT_EQ(bin_list(1), (std::vector<const object_buffer_entry*>{t6, t2, t3, t4, t1, s, t5}));
}

TEST_F(object_buffer_frame, refuses_the_request_after_the_last_entry_until_the_next_frame)
{
    // Taking entries is enough to fill the buffer; they need not be sorted for the limit to apply.
    for (int32_t i = 0; i < object_buffer_size; i++)
        ASSERT_NE(get_object_buffer_space(), nullptr) << i;
    EXPECT_EQ(get_object_buffer_space(), nullptr);
    EXPECT_EQ(get_object_buffer_space(), nullptr);
    EXPECT_EQ(object_buffer_refusals, 2);
    EXPECT_EQ(num_buffered_objects, object_buffer_size);
    // Starts a new frame: entries are handed out from slot 0 again and the count of refusals goes
    // back to zero.
    initialise_object_buffer();
    EXPECT_EQ(get_object_buffer_space(), &object_buffer[0]);
    EXPECT_EQ(object_buffer_refusals, 0);
}

TEST_F(object_buffer_frame, flushes_bins_far_to_near_and_then_the_rear_list)
{
    // 0x100000 and 0x100001 share bin 272, so their order tests the sorting within a bin, while
    // 0x5000000 lies in the last bin. The two negative ranges go to the rear list, where a new
    // entry is put at the head.
    file(object_smoke, 10);
    file(object_smoke, -5);
    file(object_smoke, 0x5000000);
    file(object_smoke, 0x100000);
    file(object_smoke, -9);
    file(object_smoke, 0x100001);
    flush_object_buffer();
    std::vector<int32_t> ranges;
    for (auto& d : drawn_entries) {
        EXPECT_EQ(d.routine, "draw_smoke");
        ranges.push_back(d.range);
    }
    // The rear list is drawn last filed first.
    EXPECT_EQ(ranges, (std::vector<int32_t>{0x5000000, 0x100001, 0x100000, 10, -9, -5}));
    // The buffer is not emptied by the flush.
    EXPECT_EQ(num_buffered_objects, 6);
}

// A see-through effect painted before a solid that is filed nearer would vanish under it even
// where the solid lies behind the effect: the effects come after everything solid, far to near
// with the rear list last, over the terrain's depth and writing none themselves.
TEST_F(object_buffer_frame, draws_see_through_effects_after_the_solids_over_the_terrains_depth)
{
    file(object_terrain, 5000);
    file(object_smoke, 3000);
    file(object_mobile, 1000);
    file(object_explosion, -5);
    file(object_flame, 8000);
    // The spout's data is written after the entry has been sorted, which is allowed because its
    // place depends on the range and not on the kind.
    file(object_water, 2000)->data.water = {water_spout, 1};
    file(object_trail, 4000);
    file(object_tank_muzzle, 900);
    file(object_wreck, 6000);
    file(object_terrain, 200);
    file(object_mobile_shadow, 1500);
    file(object_crater, -7);
    // The flush makes three rounds here: the solids far to near with the rear crater last, then
    // the depth of both terrain entries, then the effects far to near with the rear explosion
    // last. The flame at 8000 is the farthest entry of all and still waits for the solids.
    flush_object_buffer();
    std::vector<std::string> routines;
    std::vector<int32_t> ranges;
    for (auto& d : drawn_entries) {
        routines.push_back(d.routine);
        ranges.push_back(d.range);
    }
    EXPECT_EQ(routines, (std::vector<std::string>{
                            "draw_wreck_object", "draw_terrain", "draw_mobile_object_shadow", "draw_mobile_object",
                            "draw_terrain", "draw_crater", "draw_terrain_depth", "draw_terrain_depth", "AfterBurner",
                            "ProjectAndDraw2", "draw_smoke", "DrawSpout", "TankMuzzle", "draw_explosion"}));
    EXPECT_EQ(ranges, (std::vector<int32_t>{6000, 5000, 1500, 1000, 200, -7, 5000, 200, 8000, 4000, 3000, 2000, 900,
                                            -5}));
    // The terrain's depth is written with the colour left alone; the effects write no depth and
    // blend as everything else does.
    for (size_t i = 6; i < drawn_entries.size(); i++) {
        const drawn& d = drawn_entries[i];
        const bool depth = d.routine == "draw_terrain_depth";
        EXPECT_EQ(d.z_writes, depth ? 1u : 0u) << d.routine;
        EXPECT_EQ(d.source_blend, depth ? platform::blend_zero : platform::blend_source_alpha) << d.routine;
    }
    // Checks the states left behind: the usual blending is back and depth writes are off for
    // whatever is drawn after the buffer.
    uint32_t value = 0;
    platform::get_render_state(platform::render_state_dest_blend, &value);
    EXPECT_EQ(value, platform::blend_inverse_source_alpha);
    platform::get_render_state(platform::render_state_z_write_enable, &value);
    EXPECT_EQ(value, 0u);

    // Without an effect the terrain's depth is filled in all the same, after the solids, so that
    // what is drawn after the buffer meets the same depths in every frame.
    initialise_object_buffer();
    // The second frame needs an empty record as well as an empty buffer, or the first frame's
    // drawings would be compared too.
    drawn_entries.clear();
    file(object_terrain, 5000);
    file(object_mobile, 1000);
    flush_object_buffer();
    routines.clear();
    for (auto& d : drawn_entries)
        routines.push_back(d.routine);
    EXPECT_EQ(routines, (std::vector<std::string>{"draw_terrain", "draw_mobile_object", "draw_terrain_depth"}));
}

TEST_F(object_buffer_frame, draws_each_type_by_its_routine_with_its_states)
{
    // solid marks the types whose drawing is wrapped in the texture address and depth write
    // changes listed below. Terrain has it false but leaves the loop before that comparison.
    struct { int32_t type; const char* routine; bool solid; } cases[] = {
        {object_terrain, "draw_terrain", false},       {object_ground, "draw_ground_object", true},
        {object_mobile, "draw_mobile_object", true},   {object_crater, "draw_crater", true},
        {object_explosion, "draw_explosion", false},   {object_smoke, "draw_smoke", false},
        {object_cloud, "draw_cloud_object", false},    {object_wreck, "draw_wreck_object", true},
        {object_flame, "AfterBurner", false},          {object_tank_muzzle, "TankMuzzle", false},
        {object_trail, "ProjectAndDraw2", false},
    };
    for (auto c : cases) {
        initialise_object_buffer();
        drawn_entries.clear();
        file(c.type, 1000);
        // Turns depth writes on before the log is cleared, so that the flush's own switch to off
        // is a real change and reaches the device as the first logged call.
        D3DZWriteEnable();
        platform::clear_device_log();
        flush_object_buffer();
        ASSERT_FALSE(drawn_entries.empty()) << c.routine;
        EXPECT_EQ(drawn_entries[0].routine, c.routine);
        if (c.type == object_terrain) {
            // Its depth follows, with the states the drawing-order test checks.
            ASSERT_EQ(drawn_entries.size(), 2u);
            EXPECT_EQ(drawn_entries[1].routine, "draw_terrain_depth");
            continue;
        }
        ASSERT_EQ(drawn_entries.size(), 1u) << c.routine;
        // Depth writes are off first; solid types switch wrapping and depth writes on and off
        // around their drawing.
        std::vector<std::pair<uint32_t, uint32_t>> states;
        for (auto* e : test_support::calls_of(platform::device_call::set_render_state))
            states.push_back({e->state, e->value});
        // The list is exact: a state set once too often, or in another order, fails the comparison
        // just as a lost one does.
        std::vector<std::pair<uint32_t, uint32_t>> expected = {{platform::render_state_z_write_enable, 0}};
        if (c.solid)
            expected.insert(expected.end(), {{platform::render_state_texture_address, platform::texture_address_wrap},
                                             {platform::render_state_z_write_enable, 1},
                                             {platform::render_state_texture_address, platform::texture_address_clamp},
                                             {platform::render_state_z_write_enable, 0}});
        EXPECT_EQ(states, expected) << c.routine;
    }
}

TEST_F(object_buffer_frame, draws_shadows_with_a_strict_depth_test_and_restores_it)
{
    file(object_mobile_shadow, 1000);
    platform::clear_device_log();
    flush_object_buffer();
    std::vector<std::pair<uint32_t, uint32_t>> states;
    for (auto* e : test_support::calls_of(platform::device_call::set_render_state))
        states.push_back({e->state, e->value});
    // Greater depth values are nearer. With depth writes on and a strict test, a pixel that
    // already holds a depth rejects another at that same depth, so coplanar parts of a shadow do
    // not darken it twice.
    std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {platform::render_state_z_write_enable, 0}, {platform::render_state_z_write_enable, 1},
        {platform::render_state_z_func, platform::compare_greater}, {platform::render_state_z_write_enable, 0},
        {platform::render_state_z_func, platform::compare_greater_equal},
    };
    EXPECT_EQ(states, expected);
    // The library's cache and the device are checked separately; if they disagreed, a later set of
    // the depth test could be skipped wrongly.
    EXPECT_EQ(current_state[platform::render_state_z_func], platform::compare_greater_equal);
    uint32_t value = 0;
    platform::get_render_state(platform::render_state_z_func, &value);
    EXPECT_EQ(value, platform::compare_greater_equal);
}

TEST_F(object_buffer_frame, explosions_and_flames_in_front_dazzle_night_vision_by_their_range)
{
    // Six entries are filed but two dazzle: the explosion at 7000 and the flame at 8000. A range
    // of zero counts as not in front, just like a negative one.
    file(object_explosion, 7000);
    file(object_explosion, 0);
    file(object_explosion, -7000);
    file(object_flame, 8000);
    file(object_flame, -8000);
    file(object_flame, 0);
    flush_object_buffer();
    // Stops the test before it reads log entries that were not written.
    ASSERT_EQ(bright_thing_calls, 2);
    // Far to near: the flame at 8000 first.
    EXPECT_FLOAT_EQ(bright_thing_log[0], 0.5f);
    EXPECT_FLOAT_EQ(bright_thing_log[1], 1.0f);
}

TEST_F(object_buffer_frame, draws_spouts_and_splashes_by_kind)
{
    object_buffer_entry* spout = file(object_water, 100);
    spout->data.water = {water_spout, 4};
    object_buffer_entry* splash = file(object_water, 200);
    // The kind in the data selects the routine, while the range still sets the order: the splash
    // at 200 is drawn before the spout at 100 although it was filed later.
    splash->data.water = {water_splash, 5};
    flush_object_buffer();
    ASSERT_EQ(drawn_entries.size(), 2u);
    EXPECT_EQ(drawn_entries[0].routine, "DrawSplash");
    EXPECT_EQ(drawn_entries[1].routine, "DrawSpout");
}

TEST_F(object_buffer_frame, unknown_types_kinds_and_depth_test_failures_are_fatal)
{
    // Each statement runs in a child process with its own debug log. Had the flush returned, the
    // child would go on to exit_program(1) without the expected message, so the match shows that
    // the flush itself stopped the program.
    for (int32_t type : {7, 14, -1})
        EXPECT_EXIT(
            {
                install_debug_log();
                file(type, 100);
                flush_object_buffer();
                exit_program(1);
            },
            testing::ExitedWithCode(10), "Unknown object type\\.") << type;
    EXPECT_EXIT(
        {
            install_debug_log();
            file(object_water, 100)->data.water.kind = 3;
            flush_object_buffer();
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Unknown splash object type!");
    // The forced failure names the depth test state, so the depth write changes that come before
    // it in a shadow's drawing still succeed.
    EXPECT_EXIT(
        {
            install_debug_log();
            file(object_mobile_shadow, 100);
            platform::fail_next_device_call(platform::device_call::set_render_state, platform::device_error_generic,
                                            platform::render_state_z_func);
            flush_object_buffer();
            exit_program(1);
        },
        testing::ExitedWithCode(10), "D3D Error Unable to set the shadow depth test");
}

TEST_F(object_buffer_frame, draws_flat_ground_objects_first_without_depth_writes)
{
    // A library of three slots: 0 flat, 1 standing, 2 empty.
    object_3d_header flat{}, standing{};
    // The greatest height in the header decides: flat keeps its zero, while 100 makes this one a
    // standing object.
    set_header_word(&standing, header_max_z, 100);
    object_3d_header* headers[3] = {&flat, &standing, nullptr};
    object_3d_headers = headers;
    num_3d_objects = 3;
    // Files a ground object by its shape number, which must be set before the sort because the
    // sort looks the shape up to tell flat from standing.
    auto ground = [](int32_t shape, int32_t range) {
        object_buffer_entry* e = get_object_buffer_space();
        e->type = object_ground;
        e->range = range;
        e->data.ground = {shape, 0, 0, 0, 0, 0};
        distance_sort_object(e);
        return e;
    };
    object_buffer_entry* flat_near = ground(0, 1000);
    object_buffer_entry* flat_behind = ground(0, -1000);
    ground(1, 2000);
    ground(2, 3000);
    // Shape 3 lies past the end of the library and shape 2 has an empty slot. Both are filed by
    // range like standing objects, without a header being needed.
    ground(3, 4000);
    file(object_smoke, 0x5000000);
    // Flat objects go to a list of their own, a new one at the head, whatever the sign of their
    // range. That is why the one at -1000 is not counted as behind.
    EXPECT_EQ(flat_object_bin, flat_behind);
    EXPECT_EQ(flat_behind->next, flat_near);
    EXPECT_EQ(num_behind_objects, 0);
    // Depth writes are on before the flush, so the zeros recorded for the flat objects show that
    // the flush turned them off.
    D3DZWriteEnable();
    flush_object_buffer();
    std::vector<int32_t> ranges, z_writes;
    for (auto& d : drawn_entries) {
        ranges.push_back(d.range);
        z_writes.push_back(static_cast<int32_t>(d.z_writes));
    }
    // The smoke, though farthest, after the solids.
    EXPECT_EQ(ranges, (std::vector<int32_t>{-1000, 1000, 4000, 3000, 2000, 0x5000000}));
    // The flat ones without depth writes; standing ground objects switch them on.
    EXPECT_EQ(z_writes, (std::vector<int32_t>{0, 0, 1, 1, 1, 0}));
    // The library globals point at locals of this test. They are reset before those go out of
    // scope, or a later test filing a ground object would read dead headers.
    object_3d_headers = nullptr;
    num_3d_objects = 0;
}
