// tests/source/initpref_test.cpp
#include "source/initpref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/animplay/animplay.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/ddraw.h"
#include "library/sound/dsound.h"
#include "platform/files.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/mfd/displays.h"
#include "source/controls.h"
#include "source/menus/prefscrn.h"
#include "source/sound/sound.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"
#include "tests/support/file_tree.h"

using namespace skarn;

// Checks how process_preferences turns stored integers into the game's globals, and how
// set_generic_game_detail fills the visual settings from a preset number. The fixture points the
// user folder at a file tree of its own and names the file prefs.cfg; a test then stores values
// with set, runs process_preferences and compares the globals, and sometimes the stored values,
// with what it expects. The globals outlive a test and the fixture does not reset them, so a check
// means something only where process_preferences, or the test itself, has written the value first.
struct preferences : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        set_preferences_filename("prefs.cfg");
    }
    // Runs before the fixture's members are destroyed, so the save happens while the user tree
    // still exists.
    void TearDown() override { do_save_preferences_file(); }

    void set(const std::vector<std::pair<const char*, int32_t>>& values)
    {
        for (auto [name, value] : values)
            set_preferences_int(name, value);
    }
    static int32_t stored(const char* name)
    {
        // No test expects -12345, so a lookup that leaves v alone cannot pass for a stored value.
        int32_t v = -12345;
        get_preferences_int(name, &v);
        return v;
    }
};

static uint32_t flag_word()
{
    // The first set fills bits 0 to 15 and the second starts at bit 16, so bit 2 of more_flags is
    // bit 18 here. The cast comes before the shift, which is therefore done on an unsigned 32-bit
    // value.
    return game_visual_config.flags | static_cast<uint32_t>(game_visual_config.more_flags) << 16;
}

TEST_F(preferences, an_empty_file_gives_preset_nine_with_visual_range_six_and_writes_two_values)
{
    // Starting from 7, the zeros expected further down can only come from process_preferences
    // writing them.
    disable_pnvs_blinding = moveable_avionics = flir_resolution = slam_resolution = mav_resolution = 7;
    cockpit_mode = 3;
    EXPECT_EQ(process_preferences(), 1);
    // Preset nine alone gives range 7, the last row of the preset table below; 6 shows that the
    // separate Visual Range value wins over the preset.
    EXPECT_EQ(game_visual_config.visual_range, 6);
    EXPECT_EQ(game_visual_config.far_depth_limit, 0x400000);
    EXPECT_EQ(game_visual_config.terrain_detail, 3);
    EXPECT_EQ(game_visual_config.object_textures, 3);
    EXPECT_EQ(smoke_density, 3);
    EXPECT_EQ(smoke_lifetime, 600);
    EXPECT_EQ(flag_word(), 0x0au);
    EXPECT_EQ(visual_slider_value, 90);
    // The file began empty, so finding these two names in it shows that the run stored them
    // itself.
    EXPECT_EQ(stored("Key Task"), 6);
    EXPECT_EQ(stored("Visual Range"), 6);
    EXPECT_EQ(cockpit_mode, 0);
    for (int32_t v : {disable_pnvs_blinding, moveable_avionics, flir_resolution, slam_resolution, mav_resolution})
        EXPECT_EQ(v, 0);
    // The targets the table leaves unchanged keep their first values.
    EXPECT_EQ(game_video_mode, 1);
    EXPECT_EQ(model_id, 1);
    EXPECT_EQ(forces_type, 10);
    EXPECT_EQ(animations_enabled, 1);
    EXPECT_EQ(sound_master_volume, 63);
    EXPECT_EQ(sound_card_type, 1);
    EXPECT_EQ(sound_address, -1);
    EXPECT_EQ(sound_irq, -1);
    EXPECT_EQ(sound_dma, -1);
    EXPECT_EQ(sound_music_enabled, 1);
    EXPECT_EQ(sound_effects_minimal, 2);
    EXPECT_EQ(gmapping_radar_draw_terrain, 1);
    EXPECT_EQ(vcockpit_hud_on, 1);
    EXPECT_EQ(vcockpit_invert_mouse, 0);
}

TEST_F(preferences, single_values_take_their_documented_effect)
{
    struct {
        std::vector<std::pair<const char*, int32_t>> values;
        const char* what;
        // Points at the global itself, so it is read after process_preferences has run and not
        // when the table is built.
        int32_t* target;
        int32_t expected;
    } cases[] = {
        {{{"Visual Detail", 2}}, "textures", &game_visual_config.object_textures, 0},
        {{{"Disable PNVS Blinding", 1}}, "blinding", &disable_pnvs_blinding, 0},
        {{{"Disable PNVS Blinding", 0}}, "blinding", &disable_pnvs_blinding, 1},
        {{{"Object Visual Range", 5}}, "object range", &game_visual_config.far_depth_limit, 0x400000},
        {{{"Object Visual Range", 0}}, "object range", &game_visual_config.far_depth_limit, 0x200000},
        {{{"Smoke Life", 7}}, "smoke life", &smoke_lifetime, 600},
        {{{"Smoke Life", 0}}, "smoke life", &smoke_lifetime, 400},
        {{{"Visual Range", 9}}, "range", &game_visual_config.visual_range, 9},
        {{{"Animations", 2}}, "full screen", &fullScreen, 1},
        {{{"Animations", 1}}, "full screen", &fullScreen, 0},
        {{{"Animations", 0}}, "movies", &animations_enabled, 0},
        {{{"Joystick Control", 3}}, "joystick", &joystick_control, 3},
        {{{"Model ID", 0}}, "model", &model_id, 0},
    };
    // Each case gets an empty folder of its own; in a shared file the value of one case would
    // still be stored when the next one runs.
    for (auto& c : cases) {
        file_tree fresh;
        platform::set_user_folder(fresh.root.c_str());
        set_preferences_filename("prefs.cfg");
        set(c.values);
        process_preferences();
        EXPECT_EQ(*c.target, c.expected) << c.what << " " << c.values[0].first << " " << c.values[0].second;
        // Saves before fresh goes out of scope at the end of this pass.
        do_save_preferences_file();
    }
}

TEST_F(preferences, only_bit_0_of_a_flag_value_counts_and_the_values_override_the_preset)
{
    set({{"Shadows", 2}, {"Lens Flare", 3}, {"Feature Poly Borders", 1}, {"Clouds", 1}});
    process_preferences();
    // The 2 stored for Shadows has bit 0 clear, so flag bit 3 ends off although the default
    // preset's 0xa turns it on.
    EXPECT_EQ(flag_word() & (1u << 3), 0u);
    EXPECT_NE(flag_word() & (1u << 9), 0u);
    // Compares the whole second set, so a stray bit next to bit 2 fails as well.
    EXPECT_EQ(game_visual_config.more_flags, 1u << 2);  // bit 18 is bit 2 of the second set
    EXPECT_NE(flag_word() & (1u << 15), 0u);

    set({{"Visual Detail", 4}, {"Shadows", 0}});
    // Preset 4 has flags 0xa, which include bit 3, so the stored 0 for Shadows has to be applied
    // after the preset to clear it.
    process_preferences();
    EXPECT_EQ(visual_slider_value, 40);
    EXPECT_EQ(flag_word() & (1u << 3), 0u);
}

TEST_F(preferences, every_preset_sets_every_column_and_other_numbers_change_nothing)
{
    struct {
        // The row's index is the preset number, and the columns follow the order of the checks in
        // the loop.
        int32_t range, object_range, terrain, textures, density, lifetime;
        uint32_t flags;
    } presets[10] = {
        {4, 0x200000, 1, 2, 1, 400, 0x0}, {4, 0x400000, 1, 2, 1, 400, 0x2}, {4, 0x400000, 1, 0, 2, 400, 0x2},
        {4, 0x400000, 1, 2, 2, 400, 0x2}, {4, 0x400000, 1, 2, 2, 400, 0xa}, {4, 0x400000, 2, 2, 2, 600, 0xa},
        {4, 0x400000, 2, 3, 3, 600, 0xa}, {5, 0x400000, 2, 3, 3, 600, 0xa}, {6, 0x400000, 2, 3, 3, 600, 0xa},
        {7, 0x400000, 3, 3, 3, 600, 0xa},
    };
    for (int32_t p = 0; p < 10; p++) {
        // 0xFFF5 is all 16 bits less bits 1 and 3, so a preset that sets either one shows up.
        game_visual_config.flags = 0xFFF5;      // bits other than 1 and 3 stay as they were
        EXPECT_EQ(set_generic_game_detail(p), p * 10);
        EXPECT_EQ(game_visual_config.visual_range, presets[p].range) << p;
        EXPECT_EQ(game_visual_config.far_depth_limit, presets[p].object_range) << p;
        EXPECT_EQ(game_visual_config.terrain_detail, presets[p].terrain) << p;
        EXPECT_EQ(game_visual_config.object_textures, presets[p].textures) << p;
        EXPECT_EQ(smoke_density, presets[p].density) << p;
        EXPECT_EQ(smoke_lifetime, presets[p].lifetime) << p;
        // For example, preset 0 leaves 0xFFF5, preset 1 adds bit 1 for 0xFFF7, and preset 4 adds
        // both for 0xFFFF.
        EXPECT_EQ(game_visual_config.flags, 0xFFF5u | presets[p].flags) << p;
        EXPECT_EQ(visual_slider_value, p * 10);
    }
    // Taken after the loop, so it holds preset nine's settings.
    visual_configuration_record before = game_visual_config;
    for (int32_t p : {10, -1}) {
        // Preset 0 also returns 0, so the result alone does not tell a refused number from a valid
        // one; the checks below do.
        EXPECT_EQ(set_generic_game_detail(p), 0);
        EXPECT_EQ(std::memcmp(&before, &game_visual_config, sizeof before), 0) << p;
        // Density, lifetime and slider are outside the copied record, so they are compared with
        // preset nine's values one by one.
        EXPECT_EQ(smoke_density, 3);
        EXPECT_EQ(smoke_lifetime, 600);
        EXPECT_EQ(visual_slider_value, 90);
    }
}

TEST_F(preferences, a_second_run_starts_again_from_the_defaults)
{
    process_preferences();
    // Each value set here differs from its default, so the second run must write all five again to
    // pass.
    sound_effects_enabled = 0;
    sound_music_enabled = 0;
    sound_effects_minimal = 0;
    sound_card_type = 5;
    sound_irq = 7;
    process_preferences();
    EXPECT_EQ(sound_effects_enabled, 1);
    EXPECT_EQ(sound_music_enabled, 1);
    EXPECT_EQ(sound_effects_minimal, 2);
    EXPECT_EQ(sound_card_type, 1);
    EXPECT_EQ(sound_irq, -1);
}

TEST_F(preferences, the_master_volume_comes_from_the_sound_master_volume)
{
    set({{"Sound Volume", 20}});
    process_preferences();
    // Sound Volume is another name than Sound Master Volume, so the 20 has no effect and the
    // default 63 stays.
    EXPECT_EQ(sound_master_volume, 63);
    set({{"Sound Master Volume", 16}});
    process_preferences();
    // A stored 16 gives 31: the value is converted on the way and not copied.
    EXPECT_EQ(sound_master_volume, 31);
}

TEST_F(preferences, table_rows_are_clamped_where_read_and_the_file_keeps_its_value)
{
    // The rows show three treatments: Game Resolution, Forces Type and Gamma Level go to the
    // nearest bound (0 to 4, 0 to 11, 0 to 100), Visual Range passes 40 unchanged, and an unknown
    // Model ID falls back to 1.
    struct {
        const char* name;
        int32_t value;
        int32_t* target;
        int32_t expected;
    } cases[] = {
        {"Game Resolution", 7, &cockpit_mode, 4}, {"Game Resolution", -3, &cockpit_mode, 0},
        {"Game Resolution", 2, &cockpit_mode, 2}, {"Forces Type", 15, &forces_type, 11},
        {"Forces Type", -1, &forces_type, 0},     {"Forces Type", 9, &forces_type, 9},
        {"Visual Range", 40, &game_visual_config.visual_range, 40},
        {"Model ID", 99, &model_id, 1},       {"Model ID", 0, &model_id, 0},
        {"Gamma Level", INT32_MIN, &gamma_setting, 0}, {"Gamma Level", INT32_MAX, &gamma_setting, 100},
        {"Gamma Level", 60, &gamma_setting, 60},
    };
    // The cases share one file and earlier values stay in it, so each pass checks only the target
    // of its own name.
    for (auto& c : cases) {
        set({{c.name, c.value}});
        process_preferences();
        EXPECT_EQ(*c.target, c.expected) << c.name << " " << c.value;
        // The limit applies to the global only: with 7 stored for Game Resolution, cockpit_mode is
        // 4 and the file still says 7.
        EXPECT_EQ(stored(c.name), c.value);
    }
}

TEST_F(preferences, an_unknown_model_id_gives_the_full_model_and_says_so)
{
    // Must come before process_preferences, or the message would not be caught in debug_line.
    install_debug_log();
    set({{"Model ID", 7}});
    process_preferences();
    EXPECT_EQ(model_id, 1);
    EXPECT_NE(std::string(debug_line).find("Preference \"Model ID\" 7 is out of range: 1 used"), std::string::npos)
        << debug_line;
    EXPECT_EQ(stored("Model ID"), 7);
}

TEST(update_preferences_screen, the_joystick_type_becomes_the_control_input_type)
{
    struct {
        // The numbers are not passed straight through: 2 becomes 4 while 3 stays 3, and values
        // outside 0 to 3, negative ones included, give 2 just as 1 does.
        int32_t joystick, input;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 2}, {5, 2}, {-1, 2}};
    for (auto c : cases) {
        joystick_control = c.joystick;
        update_preferences_screen();
        EXPECT_EQ(control_input_type, c.input) << c.joystick;
    }
}
