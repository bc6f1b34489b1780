// tests/library/3dvisual/3dobjs1_render_test.cpp
#include "library/3dvisual/3dobjs1_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/objclip.h"
#include "tests/library/3dvisual/object_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;
using namespace object_test;

namespace {

// Filled by the hook note_level and emptied before each drawing that is judged. Comparing the
// whole vector with a one-element one therefore checks two things at once: which level was chosen,
// and that the hook ran exactly once.
std::vector<int32_t> levels_seen;

void note_level(object_3d_instance*, int32_t level)
{
    levels_seen.push_back(level);
}

// Counts the primitives logged since the last clear_device_log, so a test that draws more than
// once has to clear the log in between.
int32_t draw_calls()
{
    return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
}

struct object_renderer : object_scene {
    void SetUp() override
    {
        // The base scene comes first and the log is cleared last. Device calls made while the
        // scene is built would otherwise be counted as the object's own.
        object_scene::SetUp();
        levels_seen.clear();
        shoe_horn_user_object_routine_into_3d_visual(note_level);
        reset_visual_stats();
        platform::clear_device_log();
    }
};

std::vector<int32_t> stats()
{
    std::vector<int32_t> s(6);
    get_visual_stats(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
    return s;
}

} // namespace

// One box straight ahead is counted once, and its level 0 is reported once to the hook. The
// closing 8 of the statistics is the number of vertices transformed, the same figure the callback
// test reads from num_object_vertices_transformed.
TEST_F(object_renderer, draws_the_box_ahead_and_counts_it)
{
    placed_object box(datagen::one_colour_box_shape, 200);
    draw(&box.instance);
    EXPECT_EQ(stats(), (std::vector<int32_t>{1, 1, 1, 0, 0, 8}));
    EXPECT_EQ(draw_calls(), 5);    // texture 2 has a material buffer: its face waits there
    EXPECT_EQ(levels_seen, std::vector<int32_t>{0});
}

TEST_F(object_renderer, leaves_an_instance_without_the_drawable_bit_alone)
{
    placed_object box(datagen::one_colour_box_shape, 200);
    // Only this bit differs from the test above. All the counters and the hook's list must stay
    // empty, so the bit has to be tested before anything is counted or reported.
    box.instance.flags &= ~instance_drawable;
    draw(&box.instance);
    EXPECT_EQ(stats(), (std::vector<int32_t>(6, 0)));
    EXPECT_EQ(draw_calls(), 0);
    EXPECT_TRUE(levels_seen.empty());
}

TEST_F(object_renderer, chooses_the_level_of_detail_by_range_and_modifier)
{
    set_view_fov(72.0);    // the level-of-detail range is then the range itself
    // The cases sit on both sides of the switch. With modifier 5 a range of at / 2 + 1 doubles to
    // more than at, for odd and even values alike, and so takes level 1; at / 2 doubles to at most
    // at and stays at level 0. The wingman cases do the same around two thirds of at, since 1.5
    // times that is at again.
    const int32_t at = datagen::box_lod_distance;
    struct { int32_t shape; int32_t range; float carrier, wingman, object; int32_t level; } cases[] = {
        {datagen::box_shape, at, 9, 9, 9, 0},            // equal keeps the finer level
        {datagen::box_shape, at + 1, 9, 9, 9, 1},
        {datagen::box_shape, at / 2, 9, 9, 5, 0},        // object modifier 5 doubles the range
        {datagen::box_shape, at / 2 + 1, 9, 9, 5, 1},
        {453, at * 2 / 3 + 1, 9, 8, 9, 1},               // wingman 8: 1.5 times
        {453, at * 2 / 3 - 1, 9, 8, 9, 0},
        {1250, at + 1, 9, 9, 9, 1},
        {1250, 0x7FFFFFFF, 10, 9, 9, 0},                 // carrier 10: always the finest
        {1307, at, 1, 1, 1, 0},                          // 1307 ignores every modifier
        {1307, at + 1, 1, 1, 1, 1},
    };
    for (auto c : cases) {
        // The modifiers are globals, so all three are written for every case and none is inherited
        // from the case before.
        carrier_lod_dist_mod = c.carrier;
        wingman_lod_dist_mod = c.wingman;
        object_lod_dist_mod = c.object;
        placed_object o(c.shape, 200);
        // The range is set by hand while the object stays 200 ahead. Drawing takes the top
        // instance's stored range as it is, which lets even 0x7FFFFFFF be tried without moving the
        // box out of view.
        o.instance.range = c.range;
        levels_seen.clear();
        draw(&o.instance);
        EXPECT_EQ(levels_seen, std::vector<int32_t>{c.level}) << "shape " << c.shape << " range " << c.range;
    }
}

namespace {

int32_t callback_result;
float callback_depth;

// Reading the first vertex's depth shows that the vertices were already transformed when the
// callback ran. The return value is what the renderer acts on: 0 drops the faces, 1 lets them be
// drawn.
int32_t note_vertices(object_3d_instance*, vertex_record* vertices, viewpoint*, int32_t)
{
    callback_depth = vertices[0].fy;
    return callback_result;
}

} // namespace

TEST_F(object_renderer, lets_a_draw_callback_suppress_the_faces_after_the_vertices)
{
    for (int32_t result : {0, 1}) {
        placed_object box(datagen::one_colour_box_shape, 200);
        box.instance.draw_callback = note_vertices;
        callback_result = result;
        // Back to 0 for each pass, so a depth left by the first pass can't satisfy the check in
        // the second.
        callback_depth = 0;
        reset_visual_stats();
        platform::clear_device_log();
        draw(&box.instance);
        EXPECT_GT(callback_depth, 0.0f);
        // The same 8 in both passes: the callback comes after the transform, so a suppressed
        // object still costs its vertices. It is then counted in num_fx_objects instead of
        // producing draw calls.
        EXPECT_EQ(num_object_vertices_transformed, 8);
        EXPECT_EQ(num_fx_objects, result ? 0 : 1);
        EXPECT_EQ(draw_calls(), result ? 5 : 0);
    }
}

namespace {

// A chain of instances of the nesting shape, each the one sub-object of the one before.
struct nest_chain {
    std::vector<object_3d_instance> instances;
    std::vector<viewpoint> worlds, relatives;
    std::vector<object_3d_instance*> slots;

    explicit nest_chain(int32_t below_top) : instances(below_top + 1), worlds(below_top + 1), relatives(below_top + 1),
                                             slots(below_top + 1)
    {
        for (int32_t i = 0; i <= below_top; i++) {
            object_3d_instance& o = instances[static_cast<size_t>(i)];
            o = {};
            o.shape = datagen::nest_shape;
            o.flags = instance_drawable | 1;
            o.range = 200 * foot;
            worlds[static_cast<size_t>(i)] = {eye_x, eye_y + 200 * foot, eye_z, {}};
            mat_identity_3x3(worlds[static_cast<size_t>(i)].matrix);
            relatives[static_cast<size_t>(i)] = {};
            mat_identity_3x3(relatives[static_cast<size_t>(i)].matrix);
            o.world = &worlds[static_cast<size_t>(i)];
            // Only the sub-objects have a relative viewpoint, at zero offset and unturned, so the
            // whole chain lies at one place 200 feet ahead of the eye.
            o.relative = i ? &relatives[static_cast<size_t>(i)] : nullptr;
            // The last instance still has a list of one slot, but the slot is null. That is where
            // the nesting stops, although every instance uses the same shape with the same face
            // list.
            slots[static_cast<size_t>(i)] = i < below_top ? &instances[static_cast<size_t>(i + 1)] : nullptr;
            o.sub_objects = &slots[static_cast<size_t>(i)];
        }
    }
};

} // namespace

// The argument is the number of levels below the top, so sixty makes 61 instances and 61 processed
// objects. Afterwards the stack must be empty again and the current instance must be the top one.
TEST_F(object_renderer, draws_sixty_nested_levels_and_stops_at_the_sixty_first)
{
    nest_chain sixty(60);
    draw(&sixty.instances[0]);
    EXPECT_EQ(processed_objects, 61);
    EXPECT_EQ(object_stack_item, 0);
    EXPECT_EQ(current_3d_instance, &sixty.instances[0]);

    nest_chain deeper(61);
    EXPECT_EXIT(draw(&deeper.instances[0]), testing::ExitedWithCode(255),
                "Error - object complexity exceeded normal limits. \\(\\\\library\\\\3dvisual\\\\3dobjs1:2597\\)");
    // EXPECT_EXIT ran the failing draw in a child process, so here the stack is still at 0 as the
    // first chain left it. A single pop is then already one too many.
    EXPECT_EXIT(pop_3d_object(), testing::ExitedWithCode(255),
                "Error - attempted to recurse back past start of object stack. "
                "\\(\\\\library\\\\3dvisual\\\\3dobjs1:2638\\)");
}

// The two scanners word their refusals differently: opcode 5 is IF_CASE in the completely visible
// one and SELECT_CASE in the clipped one. The flag therefore picks the scanner as well as the text
// expected.
TEST_F(object_renderer, refuses_the_opcodes_it_does_not_run)
{
    struct { int opcode; bool clipped; const char* text; } cases[] = {
        {3, false, "Unsupported : IF_THEN"}, {4, true, "Unsupported : IF_THEN_ELSE"},
        {5, false, "Unsupported : IF_CASE"}, {5, true, "Unsupported : SELECT_CASE"},
        {8, false, "Illegal face type encountered in 3D object data."},
        {9, true, "Illegal face type encountered in 3D object data."},
        {11, false, "Illegal face type encountered in 3D object data."},
    };
    vertex_record vertices[256] = {};
    uint32_t intensities[256] = {};
    float speculars[256] = {};
    for (auto c : cases) {
        list_bytes list;
        // The scanner has to get past the first byte to reach the opcode under test; the closing 7
        // ends the list.
        list.u8({10, c.opcode, 7});
        const uint8_t* l = list.use();
        // The text is a regular expression, hence the doubled backslashes. It stops after the
        // colon, so the line number in the report may be anything.
        std::string text = std::string(c.text) + " \\(\\\\library\\\\3dvisual\\\\3dobjs1:";
        if (c.clipped)
            EXPECT_EXIT(scan_partially_visible_3d_object_face_list_no_specular(l, vertices, intensities),
                        testing::ExitedWithCode(255), text) << c.opcode;
        else
            EXPECT_EXIT(scan_completely_visible_3d_object_face_list(l, vertices, intensities, speculars),
                        testing::ExitedWithCode(255), text) << c.opcode;
    }
}

TEST_F(object_renderer, refuses_bad_shape_data_naming_the_shape)
{
    struct { int32_t shape; const char* text; } cases[] = {
        {datagen::bad_gosub_shape, "Shape 1502 calls sub-object 1 of its 1\\."},
        {datagen::past_texture_shape, "Shape 1503 names texture 240, which OBJTEXT.BIN does not hold\\."},
        {datagen::empty_texture_shape, "Shape 1504 names texture 100, which OBJTEXT.BIN does not hold\\."},
        {datagen::looping_plane_shape, "Face list of shape 1505 loops\\."},
        {datagen::recursing_plane_shape, "Face list of shape 1506 loops\\."},
        {datagen::runaway_shape, "Face list of shape 2135 runs past the end of the shape library\\."},
    };
    for (auto c : cases) {
        // The instance is built outside EXPECT_EXIT, so building one of these shapes has to
        // succeed. The refusal comes only when its face list is drawn.
        placed_object o(c.shape, 200);
        EXPECT_EXIT(draw(&o.instance), testing::ExitedWithCode(255), c.text) << c.shape;
    }
}

TEST_F(object_renderer, a_piece_of_a_broken_up_object_draws_without_its_sub_objects)
{
    // Drawn whole, this shape is refused for calling a sub-object it lacks. A piece has no
    // sub-object list at all, and then the same call in the face list must be passed over: one
    // object processed and no exit.
    placed_object o(datagen::bad_gosub_shape, 200);
    initialise_fragments();
    fragment_3d_object(&o.instance, 0, 0, 0, 1);
    fragment_record& piece = fragment_buffer[0];
    ASSERT_EQ(piece.type, fragment_active);
    ASSERT_EQ(piece.instance.sub_objects, nullptr);
    // Drawing chooses by the stored range and doesn't measure it for a top instance, so the piece
    // is given the range of the object it came from.
    piece.instance.range = o.instance.range;
    const int32_t before = processed_objects;
    draw(&piece.instance);
    EXPECT_EQ(processed_objects, before + 1);
    deinitialise_fragments();
}

namespace {

// Runs the scanners on hand-made lists, without an instance or a shape. The indices in a decision
// plane are single bytes, so arrays of 256 entries cover any of them.
struct face_list_run : object_renderer {
    vertex_record vertices[256] = {};
    uint32_t intensities[256] = {};
    float speculars[256] = {};

    void SetUp() override
    {
        object_renderer::SetUp();
        // 0-2 clockwise on the screen, 3-5 the same anticlockwise, 6 right of the view, 7-9
        // above it; 10-13 a square for the sub-lists' faces.
        scan_points({{-10, 100, 10}, {10, 100, 10}, {0, 100, -10}, {0, 100, -10}, {10, 100, 10}, {-10, 100, 10},
                     {150, 100, 0}, {-10, 100, -150}, {10, 100, -150}, {0, 100, -120},
                     {-20, 100, 20}, {20, 100, 20}, {20, 100, -20}, {-20, 100, -20}},
                    vertices);
        D3DBeginScene();
    }
    void TearDown() override
    {
        // The scene is closed before the base class takes down what it was opened on, the reverse
        // of SetUp.
        D3DEndScene();
        object_renderer::TearDown();
    }

    // A decision plane over the three vertices whose sub-list B draws a triangle and A a
    // square, then the end of the list.
    list_bytes plane(int a, int b, int c)
    {
        // Each sub-list needs its own 7 to end it. Textures 0 and 1 have no material buffer, so
        // their faces reach the device at once and the log keeps the order in which the lists were
        // scanned.
        list_bytes b_list, a_list;
        b_list.textured(0, {10, 11, 12}).u8({7});
        a_list.textured(1, {10, 11, 12, 13}).u8({7});
        int b_size = static_cast<int>(b_list.bytes.size()), a_size = static_cast<int>(a_list.bytes.size());
        // The plane's opcode, count, indices and three offsets take 11 bytes. B therefore starts
        // at 11, A at 11 + b_size, and the closing 7 lies at 11 + b_size + a_size.
        list_bytes l;
        // Offsets from the end of each: a at 7 goes past both lists, b at 9 to B, c at 11 to A.
        l.u8({2, 3, a, b, c}).i16(4 + b_size + a_size).i16(2).i16(b_size);
        l.bytes.insert(l.bytes.end(), b_list.bytes.begin(), b_list.bytes.end());
        l.bytes.insert(l.bytes.end(), a_list.bytes.begin(), a_list.bytes.end());
        l.u8({7});
        return l;
    }
};

std::vector<int32_t> drawn_vertex_counts()
{
    std::vector<int32_t> out;
    for (auto* e : test_support::calls_of(platform::device_call::draw_primitive))
        out.push_back(e->vertex_count);
    return out;
}

} // namespace

// A triangle stands for sub-list B and a square for A, so the logged vertex counts 3, 4 or 4, 3
// tell which was drawn first. Clockwise on the screen gives B first, anticlockwise A first.
TEST_F(face_list_run, draws_a_decision_plane_s_sub_lists_in_the_order_of_its_winding)
{
    const std::vector<int32_t> b_first = {3, 4}, a_first = {4, 3};
    struct { int a, b, c; bool clipped; std::vector<int32_t> order; } cases[] = {
        {0, 1, 2, false, b_first}, {3, 4, 5, false, a_first},
        {0, 1, 2, true, b_first}, {3, 4, 5, true, a_first},
        {0, 1, 6, true, b_first},     // crossing the edge: the clipped plane's winding
        {7, 8, 9, true, a_first},     // wholly above the view: negative
    };
    for (auto& c : cases) {
        list_bytes l = plane(c.a, c.b, c.c);
        const uint8_t* start = l.use();
        platform::clear_device_log();
        if (c.clipped)
            scan_partially_visible_3d_object_face_list(start, vertices, intensities, speculars);
        else
            scan_completely_visible_3d_object_face_list_no_specular(start, vertices, intensities);
        EXPECT_EQ(drawn_vertex_counts(), c.order) << c.a << " " << c.b << " " << c.c << " clipped " << c.clipped;
    }
}

TEST_F(face_list_run, draws_a_secondary_face_with_depth_bias_1_then_back_to_0)
{
    list_bytes face;
    face.textured(0, {10, 11, 12});
    list_bytes l;
    // A secondary face is opcode 1, the length of its record, then the record without an opcode.
    // The builder puts an opcode in front of the face, so that byte is left out of both the length
    // and the copy.
    l.u8({1, static_cast<int>(face.bytes.size()) - 1});
    l.bytes.insert(l.bytes.end(), face.bytes.begin() + 1, face.bytes.end());
    l.u8({7});
    const uint8_t* start = l.use();
    // Starts from a known bias before the log is cleared, so the log holds just the changes the
    // face itself makes.
    D3DSetZBias(0);
    platform::clear_device_log();
    scan_completely_visible_3d_object_face_list(start, vertices, intensities, speculars);
    std::vector<uint32_t> biases;
    for (auto* e : test_support::calls_of(platform::device_call::set_render_state))
        if (e->state == platform::render_state_z_bias)
            biases.push_back(e->value);
    EXPECT_EQ(biases, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(drawn_vertex_counts(), std::vector<int32_t>{3});
}

TEST_F(object_renderer, places_grid_object_vertices_by_the_tables_as_a_direct_transform)
{
    look_from(30, -20, 5);
    placed_object pad(datagen::grid_pad_shape, 300, 40, -80);
    // Static because a lambda used as a plain function pointer can't capture. It stays null if the
    // callback is never called, which the assertion below catches.
    static vertex_record* captured;
    pad.instance.draw_callback = [](object_3d_instance*, vertex_record* v, viewpoint*, int32_t) -> int32_t {
        captured = v;
        return 0;
    };
    draw(&pad.instance);
    const vertex_record* seen = captured;
    ASSERT_NE(seen, nullptr);
    // Each of the four table entries a corner adds is truncated from its exact value, and the
    // origin is rounded: together at most 4 units, whichever way the eye is turned.
    const double tolerance = 4.0;
    const int32_t corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; i++) {
        // A corner's distance from the pad's origin: 4096 world units for each medium step and 64
        // for each small one.
        double off = datagen::grid_pad_medium * 4096.0 + datagen::grid_pad_small * 64.0;
        double d[3] = {pad.world.x + corners[i][0] * off - eye.x, pad.world.y + corners[i][1] * off - eye.y,
                       double(pad.world.z) - eye.z};
        double e[3];
        // The matrix is fixed point with 2147483647 standing for 1.0, so the division brings the
        // products back to world units. Row 1 is the depth.
        for (int r = 0; r < 3; r++)
            e[r] = (eye.matrix[3 * r] * d[0] + eye.matrix[3 * r + 1] * d[1] + eye.matrix[3 * r + 2] * d[2]) /
                   2147483647.0;
        // The renderer scales by 0.003, and sideways and upwards by the view factors as well.
        // Dividing these out allows a comparison in world units, the unit of the tolerance.
        double s = view_fov_scaler;
        EXPECT_NEAR(seen[i].fx / (0.003 * s), e[0], tolerance) << i;
        EXPECT_NEAR(seen[i].fy / 0.003, e[1], tolerance) << i;
        EXPECT_NEAR(seen[i].fz / (0.003 * s * fl_scale_z_eye), e[2], tolerance) << i;
    }
}

TEST_F(object_renderer, gives_a_sub_object_its_own_range_from_the_eye)
{
    // Three instances at one place. The top one keeps 12345 because nothing measures it again,
    // while 999 in the last one would show if its range were left alone.
    nest_chain two(2);
    two.instances[0].range = 12345;
    two.instances[2].range = 999;
    draw(&two.instances[0]);
    // The gosub hands the parent's range on; the sub-object's own drawing measures it again.
    EXPECT_EQ(two.instances[1].range, get_approx_3d_range(0, 200 * foot, 0));
    EXPECT_EQ(two.instances[2].range, get_approx_3d_range(0, 200 * foot, 0));
    EXPECT_EQ(two.instances[0].range, 12345);
}

TEST_F(object_renderer, puts_the_vertex_fog_into_the_specular_alpha)
{
    // The alpha is 255 less the depth beyond fog_min times fog_convert. At 666 there is no fog and
    // it is 255; at 1,332 it is 255 - 3.32, cut to 251; at 33,300 the fog of 323 exceeds 255 and
    // the alpha stops at 0.
    fog_min = 1000;
    fog_convert = 0.01f;
    vertex_record v[3] = {};
    // Eye depths 666, 1,332 and 33,300 world units (333 per float unit).
    scan_points({{0, 2, 0}, {0, 4, 0}, {0, 100, 0}}, v);
    EXPECT_EQ(v[0].specular, 0xFF000000u);
    EXPECT_EQ(v[1].specular, 251u << 24);
    EXPECT_EQ(v[2].specular, 0u);
}
