// tests/source/weapons/patch_flight_test.cpp
// Each flight's set-up writes the patch rows into the shape headers again after the world loads.
#include <gtest/gtest.h>

#include <string>

#include "library/3dvisual/3dobjs1.h"
#include "source/weapons/patchinfo.h"
#include "source/weapons/weapdata.h"
#include "tests/support/flight_harness.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
namespace fh = flight_harness;

// Flies two flights in one process and, before each, overwrites the wingman shape's header words
// and long name with values of its own. A callback at the frame's end copies the header into the
// trace, and the trace must show the patch row's values again. A pass that ran only once per
// process would fail on the second flight.
TEST(patch_flight, two_flights_back_to_back_fly_with_the_patched_headers)
{
    file_tree user;
    fh::set_up(user);
    const patch_info_row* row = nullptr;
    for (const patch_info_row& r : patch_info)
        if (r.shape == datagen::wingman_shape)
            row = &r;
    ASSERT_NE(row, nullptr);
    for (int32_t flight = 0; flight < 2; flight++) {
        fh::restart();
        // What the file's words would say, had the library been read again.
        object_3d_header* h = get_3d_object_header(datagen::wingman_shape);
        set_header_word(h, header_strength, 0);
        set_header_word(h, header_damage, 0);
        set_header_word(h, header_target_class, 6);
        std::strcpy(shape_long_name(h), "From the file");
        // One frame is enough, and it is why the trace must hold exactly one line below.
        fh::add_frames(1, 10);
        fh::frame_end = [](fh::trace_line& t) {
            object_3d_header* in_flight = get_3d_object_header(datagen::wingman_shape);
            t.fields = {std::to_string(header_word(in_flight, header_strength)),
                        std::to_string(header_word(in_flight, header_damage)),
                        std::to_string(header_word(in_flight, header_target_class)), shape_long_name(in_flight)};
        };
        fh::fly();
        ASSERT_EQ(fh::trace.size(), 1u) << flight;
        // Strength stands twice because the pass fills both the strength and the damage word from
        // it. The order must match the callback's fields.
        const std::vector<std::string> expected = {std::to_string(row->strength), std::to_string(row->strength),
                                                   std::to_string(row->target_class), row->long_name};
        EXPECT_EQ(fh::trace[0].fields, expected) << "flight " << flight;
    }
}
