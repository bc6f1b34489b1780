// tests/library/3dvisual/3dobjs1_test.cpp
#include "library/3dvisual/3dobjs1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "platform/files.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/object_textures.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// The engine pointed at the generated tree (shapes in 3ddata, textures of the fixture war
// zone), the display set up for the texture stash, and a preferences file of the test's own.
struct shape_library : testing::Test {
    file_tree prefs;
    visual_initialisation_record record{};

    void SetUp() override
    {
        test_support::load_game_textures();
        platform::set_user_folder(prefs.root.c_str());
        set_preferences_filename("prefs.cfg");
        std::strcpy(record.data_directory, "3DDATA\\");
        std::strcpy(record.war_zone_directory, (std::string(datagen::fixture_war_zone) + "\\").c_str());
        visual_initialisation = &record;
    }
};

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
    EXPECT_EQ(header_word(box, header_max_z), datagen::box_half_side * 16);
    EXPECT_EQ(header_flag_bits(box) & (object_casts_shadow | object_collidable), object_casts_shadow | object_collidable);
    EXPECT_EQ(sub_object_count(box), 0);
    const uint8_t* vertices = header_list(box, header_vertices);
    ASSERT_NE(vertices, nullptr);
    ASSERT_EQ(vertex_count(vertices), 8);
    true_point p = read_true_point(vertex_at(vertices, 7));
    EXPECT_EQ(p.x, datagen::box_half_side);
    EXPECT_EQ(p.z, datagen::box_half_side);
    const uint8_t* faces = header_list(box, header_faces);
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces[0], face_primary);
    EXPECT_EQ(face_mode(faces + 1), render_textured_gouraud);
    EXPECT_EQ(face_record_length(faces + 1), 2 + 4 + 4 * 10);
    face_vertex v = get_face_vertex(faces + 1, 1);
    EXPECT_EQ(v.u, 1.0f);
    EXPECT_EQ(v.v, 0.0f);
}
