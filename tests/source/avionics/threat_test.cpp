// tests/source/avionics/threat_test.cpp
#include "source/avionics/threat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/drone/drone.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"

using namespace skarn;

namespace {

// 6076 feet of 256 units each, the same scale as ft below.
constexpr int32_t nm = 1555456;
constexpr int32_t ft = 256;
constexpr int32_t sam_shape = 87;       // 5 nm inner, 15 nm detection
constexpr int32_t ewr_shape = 46;
constexpr uint32_t deg = 11930465;      // a degree as a binary angle, near enough

// The player at the middle of the map, heading north; threats are ground radars of their own
// entries placed around him.
struct threat_warning : testing::Test {
    drone_record player{};
    std::vector<ground_object_entry> entries = std::vector<ground_object_entry>(64);
    // Sized once and not grown afterwards, because site() hands out pointers into both vectors; a
    // test can place 64 sites at most before it sets used back to 0.
    std::vector<target_handle> handles = std::vector<target_handle>(64);
    int32_t used = 0;
    drone_record* saved_user = nullptr;

    void SetUp() override
    {
        initialise_maths_library();
        // player is a member of the fixture, so the global pointer to it must be put back before
        // the fixture goes.
        saved_user = user_drone;
        player.position.x = 32 << 22;
        player.position.y = 32 << 22;
        player.position.z = 20000 * ft;
        user_drone = &player;
        cockpit_display_values.heading = 0;
        cockpit_display_values.radar_altitude = 20000 * ft;
        current_weapon = 0;
        current_target = target_handle{};
        initialise_threat_warnings();
    }
    void TearDown() override
    {
        user_drone = saved_user;
        current_weapon = 0;
        // Empties the sector lists, which would otherwise keep pointers to this fixture's handles.
        initialise_threat_warnings();
    }

    // A ground radar of the shape at the bearing (degrees from the nose) and distance, at height z.
    target_handle* site(int32_t shape, double bearing_degrees, int32_t distance, int32_t z = 0)
    {
        ground_object_entry& e = entries[static_cast<size_t>(used)];
        e = {};
        set_ground_object_field(&e, ground_object_shape_field, static_cast<uint16_t>(shape));
        target_handle& h = handles[static_cast<size_t>(used++)];
        h = {};
        h.type = target_kind_ground_object;
        h.object = &e;
        // 0 degrees points along +y and angles run clockwise, so x takes the sine and y the
        // cosine; 90 degrees lies due east.
        const double a = bearing_degrees * 3.14159265358979 / 180;
        h.position[0] = player.position.x + static_cast<int32_t>(distance * std::sin(a));
        h.position[1] = player.position.y + static_cast<int32_t>(distance * std::cos(a));
        h.position[2] = z;
        return &h;
    }
};

// Sectors 0 to 11 form the outer ring at 30 degrees each, sector 0 centred on the nose, and 12 to
// 19 the inner one at about 45. So 200 degrees falls in outer sector 7, past the edge at 195, but
// still in inner sector 16.
TEST_F(threat_warning, a_sam_moves_from_the_outer_to_the_inner_sector_of_its_bearing)
{
    struct {
        double bearing;
        int32_t outer, inner;
    } cases[] = {{0, 0, 12}, {90, 3, 14}, {-60, 10, 19}, {190, 6, 16}, {200, 7, 16}};
    for (auto& c : cases) {
        initialise_threat_warnings();
        used = 0;
        target_handle* far = site(sam_shape, c.bearing, 10 * nm);
        notify_users_threat_warning_radar_tracked(far);
        EXPECT_EQ(get_sector_of_threat(far), c.outer) << c.bearing;
        // The player flies to 4 nm of it: reported again, it moves into the inner ring.
        player.position.x += static_cast<int32_t>((far->position[0] - player.position.x) * 0.6);
        player.position.y += static_cast<int32_t>((far->position[1] - player.position.y) * 0.6);
        // Six tenths of the way leaves 4 of the 10 nm on the same bearing, inside the 5 nm inner
        // range. The second report must move the entry, not add another, so the outer sector has
        // to end up empty.
        notify_users_threat_warning_radar_tracked(far);
        EXPECT_EQ(get_sector_of_threat(far), c.inner) << c.bearing;
        EXPECT_EQ(threats[c.outer]->count, 0);
        EXPECT_EQ(threats[c.outer]->first_threat, nullptr);
        EXPECT_EQ(threats[c.inner]->count, 1);
        player.position.x = player.position.y = 32 << 22;
    }
}

// A high edge is inclusive, so one unit past 15 degrees passes from sector 0 to 1, while -15
// degrees is the high edge of 11. 0x80000000 is -180 degrees, the one value with no positive
// counterpart, and has to land in the sectors astern.
TEST_F(threat_warning, bearings_fall_in_their_sectors_and_180_degrees_in_6_and_16)
{
    struct {
        int32_t bearing, inner, sector;
    } cases[] = {
        {0, 0, 0},
        {178956971, 0, 0},                      // 15 degrees: a high edge belongs to its sector
        {178956972, 0, 1},
        {-178956971, 0, 11},
        {static_cast<int32_t>(0x80000000u), 0, 6},
        {static_cast<int32_t>(0x80000000u), 1, 16},
        {static_cast<int32_t>(170 * deg), 0, 6},
        {-static_cast<int32_t>(170 * deg), 0, 6},
        {274400688, 1, 12},                     // 23 degrees
        {274400689, 1, 13},
        {static_cast<int32_t>(100 * deg), 1, 14},
        {-static_cast<int32_t>(100 * deg), 1, 18},
    };
    for (auto& c : cases)
        EXPECT_EQ(threat_sector_of_bearing(c.bearing, c.inner), c.sector) << c.bearing;
}

TEST_F(threat_warning, a_ground_radar_is_masked_below_one_and_three_quarter_percent_an_airborne_one_never)
{
    const int32_t distance = 10 * nm;
    ASSERT_EQ(get_approx_2d_range(0, distance), distance);
    // 0.0175 of 15554560 units is cut to 272204, about 1063 feet. A height equal to it is lit and
    // one unit less is masked.
    const int32_t floor = static_cast<int32_t>(0.0175 * distance);
    struct {
        int32_t height;
        int32_t classification;
        int32_t lit;
    } cases[] = {
        {floor - 1, 1, 0}, {floor, 1, 1}, {floor + 1, 1, 1}, {0, 1, 0}, {0, 2, 1}, {floor - 1, 2, 1},
    };
    for (auto& c : cases) {
        player.position.z = c.height;
        used = 0;
        target_handle* radar = site(sam_shape, 0, distance);
        radar->classification = c.classification;
        EXPECT_EQ(threat_reaches_aircraft(radar), c.lit) << c.height << " " << c.classification;
    }
    // Out of its detection range nothing is lit, and a shape without a radar never.
    player.position.z = 20000 * ft;
    used = 0;
    EXPECT_EQ(threat_reaches_aircraft(site(sam_shape, 0, 16 * nm)), 0);
    EXPECT_EQ(threat_reaches_aircraft(site(13, 0, nm)), 0);
    EXPECT_EQ(get_this_threat_type(13), -1);
    EXPECT_EQ(get_this_threat_type(99), threat_type_aaa);
}

TEST_F(threat_warning, equal_priorities_keep_arrival_order_and_a_sector_of_19_refuses)
{
    std::vector<target_handle*> in;
    for (int32_t i = 0; i < 20; i++) {
        target_handle* t = site(ewr_shape, 1, (20 + i) * nm);
        // The twenty share one shape and so one priority. The first 19 return 0 and the twentieth
        // -1, without disturbing those already listed.
        EXPECT_EQ(insert_into_threat_sectors_list(0, t), i < threat_sector_capacity ? 0 : -1) << i;
        in.push_back(t);
    }
    EXPECT_EQ(threats[0]->count, threat_sector_capacity);
    std::vector<target_handle*> order;
    for (threat_sector_entry* e = threats[0]->used; e; e = e->next)
        order.push_back(e->threat);
    EXPECT_EQ(order, std::vector<target_handle*>(in.begin(), in.begin() + threat_sector_capacity));
    EXPECT_EQ(threats[0]->first_threat->threat, in[0]);
    // Removing the middle one keeps the others' order and frees its entry for the refused one.
    remove_threat_from_sector_list(0, in[5]);
    // With in[5] gone there is one free entry: in[6] moves up to place 5 and in[19] joins at the
    // end, as an equal priority goes behind those present.
    EXPECT_EQ(insert_into_threat_sectors_list(0, in[19]), 0);
    order.clear();
    for (threat_sector_entry* e = threats[0]->used; e; e = e->next)
        order.push_back(e->threat);
    EXPECT_EQ(order.size(), 19u);
    EXPECT_EQ(order[5], in[6]);
    EXPECT_EQ(order.back(), in[19]);
}

TEST_F(threat_warning, the_refresh_lights_lamps_and_removes_a_destroyed_site)
{
    target_handle* sam = site(sam_shape, 30, 10 * nm);
    target_handle* ewr = site(ewr_shape, -90, 20 * nm);
    notify_users_threat_warning_radar_tracked(sam);
    notify_users_threat_warning_radar_tracked(ewr);
    update_threat_sector_list();
    EXPECT_EQ(threats[1]->used->lit, 1);
    EXPECT_TRUE(thrt_warn_lights & threat_lamp_surface_radar);
    EXPECT_FALSE(thrt_warn_lights & threat_lamp_airborne_radar);
    // Low over the ground the surface lamp goes out though the radar sees him.
    cockpit_display_values.radar_altitude = 1280;
    update_threat_sector_list();
    EXPECT_FALSE(thrt_warn_lights & threat_lamp_surface_radar);
    cockpit_display_values.radar_altitude = 20000 * ft;
    // Destroyed, the SAM leaves the warning; the early-warning radar stays.
    set_ground_object_field(static_cast<ground_object_entry*>(sam->object), ground_object_flags_field,
                            ground_object_destroyed);
    update_threat_sector_list();
    EXPECT_EQ(get_sector_of_threat(sam), -1);
    EXPECT_EQ(get_sector_of_threat(ewr), 9);
    // Flown out of every radar's range the threat stays, unlit, and the lamp goes out.
    player.position.z = 20000 * ft;
    player.position.y -= 70 * nm;
    update_threat_sector_list();
    // Seen from 70 nm further south the radar bears about 16 degrees to the left instead of 90, so
    // its sector is looked up anew rather than taken as 9.
    EXPECT_NE(get_sector_of_threat(ewr), -1);
    EXPECT_EQ(threats[get_sector_of_threat(ewr)]->used->lit, 0);
    EXPECT_FALSE(thrt_warn_lights & threat_lamp_surface_radar);
}

TEST_F(threat_warning, with_the_harm_and_no_target_each_refresh_steps_the_harm_target)
{
    std::vector<target_handle*> lit = {site(sam_shape, 0, 10 * nm), site(sam_shape, 90, 10 * nm),
                                       site(sam_shape, 180, 10 * nm)};
    for (target_handle* t : lit)
        notify_users_threat_warning_radar_tracked(t);
    update_threat_sector_list();
    EXPECT_EQ(harm_target, nullptr) << "without the HARM there is no HARM target";
    EXPECT_EQ(harm_sector, -1);
    // From here on each refresh moves harm_target one place along the list: three threats come
    // round again at the fourth refresh, and harm_sector follows the target.
    current_weapon = harm_weapon;
    std::vector<target_handle*> seen;
    for (int32_t i = 0; i < 4; i++) {
        update_threat_sector_list();
        seen.push_back(harm_target);
        EXPECT_EQ(harm_sector, get_sector_of_threat(harm_target)) << i;
        EXPECT_EQ(harm_target_type, threat_type_sam);
        EXPECT_EQ(harm_active, 1);
    }
    // Equal priorities: each newcomer goes before the nodes already listed.
    EXPECT_EQ(seen, (std::vector<target_handle*>{lit[2], lit[1], lit[0], lit[2]}));
    // Backwards through the offered cycle.
    cycle_threat_warn(0);
    update_threat_sector_list();
    EXPECT_EQ(harm_target, lit[1]) << "the refresh's own step forward follows the backward one";
    // Changing the weapon alone leaves harm_target as it was; the next refresh is what clears it.
    current_weapon = 0;
    update_threat_sector_list();
    EXPECT_EQ(harm_target, nullptr);
    EXPECT_EQ(harm_active, 0);
}

TEST_F(threat_warning, missiles_are_listed_by_time_and_a_full_list_ignores_the_21st)
{
    reset_missile_warning_counter();
    EXPECT_EQ(how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound(),
              no_missile_time);
    weapon_round round{};
    round.type = 24;
    round.viewpoint.x = player.position.x;
    round.viewpoint.y = player.position.y + 5 * nm;       // dead ahead: list 0 (sector 12)
    // Times run from 500 down to 310 for the first twenty; the last is 500 - 200 - 400 = -100. The
    // same round is passed each time and still takes an entry per call, so the list does not merge
    // repeats.
    for (int32_t i = 0; i < 21; i++)
        deal_with_this_threat(&round, 500 - i * 10 + (i == 20 ? -400 : 0));
    EXPECT_EQ(missiles[0].count, missile_list_capacity);
    EXPECT_EQ(missiles[0].head->time_to_impact, 310) << "the 21st, soonest of all, was ignored";
    int32_t last = 0;
    for (missile_warning_entry* e = missiles[0].head; e; e = e->next) {
        EXPECT_GE(e->time_to_impact, last);
        last = e->time_to_impact;
    }
    // Another list's sooner missile is the soonest.
    round.viewpoint.y = player.position.y - 5 * nm;       // astern: sector 16
    // The lists are numbered from inner sector 12, so sector 16 is list 4. Its 200 beats the 310
    // at the head of list 0, which shows that the search spans the lists.
    deal_with_this_threat(&round, 200);
    EXPECT_EQ(missiles[4].count, 1);
    EXPECT_EQ(how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound(), 200);
    reset_missile_warning_counter();
    EXPECT_EQ(how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound(),
              no_missile_time);
}

TEST_F(threat_warning, sixty_static_sites_compile_fifty_and_two_set_ups_use_one_block)
{
    // One enemy sector listing 60 early-warning radars.
    constexpr int32_t count = 60, sx = 30, sy = 31;
    const int32_t list_at = ground_object_table_size;
    // A table of 4-byte slots comes first, one for each sector, then the one list: a 2-byte header
    // holding the count and 12 bytes per entry.
    std::vector<uint8_t> block(static_cast<size_t>(list_at + 2 + 12 * count), 0);
    const int32_t slot = 4 * (sx * ground_object_sectors + sy);
    // The slot holds the list's offset, low byte first; its fourth byte stays 0, as do the slots
    // of the other sectors, which have no list.
    block[static_cast<size_t>(slot)] = static_cast<uint8_t>(list_at);
    block[static_cast<size_t>(slot + 1)] = static_cast<uint8_t>(list_at >> 8);
    block[static_cast<size_t>(slot + 2)] = static_cast<uint8_t>(list_at >> 16);
    block[static_cast<size_t>(list_at)] = count;
    uint8_t* saved = ground_object_data;
    ground_object_data = block.data();
    auto* list = reinterpret_cast<ground_object_entry*>(block.data() + list_at + 2);
    for (int32_t i = 0; i < count; i++) {
        set_ground_object_field(&list[i], ground_object_shape_field, ewr_shape);
        // The offsets reach 100 + 200 * 59 = 11900, below the 16384 steps of a sector, so the 60
        // sites stay in this one.
        set_ground_object_field(&list[i], ground_object_x_field, static_cast<uint16_t>(100 + 200 * i));
        set_ground_object_field(&list[i], ground_object_flags_field, 2 << 1);
    }
    compile_EWR_threats();
    EXPECT_EQ(number_of_ewr_targets, max_ewr_targets);
    // The first target's x is the sector's corner; the entry's own offset of 100 does not enter
    // into it.
    EXPECT_EQ(ewr_targets[0].position[0], sx << 22);
    int32_t placed = 0;
    for (threat_sector* s : threats)
        placed += s->count;
    EXPECT_GT(placed, 0);
    // Put back before block goes out of scope; the checks above are EXPECTs, so a failure does not
    // skip this line.
    ground_object_data = saved;

    threat_sector* first = threats[0];
    initialise_threat_warnings();
    initialise_threat_warnings();
    // An unchanged address shows that setting up again reuses the sector block, and the loop below
    // that it empties it.
    EXPECT_EQ(threats[0], first);
    for (threat_sector* s : threats) {
        EXPECT_EQ(s->count, 0);
        EXPECT_EQ(s->used, nullptr);
    }
}

} // namespace
