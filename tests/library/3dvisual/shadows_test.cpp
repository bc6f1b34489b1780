// tests/library/3dvisual/shadows_test.cpp
#include "library/3dvisual/shadows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/objclip.h"
#include "library/direct3d/d3dpoly.h"
#include "tests/library/3dvisual/object_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;
using namespace object_test;

namespace {

// Shadows are drawn into a device that logs its calls, and judged mainly by the vertex count of
// each recorded draw. The whole-shadow tests place an instance over the sea and send it through
// draw_shadow, while the shadow_faces tests assemble face-list bytes by hand and run one of the
// two list scanners over points scanned beforehand. The log is global, so it is cleared before
// each measured draw, or one case's draws would count towards the next. Fatal refusals run in the
// child process of EXPECT_EXIT, which leaves the parent's state intact for the following case.
std::vector<int32_t> drawn_vertex_counts()
{
    std::vector<int32_t> out;
    for (auto* e : test_support::calls_of(platform::device_call::draw_primitive))
        out.push_back(e->vertex_count);
    return out;
}

// The variant library over a sea at height 0, the eye 390 feet up looking down at 45 degrees
// and the light from the south at 45 degrees, so that a shadow falls as far north of its
// object as the object stands above the sea.
struct shadow_scene : object_scene {
    void SetUp() override
    {
        object_scene::SetUp();
        // The light vector is computed from the two angles just assigned, so the call has to
        // follow them. The log is cleared last, to drop whatever the set-up itself sent to the
        // device.
        look_from(0, -45, 0);
        visual_configuration.light_heading = degrees(0);
        visual_configuration.light_pitch = degrees(-45);
        get_light_source_unit_vector();
        platform::clear_device_log();
    }

    // An instance 300 feet ahead of the eye, `feet` above the sea.
    static void lower_to(placed_object& o, double feet) { o.world.z = static_cast<int32_t>(feet * foot); }

    void draw_shadow(object_3d_instance* instance)
    {
        D3DBeginScene();
        draw_3d_object_shadow(instance);
        D3DEndScene();
    }
};

} // namespace

TEST_F(shadow_scene, draws_every_face_of_the_flattened_box_in_translucent_black_only_below_the_clouds)
{
    placed_object box(datagen::one_colour_box_shape, 300);
    lower_to(box, 30);
    // A box has six faces, hence six draws in cloud mode 0. That mode goes first and the other two
    // draw nothing, so glob_vertex still holds its last fan for the checks after the loop.
    struct { int32_t mode; size_t draws; } cases[] = {{0, 6}, {1, 0}, {2, 0}};
    for (auto c : cases) {
        cloud_mode = c.mode;
        platform::clear_device_log();
        draw_shadow(&box.instance);
        EXPECT_EQ(drawn_vertex_counts().size(), c.draws) << "cloud mode " << c.mode;
    }
    // The last fan drawn: the shadow colour at the depth the strict test passes over cleared depth.
    EXPECT_EQ(glob_vertex[0].diffuse, shadow_colour);
    EXPECT_EQ(glob_vertex[0].sz, 0.0001f);
    EXPECT_EQ(glob_vertex[0].rhw, 1.0f);
    // The shadow's origin: the box's x and y on the plane, which is the sea.
    const int32_t* m = eye.matrix;
    // The plane is at height 0, so the vertical distance from the eye is -eye_z and the box's own
    // 30 feet play no part. The matrix holds Q31 fractions, which the division by 2^31 turns back
    // into world units; the tolerance of 2 allows for fixed-point rounding.
    double dy = box.world.y - eye_y, dz = -eye_z;
    EXPECT_NEAR(yeo_object, (m[4] * dy + m[5] * dz) / 2147483648.0, 2);
    EXPECT_NEAR(zeo_object, (m[7] * dy + m[8] * dz) / 2147483648.0, 2);
}

TEST_F(shadow_scene, draws_the_shadows_of_the_sub_objects_through_gosubs)
{
    // The armed shape, two pylons and three stores: six boxes.
    const int32_t stores[] = {datagen::store_shapes[0], datagen::store_shapes[1], datagen::store_shapes[0]};
    viewpoint world = {eye_x, eye_y + 300 * foot, 30 * foot, {}};
    orientation(0, 0, 0, world.matrix);
    object_3d_instance* armed = construct_3d_object(datagen::armed_form_shape, nullptr, &world, stores);
    armed->range = 300 * foot;
    draw_shadow(armed);
    // Six boxes of six faces each: 6 x 6 = 36. The two checks that follow prove that each gosub
    // was returned from, with the stack empty and the outer instance current again.
    EXPECT_EQ(drawn_vertex_counts().size(), 36u);
    EXPECT_EQ(object_stack_item, 0);
    EXPECT_EQ(current_3d_instance, armed);
    // Without its sub-objects only its own box.
    object_3d_instance** subs = armed->sub_objects;
    // The array is only detached for the second draw and is put back before destruct_3d_object, so
    // that the instance is destroyed in the form it was constructed in.
    armed->sub_objects = nullptr;
    platform::clear_device_log();
    draw_shadow(armed);
    EXPECT_EQ(drawn_vertex_counts().size(), 6u);
    armed->sub_objects = subs;
    destruct_3d_object(armed);
}

TEST_F(shadow_scene, casts_no_shadow_of_a_grid_object)
{
    placed_object pad(datagen::grid_pad_shape, 300);
    // The same distance and height as the box of the first test, so that the empty log is due to
    // the shape and not to where it stands.
    lower_to(pad, 30);
    draw_shadow(&pad.instance);
    EXPECT_TRUE(drawn_vertex_counts().empty());
}

TEST_F(shadow_scene, ends_a_level_of_detail_chain_without_its_end_mark)
{
    // The box's chain is rewritten in the loaded library and put back afterwards.
    object_3d_header* box = object_3d_headers[datagen::one_colour_box_shape];
    object_3d_header* pad = object_3d_headers[datagen::grid_pad_shape];
    int32_t saved[4] = {header_word(box, header_lod_distance), header_word(box, header_lod_shape),
                        header_word(pad, header_lod_distance), header_word(pad, header_lod_shape)};
    // The first two rows hand the pad its saved words and vary only the box's next shape. The last
    // two both send the box on to the pad, so the pad's own words decide: distance -1 leaves the
    // box's 6 draws, distance 5 with next 1999 leaves none.
    struct { const char* chain; int32_t box_next; int32_t pad_distance, pad_next; size_t draws; } cases[] = {
        {"the box's next is itself", datagen::one_colour_box_shape, saved[2], saved[3], 6},
        {"the box's next is an empty slot", 1999, saved[2], saved[3], 6},
        {"the grid pad ends the chain: the box casts", datagen::grid_pad_shape, -1, 0, 6},
        {"the grid pad goes on to an empty slot: it casts none", datagen::grid_pad_shape, 5, 1999, 0},
    };
    for (auto c : cases) {
        set_header_word(box, header_lod_distance, 5);
        set_header_word(box, header_lod_shape, c.box_next);
        set_header_word(pad, header_lod_distance, c.pad_distance);
        set_header_word(pad, header_lod_shape, c.pad_next);
        // Built after the header words are written, so that the instance never sees the chain of
        // the previous row.
        placed_object o(datagen::one_colour_box_shape, 300);
        lower_to(o, 30);
        platform::clear_device_log();
        draw_shadow(&o.instance);
        EXPECT_EQ(drawn_vertex_counts().size(), c.draws) << c.chain;
    }
    set_header_word(box, header_lod_distance, saved[0]);
    set_header_word(box, header_lod_shape, saved[1]);
    set_header_word(pad, header_lod_distance, saved[2]);
    set_header_word(pad, header_lod_shape, saved[3]);
}

TEST_F(shadow_scene, refuses_bad_shape_data_as_the_object_renderer_does)
{
    // The texts are regular expressions, so four backslashes in the source match one in the
    // message. Where the unit name is included, it shows that the shadow code itself refused the
    // shape. "Sub-object 1 of its 1" is one past the end, as sub-objects count from 0.
    struct { int32_t shape; const char* text; } cases[] = {
        {datagen::bad_gosub_shape, "Shape 1502 calls sub-object 1 of its 1\\. \\(\\\\library\\\\3dvisual\\\\shadows:"},
        {datagen::looping_plane_shape, "Face list of shape 1505 loops\\. \\(\\\\library\\\\3dvisual\\\\shadows:"},
        {datagen::recursing_plane_shape, "Face list of shape 1506 loops\\."},
        {datagen::runaway_shape, "Face list of shape 2135 runs past the end of the shape library\\."},
    };
    for (auto c : cases) {
        placed_object o(c.shape, 300);
        lower_to(o, 30);
        EXPECT_EXIT(draw_shadow(&o.instance), testing::ExitedWithCode(255), c.text) << c.shape;
    }
}

TEST(shadow_layouts, match_the_records_of_every_mode_and_differ_for_secondary_faces_of_8_16_and_20)
{
    for (int mode = 0; mode < shadows::render_modes; mode++)
        for (int n : {0, 3, 7}) {
            // Two bytes are enough of a record, since its length follows from the mode and the
            // vertex count alone. A count of 0 measures the head by itself; 3 and 7 add the part
            // that grows with the vertices.
            const uint8_t record[2] = {static_cast<uint8_t>(mode), static_cast<uint8_t>(n)};
            int32_t primary = shadows::face_record_length(record, shadows::primary_face_attributes);
            int32_t secondary = shadows::face_record_length(record, shadows::secondary_face_attributes);
            EXPECT_EQ(primary, skarn::face_record_length(record)) << "mode " << mode << ", " << n;
            // The difference is 2 at a count of 0 as well as at 3 and 7, so the missing bytes
            // belong to the head of the record and not to its vertices.
            bool shorter = mode == 8 || mode == 16 || mode == 20;
            EXPECT_EQ(primary - secondary, shorter ? 2 : 0) << "mode " << mode << ", " << n;
        }
}

TEST(shadow_place, moves_along_the_light_by_eight_times_the_height_in_q31)
{
    // The offset is height x 8 x factor / 2^31, that is height x factor / 2^28, rounded to
    // nearest: 3 x 2^26 gives 0.75 and so 1, and 6 x 2^26 gives 1.5 and so 2. The largest pair
    // gives 0x7FFFFFFF less 8, which still fits 32 bits although the product needs 64.
    struct { int64_t height; int32_t factor; int32_t offset; } cases[] = {
        {1000, 1 << 28, 1000}, {1000, -(1 << 28), -1000}, {1, 1 << 27, 1}, {3, 1 << 26, 1}, {6, 1 << 26, 2},
        {0x0FFFFFFF, 0x7FFFFFFF, 0x7FFFFFF7}, {0, 0x7FFFFFFF, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(shadow_cast_offset(c.height, c.factor), c.offset) << c.height << " x " << c.factor;
}

namespace {

// Face lists over scanned points: 0-2 clockwise on the screen, 3-5 the same anticlockwise,
// 6 right of the view, 7-9 above it; 10-13 a square.
struct shadow_faces : shadow_scene {
    // Face records name a vertex by one byte, so 256 entries cover every index a list can hold.
    // Those beyond the 14 scanned points stay zero.
    vertex_record vertices[256] = {};

    void SetUp() override
    {
        shadow_scene::SetUp();
        scan_points({{-10, 100, 10}, {10, 100, 10}, {0, 100, -10}, {0, 100, -10}, {10, 100, 10}, {-10, 100, 10},
                     {150, 100, 0}, {-10, 100, -150}, {10, 100, -150}, {0, 100, -120},
                     {-20, 100, 20}, {20, 100, 20}, {20, 100, -20}, {-20, 100, -20}},
                    vertices);
        // The scanners are called directly, without draw_shadow, so the fixture keeps a scene open
        // around the whole test. TearDown closes it before the base fixture is torn down.
        D3DBeginScene();
        platform::clear_device_log();
    }
    void TearDown() override
    {
        D3DEndScene();
        shadow_scene::TearDown();
    }

    void run(list_bytes& l, bool clipped)
    {
        const uint8_t* start = l.use();
        platform::clear_device_log();
        if (clipped)
            shadows::scan_partially_visible_3d_object_face_list(start, vertices);
        else
            shadows::scan_completely_visible_3d_object_face_list(start, vertices);
    }
};

// A face record of the mode over the vertices, laid out by the primary table, its other
// bytes 0.
list_bytes& face_record(list_bytes& l, int mode, std::initializer_list<int> vertices, bool secondary = false)
{
    // The record is the mode, the vertex count, the head bytes, then the vertices. With both
    // intensity and texture in the layout a vertex takes its index, one byte and two floats: 1 + 1
    // + 8 = 10 bytes.
    const uint8_t* table = secondary ? shadows::secondary_face_attributes : shadows::primary_face_attributes;
    uint8_t a = table[mode];
    l.u8({mode, static_cast<int>(vertices.size())});
    // The texture bit counts twice: for one head byte here and for a pair of coordinates at each
    // vertex below.
    for (uint8_t bit : {shadows::layout_head_1, shadows::layout_head_2, shadows::layout_head_3,
                        shadows::layout_texture})
        if (a & bit)
            l.u8({0});
    for (int v : vertices) {
        l.u8({v});
        if (a & shadows::layout_intensity)
            l.u8({0});
        if (a & shadows::layout_texture)
            l.f32(0.5f).f32(0.5f);
    }
    return l;
}

} // namespace

TEST_F(shadow_faces, draws_every_polygon_mode_and_skips_the_rest_exactly)
{
    for (int mode = 0; mode < shadows::render_modes; mode++) {
        list_bytes l;
        // Opcode 0 introduces a face record and 7 ends the list.
        l.u8({0});
        face_record(l, mode, {10, 11, 12, 13});
        l.u8({0});
        face_record(l, 21, {10, 11, 12});     // the next record is found after the first
        l.u8({7});
        run(l, false);
        // The first face has four corners and the second three, so the counts tell which was
        // drawn. A skipped mode leaves {3}; a wrong record length would make the scanner miss the
        // second face.
        bool skipped = mode == 0 || mode == 1 || mode == 9 || mode == 10;
        EXPECT_EQ(drawn_vertex_counts(), skipped ? std::vector<int32_t>{3} : (std::vector<int32_t>{4, 3}))
            << "mode " << mode;
    }
    list_bytes bad;
    // Written byte by byte, because face_record would index the layout table with the illegal mode
    // 22.
    bad.u8({0, 22, 3, 10, 11, 12, 7});
    EXPECT_EXIT(run(bad, false), testing::ExitedWithCode(255),
                "Illegal render mode encountered in 3D object data\\. \\(\\\\library\\\\3dvisual\\\\shadows:");
}

TEST_F(shadow_faces, skips_faces_outside_one_plane_and_clips_crossing_ones)
{
    // In the last row the corner at vertex 6 is replaced by the two points where its edges meet
    // the border: 3 - 1 + 2 = 4 vertices.
    struct { std::initializer_list<int> face; std::vector<int32_t> drawn; } cases[] = {
        {{10, 11, 12, 13}, {4}},
        {{7, 8, 9}, {}},              // wholly above the view
        {{0, 1, 6}, {4}},             // crossing the right edge: a corner is cut off
    };
    for (auto& c : cases) {
        list_bytes l;
        l.u8({0});
        face_record(l, 21, c.face);
        l.u8({7});
        run(l, true);
        EXPECT_EQ(drawn_vertex_counts(), c.drawn);
    }
    // The last fan drawn is the clipped one, so this shows that clipping keeps the shadow colour.
    EXPECT_EQ(glob_vertex[0].diffuse, shadow_colour);
}

TEST_F(shadow_faces, skips_a_secondary_face_after_a_plane_turned_away)
{
    // The secondary face is the same triangle in every row and lies wholly in view, so whether it
    // is drawn depends on the plane's vertices a, b, c alone.
    struct { int a, b, c; bool clipped; std::vector<int32_t> drawn; } cases[] = {
        {0, 1, 2, false, {3}}, {3, 4, 5, false, {}},
        {0, 1, 2, true, {3}}, {3, 4, 5, true, {}},
        {0, 1, 6, true, {}},          // a plane crossing the view's edge counts as turned away
        {7, 8, 9, true, {}},
    };
    for (auto& c : cases) {
        // Built in a list of its own first, because its length in bytes has to be written ahead of
        // it.
        list_bytes face;
        face_record(face, 16, {10, 11, 12}, true);
        list_bytes l;
        // The plane with two empty sub-lists, then the secondary face of secondary layout 16.
        l.u8({2, 3, c.a, c.b, c.c}).i16(6).i16(2).i16(1).u8({7, 7});
        l.u8({1, static_cast<int>(face.bytes.size())});
        l.bytes.insert(l.bytes.end(), face.bytes.begin(), face.bytes.end());
        l.u8({7});
        run(l, c.clipped);
        EXPECT_EQ(drawn_vertex_counts(), c.drawn) << c.a << " " << c.b << " " << c.c << " clipped " << c.clipped;
    }
}

TEST_F(shadow_faces, refuses_the_opcodes_it_does_not_run)
{
    struct { int opcode; bool clipped; const char* text; } cases[] = {
        {3, false, "Unsupported : IF_THEN"}, {4, true, "Unsupported : IF_THEN_ELSE"},
        {5, false, "Unsupported : SELECT_CASE"}, {5, true, "Unsupported : SELECT_CASE"},
        {8, false, "Illegal face type encountered in 3D object data."},
        {11, true, "Illegal face type encountered in 3D object data."},
    };
    for (auto c : cases) {
        list_bytes l;
        // A 10 precedes the refused opcode and has to be passed over; if it stopped the scan, the
        // IF and SELECT messages would not appear.
        l.u8({10, c.opcode, 7});
        std::string text = std::string(c.text) + " \\(\\\\library\\\\3dvisual\\\\shadows:";
        EXPECT_EXIT(run(l, c.clipped), testing::ExitedWithCode(255), text) << c.opcode;
    }
    list_bytes cut;
    // The record claims 200 vertices but the list stops after two, so reading on would leave the
    // data.
    cut.u8({0, 21, 200, 10, 11});
    EXPECT_EXIT(run(cut, false), testing::ExitedWithCode(255), "runs past the end of the shape library");
}
