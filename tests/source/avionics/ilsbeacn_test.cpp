// tests/source/avionics/ilsbeacn_test.cpp
#include "source/avionics/ilsbeacn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "library/system/keyboard.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/controls.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/flols.h"
#include "source/drone/talkdown.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/models/atmos.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "tests/support/approach_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/raster_screen.h"
#include "tools/datagen/ground_objects.h"

using namespace skarn;

namespace {

// World distances below are written as multiples of these two units, so a limit such as 14,000 ft
// or 12 nm reads directly in the code.
constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;

struct ils : test_support::approach_setup {
    // The landing point lies exactly on a sector boundary: 0x4000000 >> 22 is 16 with nothing left
    // over. A position written as lx plus an offset therefore has that offset as its place inside
    // the sector, which the map cone test relies on.
    static constexpr int32_t lx = 0x4000000, ly = 0x4000000;
    void SetUp() override
    {
        approach_setup::SetUp();
        // The clearance and talk-down flags are globals, so a value left by one test would reach
        // the next. They are cleared after the base set-up and before a test places its carrier or
        // route.
        carrier_landing_clearance = carrier_landing_ball_request = enable_extended_talkdown = 0;
        extended_talkdown_complete = cancel_landing_clearance = 0;
        stored_pretalkdown_waypoint = nullptr;
        carrier_contents = {};
        skarn_on_carrier = 0;
    }
    // Lays a straight run in to the carrier from smaller y: 10 nm out, 5 nm out, then the landing
    // point. The argument is the index of the waypoint being flown, so 0 is the pre-approach, 1
    // the approach and 2 the landing. Tests compare against points[0] to points[2] in the same
    // order.
    void carrier_route(int32_t current)
    {
        route({{waypoint_carrier_pre_approach, lx, ly - 10 * nm, 1500 * foot},
               {waypoint_carrier_approach, lx, ly - 5 * nm, 1500 * foot},
               {waypoint_carrier_landing, lx, ly, 0}},
              current);
    }
};

} // namespace

// ---- The airfield list and its beacons ------------------------------------------------------------

namespace {

// A war zone of a test's own: AIRFIELD.BIN and the ground objects (kept in memory as loaded).
struct ils_zone : ils {
    file_tree tree;
    // ground_object_data points straight into this buffer, so the vector has to live as long as
    // the loader or a test may read the objects. TearDown drops the pointer before the fixture,
    // and this vector with it, is destroyed.
    std::vector<uint8_t> objects;
    // Copy of the side held by each sector. Tests turn sectors enemy in the global table, and this
    // copy undoes that between cases and at the end.
    gameplay_sector saved_sides[gameplay_sectors][gameplay_sectors];

    void SetUp() override
    {
        ils::SetUp();
        std::memcpy(saved_sides, gameplay_data, sizeof saved_sides);
        // The loader is reached through its normal path: the temporary tree is registered as a
        // place to read from, and the war zone directory names the folder made in it. Each later
        // call of file() replaces the AIRFIELD.BIN in that folder.
        register_read_only_path(tree.root.c_str());
        std::strcpy(game_visual_init.war_zone_directory, "zone.WZ\\");
        tree.folder("zone.WZ");
        // The wind decides which runway is chosen and the pitch can reverse the glideslope bar, so
        // both start from zero here rather than from what an earlier test left.
        wind_direction = 0;
        model_pitch = 0;
    }
    void TearDown() override
    {
        ground_object_data = nullptr;
        ground_object_data_size = 0;
        std::memcpy(gameplay_data, saved_sides, sizeof saved_sides);
        ils::TearDown();
    }
    // The string serves only as a byte container. Building it from iterators keeps the zero bytes
    // in the records, where building it from a C string would stop at the first one.
    void file(const std::vector<uint8_t>& bytes) { tree.write("zone.WZ/AIRFIELD.BIN", std::string(bytes.begin(), bytes.end())); }
    // The fields, and ILS objects (or others) at world positions with headings in degrees.
    struct object_at {
        int32_t x, y;
        double heading;
        uint16_t shape = ils_object_type;
    };
    // Writes the airfield file, builds the ground objects in memory and then loads. The load has
    // to come last because it matches objects to fields and so needs both in place. It may be
    // called repeatedly in a test, each call replacing the previous zone.
    void zone(const std::vector<datagen::airfield_entry>& fields, const std::vector<object_at>& list)
    {
        file(datagen::airfield_file(fields));
        std::vector<datagen::ground_object> g;
        // A world position is split into a sector number, the bits from 22 up, and an offset
        // inside the sector stored in steps of 256 units. For fx, 0x4200000, that gives sector 16
        // and offset 0x2000. Positions that are not multiples of 256 lose their low bits. Headings
        // become 16-bit fractions of a circle, so 90 degrees is 16384 and 360 wraps to 0.
        for (const object_at& o : list)
            g.push_back({o.x >> 22, o.y >> 22, o.shape, static_cast<uint16_t>((o.x & 0x3FFFFF) >> 8),
                         static_cast<uint16_t>((o.y & 0x3FFFFF) >> 8),
                         static_cast<uint16_t>(std::lround(o.heading / 360.0 * 65536.0) & 0xFFFF), 0, 0});
        objects = datagen::ground_object_file(g, 0);
        // Assigning the vector may move its storage, so the pointer and the size are taken again
        // after each rebuild, never kept from an earlier zone.
        ground_object_data = objects.data();
        ground_object_data_size = static_cast<int32_t>(objects.size());
        load_ils_data();
    }
    // These three wrap the getters that fill a caller's buffer, so a test can compare the text as
    // a string. The texts depend on the beacon in use at the time of the call.
    static std::string name() { char t[airfield_text_size]; get_airfield_name(t); return t; }
    static std::string freq() { char t[airfield_text_size]; get_airfield_freq(t); return t; }
    static std::string runway() { char t[airfield_text_size]; get_airfield_runway(t); return t; }
};

constexpr int32_t fx = 0x4000000 + 0x200000, fy = 0x4000000 + 0x200000;   // a field mid-sector
constexpr double degree = 0.017453292519943295;

} // namespace

TEST_F(ils_zone, the_file_loads_whole_records_with_bounded_texts_and_a_missing_one_gives_none)
{
    // Builds one 32-byte record: 17 bytes of name, 7 of frequency, then x and y as 32-bit values
    // with the low byte first. Shorter texts leave zero bytes behind them, while a text that fills
    // its field leaves no terminator at all.
    auto record = [](const std::string& name, const std::string& freq, int32_t x, int32_t y) {
        std::vector<uint8_t> r(32, 0);
        std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 17));
        std::memcpy(r.data() + 17, freq.data(), std::min<size_t>(freq.size(), 7));
        for (int32_t i = 0; i < 4; i++) {
            r[24 + i] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i));
            r[28 + i] = static_cast<uint8_t>(static_cast<uint32_t>(y) >> (8 * i));
        }
        return r;
    };
    // The count written in the header is independent of the number of records that follow, and cut
    // removes bytes from the end. This makes files whose header promises more, or fewer, than the
    // data holds.
    auto with_count = [&](int32_t n, int32_t records, size_t cut = 0) {
        std::vector<uint8_t> f(4);
        for (int32_t i = 0; i < 4; i++)
            f[i] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i));
        for (int32_t k = 0; k < records; k++) {
            auto r = record("FIELD" + std::to_string(k), "110.10", k * 1000, 7);
            f.insert(f.end(), r.begin(), r.end());
        }
        f.resize(f.size() - cut);
        return f;
    };
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        // The number of fields expected after loading. Only whole records count: three records cut
        // by 5 bytes leave 91 bytes after the header, which is two records of 32 and a remainder.
        // A header of 100,000 over three records gives three, and a negative count gives none.
        int32_t fields;
    } cases[] = {
        {"the fixture", datagen::airfield_file({std::begin(datagen::island_airfields), std::end(datagen::island_airfields)}), 2},
        {"count -1", with_count(-1, 2), 0},
        {"count 0", with_count(0, 2), 0},
        {"count 100,000", with_count(100000, 3), 3},
        {"cut inside the third record", with_count(3, 3, 5), 2},
        {"only the count, cut", std::vector<uint8_t>{1, 0}, 0},
    };
    for (auto& c : cases) {
        file(c.bytes);
        load_ils_data();
        EXPECT_EQ(get_number_of_airfields(), c.fields) << c.what;
    }
    file(datagen::airfield_file({std::begin(datagen::island_airfields), std::end(datagen::island_airfields)}));
    load_ils_data();
    EXPECT_STREQ(runway_ils_beacon_list[0].name, "ISLAND");
    EXPECT_STREQ(runway_ils_beacon_list[0].frequency, "110.10");
    EXPECT_EQ(runway_ils_beacon_list[0].x, datagen::island_airfield_x);
    EXPECT_EQ(runway_ils_beacon_list[1].marker, ils_object_type);
    // The entry after the last loaded field has marker 0, while loaded fields carry the ILS object
    // type.
    EXPECT_EQ(runway_ils_beacon_list[2].marker, 0);
    EXPECT_STREQ(carrier_ils_beacon_list.name, "CARRIER");
    EXPECT_STREQ(carrier_ils_beacon_list.frequency, "123.45");

    // Seventeen name bytes and seven frequency bytes, none zero: each ends at its last byte.
    std::vector<uint8_t> f = with_count(1, 0);
    // The header announces one record and this one is appended by hand. The last byte of each text
    // gives way to the terminator, so 16 of the 17 name characters and 6 of the 7 frequency
    // characters survive.
    auto r = record("ABCDEFGHIJKLMNOPQ", "1234567", 0, 0);
    f.insert(f.end(), r.begin(), r.end());
    file(f);
    load_ils_data();
    EXPECT_STREQ(runway_ils_beacon_list[0].name, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(runway_ils_beacon_list[0].frequency, "123456");

    // Two fields were loadable until now, so a count of 0 afterwards shows that a load with no
    // file also forgets the earlier list. With no beacon the getters still have to fill in their
    // texts.
    std::filesystem::remove(tree.path("zone.WZ/AIRFIELD.BIN"));
    load_ils_data();
    EXPECT_EQ(get_number_of_airfields(), 0);
    EXPECT_EQ(get_ils_beacon_pointer(), nullptr);
    EXPECT_EQ(name(), "NO ILS  ");
    EXPECT_EQ(freq(), "000.0");
    EXPECT_EQ(runway(), "00");
    // All four run with a null beacon pointer and must still leave defined values. The bars go to
    // full deflection on opposite sides, within a few units of 35672090 x 60 = 2,140,325,400, the
    // value for 2.99 degrees. A time of -1 means that there is no time to show.
    get_ils_localizer_deviation_bar_position();
    get_ils_glideslope_deviation_bar_position();
    get_time_to_ils_beacon();
    get_distance_to_ils_beacon();
    EXPECT_EQ(cockpit_display_values.localizer_bar, -2140325408);
    EXPECT_EQ(cockpit_display_values.localizer_side, 1);
    EXPECT_EQ(cockpit_display_values.glideslope_bar, 2140325407);
    EXPECT_EQ(cockpit_display_values.time_to_ils_beacon, -1);
    EXPECT_EQ(cockpit_display_values.distance_to_ils_beacon, 0);
}

TEST_F(ils_zone, beacons_go_to_the_first_field_within_14000_ft_with_runway_numbers_rounded)
{
    // The number is the heading in tens of degrees, rounded: 175 gives 17.5 and so 18, and 94
    // gives 9. A heading that rounds to zero, such as 4, is written as 36. The text form always
    // has two digits.
    struct {
        double heading;
        int32_t number;
    } numbers[] = {{0.0, 36}, {4.0, 36}, {175.0, 18}, {94.0, 9}, {260.0, 26}};
    for (auto& c : numbers) {
        zone({{"A", "110.10", fx, fy}}, {{fx, fy - 1000 * foot, c.heading}});
        EXPECT_EQ(runway_ils_beacon_list[0].beacons[0].runway_number, c.number) << c.heading;
        EXPECT_EQ(runway(), (c.number > 9 ? "" : "0") + std::to_string(c.number)) << c.heading;
    }
    // Field B lies 20,000 ft beyond A. The first object is 13,999 ft from A and belongs to it. The
    // second is 14,001 ft from B and farther still from A, so it belongs to neither. The third
    // sits on A but has another shape. The last is about 1,414 ft from B and becomes B's first
    // beacon, since the rejected ones use up no slot.
    zone({{"A", "110.10", fx, fy}, {"B", "111.10", fx, fy + 20000 * foot}},
         {{fx, fy - 13999 * foot, 0.0}, {fx, fy + 20000 * foot + 14001 * foot, 0.0}, {fx, fy, 0.0, 1},
          {fx + 1000 * foot, fy + 20000 * foot + 1000 * foot, 90.0}});
    const ils_beacon& b = runway_ils_beacon_list[0].beacons[0];
    EXPECT_EQ(b.type, ils_object_type);
    EXPECT_EQ(b.y, fy - 13999 * foot);
    // sector_row comes from x, not y. The sector origin is the position with its low 22 bits
    // cleared, so it stays in world units and can be subtracted from a position directly.
    EXPECT_EQ(b.sector_row, fx >> 22);
    EXPECT_EQ(b.sector_origin_y, (fy - 13999 * foot) >> 22 << 22);
    EXPECT_EQ(runway_ils_beacon_list[0].beacons[1].type, 0) << "another shape is no beacon";
    EXPECT_EQ(runway_ils_beacon_list[1].beacons[0].x, fx + 1000 * foot) << "14,001 ft is too far";
    EXPECT_EQ(runway_ils_beacon_list[1].beacons[1].type, 0);
}

TEST_F(ils_zone, a_fifth_beacon_at_one_field_is_fatal)
{
    // One field holds at most four beacons. The five objects are 256 units apart, one step of the
    // stored offset, so they are distinct positions yet all well within range of the same field.
    std::vector<object_at> five;
    for (int32_t i = 0; i < 5; i++)
        five.push_back({fx + i * 256, fy, 0.0});
    EXPECT_DEATH(zone({{"A", "110.10", fx, fy}}, five), "Run out of room in ILS beacon list for this group!");
}

TEST_F(ils_zone, the_runway_most_into_the_wind_and_none_when_enemy)
{
    zone({{"A", "110.10", fx, fy}}, {{fx, fy - 3000 * foot, 90.0}, {fx, fy + 3000 * foot, 270.0}});
    fly_to(fx, fy - 5 * nm, 1000 * foot);
    // Beacon 0 has heading 90 and beacon 1 heading 270. Wind 260 is 10 degrees from the second and
    // 170 from the first, so beacon 1 is taken. Winds 180 and 0 lie square across both, where the
    // first is expected, and one degree to either side of 0 decides between them.
    struct {
        int32_t wind;
        int32_t beacon;
    } cases[] = {{260, 1}, {80, 0}, {180, 0}, {0, 0}, {359, 1}, {1, 0}};
    for (auto& c : cases) {
        // 11930465 is a full circle of 2^32 divided by 360, rounded up. The product is formed
        // unsigned because 260 degrees gives 3,101,920,900, beyond the signed range; the cast then
        // yields the negative value that stands for the same angle.
        wind_direction = static_cast<int32_t>(static_cast<uint32_t>(c.wind) * 11930465u);
        EXPECT_EQ(get_ils_beacon_pointer(), &runway_ils_beacon_list[0].beacons[c.beacon]) << c.wind;
    }
    EXPECT_EQ(name(), "A       ");
    EXPECT_EQ(freq(), "110.10");
    set_gameplay_side(2, fx, fy + 3000 * foot);
    wind_direction = static_cast<int32_t>(260u * 11930465u);
    EXPECT_EQ(get_ils_beacon_pointer(), nullptr) << "the chosen beacon is in an enemy sector";
}

TEST_F(ils_zone, flight_start_takes_the_field_at_the_routes_end_else_the_first_friendly_with_a_beacon)
{
    const int32_t mile = nm;
    // 0 no beacon, 1 with one, 2 with one, 3 with one: fields 20 nm apart.
    std::vector<datagen::airfield_entry> fields;
    std::vector<object_at> beacons;
    // Field 0 is left without a beacon, so a choice that simply fell back to the first entry would
    // show up as 0 instead of 1.
    for (int32_t k = 0; k < 4; k++) {
        fields.push_back({"F", "110.10", fx + k * 20 * mile, fy});
        if (k)
            beacons.push_back({fx + k * 20 * mile, fy - 2000 * foot, 0.0});
    }
    zone(fields, beacons);
    struct {
        const char* what;
        // Where the route's landing waypoint lies. Measured from field 3, 8,000 ft still counts as
        // being at the field and 9,100 ft does not.
        int32_t end_x;
        int32_t enemy;      // a field set enemy, -1 none
        int32_t chosen;
    } cases[] = {
        {"the route ends at field 3", fx + 60 * mile + 8000 * foot, -1, 3},
        {"9,000 ft too far: the first with a beacon", fx + 60 * mile + 9100 * foot, -1, 1},
        {"the field at the end has no beacon", fx, -1, 1},
        {"the end's field is enemy", fx + 40 * mile, 2, 1},
        {"the first with a beacon is enemy", fx + 5 * mile, 1, 2},
    };
    for (auto& c : cases) {
        // An enemy sector set by the previous case would otherwise still count in this one, so the
        // sides are put back before each case marks its own.
        std::memcpy(gameplay_data, saved_sides, sizeof saved_sides);
        if (c.enemy >= 0)
            set_gameplay_side(2, fx + c.enemy * 20 * mile, fy);
        route({{waypoint_turning, fx, fy - 30 * mile, 0}, {waypoint_landing, c.end_x, fy, 0}});
        // The flags and the stored waypoint are made non-zero first, so that the checks below
        // prove the start of a flight clears them and did not just find them clear.
        carrier_landing_clearance = carrier_landing_ball_request = 1;
        stored_pretalkdown_waypoint = points[0];
        initialise_airfield_number();
        EXPECT_EQ(airfield_number, c.chosen) << c.what;
        EXPECT_EQ(carrier_landing_clearance + carrier_landing_ball_request, 0) << c.what;
        EXPECT_EQ(stored_pretalkdown_waypoint, nullptr) << c.what;
    }
    std::memcpy(gameplay_data, saved_sides, sizeof saved_sides);
    // The same fields load again with no ground objects. With nothing to choose, the number falls
    // to 0 and the text getter reports no ILS, so 0 alone does not mean that a usable field was
    // found.
    zone(fields, {});
    initialise_airfield_number();
    EXPECT_EQ(airfield_number, 0) << "no field has a beacon";
    EXPECT_EQ(name(), "NO ILS  ");

    // Cycling skips the field without a beacon and from the last goes to 0 unchecked.
    zone(fields, beacons);
    const int32_t steps[] = {1, 2, 3, 0, 1};
    airfield_number = 0;
    for (int32_t expected : steps) {
        cycle_airfield_frequency(0);
        EXPECT_EQ(airfield_number, expected);
    }
}

TEST_F(ils_zone, the_carrier_beacon_only_within_12_nm_with_clearance_or_in_training)
{
    zone({{"A", "110.10", fx, fy}}, {{fx, fy, 0.0}});
    place_carrier(lx, ly, 0x40000000u);
    carrier_route(1);
    // Range is in tenths of a nautical mile, so the first two rows stand just inside and just
    // outside 12 nm. The last two are well in range without a clearance, and only the training
    // flow gives the carrier's beacon there.
    struct {
        int32_t range_nm_x10, clearance, flow;
        bool carrier;
    } cases[] = {
        {119, 1, game_flow_single_missions, true}, {121, 1, game_flow_single_missions, false},
        {50, 0, game_flow_single_missions, false}, {50, 0, game_flow_training, true},
    };
    for (auto& c : cases) {
        // The multiplication comes before the division so that the tenths survive; 119 / 10 on its
        // own would already be 11.
        fly_to(lx - c.range_nm_x10 * nm / 10, ly, 1000 * foot);
        carrier_landing_clearance = c.clearance;
        set_game_flow(c.flow);
        const ils_beacon* b = get_ils_beacon_pointer();
        EXPECT_EQ(b == &carrier_ils_beacon_list.beacon, c.carrier) << c.range_nm_x10;
        // use_carrier_ils is set as a side effect of asking for the beacon pointer, in both
        // directions: it also returns to 0 when an airfield's beacon, or none, is given.
        EXPECT_EQ(use_carrier_ils, c.carrier ? 1 : 0);
    }
    set_game_flow(game_flow_single_missions);
    carrier_landing_clearance = 1;
    fly_to(lx - 5 * nm, ly, 1000 * foot);
    // Called for its effect. It brings the carrier beacon up to date with the carrier's present
    // position and heading, which the checks below read.
    get_ils_beacon_pointer();
    EXPECT_EQ(carrier_ils_beacon_list.beacon.x, lx);
    EXPECT_EQ(carrier_ils_beacon_list.beacon.runway_heading, 0x40000000u);
    // The carrier's number is formed differently from an airfield's: (90 - 8) / 10 in whole
    // numbers is 8, where an airfield runway with heading 90 would be 9.
    EXPECT_EQ(carrier_ils_beacon_list.beacon.runway_number, 8) << "(90 - 8) / 10";
    EXPECT_EQ(name(), "CARRIER ");
    EXPECT_EQ(freq(), "347.45");
    EXPECT_EQ(runway(), "08");
    // Clearance and range still hold, but the route no longer contains a carrier landing, so the
    // choice goes back to the airfield.
    route({{waypoint_turning, lx, ly, 0}});
    EXPECT_EQ(get_ils_beacon_pointer(), &runway_ils_beacon_list[0].beacons[0]) << "no carrier landing waypoint";
}

// The bars against the true angles: 2^31 x angle / 3 degrees, held at 2.99 degrees.
TEST_F(ils_zone, the_bars_follow_the_angles_to_the_beacon)
{
    zone({{"A", "110.10", fx, fy}}, {{fx, fy, 0.0}});
    model_heading = 0;
    // Gives the bar for a true angle in degrees. Half a degree is 2^31 x 0.5 / 3, about
    // 357,913,941. Anything beyond 2.99 degrees is held there, so 4 degrees expects the same as
    // 2.99 and the bar never reaches the end of the 32-bit range.
    auto expected_bar = [](double deg) {
        double held = std::clamp(deg, -35672090.0 / 11930464.711, 35672090.0 / 11930464.711);
        return 2147483648.0 * held / 3.0;
    };
    // The table arctangent is good to about 0.006 degrees.
    const double tolerance = 2147483648.0 * 0.01 / 3.0;
    for (double range : {1.0, 4.0, 9.5, 15.0})
        for (double off : {-4.0, -2.0, -0.5, 0.5, 1.0, 2.5, 4.0}) {
            const double r = range * nm;
            // Off the centre line to the west and above the 3 degree path.
            const double x = fx - r * std::sin(off * degree), y = fy - r * std::cos(off * degree);
            // The height comes from the rounded ground distance and the wanted angle above the
            // beacon. For an offset of -4 degrees the angle is -1, so the aircraft is placed below
            // the beacon's level, which the bar has to cope with as well.
            const double h = std::hypot(fx - std::round(x), fy - std::round(y)) * std::tan((3.0 + off) * degree);
            fly_to(static_cast<int32_t>(std::round(x)), static_cast<int32_t>(std::round(y)), static_cast<int32_t>(h));
            // The true angles are worked out again from the rounded position, so that rounding to
            // whole units is not counted as an error of the bars.
            const double side = std::atan2(fx - std::round(x), fy - std::round(y)) / degree;
            const double vert = std::atan2(std::round(h), std::hypot(fx - std::round(x), fy - std::round(y))) / degree - 3.0;
            get_ils_localizer_deviation_bar_position();
            get_ils_glideslope_deviation_bar_position();
            EXPECT_NEAR(cockpit_display_values.localizer_bar, expected_bar(side), tolerance) << range << " " << off;
            // The glideslope bar has the opposite sign to the deviation: above the path it is
            // negative. The localizer bar is positive when the beacon lies to the right of an
            // inbound aircraft.
            EXPECT_NEAR(cockpit_display_values.glideslope_bar, -expected_bar(vert), tolerance) << range << " " << off;
            EXPECT_EQ(cockpit_display_values.localizer_side, off > 0 ? 1 : -1);
            // The deviation getters rescale the bar so that 2^31 corresponds to 180. One degree
            // off therefore reads 60, and the 2.99 degree limit reads 179.4.
            EXPECT_NEAR(get_ils_localiser_deviation(), cockpit_display_values.localizer_bar / 11930465.0, 1e-9);
            EXPECT_NEAR(get_ils_glideslope_deviation(), cockpit_display_values.glideslope_bar / 11930465.0, 1e-9);
        }
    // On the centre line: side -1, bar 0; flown away the bar reverses; pitched over the top the
    // glideslope reverses.
    fly_to(fx, fy - 3 * nm, 0);
    get_ils_localizer_deviation_bar_position();
    EXPECT_EQ(cockpit_display_values.localizer_side, -1);
    EXPECT_EQ(cockpit_display_values.localizer_bar, 0);
    fly_to(fx - 1000 * foot, fy - 3 * nm, 0);
    get_ils_localizer_deviation_bar_position();
    const int32_t inbound = cockpit_display_values.localizer_bar;
    model_heading = static_cast<int32_t>(0x80000000u);
    get_ils_localizer_deviation_bar_position();
    EXPECT_EQ(cockpit_display_values.localizer_bar, -inbound);
    // The comma expression refreshes the glideslope bar first and then reads it, so level holds
    // the value for the pitch before the change below.
    const int32_t level = (get_ils_glideslope_deviation_bar_position(), cockpit_display_values.glideslope_bar);
    // 94 degrees is just past the vertical, where the glideslope bar is expected to change sign.
    // At height 0 the aircraft is a full 3 degrees below the path, so the bar is at its limit both
    // before and after.
    model_pitch = static_cast<int32_t>(94.0 * 11930464.711);
    get_ils_glideslope_deviation_bar_position();
    EXPECT_EQ(cockpit_display_values.glideslope_bar, -level);
    EXPECT_NEAR(get_ils_glideslope_deviation(), -179.4, 0.01) << "full deflection below the path, reversed";
}

TEST_F(ils_zone, the_status_stages_time_and_distance)
{
    zone({{"A", "110.10", fx, fy}}, {{fx, fy, 0.0}});
    cockpit_display_values.airspeed = 150;
    // Each row gives a position and the three status values expected. At 10 nm, 25 degrees off
    // puts the localizer out of range with stage 0, while 10 degrees off does so with stage 1. On
    // the centre line, 15.5 nm is within range for both and 17.5 nm is out for both.
    struct {
        double range_nm, off_deg;
        int32_t stage, loc, gld;
    } cases[] = {
        {10.0, 25.0, 0, 1, 0}, {17.5, 0.0, 0, 1, 1}, {10.0, 10.0, 1, 1, 0},
        {10.0, 2.0, 0, 0, 0},  {15.5, 0.0, 0, 0, 0},
    };
    for (auto& c : cases) {
        const double r = c.range_nm * nm;
        // The height puts the aircraft on the 3 degree path at each range, so only the distance
        // and the angle off the centre line differ between rows.
        fly_to(static_cast<int32_t>(fx - r * std::sin(c.off_deg * degree)),
               static_cast<int32_t>(fy - r * std::cos(c.off_deg * degree)), static_cast<int32_t>(r * std::tan(3.0 * degree)));
        get_ils_localizer_deviation_bar_position();
        get_ils_glideslope_deviation_bar_position();
        get_ils_status();
        get_time_to_ils_beacon();
        get_distance_to_ils_beacon();
        EXPECT_EQ(ils_stage, c.stage) << c.range_nm << " " << c.off_deg;
        EXPECT_EQ(ils_loc_out_of_range, c.loc) << c.range_nm << " " << c.off_deg;
        EXPECT_EQ(ils_gld_out_of_range, c.gld) << c.range_nm << " " << c.off_deg;
        // The height difference is passed as 0, so the expected distance is measured over the
        // ground.
        const int32_t d = get_3d_range(fx - aircraft.x, fy - aircraft.y, 0);
        EXPECT_EQ(cockpit_display_values.distance_to_ils_beacon, d);
        // A time is shown when both signals are in range at stage 0, or when both are out at stage
        // 1. In this table only the last two rows qualify and the others expect -1.
        const bool timed = (!c.loc && !c.gld && !c.stage) || (c.loc && c.gld && c.stage);
        // These are whole-number divisions and their order matters. With d = 1,000,000 the steps
        // give 3906, then 15, then 3000; multiplying first would give another figure. The
        // expression holds for the airspeed of 150 set at the top.
        EXPECT_EQ(cockpit_display_values.time_to_ils_beacon, timed ? d / 256 / 255 * 200 : -1);
    }
    cockpit_display_values.airspeed = 0;
    get_time_to_ils_beacon();
    EXPECT_EQ(cockpit_display_values.time_to_ils_beacon, -1) << "no speed, no time";
}

TEST_F(ils, a_granted_clearance_enables_the_talkdown_and_a_cancel_undoes_it)
{
    // The route is in place before the carrier, so the first request is refused for want of a
    // carrier alone. The same request succeeds once one is placed.
    carrier_route(0);
    EXPECT_EQ(request_carrier_landing_clearance(), 0) << "no carrier";
    place_carrier(lx, ly, 0);
    EXPECT_EQ(request_carrier_landing_clearance(), 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"PERMISSION TO LAND", "GRANTED"}));
    EXPECT_EQ(enable_extended_talkdown, 1);
    EXPECT_EQ(carrier_contents.landing_in_progress, 1);
    // A grant remembers the waypoint being flown at that moment. The cancel further down goes back
    // to it.
    EXPECT_EQ(stored_pretalkdown_waypoint, points[0]);
    // The ball is called once the extended talk-down is done on the approach.
    extended_talkdown_complete = 1;
    player.current_waypoint = points[1];
    request_carrier_landing_clearance();
    EXPECT_EQ(carrier_landing_ball_request, 1);
    EXPECT_EQ(messages().back(), "CALLING BALL");

    // State for the cancel to undo: assisted landing on, a talk-down stage in progress and the
    // landing waypoint current. Each differs from the value expected afterwards, so the checks
    // cannot pass by chance.
    assisted_landings = 1;
    extended_talkdown_stage = 2;
    model_talkdown_reset = 0;
    player.current_waypoint = points[2];
    cancel_carrier_landing_clearance();
    EXPECT_EQ(carrier_landing_clearance, 0);
    EXPECT_EQ(carrier_landing_ball_request, 0);
    EXPECT_EQ(cancel_landing_clearance, 1);
    EXPECT_EQ(carrier_contents.landing_in_progress, 0);
    EXPECT_EQ(carrier_contents.landing_aircraft, nullptr);
    EXPECT_EQ(carrier_data_landing_reset, 1);
    EXPECT_EQ(model_talkdown_reset, 1);
    EXPECT_EQ(enable_extended_talkdown + extended_talkdown_complete + extended_talkdown_stage, 0);
    EXPECT_EQ(reset_assisted_landings, 1);
    EXPECT_EQ(player.current_waypoint, points[0]) << "back to the waypoint before the talk-down";
    assisted_landings = 0;
}

TEST_F(ils, flight_start_takes_the_preference_and_clears_the_flags)
{
    extended_talkdown = 1;
    // Everything is raised first so that the zero sum below proves all four flags were cleared.
    // The talk-down preference is the exception: it is carried over into
    // prefs_extended_talkdown_enabled.
    carrier_landing_clearance = enable_extended_talkdown = extended_talkdown_complete = cancel_landing_clearance = 1;
    flols_state.wave_off_latch = 1;
    initialise_avionics_systems();
    EXPECT_EQ(prefs_extended_talkdown_enabled, 1);
    EXPECT_EQ(carrier_landing_clearance + enable_extended_talkdown + extended_talkdown_complete + cancel_landing_clearance,
              0);
    EXPECT_EQ(flols_state.wave_off_latch, 0);
    EXPECT_EQ(toggle_ils_steering_status(), mpcd_settings.ils_steering);
}

TEST_F(ils, the_carrier_landing_weight_check_needs_a_carrier_approach_and_40900_lb)
{
    // The check is raised on the approach and the landing waypoint but not on the pre-approach.
    // The limit itself is allowed: exactly 40,900 gives 0, and only a greater weight gives 1.
    struct {
        int32_t current;
        double weight;
        int32_t check;
    } cases[] = {{1, 41000.0, 1}, {2, 41000.0, 1}, {2, 40900.0, 0}, {0, 41000.0, 0}};
    for (auto& c : cases) {
        carrier_route(c.current);
        model_total_weight = c.weight;
        update_avionics_systems();
        EXPECT_EQ(carrier_landing_weight_check, c.check) << c.current << " " << c.weight;
    }
}

// ---- The moving map's approach cone -----------------------------------------------------------------

TEST_F(ils, the_map_cone_opens_12_nm_back_along_the_approach_from_the_beacon)
{
    // The beacon 1,000,000 units into its sector; the window, in the sector's frame, 14 nm about it.
    constexpr int32_t local = 1000000, reach = 14 * nm;
    for (double heading : {0.0, 135.0, 270.0}) {
        // Degrees become a 32-bit fraction of a circle, so 135 is 0x60000000. The unsigned type is
        // needed because 270 gives 0xC0000000.
        const uint32_t course = static_cast<uint32_t>(std::llround(heading * 4294967296.0 / 360.0));
        ils_runway(lx + local, ly + local, course);
        fly_to(lx, ly - 20 * nm, 3000 * foot);
        test_support::raster_screen map{280, 280};
        // 280 pixels span 28 nm, so a pixel is 0.1 nm wide and about 0.14 nm from corner to
        // corner. The allowance of 0.15 nm in the checks below covers that.
        set_2d_viewport_and_window(0, 0, 280, 280, local - reach, local - reach, local + reach, local + reach);
        set_2d_rotation(0);
        draw_moving_map_ils_cone();
        map.save_png("ils_map_cone_" + std::to_string(static_cast<int32_t>(heading)));
        const test_support::point_list drawn = map.changed();
        // Guards the loop below, which would pass without checking anything if the cone were not
        // drawn.
        ASSERT_GT(drawn.size(), 200u) << heading;
        double farthest = 0;
        for (auto [sx, sy] : drawn) {
            EXPECT_EQ(map.at(sx, sy), ils_cone_colour);
            int32_t wx, wy;
            get_2d_world_coords(sx, sy, &wx, &wy);
            const double x = (wx - local) / double(nm), y = (wy - local) / double(nm), r = std::hypot(x, y);
            farthest = std::max(farthest, r);
            // Close to the beacon one pixel covers a wide angle; at 0.5 nm the 0.15 nm allowance
            // is already about 17 degrees. The direction is therefore judged only farther out.
            if (r < 0.5)
                continue;
            // Behind the beacon, against its course, within the cone's 20 degrees and a pixel.
            double off = std::atan2(x, y) * 180.0 / std::numbers::pi - (heading + 180.0);
            // Brings the difference into -180 to 180. For heading 270 the expected direction is
            // 450, and a pixel at bearing 90 differs by -360, which becomes 0.
            off = std::remainder(off, 360.0);
            EXPECT_LE(std::abs(off), 20.0 + 0.15 / r * 180.0 / std::numbers::pi) << heading << " " << x << " " << y;
        }
        // The outer corners lie 12 nm back and 4.36 nm across: 12.77 nm out.
        EXPECT_NEAR(farthest, std::hypot(12.0, 6781788.0 / nm), 0.15) << heading;
    }
    // A type of 0 marks the beacon slot as empty. A new screen is used, so any changed pixel can
    // only come from the second drawing.
    runway_ils_beacon_list[0].beacons[0].type = 0;
    test_support::raster_screen none{64, 64};
    set_2d_viewport_and_window(0, 0, 64, 64, -reach, -reach, reach, reach);
    draw_moving_map_ils_cone();
    EXPECT_TRUE(none.changed().empty()) << "no beacon, no cone";
}

// ---- The keys -------------------------------------------------------------------------------------

TEST_F(ils, l_asks_the_carrier_for_clearance_and_alt_l_cancels_it)
{
    // The avionics keys are registered on a pushed keyboard level and removed by the pop at the
    // end, so that other tests do not see them.
    push_keyboard();
    register_avionics_keys();
    carrier_route(0);
    // The presses build on each other and their order matters: the fourth needs the clearance
    // granted by the third, and the last needs it still held. 0x1026 is the same key with Alt.
    struct {
        int32_t key;
        bool carrier, granted;
        std::vector<std::string> said;
    } presses[] = {
        {0x26, false, false, {}},
        {0x1026, true, false, {}},     // nothing held to cancel
        {0x26, true, true, {"PERMISSION TO LAND", "GRANTED"}},
        {0x26, true, true, {}},        // held: asked once
        {0x1026, true, false, {"LANDING CLEARANCE", "CANCELLED"}},
    };
    for (auto& p : presses) {
        // The log is emptied before each press, so the comparison covers only what that press
        // said, including nothing at all.
        clear_call_log();
        if (p.carrier)
            place_carrier(lx, ly, 0);
        dispatch_key(p.key);
        EXPECT_EQ(messages(), p.said) << std::hex << p.key;
        EXPECT_EQ(carrier_landing_clearance, p.granted ? 1 : 0) << std::hex << p.key;
    }
    EXPECT_EQ(player.current_waypoint, points[0]) << "the waypoint before the talk-down";
    // Refused by the deck: "DENIED".
    carrier_contents.landing_in_progress = 1;
    // The deck counts as busy with an aircraft other than the player. The carrier object merely
    // serves as that other one.
    carrier_contents.landing_aircraft = &carrier;
    clear_call_log();
    dispatch_key(0x26);
    EXPECT_EQ(messages(), (std::vector<std::string>{"PERMISSION TO LAND", "DENIED"}));
    pop_keyboard();
}
