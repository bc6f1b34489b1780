// tests/source/avionics/mfd/mfd_page_fixture.h
// A 140 x 140 DDI on a software screen with the display window over it and the left display's
// colours, the 2D cockpit drawn: what the framework sets up before it calls a page.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/mfdkeys.h"
#include "source/avionics/mfd/stores_page.h"
#include "source/avionics/mfd/video.h"
#include "source/avionics/vcockpit.h"
#include "tests/support/raster_screen.h"

namespace mfd_test {

constexpr int32_t ddi_size = 140;

struct mfd_page : testing::Test {
    test_support::raster_screen screen{ddi_size, ddi_size};
    skarn::mfd_viewport viewport{0, 0, ddi_size, ddi_size};

    void SetUp() override
    {
        using namespace skarn;
        create_conv_table();
        initialise_maths_library();
        screen.fill(0);
        set_active_screen(screen.screen);
        cockpit_multiplier = 1.0f;
        cockpit_visible = 1;
        calculate_mfd_colours(0);
        set_mfd_window(viewport);
        set_2d_rotation(0);
        set_2d_object_origin(0, 0);
        set_text_font(&rgb_3x5);
    }

    // Pixels that are neither black nor the page background.
    int32_t ink()
    {
        const uint16_t background = skarn::mfd_background_colour();
        int32_t n = 0;
        for (int32_t y = 0; y < screen.height; y++)
            for (int32_t x = 0; x < screen.width; x++)
                n += screen.at(x, y) != 0 && screen.at(x, y) != background;
        return n;
    }

    // Pixels of the colour.
    int32_t pixels_of(uint16_t colour)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < screen.height; y++)
            for (int32_t x = 0; x < screen.width; x++)
                n += screen.at(x, y) == colour;
        return n;
    }
};

// The buttons of a key set that hold a key, by position.
inline std::vector<int32_t> occupied_buttons(const skarn::mfd_key_set& set)
{
    std::vector<int32_t> out;
    for (int32_t p = 0; p < 20; p++)
        if (set.keys[p])
            out.push_back(p);
    return out;
}

// The picture saved three times the size, to be looked at; the path or an empty string.
inline std::string save_tripled_png(test_support::raster_screen& screen, const std::string& name)
{
    skarn::screen_record* was = skarn::get_active_screen();
    std::string path;
    {
        test_support::raster_screen big{screen.width * 3, screen.height * 3};
        for (int32_t y = 0; y < big.height; y++)
            for (int32_t x = 0; x < big.width; x++)
                big.at(x, y) = screen.at(x / 3, y / 3);
        path = big.save_png(name);
    }
    skarn::set_active_screen(was);
    return path;
}

// A page drawn on a DDI of the test's own (the display's colours, the sensor-video requests it
// places left out), saved three times the size; its ink counted when asked.
inline std::string draw_page_picture(skarn::mfd_page_function page, int32_t side, const std::string& name,
                                     int32_t* ink = nullptr)
{
    using namespace skarn;
    test_support::raster_screen screen{150, 150};
    screen_record* was = get_active_screen();
    visual_2d_state state;
    store_2d_visual(&state);
    screen.fill(0);
    set_active_screen(screen.screen);
    const mfd_viewport v{5, 5, 140, 140};
    calculate_mfd_colours(side == 1 ? 1 : 0);
    set_mfd_window(v);
    const int32_t requests = num_active_mfd_3d_displays;
    page(v, side);
    num_active_mfd_3d_displays = requests;
    if (ink) {
        const uint16_t background = mfd_background_colour();
        *ink = 0;
        for (int32_t y = 0; y < screen.height; y++)
            for (int32_t x = 0; x < screen.width; x++)
                *ink += screen.at(x, y) != background && screen.at(x, y) != 0;
    }
    const std::string path = save_tripled_png(screen, name);
    if (was)
        set_active_screen(was);
    restore_2d_visual(&state);
    return path;
}

// The stores page drawn on a DDI of the test's own, saved three times the size.
inline std::string draw_stores_page(const std::string& name, int32_t* ink)
{
    return draw_page_picture(skarn::mfd_stores_management_system, 0, name, ink);
}

} // namespace mfd_test
