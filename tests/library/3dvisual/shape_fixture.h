// tests/library/3dvisual/shape_fixture.h
// The engine pointed at the generated shape library and object textures, for the tests of the
// units that read them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/war_zones.h"

namespace test_support {

// Shapes from 3ddata and textures from the fixture war zone of the generated tree; a user
// folder of the test's own holds the preferences and any variant file, which the file layer
// finds before the generated one.
struct generated_shapes : testing::Test {
    file_tree user;
    skarn::visual_initialisation_record record{};

    void SetUp() override
    {
        skarn::register_read_only_path(SKARN_TEST_DATA);
        platform::set_user_folder(user.root.c_str());
        skarn::set_preferences_filename("prefs.cfg");
        std::strcpy(record.data_directory, "3DDATA\\");
        use_war_zone(datagen::fixture_war_zone);
        skarn::visual_initialisation = &record;
    }

    void use_war_zone(const std::string& zone)
    {
        std::strcpy(record.war_zone_directory, (zone + "\\").c_str());
    }

    void write_user_file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        user.write(name, std::string(bytes.begin(), bytes.end()));
    }
};

} // namespace test_support
