// tests/library/3dvisual/wrecks_test.cpp
#include "library/3dvisual/wrecks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "tests/library/3dvisual/debris_fixture.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
using test_support::flat_x, test_support::flat_y, test_support::foot, test_support::sector;

namespace {

const char here[] = "wrecks_test";
// The game's path uses a backslash; save() reads the same file back under the user folder with a
// forward slash.
const char mission_name[] = "MISSIONS\\TURN1.MSN";

struct wrecks : test_support::island_debris {
    file_tree user;

    void SetUp() override
    {
        island_debris::SetUp();
        // Mission files now go to this test's own temporary tree, so this must come before any
        // save.
        platform::set_user_folder(user.root.c_str());
        initialise_wrecks();
    }

    // The section saved into a fresh mission file, as the file holds it.
    std::string save()
    {
        file_handle* f = open_file_verbose(mission_name, 2, 0, here, __LINE__);
        EXPECT_NE(f, nullptr);
        save_wreckage_data(f);
        // Closed before reading back, so that everything written has reached the file.
        close_file(f);
        return user.read("MISSIONS/TURN1.MSN");
    }
};

// The ring's position for wreck i: spread over the island, on its hills too, so that z differs.
vec3d place(int32_t i)
{
    // Rows of 20, 1,600 feet apart: wreck 45 is column 5 of row 2, 8,000 by 3,200 feet from the
    // first. The z of 0 is a filler, as create_wreckage takes the height from the terrain.
    return {31 * sector + (i % 20) * 1600 * foot, 30 * sector + (i / 20) * 1600 * foot, 0};
}

// One field of a wreck line: a decimal int32 and nothing else.
bool read_field(const std::string& text, int32_t* value)
{
    // Eleven characters is the length of -2147483648, the longest valid field.
    if (text.empty() || text.size() > 11)
        return false;
    // strtoll sets errno on failure but does not clear it on success, so an old error would
    // otherwise count against this field.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The length limit alone is not enough: 99999999999 has eleven characters and still does not
    // fit 32 bits. A character left over after the digits also fails the field.
    if (errno || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// The mission loader's reading of the section: the title, then "x,y,heading,shape" lines, each
// re-created through create_wreckage. False at the first line that is not one.
bool load_wreckage_section(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != wreckage_section_title)
        return false;
    // A title with no lines after it is a valid, empty section. Wrecks are created as their lines
    // are read, so those ahead of a bad line stay in the ring when this returns false.
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, ',');)
            fields.push_back(f);
        int32_t v[4];
        if (fields.size() != 4)
            return false;
        for (int i = 0; i < 4; i++)
            if (!read_field(fields[i], &v[i]))
                return false;
        vec3d p = {v[0], v[1], 0};
        // The line has the heading before the shape while create_wreckage takes the shape first,
        // hence the swapped indices.
        create_wreckage(&p, v[3], v[2]);
    }
    return true;
}

int32_t used_slots()
{
    int32_t n = 0;
    // A shape of -1 marks a free slot; the other fields play no part.
    for (const wreck_record& w : wreck_buffer)
        n += w.shape != -1;
    return n;
}

} // namespace

TEST_F(wrecks, ring_starts_empty_and_ignores_positions_off_the_map)
{
    EXPECT_EQ(used_slots(), 0);
    EXPECT_EQ(next_wreck_slot, 0);
    EXPECT_EQ(wreck_instance.world, &wreck_viewpoint);
    EXPECT_EQ(wreck_instance.sub_objects, nullptr);
    // 0x10000000 is 256 posts of 1 << 20 units, the first x past the far edge, and -1 is the last
    // value before the near one.
    for (vec3d p : {vec3d{0x10000000, flat_y, 0}, vec3d{-1, flat_y, 0}, vec3d{flat_x, -1, 0}}) {
        create_wreckage(&p, datagen::box_shape, 0);
        EXPECT_EQ(used_slots(), 0);
    }
    // An empty ring still writes its title line, which the loader needs to find.
    EXPECT_EQ(save(), std::string(wreckage_section_title) + "\n");
}

TEST_F(wrecks, the_201st_overwrites_the_first_and_saving_lists_slots_from_the_newest)
{
    // The inclusive bound makes 201 wrecks, one more than the ring holds.
    for (int32_t i = 0; i <= wreck_ring_size; i++) {
        vec3d p = place(i);
        create_wreckage(&p, i % 2 ? datagen::box_shape : datagen::chimney_destroyed_shape, -1000 * i);
    }
    // Wreck 200 went into slot 0, so the next one would replace slot 1.
    EXPECT_EQ(next_wreck_slot, 1);
    vec3d newest = place(wreck_ring_size);
    EXPECT_EQ(wreck_buffer[0].x, newest.x);
    EXPECT_EQ(wreck_buffer[0].z, get_terrain_elevation(newest.x, newest.y));
    // Slot 1 still holds the second wreck made, now the oldest in the ring.
    EXPECT_EQ(wreck_buffer[1].heading, -1000);

    std::istringstream in(save());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + wreck_ring_size);
    EXPECT_EQ(lines[0], ":Wreckage Data");
    // Lines follow the slot numbers. The newest wreck comes first here because the wrap put it in
    // slot 0, and the oldest follows it.
    for (int32_t slot = 0; slot < wreck_ring_size; slot++) {
        const wreck_record& w = wreck_buffer[slot];
        EXPECT_EQ(lines[1 + slot], std::to_string(w.x) + "," + std::to_string(w.y) + "," + std::to_string(w.heading) +
                                       "," + std::to_string(w.shape));
    }
    // The newest wreck is number 200: an even number, so the chimney, with heading -1000 x 200.
    EXPECT_EQ(lines[1], std::to_string(newest.x) + "," + std::to_string(newest.y) + ",-200000," +
                            std::to_string(datagen::chimney_destroyed_shape));
}

TEST_F(wrecks, a_saved_ring_reads_back_the_same)
{
    // Headings over half a turn print as negative numbers; z comes from the terrain again.
    const int32_t headings[] = {0, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), -1, 123456789};
    // 150 wrecks leave 50 slots free, so the comparison covers free slots as well as used ones.
    for (int32_t i = 0; i < 150; i++) {
        vec3d p = place(i);
        create_wreckage(&p, i % 3 ? datagen::box_shape : datagen::chimney_destroyed_shape, headings[i % 5]);
    }
    std::string saved = save();
    wreck_record before[wreck_ring_size];
    // The whole array is compared byte by byte later, so initialise_wrecks must leave free slots
    // with the same contents each time.
    std::memcpy(before, wreck_buffer, sizeof before);

    // Emptying the ring sends the loaded wrecks to slot 0 onwards, as when they were first made;
    // otherwise they would follow on from slot 150.
    initialise_wrecks();
    ASSERT_TRUE(load_wreckage_section(saved));
    EXPECT_EQ(std::memcmp(before, wreck_buffer, sizeof before), 0);
    EXPECT_EQ(next_wreck_slot, 150);
    // A line that is not four numbers stops the loader.
    EXPECT_FALSE(load_wreckage_section(":Wreckage Data\n1,2,3\n"));
    EXPECT_FALSE(load_wreckage_section(":Wreckage Data\n1,2,3,99999999999\n"));
}

TEST_F(wrecks, setup_points_at_the_first_free_slot)
{
    struct {
        int32_t wrecks;
        int32_t freed;      // a slot freed afterwards, -1 none
        int32_t slot;
    } cases[] = {{0, -1, 0}, {5, -1, 5}, {199, -1, 199}, {200, -1, 0}, {201, -1, 0}, {200, 7, 7}, {20, 3, 3}};
    for (auto c : cases) {
        initialise_wrecks();
        for (int32_t i = 0; i < c.wrecks; i++) {
            vec3d p = place(i);
            create_wreckage(&p, datagen::box_shape, 0);
        }
        if (c.freed >= 0)
            wreck_buffer[c.freed].shape = -1;
        // No case expects 42, so a pointer left unset is noticed.
        next_wreck_slot = 42;
        setup_wreck_ptr();
        EXPECT_EQ(next_wreck_slot, c.slot) << c.wrecks << " wrecks";
    }
}

TEST_F(wrecks, scan_files_the_wrecks_inside_the_depth_band)
{
    vec3d ahead = {flat_x, flat_y, 0};
    vec3d behind = {flat_x, eye.y - 2000 * foot, 0};   // beyond the near limit, 1,024 feet back
    // 1,000 units past the far depth limit, measured from the eye.
    vec3d far = {flat_x, eye.y + default_visual_config.far_depth_limit + 1000, 0};
    for (vec3d p : {ahead, behind, far})
        create_wreckage(&p, datagen::box_shape, 0);
    scan_wrecks();
    ASSERT_EQ(filed(object_wreck), 1);
    // The entry points into the ring itself, so the slot must not be reused while the buffer is
    // still to be drawn. It is slot 0 because the wreck ahead was created first.
    EXPECT_EQ(object_buffer[0].data.wreck.wreck, &wreck_buffer[0]);
    EXPECT_GT(object_buffer[0].range, 0);
}
