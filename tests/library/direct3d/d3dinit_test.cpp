// tests/library/direct3d/d3dinit_test.cpp
#include "library/direct3d/d3dinit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "platform/device3d.h"
#include "tests/support/display_setup.h"

using namespace skarn;
using test_support::set_up_display;

// A description the set-up can use (culling off, texturing, flat alpha), or one lacking flat alpha.
static platform::device_description description(bool usable, bool flat_alpha = true)
{
    platform::device_description d{};
    // An unusable side is all zeros, without even the flags set.
    if (!usable)
        return d;
    d.flags = platform::description_triangle_caps | platform::description_colour_model;
    d.colour_model = platform::colour_model_rgb;
    d.triangle_caps.misc_caps = platform::misc_caps_cull_none;
    d.triangle_caps.texture_caps = platform::texture_caps_perspective;
    // Flat alpha is the one ability the tests take away, so a device turned down for it is
    // otherwise complete.
    d.triangle_caps.shade_caps = flat_alpha ? uint32_t{platform::shade_caps_alpha_flat_blend} : 0u;
    return d;
}

// Matches none of the known identifiers, so the device lands in other_slot and can never be
// chosen.
static const platform::device_guid reference_guid = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};

// One device as the tests list it. The two sides are kept apart because the HAL is judged by its
// hardware side and the other devices by their software side.
struct offered {
    platform::device_guid guid;
    const char* name;
    platform::device_description hardware, software;
};

static std::vector<platform::enumerated_device> devices(const std::vector<offered>& list)
{
    std::vector<platform::enumerated_device> out;
    // The one name serves as both the name and the description.
    for (const offered& o : list)
        out.push_back({o.guid, o.name, o.name, o.hardware, o.software});
    return out;
}

TEST(SelectD3DDevice, follows_the_order_of_preference)
{
    const platform::device_description none = description(false), usable = description(true),
                                       no_flat_alpha = description(true, false);
    // On a hardware display the order is HAL, MMX, RGB, Ramp; on a software display RGB comes
    // before MMX. The lists are often given in another order than the preference, so that taking
    // the first usable device would not pass.
    struct {
        const char* what;
        int hardware;
        std::vector<offered> list;
        int32_t chosen;
    } cases[] = {
        {"software display takes RGB before MMX", 0,
         {{platform::mmx_device_guid, "mmx", none, usable}, {platform::rgb_device_guid, "rgb", none, usable}}, rgb_slot},
        {"hardware display prefers the HAL", 1,
         {{platform::rgb_device_guid, "rgb", none, usable}, {platform::hal_device_guid, "hal", usable, none}}, hal_slot},
        {"a HAL without flat alpha falls back to MMX", 1,
         {{platform::hal_device_guid, "hal", no_flat_alpha, none}, {platform::rgb_device_guid, "rgb", none, usable},
          {platform::mmx_device_guid, "mmx", none, usable}}, mmx_slot},
        {"then RGB", 1,
         {{platform::hal_device_guid, "hal", no_flat_alpha, none}, {platform::rgb_device_guid, "rgb", none, usable},
          {platform::ramp_device_guid, "ramp", none, usable}}, rgb_slot},
        {"then Ramp", 1,
         {{platform::hal_device_guid, "hal", no_flat_alpha, none}, {platform::ramp_device_guid, "ramp", none, usable}},
         ramp_slot},
        {"the HAL is judged by its hardware side", 1,
         {{platform::hal_device_guid, "hal", none, usable}, {platform::mmx_device_guid, "mmx", none, usable}}, mmx_slot},
        {"the others by their software side", 1,
         {{platform::mmx_device_guid, "mmx", usable, none}, {platform::ramp_device_guid, "ramp", none, usable}},
         ramp_slot},
        {"an unknown device is never chosen", 1,
         {{reference_guid, "ref", usable, usable}, {platform::rgb_device_guid, "rgb", none, usable}}, rgb_slot},
    };
    // This already starts the 3D layer once with the default devices. Each case then starts it
    // again with its own list.
    set_up_display();
    for (auto& c : cases) {
        std::vector<platform::enumerated_device> list = devices(c.list);
        platform::set_enumerated_devices(list.data(), static_cast<int32_t>(list.size()));
        // Has to be set before InitD3DIntegration, which reads it when it picks the device.
        DDSetHardware(c.hardware);
        InitD3DIntegration();
        EXPECT_EQ(D3Ddevices->selected, c.chosen) << c.what;
        // Each device reported is counted, including those that cannot be chosen.
        EXPECT_EQ(D3Ddevices->count, static_cast<int32_t>(c.list.size())) << c.what;
    }
}

TEST(D3DDeviceCallBack, unknown_devices_overwrite_the_last_slot_and_are_counted)
{
    set_up_display();
    // Two unknown devices with a HAL between them: both go to other_slot, and the later one must
    // replace the earlier one completely.
    std::vector<platform::enumerated_device> list =
        devices({{reference_guid, "first", description(true), description(true)},
                 {platform::hal_device_guid, "hal", description(true), description(false)},
                 {{9, 9, 9, {9}}, "second", description(false), description(false)}});
    platform::set_enumerated_devices(list.data(), 3);
    InitD3DIntegration();
    // The count is 3 although only two slots are filled, so it must not be taken as the number of
    // filled slots.
    EXPECT_EQ(D3Ddevices->count, 3);
    EXPECT_EQ(D3Ddevices->selected, hal_slot);
    EXPECT_STREQ(D3Ddevices->names[other_slot], "second");
    EXPECT_EQ(D3Ddevices->guids[other_slot].data1, 9u);
    // The first unknown device could texture and the second cannot; a 1 here would be left over
    // from the first.
    EXPECT_EQ(D3Ddevices->caps[other_slot].texture, 0);
    EXPECT_STREQ(D3Ddevices->names[hal_slot], "hal");
    EXPECT_EQ(D3Ddevices->caps[hal_slot].alpha_mode, 0);
    EXPECT_EQ(D3Ddevices->caps[hal_slot].triangle_caps, 1);
    EXPECT_EQ(D3Ddevices->caps[hal_slot].modulate, 0) << "no modulate blend offered";
}

TEST(D3DDeviceCallBack, long_names_are_cut_to_255_characters)
{
    set_up_display();
    std::string name(300, 'n');
    // The entry is built from pointers into name, which therefore has to outlive the start-up
    // below.
    std::vector<platform::enumerated_device> list = {
        {platform::hal_device_guid, name.c_str(), name.c_str(), description(true), description(false)}};
    platform::set_enumerated_devices(list.data(), 1);
    InitD3DIntegration();
    // Reading the slot as a C string also shows that the closing zero is there after the 255
    // characters.
    EXPECT_EQ(std::string(D3Ddevices->names[hal_slot]), name.substr(0, 255));
    EXPECT_EQ(std::string(D3Ddevices->descriptions[hal_slot]), name.substr(0, 255));
}

TEST(SelectD3DDevice, nothing_usable_is_fatal)
{
    set_up_display();
    // Each device fails for its own reason: the first is unknown, and the second has a good
    // hardware side but lacks flat alpha on its software side, the one that counts for RGB.
    std::vector<platform::enumerated_device> list =
        devices({{reference_guid, "ref", description(true), description(true)},
                 {platform::rgb_device_guid, "rgb", description(true), description(true, false)}});
    platform::set_enumerated_devices(list.data(), 2);
    EXPECT_EXIT(InitD3DIntegration(), testing::ExitedWithCode(255), "Unknown Visual Configuration\\.\\.\\.\\.\\.\\.");
}

// Returns the index of the first matching entry at or after from, or -1 when there is none, so
// callers test the result before using it as an index.
static int32_t find_call(platform::device_call call, int32_t from = 0)
{
    const platform::device_log_entry* log = platform::device_log();
    for (int32_t i = from; i < platform::device_log_count(); i++)
        if (log[i].call == call)
            return i;
    return -1;
}

TEST(InitD3DIntegration, creates_the_device_the_viewport_and_the_initial_states_in_order)
{
    // Pairs of state and value in the order the start-up must send them. A change to the set-up
    // sequence has to be made here too.
    const uint32_t states[][2] = {{9, 2}, {7, 1}, {14, 0}, {23, 7}, {22, 3}, {26, 1}, {4, 1}, {21, 4}, {29, 0}, {28, 1},
                                  {27, 1}, {19, 5}, {20, 6}, {41, 0}, {8, 3}, {31, 1}, {16, 1}, {15, 1}, {25, 5}, {24, 0}};
    // Cleared before the display is set up, so that the log holds the calls of this first start-up
    // only.
    platform::clear_device_log();
    set_up_display();
    const platform::device_log_entry* log = platform::device_log();
    // Calls may come before the creation of the device; from here on the log is followed entry by
    // entry.
    int32_t i = find_call(platform::device_call::create_device);
    ASSERT_GE(i, 0);
    EXPECT_EQ(log[i].result, platform::device_ok);
    // Each ++i steps to the very next entry, so an extra call anywhere in the sequence fails the
    // test as surely as a missing one.
    EXPECT_EQ(log[++i].call, platform::device_call::enumerate_texture_formats) << "the first start-up";
    EXPECT_EQ(log[++i].call, platform::device_call::set_viewport);
    for (auto& s : states) {
        ++i;
        ASSERT_EQ(log[i].call, platform::device_call::set_render_state);
        EXPECT_EQ(log[i].state, s[0]);
        EXPECT_EQ(log[i].value, s[1]) << "state " << s[0];
        EXPECT_EQ(log[i].result, platform::device_ok);
    }
    // Here each row is the stage, the state and the value.
    const uint32_t stages[][3] = {{0, 16, 2}, {0, 17, 2}, {1, 1, 1}};
    for (auto& s : stages) {
        ++i;
        ASSERT_EQ(log[i].call, platform::device_call::set_texture_stage_state);
        EXPECT_EQ(log[i].stage, s[0]);
        EXPECT_EQ(log[i].state, s[1]);
        EXPECT_EQ(log[i].value, s[2]);
        EXPECT_EQ(log[i].result, platform::device_ok);
    }
    // The last stage state must also be the last call in the log.
    EXPECT_EQ(i + 1, platform::device_log_count());
    // The device was given 2 for this state, but the cache still calls it unknown, so it must not
    // be relied on to show what the start-up set.
    EXPECT_EQ(current_state[9], render_state_unknown) << "the set-up bypasses the cache";
    EXPECT_EQ(DDGet3DDevice(), 1);
    EXPECT_EQ(DDGetViewport(), 1);
    EXPECT_EQ(D3Ddevices->selected, hal_slot);

    platform::clear_device_log();
    InitD3DIntegration();
    // The texture formats are asked for once and kept, so the second start-up makes no such call.
    EXPECT_EQ(find_call(platform::device_call::enumerate_texture_formats), -1) << "a later start-up";
}

TEST(InitD3DIntegration, a_failed_set_up_call_stops_with_its_step)
{
    // The state narrows the failure to one call among the twenty that set render states; any_state
    // takes the first call of its kind.
    struct {
        platform::device_call call;
        uint32_t state;
        const char* text;
    } cases[] = {
        {platform::device_call::enumerate_devices, platform::any_state, "D3D Error EnumDevices "},
        {platform::device_call::create_device, platform::any_state, "D3D Error Create Device "},
        {platform::device_call::enumerate_texture_formats, platform::any_state, "D3D Error Enumerate texture formats "},
        {platform::device_call::set_viewport, platform::any_state, "D3D Error D3D SetViewport2 "},
        {platform::device_call::set_render_state, platform::render_state_z_func, "D3D Error Z function "},
        {platform::device_call::set_texture_stage_state, platform::stage_state_min_filter,
         "D3D Error Minification filter "},
    };
    // The failure is armed before set_up_display, because the calls are made during that start-up.
    // Both happen in the child, so no armed failure is left over for the next case.
    for (auto& c : cases)
        EXPECT_EXIT(
            {
                platform::fail_next_device_call(c.call, platform::device_error_generic, c.state);
                set_up_display();
            },
            testing::ExitedWithCode(255), c.text);
}

TEST(InitialiseD3DViewport, keeps_the_clip_values_of_the_display_shape)
{
    set_up_display();
    EXPECT_EQ(viewport_data.size, 44u);
    EXPECT_EQ(viewport_data.width, 640u);
    EXPECT_EQ(viewport_data.height, 480u);
    EXPECT_FLOAT_EQ(viewport_data.clip_x, -1.0f);
    // The clip area follows the shape of the display: 480 / 640 is 0.75, so y runs from 0.75 at
    // the top over a height of 1.5, while x runs from -1 over a width of 2.
    EXPECT_FLOAT_EQ(viewport_data.clip_y, 0.75f);
    EXPECT_FLOAT_EQ(viewport_data.clip_width, 2.0f);
    EXPECT_FLOAT_EQ(viewport_data.clip_height, 1.5f);
    EXPECT_FLOAT_EQ(viewport_data.max_z, 1.0f);
    // One element on the diagonal and one off it are sampled, with the values an identity matrix
    // has there.
    EXPECT_FLOAT_EQ(d3d_transforms[2][3][3], 1.0f);
    EXPECT_FLOAT_EQ(d3d_transforms[2][0][1], 0.0f);

    // Nothing here calls InitD3DIntegration; selecting a mode must do so by itself, or the
    // viewport would keep the old size.
    SelectDeviceAndMode(0, 800, 600, 16);
    EXPECT_EQ(viewport_data.width, 800u) << "a mode change starts the 3D layer again";
}

TEST(InitD3DIntegration, a_later_start_up_keeps_the_stash_and_forgets_the_stage_texture)
{
    set_up_display();
    // The address is kept to show that the later start-up goes on with the same stash and does not
    // allocate another.
    TextureStash* stash = DDGetTextures();
    ASSERT_NE(stash, nullptr);
    EXPECT_EQ(stash->capacity, texture_stash_size);
    // 999 samples a slot near the far end, to show that the slots are set up as free well beyond
    // the first few.
    EXPECT_EQ(stash->slots[999].type, texture_slot_free);
    EXPECT_EQ(cloud_format.bit_count, 32u) << "no palettised format is offered";
    // Stands for a texture set before the restart. If it were kept, lasttexture would name a
    // texture that the new start-up has not put on the stage.
    lasttexture = 77;
    RestoreSurfaces();
    EXPECT_EQ(DDGetTextures(), stash);
    EXPECT_EQ(lasttexture, 0u);
    EXPECT_TRUE(platform::device_exists());
}

TEST(DDFlip, points_the_device_at_the_new_back_buffer)
{
    set_up_display();
    // Drops the calls of the start-up, so that a render target found below must come from the
    // flip.
    platform::clear_device_log();
    ASSERT_EQ(DDFlip(), 1);
    int32_t i = find_call(platform::device_call::set_render_target);
    ASSERT_GE(i, 0);
    EXPECT_EQ(platform::device_log()[i].result, platform::device_ok);
    // The clear goes through the device and the copy below reads the display's back buffer. They
    // agree only if the flip moved the device to the new buffer.
    ASSERT_EQ(platform::clear(0, nullptr, platform::clear_target, 0xFFFFFFFF, 0.0f), platform::device_ok);
    std::vector<uint16_t> back;
    int32_t w, h;
    ASSERT_TRUE(platform::copy_surface(platform::surface_id::back, back, w, h));
    EXPECT_EQ(back[5], 0xFFFF) << "the device cleared the buffer that is now the back buffer";

    UserDangle();
    EXPECT_FALSE(platform::device_exists()) << "the display lets the device go with its surfaces";
}
