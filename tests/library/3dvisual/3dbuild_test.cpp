// tests/library/3dvisual/3dbuild_test.cpp
#include "library/3dvisual/3dbuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/fx/tracer.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "tests/library/3dvisual/shape_fixture.h"
#include "tools/datagen/shapes.h"

using namespace skarn;

namespace {

struct instances : test_support::generated_shapes {
    void SetUp() override
    {
        // The shapes must be in place before initialise_3d_objects, which loads the library.
        generated_shapes::SetUp();
        initialise_maths_library();
        initialise_3d_objects();
    }
};

// A library of the test's own, loaded by the test.
struct instances_of_a_variant : test_support::generated_shapes {};

} // namespace

TEST_F(instances, a_shape_without_sub_objects_on_caller_storage_allocates_nothing)
{
    object_3d_instance storage{};
    viewpoint world{};
    // Owner bits survive; the count, bit 12 and the callback bits 16-19 are the builder's.
    storage.flags = 0x80000000u | 0xC0u | 1u << 12 | 0xFu << 16 | 0x3F;
    // A stale value, to show that the builder clears the range on storage it did not allocate.
    storage.range = 77;
    object_3d_instance* i = construct_3d_object(datagen::box_shape, &storage, &world, nullptr);
    EXPECT_EQ(i, &storage);
    EXPECT_EQ(i->allocation, nullptr);
    EXPECT_EQ(i->sub_objects, nullptr);
    EXPECT_EQ(i->world, &world);
    EXPECT_EQ(i->relative, nullptr);
    EXPECT_EQ(i->shape, datagen::box_shape);
    EXPECT_EQ(i->range, 0);
    EXPECT_EQ(i->draw_callback, nullptr);
    // Of the bits set above only the owner bits are left, and the builder adds the drawable bit.
    // The count is 0 because the box has no sub-objects.
    EXPECT_EQ(i->flags, 0x80000000u | 0xC0u | instance_drawable);
    // Caller storage is not released, so the instance can still be read afterwards and its world
    // pointer is unchanged.
    destruct_3d_object(i);
    EXPECT_EQ(i->world, &world);
}

TEST_F(instances, take_variable_shapes_depth_first_across_nested_sub_objects)
{
    // The list is used up in the order the tree is walked. The left pylon takes the first entry
    // for its own slot before the middle slot takes the second, and the right pylon's slot gets
    // the 0.
    const int32_t variable[] = {datagen::store_shapes[0], datagen::store_shapes[1], 0};
    object_3d_instance* armed = construct_3d_object(datagen::armed_form_shape, nullptr, nullptr, variable);
    ASSERT_NE(armed->allocation, nullptr);
    // The count is the number of slots, filled or not, so code that walks sub_objects has to test
    // each pointer for null.
    EXPECT_EQ(armed->flags & instance_sub_object_count_mask, 3u);
    object_3d_instance* left = armed->sub_objects[0];
    object_3d_instance* middle = armed->sub_objects[1];
    object_3d_instance* right = armed->sub_objects[2];
    ASSERT_NE(left, nullptr);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->shape, datagen::pylon_shape);
    EXPECT_EQ(left->flags & instance_sub_object_count_mask, 1u);
    ASSERT_NE(left->sub_objects[0], nullptr);
    EXPECT_EQ(left->sub_objects[0]->shape, datagen::store_shapes[0]);
    EXPECT_EQ(middle->shape, datagen::store_shapes[1]);
    EXPECT_EQ(right->shape, datagen::pylon_shape);
    EXPECT_EQ(right->sub_objects[0], nullptr);      // the list's 0 leaves the slot empty
    // Each sub-object has its own relative viewpoint copied from its entry.
    EXPECT_EQ(left->relative->x, -datagen::pylon_offset_x * datagen::object_unit);
    // The two pylons are the same shape mirrored in x, so a relative viewpoint shared between them
    // would give one of them the wrong side.
    EXPECT_EQ(right->relative->x, datagen::pylon_offset_x * datagen::object_unit);
    // 0x7FFFFFFF is as near to one as a 31-bit fraction gets: the entry is not turned against its
    // parent.
    EXPECT_EQ(left->relative->matrix[0], 0x7FFFFFFF);
    EXPECT_NE(left->relative, right->relative);
    EXPECT_TRUE(left->flags & instance_drawable);
    destruct_3d_object(armed);
}

TEST_F(instances, a_variable_entry_without_a_list_is_fatal)
{
    // The call ends the process, so it runs in a child and the exit code and message are checked
    // there. The backslashes are escaped twice, once for the string and once for the regular
    // expression.
    EXPECT_EXIT(construct_3d_object(datagen::armed_form_shape, nullptr, nullptr, nullptr), testing::ExitedWithCode(255),
                "Variable sub-object list is a NULL pointer. \\(\\\\library\\\\3dvisual\\\\3dbuild:310\\)");
}

TEST_F(instances, tracers_carry_the_callback_and_the_crew_the_alternate_ambient_bit)
{
    struct { int32_t shape; bool tracer; bool green; } cases[] = {
        {7, true, false}, {345, true, false}, {1, false, false}, {2016, false, true}, {2018, false, true},
        {2020, false, true}, {datagen::carrier_form_shape, false, false},
    };
    for (auto c : cases) {
        object_3d_instance* i = construct_3d_object(c.shape, nullptr, nullptr, nullptr);
        // Both sides are compared as truth values, so shapes outside the tracer group are held to
        // not having the tracer callback, and likewise for the ambient bit.
        EXPECT_EQ(i->draw_callback == fx_tracer_fire, c.tracer) << c.shape;
        EXPECT_EQ((i->flags & instance_alternate_ambient) != 0, c.green) << c.shape;
        destruct_3d_object(i);
    }
}

TEST_F(instances, place_sub_objects_along_the_parents_axes)
{
    viewpoint world{};
    world.x = 0x4000000;
    world.y = 0x3000000;
    world.z = 90000;
    // A turn of about 30, 20 and 5 degrees, so that each offset is spread over several world axes
    // and a swapped row or column would show in the sums below.
    get_transformation_matrix(binary_angle(0x15555555u), binary_angle(0x0E38E38Eu), binary_angle(0x038E38E3u),
                              world.matrix);
    object_3d_instance* wingman = construct_3d_object(datagen::wingman_form_shape, nullptr, &world, nullptr);
    // Construction only fills in the relative viewpoints; this call works out the world viewpoint
    // of each sub-object from its parent's.
    maintain_3d_object(wingman);

    // At (0, 0, 0) exactly the parent's position.
    const viewpoint& at_origin = *wingman->sub_objects[0]->world;
    EXPECT_EQ(at_origin.x, world.x);
    EXPECT_EQ(at_origin.y, world.y);
    EXPECT_EQ(at_origin.z, world.z);

    // Elsewhere the offset along right, forward and up, as doubles.
    const viewpoint& r = *wingman->sub_objects[1]->relative;
    const viewpoint& w = *wingman->sub_objects[1]->world;
    for (int axis = 0; axis < 3; axis++) {
        // Rows 0, 3 and 6 of the matrix start the right, forward and up axes, and dividing by 2 to
        // the 31st turns the fractions back into units. Indexing from x needs x, y and z to lie
        // next to each other in viewpoint.
        double expected = (&world.x)[axis] + (r.x * double(world.matrix[axis]) + r.y * double(world.matrix[3 + axis]) +
                                              r.z * double(world.matrix[6 + axis])) / 2147483648.0;
        // The integer products are rounded, so the position may be one unit off the exact sum.
        EXPECT_NEAR((&w.x)[axis], expected, 1.0) << axis;
    }
    int32_t m[9];
    // The order matters: the relative matrix comes first and the parent's second. The same integer
    // routine is used on both sides, so the elements must agree exactly.
    mat_mul_3x3_3x3(r.matrix, world.matrix, m);
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(w.matrix[k], m[k]) << k;
    destruct_3d_object(wingman);
}

TEST_F(instances, maintain_nested_sub_objects_from_their_own_parents)
{
    viewpoint world{};
    world.x = 1000000;
    mat_identity_3x3(world.matrix);
    // Only the left pylon gets a store. The middle slot and the right pylon's slot stay empty, and
    // maintaining the tree has to step over them.
    const int32_t variable[] = {datagen::store_shapes[0], 0, 0};
    object_3d_instance* armed = construct_3d_object(datagen::armed_form_shape, nullptr, &world, variable);
    maintain_3d_object(armed);
    object_3d_instance* pylon = armed->sub_objects[0];
    object_3d_instance* store = pylon->sub_objects[0];
    EXPECT_EQ(pylon->world->x, world.x - datagen::pylon_offset_x * datagen::object_unit);
    // The store is placed from the pylon, which must be placed first. Had it been worked out from
    // the root, it would miss the pylon's sideways offset.
    EXPECT_NEAR(store->world->x, pylon->world->x, 1);
    EXPECT_NEAR(store->world->z, pylon->world->z + store->relative->z, 1);
    EXPECT_EQ(armed->sub_objects[1], nullptr);
    destruct_3d_object(armed);
}

TEST_F(instances, write_the_largest_radius_under_720_feet_into_the_header)
{
    const int32_t variable[] = {datagen::store_shapes[0], datagen::store_shapes[1], datagen::store_shapes[0]};
    object_3d_instance* armed = construct_3d_object(datagen::armed_form_shape, nullptr, nullptr, variable);
    int32_t largest = 0;
    // Both radius and height count, for every shape in the tree. The headers are read after the
    // build, so the root's radius is already the written one.
    for (int32_t s : {datagen::armed_form_shape, datagen::pylon_shape, datagen::store_shapes[0], datagen::store_shapes[1]}) {
        object_3d_header* h = get_3d_object_header(s);
        largest = std::max({largest, header_word(h, header_radius), header_word(h, header_height)});
    }
    EXPECT_EQ(header_word(get_3d_object_header(datagen::armed_form_shape), header_radius), largest);
    // The same value is also left in the global max_radius.
    EXPECT_EQ(max_radius, largest);
    destruct_3d_object(armed);
}

TEST_F(instances_of_a_variant, a_tree_without_a_radius_under_720_feet_keeps_the_header_radius)
{
    std::map<int32_t, datagen::shape> shapes;
    datagen::shape huge = datagen::box_like(10, 10, 10, 0);
    // At 256 units a foot, 0x2D000 is 184320, exactly 720 feet, and the height below is 768 feet.
    // Neither is under the limit, so the tree offers no candidate and the header must not be
    // overwritten with 0 or a leftover maximum.
    huge.words[header_radius] = 0x2D000;
    huge.words[header_height] = 0x30000;
    shapes[1] = huge;
    // The file has to be written before initialise_3d_objects reads it, which is why this fixture
    // does not load a library in SetUp.
    write_user_file("3DDATA/3DOBJS.BIN", datagen::write_shape_library(shapes, 4));
    initialise_3d_objects();
    object_3d_instance* i = construct_3d_object(1, nullptr, nullptr, nullptr);
    EXPECT_EQ(header_word(get_3d_object_header(1), header_radius), 0x2D000);
    destruct_3d_object(i);
}
