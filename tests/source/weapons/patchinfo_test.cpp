// tests/source/weapons/patchinfo_test.cpp
// The shape patch rows, the shape pass over the loaded library, and the lookups by shape.
#include "source/weapons/patchinfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <set>
#include <string>

#include "library/3dvisual/3dobjs1.h"
#include "source/sound/hisound.h"
#include "source/weapons/weapdata.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"

using namespace skarn;

namespace {

// Checks the table of patch rows by itself, then what the shape pass makes of it in a loaded
// library. The table tests read patch_info directly, while those on the fixture first load the
// generated shapes and run initialise_weapon_data, then compare headers and lookups with the rows
// that row_of finds. The last test hands rows of its own to patch_3d_object_header. Its failing
// calls run in a child process, whose status this predicate judges: a normal exit with a non-zero
// code passes, death by a signal does not.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// Searches from the front and gives null for a shape without a row, so callers that dereference
// the result at once must name a shape that has one.
const patch_info_row* row_of(int32_t shape)
{
    for (const patch_info_row& r : patch_info)
        if (r.shape == shape)
            return &r;
    return nullptr;
}

// The generated library loaded, then the shape pass.
struct patched_shapes : testing::Test {
    // Built before SetUp runs, as a member, so the headers exist by the time the pass writes into
    // them.
    test_support::drone_shapes shapes;
    void SetUp() override { initialise_weapon_data(); }
};

} // namespace

TEST(patch_info, every_row_within_its_columns_and_995_last)
{
    std::set<int32_t> seen;
    for (const patch_info_row& r : patch_info) {
        // The second member of insert's result is false for a shape already seen. A repeated row
        // would be dead data for row_of, which stops at the first match.
        EXPECT_TRUE(seen.insert(r.shape).second) << "shape " << r.shape << " twice";
        EXPECT_GT(r.shape, 0);
        EXPECT_LT(r.shape, 2136);
        EXPECT_TRUE((r.strength >= 0 && r.strength <= 255)) << r.shape;
        // 255 is allowed besides 0 to 3; it is also what the pass gives a shape without a row.
        EXPECT_TRUE((r.armour_class >= 0 && r.armour_class <= 3) || r.armour_class == 255) << r.shape;
        // Strictly less, to leave room for the terminating zero: 63 characters and the zero make
        // 64 bytes.
        EXPECT_LT(std::strlen(r.long_name), 64u) << r.shape;
        EXPECT_LT(std::strlen(r.short_name), 16u) << r.shape;
        EXPECT_GT(std::strlen(r.short_name), 0u) << r.shape;
        EXPECT_TRUE(r.flag == 0 || r.flag == 1) << r.shape;
        EXPECT_TRUE(r.target_class >= 0 && r.target_class <= 6) << r.shape;
        EXPECT_TRUE(r.base_priority == 10000 || r.base_priority == 30000 || r.base_priority == 50000 ||
                    r.base_priority == 65535)
            << r.shape;
        EXPECT_GE(r.distance, 0) << r.shape;
        EXPECT_TRUE(r.threat_type >= 0 && r.threat_type <= 16) << r.shape;
        EXPECT_GE(r.default_sound, -1) << r.shape;
    }
    // The last row also supplies the name for shapes that have no row, so new rows must go in
    // before it.
    EXPECT_EQ(patch_info[patch_info_rows - 1].shape, 995);
    EXPECT_EQ(patch_info[0].threat_type, 0);
}

TEST(patch_info, what_can_be_hit_can_die)
{
    // Every drone, ground object and mission shape of the generated data, the shapes named by
    // role and the player's aircraft; only the carrier never dies.
    std::set<int32_t> hittable(std::begin(datagen::drone_type_shapes), std::end(datagen::drone_type_shapes));
    for (const datagen::ground_object& g : datagen::island_ground_objects)
        hittable.insert(g.shape);
    for (int32_t s : {datagen::box_shape, datagen::chimney_shape, datagen::wingman_shape, datagen::armed_shape,
                      46, 77, 111, 328, 526, 54, 80, 84, 90, 96, 99, 100, 201, 208, 211, 244, 215, 341, 440, 443,
                      480, 481, 1183, 1085, 1145, 453})
        hittable.insert(s);
    for (int32_t s : hittable) {
        const patch_info_row* r = row_of(s);
        ASSERT_NE(r, nullptr) << "shape " << s << " has no row";
        // Strength 255 marks what never dies, so any other shape here must stay at 254 or below.
        if (s == datagen::carrier_shape)
            EXPECT_EQ(r->strength, 255);
        else
            EXPECT_LT(r->strength, 255) << s;
    }
    // A fighter dies of one AIM-9M hit; the player's aircraft rides out several.
    for (int32_t s : {225, 453, 577, 64})
        EXPECT_LE(row_of(s)->strength, 20) << s;
    EXPECT_GE(row_of(1318)->strength, 100);
    // The navigation aids never die.
    for (int32_t s : {1100, 279, 283, 287, 291})
        EXPECT_EQ(row_of(s)->strength, 255) << s;
}

TEST_F(patched_shapes, the_pass_writes_rows_and_defaults_into_the_headers)
{
    // A patched shape.
    object_3d_header* wingman = get_3d_object_header(datagen::wingman_shape);
    const patch_info_row* r = row_of(datagen::wingman_shape);
    EXPECT_STREQ(shape_long_name(wingman), r->long_name);
    EXPECT_STREQ(shape_short_name(wingman), r->short_name);
    EXPECT_EQ(header_word(wingman, header_strength), r->strength);
    // The row has no damage column of its own: damage starts out equal to strength.
    EXPECT_EQ(header_word(wingman, header_damage), r->strength);
    EXPECT_EQ(header_word(wingman, header_armour_class), r->armour_class);
    EXPECT_EQ(header_word(wingman, header_patch_flag), r->flag);
    EXPECT_EQ(header_word(wingman, header_target_class), r->target_class);
    EXPECT_EQ(header_word(wingman, header_base_priority), r->base_priority);
    EXPECT_EQ(header_word(wingman, header_distance), r->distance);
    EXPECT_EQ(get_object_default_sound(datagen::wingman_shape), r->default_sound);
    // A shape without a row (the flare round).
    ASSERT_EQ(row_of(12), nullptr);
    object_3d_header* flare = get_3d_object_header(12);
    // The default names are built from the shape's number, so an unpatched shape can be recognised
    // on sight.
    EXPECT_STREQ(shape_long_name(flare), "!! Unnamed Object 12 !!");
    EXPECT_STREQ(shape_short_name(flare), "!Unnamed 12!");
    EXPECT_EQ(header_word(flare, header_strength), 255);
    EXPECT_EQ(header_word(flare, header_damage), 255);
    EXPECT_EQ(header_word(flare, header_armour_class), 255);
    EXPECT_EQ(header_word(flare, header_patch_flag), 1);
    EXPECT_EQ(header_word(flare, header_target_class), 0);
    EXPECT_EQ(header_word(flare, header_base_priority), 10000);
    EXPECT_EQ(header_word(flare, header_distance), 0);
    EXPECT_EQ(get_object_default_sound(12), -1);
}

TEST_F(patched_shapes, lookups_by_shape_fall_back_on_the_end_row_and_the_first)
{
    EXPECT_STREQ(get_patch_info_object_name(datagen::wingman_shape), row_of(datagen::wingman_shape)->long_name);
    // Shape 12 is in the library but has no row, and 9999 lies beyond the table's bound of 2136;
    // both get the end row's name.
    EXPECT_STREQ(get_patch_info_object_name(12), patch_info[patch_info_rows - 1].long_name);
    EXPECT_STREQ(get_patch_info_object_name(9999), patch_info[patch_info_rows - 1].long_name);
    EXPECT_EQ(get_threat_type(77), row_of(77)->threat_type);
    // Without this, a lookup that always fell back to 0 could pass the line above if the row held
    // 0 too.
    EXPECT_GT(get_threat_type(77), 0);
    EXPECT_EQ(get_threat_type(12), 0);
    EXPECT_EQ(get_threat_type(9999), 0);
}

TEST_F(patched_shapes, an_over_long_patched_name_stops_with_its_text)
{
    const std::string long_name(64, 'L');
    const patch_info_row too_long{datagen::wingman_shape, 10, 0, long_name.c_str(), "short", 1, 0, 10000, 0, 0, -1};
    // The exit happens in a child process, so the test carries on afterwards. The pattern spells
    // out 453, the wingman's shape number, and must change if that does.
    EXPECT_EXIT(patch_3d_object_header(too_long), failed,
                "Patched long name too long for object 453\\(L+\\). Memory corruption!!!");
    // Sixteen characters and the terminating zero need 17 bytes, one more than the short name has
    // room for.
    const patch_info_row short_too_long{datagen::wingman_shape, 10, 0, "long", "Sixteen letters!", 1, 0, 10000, 0,
                                        0, -1};
    EXPECT_EXIT(patch_3d_object_header(short_too_long), failed,
                "Patched short name too long for object 453\\(Sixteen letters!\\). Memory corruption!!!");
    // 63 and 15 characters fit.
    const std::string fits(63, 'F');
    const patch_info_row longest{datagen::wingman_shape, 10, 0, fits.c_str(), "Fifteen letters", 1, 0, 10000, 0,
                                 0, -1};
    // Called in the test's own process this time, so the header it writes can be read back below.
    patch_3d_object_header(longest);
    EXPECT_EQ(std::string(shape_long_name(get_3d_object_header(datagen::wingman_shape))), fits);
}
