// tests/source/avionics/vchead_flight_test.cpp
// The virtual cockpit in a headless flight: 1,500 ft up after the quick start, view 21 shows the
// cockpit round the head (panel, glare shield, canopy bow) with the displays drawn on its faces.
// A close look at the left DDI fills the middle of the screen with the DDI's face: its page's
// green shows there while a page is up, and only the dark glass once the DDI is off. Pictures of
// the head forward, looking down on the panel, turned 160 degrees right and close on the DDI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/convtab.h"
#include "platform/display.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vchead.h"
#include "source/avionics/viewmode.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t altitude = 1500 * foot;
constexpr int32_t degree = 11930465;

struct vcockpit_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
        // What program start does for the cockpit: the display points, the displays' places and
        // the colours of pictures drawn into textures.
        init_virtual_cockpit_view_modes();
        create_tex_conv_table();
        default_avionics_display_positions();
    }
    void TearDown() override
    {
        ts::clear_quick_start_flight();
        deinitialise_missions();
        set_game_flow(game_flow_none);
        world_view_on = 0;
    }
};

void frames(int32_t count)
{
    fh::add_frames(count, 4);
}

struct frame_picture {
    std::string path;
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;

    // Pixels in the rectangle whose green stands clear of red and blue: the DDI's symbols.
    int32_t green_pixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
    {
        int32_t n = 0;
        for (int32_t y = y0; y < y1 && y < height; y++)
            for (int32_t x = x0; x < x1 && x < width; x++) {
                const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
                const int32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
                if (g >= 96 && g > r + 40 && g > b + 40)
                    n++;
            }
        return n;
    }
};

// The next frame drawn with the world, kept and saved.
void picture(frame_picture* out, const char* name)
{
    fh::add_action([] { world_view_on = 1; });
    frames(1);
    fh::add_action([out, name] {
        out->path = ts::save_kept_frame_png(0, name);
        platform::kept_frame(0, out->pixels, out->width, out->height);
        world_view_on = 0;
    });
    frames(1);
}

void head_at(int32_t heading_degrees, int32_t pitch_degrees)
{
    fh::add_action([heading_degrees, pitch_degrees] {
        virtual_head_rotation.heading = heading_degrees * degree;
        virtual_head_rotation.pitch = pitch_degrees * degree;
    });
}

} // namespace

TEST_F(vcockpit_flight, the_cockpit_round_the_head_carries_the_displays_on_its_faces)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    frames(3);
    fh::add_action([] {
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    frames(10);
    fh::add_action([] {
        set_view_mode(21);
        pilot_lhs_mfd_mode = mfd_page_checklist;
    });
    frames(2);
    frame_picture forward, panel, right, close_page, close_off;
    picture(&forward, "vcockpit_forward");
    head_at(0, -28);
    picture(&panel, "vcockpit_panel");
    head_at(160, -3);
    picture(&right, "vcockpit_160_right");
    // Turned toward the left DDI, the close look takes the display nearest the head.
    head_at(-15, -24);
    fh::add_action([] { looking_at_mfd = 1; });
    frames(2);
    picture(&close_page, "vcockpit_close_left_ddi");
    fh::add_action([] { pilot_lhs_mfd_mode = mfd_page_off; });
    frames(2);
    picture(&close_off, "vcockpit_close_left_ddi_off");
    fh::add_action([] { stop_looking_at_mfd_really_closely(); });
    frames(1);
    fh::fly();

    for (const frame_picture* p : {&forward, &panel, &right, &close_page, &close_off})
        ASSERT_FALSE(p->path.empty()) << "a kept frame";
    EXPECT_EQ(view_mode, 21);
    // The middle half of the screen lies on the DDI's face.
    const int32_t x0 = close_page.width / 4, x1 = 3 * close_page.width / 4;
    const int32_t y0 = close_page.height / 4, y1 = 3 * close_page.height / 4;
    const int32_t with_page = close_page.green_pixels(x0, y0, x1, y1);
    const int32_t off = close_off.green_pixels(x0, y0, x1, y1);
    EXPECT_GT(with_page, 500) << "the engine page on the left DDI's face";
    EXPECT_LT(off, with_page / 20) << "the DDI off: only its glass";
    // Looking down on the panel the DDI's page shows left of the middle, below it the MPCD.
    EXPECT_GT(panel.green_pixels(0, 0, panel.width / 2, panel.height), 50);
}
