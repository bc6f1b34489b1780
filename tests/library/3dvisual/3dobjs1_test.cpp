// tests/library/3dvisual/3dobjs1_test.cpp
#include "library/3dvisual/3dobjs1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "platform/files.h"
#include "platform/png.h"
#include "tests/library/3dvisual/shape_fixture.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/raster_screen.h"
#include "tools/datagen/cockpit_interior.h"
#include "tools/datagen/object_textures.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// Overwrites four bytes in place, low byte first, and never lengthens the vector, so all four must
// already be there. Negative values go in as two's complement, which the negative list offset
// below relies on.
void patch32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    write_le32(b.data() + at, v);
}

// The generated library, and the display set up for the texture stash.
struct shape_library : test_support::generated_shapes {
    void SetUp() override
    {
        test_support::load_game_textures();
        generated_shapes::SetUp();
    }

    // A war zone of the test's own: OBJTEXT.BIN of 4 x 4 textures in the given slots.
    void write_war_zone(const std::vector<int32_t>& slots, const std::string& texdata, int32_t count = 10)
    {
        // A slot not listed keeps an empty record and later reads as having no texture. Listed
        // slots must be below count. Each 4 x 4 picture is 48 bytes, all holding its own texture
        // number.
        std::vector<std::vector<uint8_t>> records(count);
        for (int32_t t : slots)
            records[t] = datagen::texture_record(4, std::vector<uint8_t>(4 * 4 * 3, static_cast<uint8_t>(t)));
        write_user_file("custom.WZ/OBJTEXT.BIN", datagen::write_object_texture_file(records));
        user.write("custom.WZ/texdata.lst", texdata);
        use_war_zone("custom.WZ");
    }

    // Goes from the texture number to the slot its head records, and from there to the stash
    // entry. Only for textures that are present, since an empty number has no head to read.
    Gtex& slot_of(int32_t t)
    {
        return DDGetTexTextures()->slots[object_texture_slot(get_object_texture(t))];
    }
};

// Opacity and specular of every texture 0..count-1 present, as "t:o/s " pieces.
std::string applied(int32_t count)
{
    // Absent textures leave no piece, so the string also shows which slots are filled. Each piece
    // ends with a space, the last one too, and the expected strings must do the same.
    std::string out;
    for (int32_t t = 0; t < count; t++)
        if (const uint8_t* head = get_object_texture(t))
            out += std::to_string(t) + ":" + std::to_string(object_texture_opacity(head)) + "/" +
                   std::to_string(static_cast<int>(object_texture_specular(head))) + " ";
    return out;
}

// Any buffer of the list will do: it first goes back to the head and then counts to the end. It
// must not be null, as its previous link is read at once.
int32_t material_list_length(Material* any)
{
    Material* m = any;
    while (m->previous)
        m = m->previous;
    int32_t n = 0;
    for (; m; m = m->next)
        n++;
    return n;
}

} // namespace

TEST_F(shape_library, loads_the_generated_library_and_reads_the_box)
{
    initialise_3d_objects();
    ASSERT_NE(object_3d_data, nullptr);
    EXPECT_EQ(num_3d_objects, datagen::shape_slots);
    EXPECT_EQ(compute_grid_object_intensities, 1);
    object_3d_header* box = get_3d_object_header(datagen::box_shape);
    EXPECT_EQ(header_word(box, header_kind), 0);
    EXPECT_EQ(header_word(box, header_lod_shape), datagen::box_coarse_shape);
    // Header sizes are in world units and vertices in steps of 16 of them, hence the factor
    // between this and the vertex checked below.
    EXPECT_EQ(header_word(box, header_max_z), datagen::box_half_side * 16);
    EXPECT_EQ(header_flag_bits(box) & (object_casts_shadow | object_collidable), object_casts_shadow | object_collidable);
    EXPECT_EQ(header_word(get_3d_object_header(datagen::box_coarse_shape), header_lod_distance), -1);
    EXPECT_STREQ(shape_long_name(box), "Test box");
    // No sub-object list: no sub-objects; the other absent lists stay none.
    EXPECT_EQ(sub_object_count(box), 0);
    EXPECT_EQ(header_list(box, header_sub_objects), nullptr);
    EXPECT_EQ(header_list(box, header_outline), nullptr);
    const uint8_t* vertices = header_list(box, header_vertices);
    ASSERT_NE(vertices, nullptr);
    ASSERT_EQ(vertex_count(vertices), 8);
    // Vertex 7 is a corner on the positive side in x and z, so its coordinates are the half side
    // itself, not multiplied by 16.
    true_point p = read_true_point(vertex_at(vertices, 7));
    EXPECT_EQ(p.x, datagen::box_half_side);
    EXPECT_EQ(p.z, datagen::box_half_side);
    const uint8_t* normals = header_list(box, header_normals);
    ASSERT_EQ(normal_count(normals), 6);
    // A normal component is a signed byte raised to the top of a 32-bit word: 0x81 is -127, almost
    // the full length towards -x.
    EXPECT_EQ(normal_component(normal_at(normals, 1), 0), static_cast<int32_t>(0x81000000u));   // -x
    const uint8_t* faces = header_list(box, header_faces);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces[0], face_primary);
    EXPECT_EQ(face_mode(faces + 1), render_textured_gouraud);
    // The record starts after the opcode byte. Four vertices of 10 bytes, 4 bytes and 2 more make
    // 46, and with the opcode each face takes 47, which is why the end stands at 6 * 47 = 282.
    EXPECT_EQ(face_record_length(faces + 1), 2 + 4 + 4 * 10);
    face_vertex v = get_face_vertex(faces + 1, 1);
    // In this mode a vertex's intensity field holds the number of a normal, so 0 means the first
    // normal and not darkness.
    EXPECT_EQ(v.intensity, 0);
    EXPECT_EQ(v.u, 1.0f);
    EXPECT_EQ(v.v, 0.0f);
    // Six faces, then the end.
    EXPECT_EQ(faces[6 * (1 + 46)], face_end);
    // The ground objects carry a map outline of one polygon.
    const uint8_t* outline = header_list(get_3d_object_header(datagen::chimney_shape), header_outline);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(read_le16(outline), 1);
    EXPECT_EQ(header_word(get_3d_object_header(datagen::chimney_shape), header_destroyed_shape),
              datagen::chimney_destroyed_shape);
}

TEST_F(shape_library, has_every_shape_the_engine_names)
{
    initialise_3d_objects();
    std::vector<int32_t> named = {1, 2, 7, 345, 11, 257, 385, 62, 384, 445, 890, 295, 297, 453, 1250, 1307, 1318,
                                  2016, 2017, 2018, 2019, 2020, 2107, 501, 502, 503, 504};
    // The lookup that returns null is used here, so a missing shape is reported with its number
    // and the rest are still tried. The other lookup would end the program at the first one.
    for (int32_t s : named)
        EXPECT_NE(find_3d_object_header(s), nullptr) << s;
    EXPECT_NE(header_word(get_3d_object_header(datagen::grid_shape), header_kind), 0);
    EXPECT_EQ(tallest_object, header_word(get_3d_object_header(datagen::carrier_form_shape), header_height));
    // Every shadow caster ends its level-of-detail chain with -1.
    for (int32_t s = 0; s < num_3d_objects; s++) {
        object_3d_header* h = find_3d_object_header(s);
        if (!h || !(header_flag_bits(h) & object_casts_shadow))
            continue;
        // A positive distance means that a coarser shape follows. The chain has to stop at exactly
        // -1, so a 0 fails here, and a link to a shape that doesn't exist ends the run in the
        // lookup.
        while (header_word(h, header_lod_distance) > 0)
            h = get_3d_object_header(header_word(h, header_lod_shape));
        EXPECT_EQ(header_word(h, header_lod_distance), -1) << s;
    }
}

TEST_F(shape_library, empty_and_unknown_numbers_give_none_or_the_fatal_text)
{
    initialise_3d_objects();
    // 0 and 1999 are slots inside the table that hold no shape; -1, the slot count itself and
    // 70000 lie outside it. Both kinds must be treated alike: null from one lookup, the fatal text
    // from the other.
    for (int32_t s : {0, 1999, -1, datagen::shape_slots, 70000}) {
        EXPECT_EQ(find_3d_object_header(s), nullptr) << s;
        EXPECT_EXIT(get_3d_object_header(s), testing::ExitedWithCode(255),
                    "No 3D object " + std::to_string(s) + " in the shape library");
    }
}

TEST_F(shape_library, writes_the_three_modifiers_as_9_when_missing_and_reads_set_ones)
{
    // One modifier is set beforehand and two are left out, so a single load shows both outcomes:
    // the 10 is read, and the others become 9 in the variables and are also written to the
    // preferences.
    set_preferences_int("Carrier LOD Modifier", 10);
    initialise_3d_objects();
    EXPECT_EQ(carrier_lod_dist_mod, 10.0f);
    EXPECT_EQ(wingman_lod_dist_mod, 9.0f);
    EXPECT_EQ(object_lod_dist_mod, 9.0f);
    for (const char* name : {"Wingman LOD Modifier", "Object LOD Modifier"}) {
        int32_t v = 0;
        EXPECT_EQ(get_preferences_int(name, &v), 1) << name;
        EXPECT_EQ(v, 9) << name;
    }
}

TEST_F(shape_library, keeps_the_far_visible_bit_only_for_its_four_shapes)
{
    // A variant where every shape comes with bit 3 set, and 2107 collidable with a radius.
    std::map<int32_t, datagen::shape> shapes;
    // All the shapes are built alike with the same flags, so any difference after loading comes
    // from the shape number alone.
    for (int32_t s : {1, 295, 297, 1250, 2107, 2108}) {
        datagen::shape v = datagen::box_like(10, 10, 10, 0);
        v.flags = object_far_visible | object_collidable | object_casts_shadow;
        shapes[s] = v;
    }
    write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(shapes, 2200));
    initialise_3d_objects();
    struct { int32_t shape; bool far_visible; } cases[] = {
        {1, false}, {295, true}, {297, true}, {1250, true}, {2107, true}, {2108, false},
    };
    for (auto c : cases)
        EXPECT_EQ((header_flag_bits(get_3d_object_header(c.shape)) & object_far_visible) != 0, c.far_visible) << c.shape;
    object_3d_header* h = get_3d_object_header(2107);
    // 2107 loses its radius, its height and its collidable bit but keeps its shadow. Its neighbour
    // 2108, with the same data in the file, stays collidable, which shows that the change is tied
    // to the one number.
    EXPECT_EQ(header_word(h, header_radius), 0);
    EXPECT_EQ(header_word(h, header_height), 0);
    EXPECT_EQ(header_flag_bits(h) & object_collidable, 0);
    EXPECT_NE(header_flag_bits(h) & object_casts_shadow, 0);
    EXPECT_NE(header_flag_bits(get_3d_object_header(2108)) & object_collidable, 0);
}

TEST_F(shape_library, loads_once_per_run_even_after_a_war_zone_change)
{
    initialise_3d_objects();
    uint8_t* data = object_3d_data;
    object_3d_header* box = get_3d_object_header(datagen::box_shape);
    // Leaves a mark in the loaded data. Reading the file again would replace it with the radius
    // from the file.
    set_header_word(box, header_radius, 12345);
    use_war_zone(datagen::bench_war_zone);
    load_object_textures();
    // Set after the first load. The second call returns without reading the preferences, so the
    // modifier must still be 9 below.
    set_preferences_int("Object LOD Modifier", 5);
    initialise_3d_objects();
    EXPECT_EQ(object_3d_data, data);
    EXPECT_EQ(get_3d_object_header(datagen::box_shape), box);
    EXPECT_EQ(header_word(box, header_radius), 12345);
    EXPECT_EQ(object_lod_dist_mod, 9.0f);
}

TEST_F(shape_library, refuses_a_corrupt_library_naming_the_file_and_the_shape)
{
    std::map<int32_t, datagen::shape> shapes;
    shapes[1] = datagen::box_like(10, 10, 10, 0);
    // Gives the shape a sub-object list with no entries, so there is a count word for the last
    // case to spoil.
    shapes[1].has_sub_objects = true;
    std::vector<uint8_t> good = datagen::write_shape_library(shapes, 4);
    // One count word and four slots of 4 bytes put the header at 20. List offsets are counted from
    // the header and not from the start of the file, so list_at adds it back.
    const size_t header = 4 + 4 * 4;   // shape 1's header follows the slot table
    auto list_at = [&](int32_t word) { return header + read_le32(good.data() + header + 4 * word); };

    // Most cases start empty and are filled in below, by position, from one good file with a
    // single thing spoiled. Shape -1 in a message means the slot table and not any shape.
    struct { const char* what; std::vector<uint8_t> file; const char* message; } cases[] = {
        {"too short for its count", {1, 0}, "3DOBJS.BIN is corrupt: shape -1 table"},
        {"slot table past the end", {}, "shape -1 table"},
        {"header past the end", {}, "shape 1 lies outside the file"},
        {"truncated", {}, "shape 1 lies outside the file"},
        {"list past the end", {}, "shape 1 has a list outside the file"},
        {"negative list offset", {}, "shape 1 has a list outside the file"},
        {"300 vertices", {}, "shape 1 has more than 256 vertices"},
        {"257 normals", {}, "shape 1 has more than 256 normals"},
        {"vertices past the end", {}, "shape 1 has a list outside the file"},
        {"sub-objects past the end", {}, "shape 1 has a sub-object list outside the file"},
    };
    cases[1].file = good;
    patch32(cases[1].file, 0, 1 << 20);
    cases[2].file = good;
    // Offset 8 is slot 1, after the count word and slot 0. It now points 8 bytes before the end of
    // the file, too few to hold a header.
    patch32(cases[2].file, 8, static_cast<int32_t>(good.size()) - 8);
    cases[3].file = std::vector<uint8_t>(good.begin(), good.begin() + header + 100);
    cases[4].file = good;
    // Counted from the header at 20, an offset equal to the file's size lands 20 bytes past the
    // end.
    patch32(cases[4].file, header + 4 * header_faces, static_cast<int32_t>(good.size()));
    cases[5].file = good;
    // Added to the header's position this gives -1, one byte before the start of the file: the
    // smallest step out on that side.
    patch32(cases[5].file, header + 4 * header_faces, -static_cast<int32_t>(header) - 1);
    cases[6].file = good;
    cases[6].file[list_at(header_vertices)] = 300 & 0xFF;
    // The count is two bytes, low byte first: 300 is 0x2C and then 1. In the next case the bytes 1
    // and 1 make 257, the first count above the limit.
    cases[6].file[list_at(header_vertices) + 1] = 300 >> 8;
    cases[7].file = good;
    cases[7].file[list_at(header_normals)] = 1;
    cases[7].file[list_at(header_normals) + 1] = 1;
    cases[8].file = std::vector<uint8_t>(good.begin(), good.begin() + list_at(header_vertices) + 20);
    cases[9].file = good;
    // 40 is within the 63 sub-objects allowed, so it is the length of the list and not the count
    // limit that must be caught.
    patch32(cases[9].file, list_at(header_sub_objects), 40);

    for (auto& c : cases) {
        // Each load runs in a child process, so the test's own process never has a library loaded
        // and the rule of loading once per run doesn't make a later case pass unread.
        write_user_file("3DDATA/3DOBJS.BIN", c.file);
        EXPECT_EXIT(initialise_3d_objects(), testing::ExitedWithCode(255), c.message) << c.what;
    }
}

TEST_F(shape_library, refuses_grid_points_beyond_the_lattice)
{
    std::map<int32_t, datagen::shape> shapes;
    datagen::shape grid;
    grid.words[header_kind] = 1;
    grid.vertices = {datagen::grid_point_bytes(0, 0, 0, 32, 0, 0)};    // small x byte 64: the last step
    // Lattice bytes are the step plus 32, so -32 becomes byte 0, the other end of the range. The
    // good shape thus touches both limits and must still load.
    grid.visibility = std::vector<datagen::point_bytes>(8, datagen::grid_point_bytes(-32, 0, 0, 0, 0, 0));
    shapes[1] = grid;
    write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(shapes, 4));
    // Exit code 3 is reached only if loading returned; a refusal would have ended the child with
    // 255. Loading in a child also leaves this process free for the cases that follow.
    EXPECT_EXIT({ initialise_3d_objects(); std::exit(3); }, testing::ExitedWithCode(3), "");
    for (bool in_visibility : {false, true}) {
        // Starts from the good shape each time, so exactly one byte is wrong: byte 4, the small
        // step in y, at 65, one beyond the last step. Vertices and visibility points are checked
        // in turn.
        datagen::shape bad = grid;
        (in_visibility ? bad.visibility[7] : bad.vertices[0])[4] = 65;
        shapes[1] = bad;
        write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(shapes, 4));
        EXPECT_EXIT(initialise_3d_objects(), testing::ExitedWithCode(255),
                    "shape 1 has a lattice point beyond the grid") << in_visibility;
    }
}

TEST_F(shape_library, refuses_a_sub_object_list_of_more_slots_than_an_instance_counts)
{
    std::map<int32_t, datagen::shape> shapes;
    shapes[1] = datagen::box_like(10, 10, 10, 0);
    // 64 is the first count refused. Shape 2 exists and is sound, so nothing but the length of the
    // list can be the reason.
    for (int i = 0; i < 64; i++)
        shapes[1].sub_objects.push_back(datagen::sub_object_at(2, 0, 0, 0));
    shapes[2] = datagen::box_like(5, 5, 5, 0);
    write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(shapes, 4));
    EXPECT_EXIT(initialise_3d_objects(), testing::ExitedWithCode(255), "shape 1 has more than 63 sub-objects");
}

TEST_F(shape_library, refuses_sub_object_trees_that_never_finish_building)
{
    // Builds a box with the given sub-objects, the whole set repeated copies times. An empty set
    // makes a leaf, with which a finite tree must end.
    auto with_subs = [](std::initializer_list<int32_t> subs, int32_t copies = 1) {
        datagen::shape s = datagen::box_like(5, 5, 5, 0);
        for (int32_t i = 0; i < copies; i++)
            for (int32_t sub : subs)
                s.sub_objects.push_back(datagen::sub_object_at(sub, 0, 0, 0));
        return s;
    };
    // The wide tree doesn't contain itself and no list exceeds 63, yet it multiplies: 1 + 63 +
    // 3,969 is 4,033 instances after two levels, and the third goes far past 4096. In the second
    // case shape 4 names a harmless leaf before it leads back to 3.
    struct { const char* what; std::map<int32_t, datagen::shape> shapes; const char* message; } cases[] = {
        {"itself", {{3, with_subs({3})}}, "shape 3 has a sub-object tree that contains itself"},
        {"two shapes", {{3, with_subs({4})}, {4, with_subs({2, 3})}, {2, with_subs({})}},
         "shape 3 has a sub-object tree that contains itself"},
        {"63 wide, five deep", {{1, with_subs({2}, 63)}, {2, with_subs({3}, 63)}, {3, with_subs({4}, 63)},
                                {4, with_subs({5}, 63)}, {5, with_subs({6}, 63)}, {6, with_subs({})}},
         "shape 1 has a sub-object tree of more than 4096 instances"},
    };
    // A chain one level past the object stack.
    std::map<int32_t, datagen::shape> chain;
    // Shapes 1 to 61 each hold the next, so 62 lies 61 levels below shape 1. It takes 64 slots to
    // have room for that number.
    for (int32_t s = 1; s <= 61; s++)
        chain[s] = with_subs({s + 1});
    chain[62] = with_subs({});
    for (auto& c : cases) {
        write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(c.shapes, 8));
        EXPECT_EXIT(initialise_3d_objects(), testing::ExitedWithCode(255), c.message) << c.what;
    }
    write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(chain, 64));
    EXPECT_EXIT(initialise_3d_objects(), testing::ExitedWithCode(255),
                "shape 1 has a sub-object tree deeper than 60 levels");
    // Sixty levels below the top, and a shared sub-tree met twice, are good.
    chain.erase(62);
    chain[61] = with_subs({});
    // Shape 2 is now reached twice from shape 1 without containing itself. A check that only noted
    // shapes already met would refuse this; the tree has 1 + 2 * 60 = 121 instances and is 60
    // levels deep.
    chain[1] = with_subs({2, 2});
    write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(chain, 64));
    // Exit code 3 needs both a load that returned and the right slot count. A wrong count gives 4
    // and a refusal 255, so the three outcomes can be told apart.
    EXPECT_EXIT({ initialise_3d_objects(); std::exit(num_3d_objects == 64 ? 3 : 4); }, testing::ExitedWithCode(3), "");
}

// ---- Object textures -------------------------------------------------------------------------

TEST_F(shape_library, shares_the_generated_textures_with_their_texdata_entries)
{
    load_object_textures();
    ASSERT_EQ(num_3d_object_textures, datagen::object_texture_slots);
    // 8 is an empty slot inside the table and the slot count is the first number past it. Both
    // give null and not a fatal report, unlike the strict shape lookup.
    EXPECT_EQ(get_object_texture(8), nullptr);
    EXPECT_EQ(get_object_texture(datagen::object_texture_slots), nullptr);
    EXPECT_EQ(get_object_texture_gtex(8), nullptr);
    std::string expected;
    for (int32_t t : datagen::object_texture_pictures) {
        const uint8_t* head = get_object_texture(t);
        ASSERT_NE(head, nullptr) << t;
        EXPECT_EQ(object_texture_size(head), datagen::object_texture_side);
        std::vector<uint8_t> picture = datagen::object_texture_picture(t);
        EXPECT_EQ(std::memcmp(object_texture_pixels(head), picture.data(), picture.size()), 0) << t;
        // 2 and 5 are the pictures here with an entry in texdata.lst. Both become masked textures,
        // but only 2 gets a material buffer as well, so the buffer doesn't follow from having an
        // entry.
        bool listed = t == 2 || t == 5;
        EXPECT_EQ(slot_of(t).type, listed ? texture_16bit_masked : texture_16bit_rgb) << t;
        EXPECT_EQ(slot_of(t).size, datagen::object_texture_side);
        EXPECT_EQ(slot_of(t).material != nullptr, t == 2) << t;
    }
    // Textures without an entry read 255/0, opaque and without specular. Just 2, with opacity 160,
    // and 5, with specular 8, differ.
    EXPECT_EQ(applied(244), "0:255/0 1:255/0 2:160/0 3:255/0 4:255/0 5:255/8 6:255/0 7:255/0 9:255/0 166:255/0 "
                            "200:255/0 201:255/0 236:255/0 240:255/0 241:255/0 242:255/0 243:255/0 ");
    EXPECT_EQ(slot_of(2).material->capacity, 250);
    EXPECT_EQ(slot_of(236).material->bilinear, 0);
}

TEST_F(shape_library, the_cockpit_display_textures_can_be_drawn_into)
{
    load_object_textures();
    // A screen of the test's own is active first, so the check after EndTextureScreen shows that
    // the previous screen comes back and not merely some screen.
    test_support::raster_screen own(16, 16);
    for (int32_t t : datagen::cockpit_display_textures) {
        EXPECT_EQ(slot_of(t).type, texture_16bit_masked) << t;
        EXPECT_EQ(slot_of(t).size, datagen::cockpit_display_texture_side) << t;
        ASSERT_EQ(SetTextureSurfaceAsScreen(t), 1) << t;
        EXPECT_EQ(active_screen->width, datagen::cockpit_display_texture_side) << t;
        EndTextureScreen();
        EXPECT_EQ(get_active_screen(), own.screen) << t;
    }
    // Returns 0 for a slot without a texture. No texture screen was opened then, so there is no
    // EndTextureScreen to match it.
    EXPECT_EQ(SetTextureSurfaceAsScreen(8), 0) << "an empty slot";
}

TEST_F(shape_library, reads_texdata_entries_one_ahead)
{
    // One entry is held while the textures are gone through in rising order, and the next is read
    // only when the held one matches. An entry for the empty slot 3 never matches, so 4 keeps
    // 255/0. After 4 is applied, an entry for 1 comes too late and blocks the one for 6.
    struct { const char* what; std::string texdata; const char* expected; } cases[] = {
        {"in order", "# t m r,g,b s o\n1 0 0,0,0 3 100\n4 0 0,0,0 0 50\n", "1:100/3 2:255/0 4:50/0 6:255/0 "},
        {"ends with a comment and a blank", "1 0 0,0,0 3 100\n\n4 0 0,0,0 0 50\n# end\n  \t\n",
         "1:100/3 2:255/0 4:50/0 6:255/0 "},
        {"ends without a line feed", "1 0 0,0,0 3 100\n4 0 0,0,0 0 50", "1:100/3 2:255/0 4:50/0 6:255/0 "},
        {"an entry for an empty slot stops the rest", "1 0 0,0,0 3 100\n3 0 0,0,0 0 77\n4 0 0,0,0 0 50\n",
         "1:100/3 2:255/0 4:255/0 6:255/0 "},
        {"an entry out of order stops the rest", "4 0 0,0,0 0 50\n1 0 0,0,0 3 100\n6 0 0,0,0 1 20\n",
         "1:255/0 2:255/0 4:50/0 6:255/0 "},
        {"no entry at all", "# nothing\n\n", "1:255/0 2:255/0 4:255/0 6:255/0 "},
        {"spaces in the colour", "  2 1 0, 5, 9 2 30  \n", "1:255/0 2:30/2 4:255/0 6:255/0 "},
    };
    for (auto& c : cases) {
        // Unlike the shapes, the textures may be loaded again in one process, so each case simply
        // replaces the war zone's files and loads over the one before.
        write_war_zone({1, 2, 4, 6}, c.texdata);
        load_object_textures();
        EXPECT_EQ(applied(10), c.expected) << c.what;
    }
}

TEST_F(shape_library, refuses_corrupt_texture_files)
{
    std::vector<std::vector<uint8_t>> records(3);
    records[1] = datagen::texture_record(4, std::vector<uint8_t>(48, 1));
    std::vector<uint8_t> good = datagen::write_object_texture_file(records);
    // The count word and three slots take 16 bytes, so texture 1's record starts at 16 and its
    // size word is at 20. Slots 0 and 2 are empty.
    const size_t head = 4 + 3 * 4;
    // The entries fail in different ways: missing fields, a colour without commas, a number that
    // doesn't fit 32 bits, and 256, the first opacity that is too large. The texture file is good
    // in all four, so the list alone causes the refusal.
    struct { const char* what; std::vector<uint8_t> file; std::string texdata; const char* message; } cases[] = {
        {"too short", {3, 0, 0}, "", "OBJTEXT.BIN is corrupt: texture -1 table"},
        {"record past the end", {}, "", "texture 1 lies outside the file"},
        {"pixels past the end", {}, "", "texture 1 has pixels outside the file"},
        {"size 0", {}, "", "texture 1 has pixels outside the file"},
        {"huge size", {}, "", "texture 1 has pixels outside the file"},
        {"record on the slot table", {}, "", "texture 1 lies on the slot table"},
        {"one record in two slots", {}, "", "texture -1 has records on one another"},
        {"entry without its fields", good, "1 0 0,0\n", "Bad entry in custom.WZ.texdata.lst: 1 0 0,0"},
        {"colour without commas", good, "1 0 0 0 0 1 2\n", "Bad entry in"},
        {"number too large", good, "1 0 0,0,0 99999999999 2\n", "Bad entry in"},
        {"opacity above 255", good, "1 0 0,0,0 1 256\n", "Bad entry in"},
    };
    cases[1].file = good;
    // Slot 1 is at offset 8 and now points 10 bytes before the end, too few for a record.
    patch32(cases[1].file, 8, static_cast<int32_t>(good.size()) - 10);
    // One byte short, so the last pixel is incomplete although the record's head is whole.
    cases[2].file = std::vector<uint8_t>(good.begin(), good.end() - 1);
    cases[3].file = good;
    patch32(cases[3].file, head + 4, 0);
    cases[4].file = good;
    // Width times height times 3 can't be held in 32 bits for this size, so a product that wrapped
    // round could look small enough to fit the file.
    patch32(cases[4].file, head + 4, 0x7FFFFFFF);
    // Its size word would be slot 1, 4: the head's own words would then rewrite the table.
    cases[5].file = good;
    patch32(cases[5].file, 8, 4);
    cases[6].file = good;
    // Slot 2 is at offset 12 and was empty. It now names the record of slot 1, so both numbers
    // would share one head.
    patch32(cases[6].file, 12, static_cast<int32_t>(head));
    for (auto& c : cases) {
        write_user_file("custom.WZ/OBJTEXT.BIN", c.file);
        user.write("custom.WZ/texdata.lst", c.texdata);
        use_war_zone("custom.WZ");
        EXPECT_EXIT(load_object_textures(), testing::ExitedWithCode(255), c.message) << c.what;
    }
}

// While the program exits, fatal reports return: a refused file must then be dropped whole,
// never used half checked.
TEST_F(shape_library, refusals_while_exiting_keep_nothing_half_loaded)
{
    std::map<int32_t, datagen::shape> shapes;
    shapes[1] = datagen::box_like(10, 10, 10, 0);
    std::vector<uint8_t> library = datagen::write_shape_library(shapes, 4);
    std::vector<uint8_t> corrupt = library;
    patch32(corrupt, 4 + 4 * 4 + 4 * header_faces, static_cast<int32_t>(library.size()));
    // With this set the fatal report returns, so the refusal can be followed in the test's own
    // process and what is left in the globals can be read afterwards.
    already_exiting = 1;
    write_user_file("3DDATA/3DOBJS.BIN", corrupt);
    initialise_3d_objects();
    already_exiting = 0;
    EXPECT_EQ(object_3d_data, nullptr);
    EXPECT_EQ(num_3d_objects, 0);
    write_user_file("3DDATA/3DOBJS.BIN", library);
    // A refused load must not count as the one load of the run: the good file is still read here
    // and shape 1 is found.
    initialise_3d_objects();
    EXPECT_NE(find_3d_object_header(1), nullptr);

    write_war_zone({1, 2}, "2 0 0,0,0 3 100\n");
    load_object_textures();
    const std::string loaded = applied(10);
    ASSERT_EQ(loaded, "1:255/0 2:100/3 ");
    // What survives depends on how far the load had come. A bad table or a missing list is noticed
    // before the old textures are given up, so they stay. A bad entry is met once the replacement
    // has begun, and then neither the old set nor the new one may remain.
    struct { const char* what; std::vector<uint8_t> file; const char* texdata; bool kept; } cases[] = {
        {"table past the end", {9, 0, 0, 0}, "", true},
        {"no texdata.lst", {}, nullptr, true},
        {"a bad entry after the first texture", {}, "1 0 0,0\n", false},
    };
    std::vector<std::vector<uint8_t>> records(3);
    records[1] = records[2] = datagen::texture_record(4, std::vector<uint8_t>(48, 1));
    cases[1].file = cases[2].file = datagen::write_object_texture_file(records);
    for (auto& c : cases) {
        // Every case begins from the same two good textures, so the outcome of one case doesn't
        // carry over into the next.
        write_war_zone({1, 2}, "2 0 0,0,0 3 100\n");
        load_object_textures();
        write_user_file("other.WZ/OBJTEXT.BIN", c.file);
        if (c.texdata)
            user.write("other.WZ/texdata.lst", c.texdata);
        else
            std::filesystem::remove(user.path("other.WZ/texdata.lst"));
        use_war_zone("other.WZ");
        already_exiting = 1;
        load_object_textures();
        already_exiting = 0;
        EXPECT_EQ(applied(10), c.kept ? loaded : "") << c.what;
        // The count must agree with the textures: zero when all were dropped, so that no number is
        // still taken for a loaded one.
        EXPECT_EQ(num_3d_object_textures != 0, c.kept) << c.what;
    }
}

TEST_F(shape_library, stops_without_texdata)
{
    write_user_file("custom.WZ/OBJTEXT.BIN", datagen::write_object_texture_file({{}}));
    use_war_zone("custom.WZ");
    EXPECT_EXIT(load_object_textures(), testing::ExitedWithCode(255),
                "Cannot setup materials \\(\\\\library\\\\3dvisual\\\\3dobjs1:366\\)");
}

// Loads three times, once across a change of war zone and once without one. An unchanged number of
// material buffers shows that the old ones were unlinked each time and not left beside the new
// ones.
TEST_F(shape_library, a_reload_releases_the_previous_textures_and_buffers)
{
    load_object_textures();
    int32_t buffers = material_list_length(slot_of(2).material);
    int32_t first_slot = object_texture_slot(get_object_texture(0));
    use_war_zone(datagen::bench_war_zone);
    load_object_textures();
    load_object_textures();
    EXPECT_EQ(material_list_length(slot_of(2).material), buffers);
    // The stash slots were freed and taken again, not used up.
    EXPECT_EQ(object_texture_slot(get_object_texture(0)), first_slot);
    EXPECT_EQ(slot_of(236).material->bilinear, 0);
}

TEST_F(shape_library, saves_the_object_textures_for_a_look)
{
    load_object_textures();
    // The world's pictures side by side.
    const int32_t side = datagen::object_texture_side, count = static_cast<int32_t>(std::size(datagen::object_texture_pictures));
    // One row of the sheet is side * count pixels of 3 bytes. The first factor is widened so that
    // the whole product is worked out in size_t.
    std::vector<uint8_t> sheet(static_cast<size_t>(side) * 3 * side * count);
    int32_t i = 0;
    for (int32_t t : datagen::object_texture_pictures) {
        const uint8_t* pixels = object_texture_pixels(get_object_texture(t));
        // Copies one row of one picture at a time: picture i starts at column i * side, and its
        // next row lies a whole sheet width further on.
        for (int32_t y = 0; y < side; y++)
            std::memcpy(&sheet[(static_cast<size_t>(y) * side * count + i * side) * 3], pixels + y * side * 3, side * 3);
        i++;
    }
    std::string dir = SKARN_TEST_OUTPUT;
    std::filesystem::create_directories(dir);
    EXPECT_EQ(platform::write_png_rgb((dir + "/object_textures.png").c_str(), sheet.data(), side * count * 3, side * count, side), 1);
}

// ---- The generated faces -----------------------------------------------------------------------

namespace {

// Carried by reference through the nested sub-lists, so records counts the faces of the whole
// shape. The number is kept for the failure messages.
struct face_check {
    const object_3d_header* h;
    int32_t shape;
    int32_t records = 0;
};

// A vertex of either kind in world units.
std::array<double, 3> vertex_position(const object_3d_header* h, int32_t index)
{
    const uint8_t* p = vertex_at(header_list(h, header_vertices), index);
    // Kind 0 stores true points in steps of 16 world units. The other kind stores lattice bytes
    // offset by 32: three medium steps of 4096, then three small ones of 64. Bytes 33 and 31 give
    // 4096 - 64 = 4032.
    if (header_word(h, header_kind) == 0) {
        true_point t = read_true_point(p);
        return {t.x * 16.0, t.y * 16.0, t.z * 16.0};
    }
    std::array<double, 3> out;
    for (int a = 0; a < 3; a++)
        out[a] = (p[a] - 32) * 4096.0 + (p[3 + a] - 32) * 64.0;
    return out;
}

// A textured record: indices in range, a texture that has a picture, and the winding clockwise
// seen from the side its normal points to (the cross product of the first edges points in).
void check_record(face_check& c, const uint8_t* record)
{
    // The assertions below return from this function only. The walk then goes on to the next face,
    // so one run can report several bad ones.
    c.records++;
    uint8_t mode = face_mode(record);
    int32_t n = face_vertex_total(record);
    const uint8_t* vertices = header_list(c.h, header_vertices);
    const uint8_t* normals = header_list(c.h, header_normals);
    for (int32_t i = 0; i < n; i++)
        ASSERT_LT(get_face_vertex(record, i).index, vertex_count(vertices)) << c.shape;
    // A light has neither texture nor normal to check, only its vertex indices.
    if (mode == render_light)
        return;
    uint8_t texture = face_texture(record);
    const bool pictured = std::find(std::begin(datagen::object_texture_pictures), std::end(datagen::object_texture_pictures),
                                    texture) != std::end(datagen::object_texture_pictures);
    if (mode == render_textured) {
        // Unlit: the cockpit's displays, each on its display texture or its dark glass.
        const bool display = std::find(std::begin(datagen::cockpit_display_textures),
                                       std::end(datagen::cockpit_display_textures),
                                       texture) != std::end(datagen::cockpit_display_textures);
        EXPECT_EQ(c.shape, datagen::cockpit_interior_shape);
        EXPECT_TRUE(display || texture == datagen::cockpit_glass_texture) << c.shape << " texture " << int(texture);
        return;
    }
    ASSERT_TRUE(mode == render_textured_gouraud || mode == render_textured_flat) << c.shape << " mode " << int(mode);
    EXPECT_TRUE(pictured) << c.shape << " texture " << int(texture);
    ASSERT_GE(n, 3);
    // A flat face holds one normal number for the whole record. A gouraud face holds one for each
    // vertex, and the first is taken to stand for the face.
    int32_t normal = mode == render_textured_flat ? face_flat_intensity(record) : get_face_vertex(record, 0).intensity;
    ASSERT_LT(normal, normal_count(normals)) << c.shape;
    auto a = vertex_position(c.h, get_face_vertex(record, 0).index);
    auto b = vertex_position(c.h, get_face_vertex(record, 1).index);
    auto d = vertex_position(c.h, get_face_vertex(record, 2).index);
    double e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
        e1[k] = b[k] - a[k];
        e2[k] = d[k] - b[k];
    }
    // The product of the first two edges. For (0,0,0), (0,1,0), (1,1,0), which run clockwise seen
    // from +z, it is (0,0,-1); with the normal at +z the sum below is negative, as required.
    double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const uint8_t* nv = normal_at(normals, normal);
    double dot = 0;
    // The stored bytes are signed, so without the cast a component of -127 would count as 129 and
    // turn the test round.
    for (int k = 0; k < 3; k++)
        dot += cross[k] * static_cast<int8_t>(nv[k]);
    EXPECT_LT(dot, 0.0) << "shape " << c.shape << ": a face runs anticlockwise seen from outside";
}

void walk_faces(face_check& c, const uint8_t* p)
{
    // The limit makes a list without an end fail instead of running on. It applies to each list by
    // itself, since a sub-list is walked by a call of its own.
    for (int32_t steps = 0; steps < 1000; steps++) {
        uint8_t op = *p++;
        switch (op) {
        case face_primary:
            check_record(c, p);
            p += face_record_length(p);
            break;
        case face_secondary:
            // The length byte must agree with the record, because the walk, like any reader that
            // skips the face, moves on by this byte and would otherwise land in the middle of a
            // record.
            EXPECT_EQ(*p, face_record_length(p + 1)) << c.shape;
            check_record(c, p + 1);
            p += 1 + *p;
            break;
        case face_decision_plane: {
            decision_plane d = read_decision_plane(p);
            // Both sub-lists are walked whatever the winding, since every face has to be checked
            // and the drawing order doesn't matter here. The walk then goes on at the plane's own
            // next position.
            walk_faces(c, d.list_b);
            walk_faces(c, d.list_a);
            p = d.next;
            break;
        }
        case face_gosub:
            // The operand is an index into the shape's sub-objects, so it must be below their
            // count. A shape without a list has a count of 0 and may not use this opcode at all.
            EXPECT_LT(*p, sub_object_count(c.h)) << c.shape;
            p++;
            break;
        case face_no_operation:
            break;
        case face_end:
            return;
        default:
            FAIL() << "shape " << c.shape << ": opcode " << int(op);
        }
    }
    FAIL() << "shape " << c.shape << ": no end";
}

} // namespace

TEST_F(shape_library, generated_faces_run_clockwise_seen_from_outside_and_index_what_exists)
{
    initialise_3d_objects();
    int32_t shapes = 0, records = 0;
    for (int32_t s = 0; s < num_3d_objects; s++) {
        const object_3d_header* h = find_3d_object_header(s);
        if (!h)
            continue;
        ASSERT_NE(header_list(h, header_faces), nullptr) << s;
        // A fresh count for each shape, so a shape whose list ends without a single face is
        // noticed by its own number.
        face_check c{h, s};
        walk_faces(c, header_list(h, header_faces));
        EXPECT_GT(c.records, 0) << s;
        shapes++;
        records += c.records;
    }
    // Lower bounds, not exact counts: the library may grow, but a run that found hardly any shapes
    // would otherwise pass with nothing checked.
    EXPECT_GT(shapes, 30);
    EXPECT_GT(records, 150);
}

TEST_F(shape_library, the_cockpit_shows_each_display_on_a_face_turned_to_the_pilots_eye)
{
    initialise_3d_objects();
    const object_3d_header* h = find_3d_object_header(datagen::cockpit_interior_shape);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(header_list(h, header_sub_objects), nullptr) << "a part of the aircraft, built on its own too";
    // The eye of the virtual cockpit in the shape's own axes (world units).
    const double eye[3] = {0 - datagen::cockpit_origin[0] * 16.0, 3513 - datagen::cockpit_origin[1] * 16.0,
                           744 - datagen::cockpit_origin[2] * 16.0};
    std::map<int32_t, int32_t> faces_by_texture;
    const uint8_t* p = header_list(h, header_faces);
    // Only primary faces are stepped through. Any other opcode stops the loop, and the check after
    // it makes sure that this was the end of the list and not a face left unread.
    while (*p == face_primary) {
        const uint8_t* record = p + 1;
        p = record + face_record_length(record);
        if (face_mode(record) != render_textured)
            continue;
        const int32_t texture = face_texture(record);
        faces_by_texture[texture]++;
        ASSERT_EQ(face_vertex_total(record), 4);
        auto a = vertex_position(h, get_face_vertex(record, 0).index);
        auto b = vertex_position(h, get_face_vertex(record, 1).index);
        auto d = vertex_position(h, get_face_vertex(record, 2).index);
        double e1[3], e2[3], to_eye[3];
        for (int k = 0; k < 3; k++) {
            e1[k] = b[k] - a[k];
            e2[k] = d[k] - b[k];
            // Towards the eye instead of along a normal. A negative product below means that the
            // eye is on the side from which the face runs clockwise, so the display isn't seen
            // from behind.
            to_eye[k] = eye[k] - a[k];
        }
        const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_LT(cross[0] * to_eye[0] + cross[1] * to_eye[1] + cross[2] * to_eye[2], 0.0)
            << "texture " << texture << ": clockwise seen from the eye";
        if (texture == datagen::cockpit_glass_texture)
            continue;
        // The picture's used part, from its top left.
        const datagen::cockpit_display_face* f = nullptr;
        for (const datagen::cockpit_display_face& g : datagen::cockpit_display_faces)
            if (g.texture == texture)
                f = &g;
        ASSERT_NE(f, nullptr) << texture;
        // Vertices 0 and 2 are opposite corners. The picture fills only part of a 256-pixel
        // texture, so a used width of 128, for example, would have to end at u = 0.5.
        const face_vertex top_left = get_face_vertex(record, 0), bottom_right = get_face_vertex(record, 2);
        EXPECT_FLOAT_EQ(top_left.u, 0.0f);
        EXPECT_FLOAT_EQ(top_left.v, 0.0f);
        EXPECT_FLOAT_EQ(bottom_right.u, f->width / 256.0f) << texture;
        EXPECT_FLOAT_EQ(bottom_right.v, f->height / 256.0f) << texture;
    }
    EXPECT_EQ(*p, face_end);
    // Looking up a texture that never occurred adds it with 0, so a display without a face fails
    // here just as one with two faces does.
    for (int32_t t : datagen::cockpit_display_textures)
        EXPECT_EQ(faces_by_texture[t], 1) << t;
    EXPECT_EQ(faces_by_texture[datagen::cockpit_glass_texture], 7) << "every display but the head-up pane";
}
