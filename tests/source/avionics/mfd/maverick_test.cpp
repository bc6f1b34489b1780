// tests/source/avionics/mfd/maverick_test.cpp
// The Maverick page: the seeker's timing, zoom, its look at the current target and the camera
// limits, designation under the cross, the launch notices and the page as drawn.
#include "source/avionics/mfd/maverick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/video.h"
#include "source/drone/drone.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
#include "tests/source/avionics/mfd/page_text.h"

using namespace skarn;

namespace {

// World positions are whole numbers with 256 units to the foot, so a sector of 1 << 22 units is
// 16,384 ft. Ten sectors come to 41,943,040, which leaves plenty of room in 32 bits for the
// offsets the tests add.
constexpr int32_t sector = 1 << 22;
constexpr int32_t ft = 256;
constexpr int32_t altitude = 1000 * ft;

// Puts an aircraft of the test's own behind model_vp and powers up a seeker on the right DDI. The
// page, the weapon and the target state are globals, so SetUp gives each one a known value and
// TearDown clears what a test may have left in them.
struct maverick_page : mfd_test::mfd_page {
    viewpoint aircraft{};
    viewpoint* saved_model_vp = nullptr;

    void SetUp() override
    {
        mfd_page::SetUp();
        initialise_targets();
        std::memset(&vek_weapons, 0, sizeof vek_weapons);
        // The memset leaves 0 in these entries, so -1 has to be written after it to say that no
        // pylon carries the weapon. The first test counts on this when it expects the seeker's eye
        // at the aircraft's own x.
        for (int32_t& h : vek_weapons.first_hardpoint)
            h = -1;
        // Level at 1,000 ft, nose 45 degrees down: the seeker's cross meets the sea 1,000 ft
        // ahead.
        aircraft = {10 * sector, 10 * sector, altitude, {}};
        // The product is formed in 64 bits and then narrowed to a binary angle, so the
        // multiplication itself cannot overflow.
        get_transformation_matrix(0, static_cast<binary_angle>(-45 * static_cast<int64_t>(angle_per_degree)), 0,
                                  aircraft.matrix);
        // The old pointer is kept before it is replaced, because aircraft is a member and goes
        // away with the fixture; TearDown must put the old one back.
        saved_model_vp = model_vp;
        model_vp = &aircraft;
        current_target = {};
        target_locked_device = 0;
        current_weapon = ir_maverick_weapon_type;
        currently_armed_pod = 4;
        // The clock is set before the seeker is powered up at the end, since the time the seeker
        // comes on is counted from the clock: 0 gives 1,000.
        game_clock_time = 0;
        MFD_WIDTH = MFD_HEIGHT = 70;
        pilot_lhs_mfd_mode = mfd_page_stores;
        pilot_rhs_mfd_mode = mfd_page_maverick;
        mfd_3d_whitehot = 1;
        reset_mfd_3d_displays();
        initialise_mfd_maverick();
        power_up_maverick_missile();
    }
    void TearDown() override
    {
        // A test's truck is destroyed when the test body ends, before this runs, so the target
        // pointers may already be stale. They are overwritten here without being followed.
        model_vp = saved_model_vp;
        current_target = {};
        target_locked_device = 0;
        current_weapon = 0;
        currently_armed_pod = -1;
        ir_target = nullptr;
        game_clock_time = 0;
        std::memset(&vek_weapons, 0, sizeof vek_weapons);
        reset_mfd_3d_displays();
    }

    // One tick past the on time, because a clock equal to it still counts as timing, as the first
    // test asserts.
    void seeker_on() { game_clock_time = maverick_missile_on_time + 1; }

    void draw()
    {
        // The screen is cleared before each drawing, so that text left by an earlier frame cannot
        // satisfy shows() or break a check that a legend has gone.
        screen.fill(0);
        set_mfd_window(viewport);
        mfd_maverick(viewport, 1);
    }

    bool shows(double x, double y, const char* text, const text_font* font = &rgb_3x5)
    {
        return mfd_test::page_shows_text(screen, viewport, x, y, text, COL_MFD_G13, font);
    }

    // The world point straight along the seeker's line of sight where it meets the sea.
    vec3d ground_point() const { return {aircraft.x, aircraft.y + altitude, 0}; }
};

// A vehicle standing in the mobile-object map.
struct truck {
    // make_unique value-initialises the record, so the fields the constructor does not set start
    // at zero. The map and the handle keep pointers into it, so it must stay at one address while
    // the truck exists.
    std::unique_ptr<drone_record> drone = std::make_unique<drone_record>();
    explicit truck(const vec3d& at)
    {
        drone_record& d = *drone;
        d.position = {at.x, at.y, at.z, {}};
        mat_identity_3x3(d.position.matrix);
        // The object points at the record's position and back at the record, and the record's own
        // handle points at the object. These links are complete before the object goes into the
        // map, and the handle is what a designation is later compared with.
        d.object.world = &d.position;
        d.object.owner = &d;
        d.object.flags = 1u << 6;           // a drone's
        d.own_handle.type = target_kind_mobile_object;
        d.own_handle.object = &d.object;
        place_mobile_object(&d.object);
    }
    // The destructor's body runs before the members are destroyed, so the object leaves the map
    // while its record still exists.
    ~truck() { remove_mobile_object(&drone->object); }
};

// A bomb falling through the same place: a round in the mobile-object map.
struct falling_bomb {
    weapon_round round{};
    explicit falling_bomb(const vec3d& at)
    {
        round.type = 30;
        round.viewpoint = {at.x, at.y, at.z, {}};
        round.instance.world = &round.viewpoint;
        round.instance.owner = &round;
        // This marks the owner as a round, where the truck's flags mark a drone. The two otherwise
        // enter the map in the same way.
        round.instance.flags = round_owner_kind;
        place_mobile_object(&round.instance);
    }
    ~falling_bomb() { remove_mobile_object(&round.instance); }
};

} // namespace

TEST_F(maverick_page, times_for_a_thousand_ticks_and_ignores_zoom_designation_and_drag)
{
    const vec3d at = ground_point();
    truck target(at);
    // The clock stands exactly on the on time, the last tick at which the seeker is still timing.
    game_clock_time = maverick_missile_on_time;     // the 1,000th tick
    ASSERT_FALSE(is_maverick_on());
    draw();
    EXPECT_TRUE(shows(-14.857, 10.971, "TIMING"));
    EXPECT_EQ(num_active_mfd_3d_displays, 0) << "no seeker video while timing";
    mav_zoom_out();
    mav_zoom_in();
    mav_max_zoom();
    EXPECT_FLOAT_EQ(mav_zoom, 55.5f);
    // The point 70, 70 is the middle of the 140-pixel DDI, where the cross lies. The truck stands
    // on that line of sight, so the click fails here because of the timing and not for want of a
    // target; the same click succeeds at the end of the test.
    mfd_maverick_mouse_handler(70, 70, 1);
    EXPECT_EQ(ir_target, nullptr);
    // Button 2 is pressed in the middle and then moved 20 pixels left and 10 up, which would slew
    // a running seeker.
    mfd_maverick_mouse_handler(70, 70, 2);
    mfd_maverick_mouse_handler(50, 60, 2);
    EXPECT_FLOAT_EQ(mav_azimuth, 0.0f);
    EXPECT_FLOAT_EQ(mav_pitch, 0.0f);
    EXPECT_FALSE(clear_to_fire_ir_maverick());

    seeker_on();
    draw();
    EXPECT_FALSE(shows(-14.857, 10.971, "TIMING"));
    ASSERT_EQ(num_active_mfd_3d_displays, 1);
    const mfd_3d_display& r = mfd_3d_displays[0];
    EXPECT_FLOAT_EQ(r.field_of_view, 55.5f);
    EXPECT_EQ(r.texture_slot, 1);
    EXPECT_EQ(r.range, 2);
    EXPECT_EQ(r.resolution, mav_resolution);
    EXPECT_EQ(r.hidden_object, nullptr);
    EXPECT_EQ(r.eye.x, aircraft.x) << "from the launch point: the aircraft's without a pylon";
    EXPECT_TRUE(clear_to_fire_ir_maverick());
    mfd_maverick_mouse_handler(70, 70, 1);
    EXPECT_EQ(ir_target, &target.drone->own_handle);
}

TEST_F(maverick_page, zoom_keys_double_below_55_halve_above_1_and_jump_to_the_ends)
{
    seeker_on();
    struct {
        // Each row starts from its own zoom. 32 is below 55, so it doubles to 64 and passes the
        // 55.5 of the widest key, while 55.5 is not below 55 and stays. At the other end 2 halves
        // to 1 and 1 stays.
        float from;
        int32_t key;
        float to;
    } cases[] = {
        {32.0f, mav_key_zoom_out, 64.0f},  {55.5f, mav_key_zoom_out, 55.5f}, {2.0f, mav_key_zoom_in, 1.0f},
        {1.0f, mav_key_zoom_in, 1.0f},     {4.0f, mav_key_widest, 55.5f},    {32.0f, mav_key_narrowest, 1.0f},
    };
    for (auto c : cases) {
        mav_zoom = c.from;
        handle_maverick_missile_button(&mfd_maverick_button_data[c.key]);
        EXPECT_FLOAT_EQ(mav_zoom, c.to) << c.from << " key " << c.key;
    }
}

TEST_F(maverick_page, a_target_beyond_the_camera_limit_drops_the_lock_and_centres_the_seeker)
{
    seeker_on();
    // 10 degrees right of the nose, level with the aircraft's flight path: followed.
    const auto point_at = [&](double degrees) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const int32_t d = 500000;
        // The sine part goes to the right, and the rest lies along the nose, which the 45-degree
        // dive splits equally between ahead and down. For 10 degrees that is 86,824 units right
        // and 348,182 each ahead and down, so the pitch relative to the nose stays near 0.
        const int32_t at[3] = {aircraft.x + static_cast<int32_t>(d * std::sin(a)),
                               aircraft.y + static_cast<int32_t>(d * std::cos(a) * std::cos(M_PI / 4)),
                               aircraft.z - static_cast<int32_t>(d * std::cos(a) * std::sin(M_PI / 4))};
        return designate_fixed_point_target(at);
    };
    ir_target = point_at(10);
    current_target = *ir_target;
    target_locked_device = maverick_locked_device;
    draw();
    EXPECT_NEAR(mav_azimuth, 10.0f, 1.0f);
    EXPECT_NEAR(mav_pitch, 0.0f, 1.0f);
    EXPECT_EQ(current_target.type, target_kind_fixed_point);
    EXPECT_EQ(mav_draw_temp_snowstorm, 2) << "a new target: 3 frames of noise, one drawn";
    EXPECT_TRUE(shows(-3.429, -6.171, "TRACK", &rgb_5x9));
    EXPECT_TRUE(shows(9.143, 13.714, "UNCAGED"));

    mav_release_target();
    // Counted after the first designation is released and before the second is made, so the count
    // must return to this value once the page drops the lock.
    const int32_t active = number_active_targets;
    ir_target = point_at(70);
    current_target = *ir_target;
    draw();
    EXPECT_FLOAT_EQ(mav_azimuth, 0.0f);
    EXPECT_FLOAT_EQ(mav_pitch, 0.0f);
    EXPECT_FLOAT_EQ(mav_zoom, 55.5f);
    EXPECT_EQ(mav_draw_temp_snowstorm, 2);
    EXPECT_EQ(current_target.type, target_kind_none);
    EXPECT_EQ(ir_target, nullptr);
    EXPECT_EQ(number_active_targets, active) << "the designation's slot is given back";
}

TEST_F(maverick_page, designation_takes_the_truck_beside_a_falling_bomb_and_nothing_on_open_water)
{
    seeker_on();
    // Open water: nothing within 200 ft.
    const int32_t active = number_active_targets;
    mfd_maverick_mouse_handler(70, 70, 1);
    EXPECT_EQ(ir_target, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
    EXPECT_EQ(target_locked_device, 0);
    EXPECT_EQ(number_active_targets, active);

    // The bomb is placed last, so the range search meets it first.
    vec3d at = ground_point();
    at.x += 20 * ft;
    truck vehicle(at);
    falling_bomb bomb({at.x + 10 * ft, at.y, 60 * ft});
    mfd_maverick_mouse_handler(70, 70, 1);
    ASSERT_EQ(ir_target, &vehicle.drone->own_handle);
    EXPECT_EQ(target_locked_device, maverick_locked_device);
    EXPECT_EQ(current_target.type, target_kind_mobile_object);
    EXPECT_EQ(current_target.object, &vehicle.drone->object);
    draw();     // the seeker follows it and the flight goes on
    // The truck is 20 ft to the side at a slant range of about 1,414 ft, which is roughly 0.8 of a
    // degree and so within 1 of 1.
    EXPECT_NEAR(mav_azimuth, 1.0f, 1.0f);
    EXPECT_TRUE(shows(9.143, 13.714, "UNCAGED"));

    // A right-button drag drops the lock.
    mfd_maverick_mouse_handler(70, 70, 2);
    EXPECT_EQ(ir_target, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
}

TEST_F(maverick_page, flight_start_gives_back_the_last_flights_designation)
{
    const int32_t at[3] = {aircraft.x, aircraft.y + altitude, 0};
    const int32_t active = number_active_targets;
    ir_target = designate_fixed_point_target(at);
    current_target = *ir_target;
    target_locked_device = maverick_locked_device;
    // Proves that the designation took a slot; otherwise the count at the end would match even if
    // nothing had been given back.
    ASSERT_EQ(number_active_targets, active + 1);
    initialise_mfd_maverick();
    EXPECT_EQ(ir_target, nullptr);
    EXPECT_EQ(target_locked_device, 0);
    EXPECT_EQ(number_active_targets, active);
}

TEST_F(maverick_page, launches_power_the_next_seeker_on_the_right_ddi_and_the_last_sends_the_page_to_menu)
{
    weapon_round round{};
    round.type = ir_maverick_weapon_type;
    // The Maverick page starts on the left, so finding it on the right after the launch shows that
    // the launch moved it.
    pilot_rhs_mfd_mode = mfd_page_stores;
    pilot_lhs_mfd_mode = mfd_page_maverick;
    game_clock_time = 5000;
    notify_mfd_maverick_of_weapon_launch(&round);
    EXPECT_EQ(maverick_missile_on_time, 6000) << "the next seeker times again";
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_maverick);

    // Another weapon's launch changes nothing.
    weapon_round other{};
    other.type = 24;
    game_clock_time = 7000;
    notify_mfd_maverick_of_weapon_launch(&other);
    EXPECT_EQ(maverick_missile_on_time, 6000);

    // The last one: the weapon selection has moved on and the page's DDI shows MENU.
    draw();     // the page's keys are on the right DDI
    // No weapon selected stands for the launch of the last missile, so the same notice now has no
    // next seeker to power.
    current_weapon = 0;
    notify_mfd_maverick_of_weapon_launch(&round);
    EXPECT_EQ(pilot_rhs_mfd_mode, mfd_page_menu);
}

TEST_F(maverick_page, rst_res_rng_and_the_polarity_keys)
{
    seeker_on();
    // Both values are moved off their rest positions first, so that the reset has something to
    // undo. No frame is drawn afterwards, which is why the noise counter is still at its full 3.
    mav_azimuth = 12.0f;
    mav_zoom = 8.0f;
    handle_maverick_missile_button(&mfd_maverick_button_data[mav_key_rst]);
    EXPECT_FLOAT_EQ(mav_azimuth, 0.0f);
    EXPECT_FLOAT_EQ(mav_zoom, 55.5f);
    EXPECT_EQ(mav_draw_temp_snowstorm, 3);
    const int32_t res = mav_resolution;
    handle_maverick_missile_button(&mfd_maverick_button_data[mav_key_res]);
    EXPECT_EQ(mav_resolution, res ? 0 : 1);
    mav_resolution = res;
    for (int32_t i = 0; i < 3; i++)
        handle_maverick_missile_button(&mfd_maverick_button_data[mav_key_rng]);
    EXPECT_EQ(mfdmav_range, 2) << "2, 0, 1, 2";
    // Position 10 holds the key for the polarity in force. Pressing WHT turns white-hot off and
    // puts BLK in its place, and pressing BLK turns it on again.
    EXPECT_EQ(mfd_maverick_button_set.keys[10], &mfd_maverick_button_data[mav_key_wht]);
    handle_maverick_missile_button(&mfd_maverick_button_data[mav_key_wht]);
    EXPECT_EQ(mfd_3d_whitehot, 0);
    EXPECT_EQ(mfd_maverick_button_set.keys[10], &mfd_maverick_button_data[mav_key_blk]);
    handle_maverick_missile_button(&mfd_maverick_button_data[mav_key_blk]);
    EXPECT_EQ(mfd_3d_whitehot, 1);
}

TEST_F(maverick_page, pictures_of_the_timing_and_tracking_page)
{
    draw();
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "maverick_timing").empty());
    seeker_on();
    const int32_t at[3] = {aircraft.x + 20000, aircraft.y + altitude, 0};
    ir_target = designate_fixed_point_target(at);
    current_target = *ir_target;
    target_locked_device = maverick_locked_device;
    // A new target starts three frames of noise and each drawing uses one, so the fourth frame is
    // the first with a clear picture to save.
    for (int32_t frame = 0; frame < 4; frame++)
        draw();     // past the three frames of noise
    EXPECT_GT(ink(), 200);
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "maverick_tracking").empty());
}
