// tests/source/menus/maps/payload_test.cpp
#include "source/menus/maps/payload.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <functional>

#include "source/menus/maps/map.h"
#include "source/models/fullmodel.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

// Exit predicate for the fatal cases: the child process must end by itself with a non-zero status.
// Death by a signal does not count as the expected failure.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// The payload, the fuel and the aircraft's stores are globals shared by all these tests, so both
// ends of a test put them back to empty.
struct payload_records : testing::Test {
    void SetUp() override
    {
        initialise_weapon_data();
        initialise_pylon_data();
        initialise_sensor_data();
        DeleteCurrentPayload();
        // Both fuel values differ from what a successful SetPayload leaves (load 4, weight 14500),
        // so a test can tell whether the fuel was reset.
        fuelWeight = 0;
        current_fuel_load = 1;
        infinite_weapons = 0;
        initialise_vek_weapons();
    }
    void TearDown() override
    {
        // The payload is emptied first because initialise_vek_weapons fits the aircraft from it;
        // the other order would leave this test's stores on the aircraft.
        DeleteCurrentPayload();
        initialise_vek_weapons();
    }
};

// Expected weight in the order quantity, weight of one round, rounds per store. The product is
// formed as a double and cut to a whole number once, at the end, so it must fit 32 bits; the
// saturation test compares with INT32_MAX instead.
int32_t weight_of(int32_t code, int32_t quantity)
{
    const weapon_record& w = weapons_data[code];
    return static_cast<int32_t>(double(quantity) * w.weight * w.rounds_per_store);
}

} // namespace

TEST_F(payload_records, set_payload_refuses_other_hardpoints_codes_and_quantities)
{
    struct {
        // Three groups: hardpoints outside 1 to 11, codes 22 and 59 just beyond the ones the other
        // tests use, and quantities below 1 for a real code. Code 0 is different, since the next
        // test empties a hardpoint with it.
        int32_t hardpoint, code, quantity;
    } refused[] = {{0, 23, 1}, {12, 23, 1}, {-1, 23, 1}, {3, 22, 1}, {3, 59, 1}, {3, 30, 0}, {3, 30, -2}};
    for (auto r : refused) {
        EXPECT_EQ(SetPayload(r.hardpoint, r.code, r.quantity), 0) << r.hardpoint << " " << r.code;
        for (int32_t h = 0; h < payload_hardpoints; h++)
            EXPECT_EQ(payload[h].code, 0);
        EXPECT_EQ(TotalPayloadWeight, 0);
        // Still 0 from SetUp, so a refused call leaves the fuel alone too.
        EXPECT_EQ(fuelWeight, 0);
    }
}

TEST_F(payload_records, six_mk82_add_their_weight_and_reset_the_fuel)
{
    ASSERT_EQ(SetPayload(3, 30, 6), 1);
    EXPECT_EQ(payload[3].code, 30);
    EXPECT_EQ(payload[3].quantity, 6);
    EXPECT_EQ(payload[3].weight, weight_of(30, 6));
    EXPECT_GT(payload[3].weight, 0);
    EXPECT_EQ(payload[3].attach_variant, weapons_data[30].rack_variant);
    EXPECT_EQ(TotalPayloadWeight, weight_of(30, 6));
    EXPECT_EQ(current_fuel_load, 4) << "the default without a route";
    EXPECT_EQ(fuelWeight, 14500);
    // A pod weighs its sensor record; emptying keeps the weight.
    ASSERT_EQ(SetPayload(6, 57, 1), 1);
    // Pod codes run 50 above their sensor records: code 57 is record 7, just as code 54 shows up
    // as type 4 at the stations below.
    EXPECT_EQ(payload[6].weight, static_cast<int32_t>(sensors_data[7].weight));
    EXPECT_EQ(GetPayloadWeight(), TotalPayloadWeight);
    // Code 0 is accepted with whatever quantity comes along; the 5 given here is stored as 0.
    ASSERT_EQ(SetPayload(3, 0, 5), 1);
    EXPECT_EQ(payload[3].code, 0);
    EXPECT_EQ(payload[3].quantity, 0);
    EXPECT_EQ(payload[3].weight, weight_of(30, 6));
    EXPECT_EQ(GetPayloadWeapon(6), 57);
    EXPECT_EQ(GetPayloadQuantity(6), 1);
    DeleteCurrentPayload();
    EXPECT_EQ(TotalPayloadWeight, 0);
    EXPECT_EQ(GetPayloadWeight(), 0);
    EXPECT_EQ(GetPayloadWeapon(6), 0);
}

TEST_F(payload_records, a_missions_huge_quantities_saturate_the_weights)
{
    // The quantity itself still fits 32 bits, but its product with the weight does not. Five
    // rounds over the same eleven hardpoints go on adding after the limit is reached, so a total
    // that wrapped round would show.
    for (int32_t i = 0; i < 5; i++)
        for (int32_t h = 1; h <= 11; h++)
            ASSERT_EQ(SetPayload(h, 40, 2000000000), 1);
    EXPECT_EQ(TotalPayloadWeight, INT32_MAX);
    EXPECT_EQ(payload[3].weight, INT32_MAX);
    EXPECT_EQ(GetPayloadWeight(), INT32_MAX);
}

TEST_F(payload_records, is_sensor_holds_for_codes_51_to_58)
{
    // The range runs past both ends, so 50 and 59 are checked as the nearest codes that are no
    // sensors.
    for (int32_t code = 0; code < 70; code++)
        EXPECT_EQ(IsSensor(code), code >= 51 && code <= 58 ? 1 : 0) << code;
}

TEST_F(payload_records, reading_another_hardpoint_is_fatal)
{
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test
    // program. The number at the end of the message must be the hardpoint asked for.
    EXPECT_EXIT(GetPayloadWeapon(12), failed, "Trying to get a payload weapon type for an illegal hardpoint: 12");
    EXPECT_EXIT(GetPayloadQuantity(-1), failed, "Trying to get a payload weapon quantity for an illegal hardpoint: -1");
}

// Every cell of the hand-over's pylon table, on the hardpoint and its mirror.
TEST_F(payload_records, the_hand_over_fits_the_pylons_of_its_table)
{
    struct row {
        int32_t hardpoint, code, quantity, intermediate, pylon;
    };
    // The quantity picks the pylon. For code 30 under hardpoint 3, one store hangs on pylon 1 with
    // no intermediate; two take pylon 4, three pylon 5, and five or six pylon 6, all with
    // intermediate 1. Codes 23 and 24 in pairs take pylon 7 instead.
    const row rows[] = {
        {1, 23, 1, 0, 0}, {5, 24, 1, 0, 0}, {2, 23, 1, 0, 3}, {2, 24, 2, 3, 7}, {3, 30, 1, 0, 1},
        {3, 23, 2, 1, 7}, {4, 24, 2, 1, 7}, {3, 30, 2, 1, 4}, {4, 33, 2, 1, 4}, {3, 30, 3, 1, 5},
        {4, 30, 4, 1, 6}, {3, 30, 5, 1, 6}, {3, 30, 6, 1, 6}, {6, 30, 1, 0, 2}, {6, 30, 2, 2, 4},
        {6, 31, 3, 2, 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.hardpoint << " code " << r.code << " x" << r.quantity);
        // Stores left from the previous row would stay on their own hardpoints and count in the
        // weight compared below.
        DeleteCurrentPayload();
        ASSERT_EQ(SetPayload(r.hardpoint, r.code, r.quantity), 1);
        initialise_vek_weapons();
        reinitialise_skarn_weapons();
        // Only one side is loaded by SetPayload, yet its mirror must come out the same; for
        // hardpoint 3 that is 9.
        for (int32_t h : {r.hardpoint, HardpointPairs[r.hardpoint]}) {
            const hardpoint_stores& s = vek_weapons.hardpoint[h];
            EXPECT_EQ(s.pylon_type, r.pylon) << h;
            EXPECT_EQ(s.intermediate_pylon_type, r.intermediate) << h;
            EXPECT_EQ(s.weapon_type, r.code) << h;
            EXPECT_EQ(s.store_count, r.quantity) << h;
            // The places belong to the pylon, not to the load: five code 30 stores on pylon 6 have
            // the same number of places as six.
            EXPECT_EQ(s.store_places, pylons_data[r.pylon].stores) << h;
        }
        // The gun on hardpoint 0, and the stores weight and g limit.
        EXPECT_EQ(vek_weapons.hardpoint[0].weapon_type, gun_weapon_type);
        EXPECT_EQ(vek_weapons.hardpoint[0].store_count, 1);
        EXPECT_FLOAT_EQ(get_current_payload_weight(), float(GetPayloadWeight()));
        EXPECT_DOUBLE_EQ(aircraft_g_limit, 9.0);
    }
}

TEST_F(payload_records, too_many_stores_for_a_pylon_are_fatal)
{
    struct row {
        int32_t hardpoint, quantity;
        const char* text;
    };
    const row rows[] = {
        {1, 2, "Too many weapons for wingtip or shoulder pylon"},
        {5, 6, "Too many weapons for wingtip or shoulder pylon"},
        {2, 3, "too many weapons for outer wing pylons"},
        {3, 7, "Too many weapons for the middle or inner wing pylon."},
        {4, 9, "Too many weapons for the middle or inner wing pylon."},
        {6, 4, "Too many weapons on the centre line pylon"},
    };
    for (const row& r : rows) {
        DeleteCurrentPayload();
        // SetPayload takes these quantities without complaint; the pylon limits are only applied
        // at the hand-over, which is why the fatal exit is expected from TransferPayloadToPlane.
        ASSERT_EQ(SetPayload(r.hardpoint, 30, r.quantity), 1);
        EXPECT_EXIT(TransferPayloadToPlane(), failed, r.text) << r.hardpoint << " x" << r.quantity;
    }
}

TEST_F(payload_records, code_29_is_loaded_with_attach_variant_2)
{
    ASSERT_EQ(SetPayload(3, 29, 2), 1);
    initialise_vek_weapons();
    EXPECT_EQ(payload[3].attach_variant, 2);
    // The release count follows the category in the weapon table: 2 if code 29 is a bomb there,
    // otherwise 1. The test holds for either table entry.
    int32_t expected = weapons_data[29].category == weapon_category_bomb ? 2 : 1;
    EXPECT_EQ(vek_weapons.hardpoint[3].release_count, expected);
    EXPECT_EQ(vek_weapons.hardpoint[9].release_count, expected);
}

TEST_F(payload_records, a_code_without_stores_fits_nothing)
{
    ASSERT_EQ(SetPayload(3, 30, 2), 1);
    // Written straight into the record because SetPayload refuses quantity 0 for a real code. The
    // hand-over must then leave both the hardpoint and its mirror empty.
    payload[3].quantity = 0;
    initialise_vek_weapons();
    for (int32_t h : {3, 9}) {
        EXPECT_EQ(vek_weapons.hardpoint[h].store_places, 0);
        EXPECT_EQ(vek_weapons.hardpoint[h].weapon_type, 0);
    }
}

TEST_F(payload_records, pods_on_4_to_7_go_to_their_stations)
{
    // The NITE HAWK pair: the targeting pod on station 1, the camera on station 3.
    ASSERT_EQ(SetPayload(5, 52, 1), 1);
    ASSERT_EQ(SetPayload(7, 52, 1), 1);
    // The data link on the centre line, on its own single-store pylon.
    ASSERT_EQ(SetPayload(6, 54, 1), 1);
    // Tanks under the inner wings.
    ASSERT_EQ(SetPayload(4, 57, 1), 1);
    ASSERT_EQ(SetPayload(8, 57, 1), 1);
    initialise_vek_weapons();
    // The station is the hardpoint less 4, so 5, 6 and 7 fill stations 1, 2 and 3. The same code
    // 52 becomes type 2 on the left of the pair and type 3 on the right.
    EXPECT_EQ(vek_sensors.station[1].type, 2);
    EXPECT_EQ(vek_sensors.station[3].type, 3);
    EXPECT_EQ(vek_sensors.station[2].type, 4);
    EXPECT_EQ(vek_sensors.station[2].pylon_type, 2);
    EXPECT_EQ(vek_sensors.station[0].type, 7);
    EXPECT_EQ(vek_sensors.station[4].type, 7);
    EXPECT_EQ(vek_sensors.station[0].pylon_type, 1);
    EXPECT_EQ(vek_sensors.station[4].pylon_type, 1);
    EXPECT_EQ(is_sensor_fitted(7), 1);
    // A pod takes up a sensor station and gives its hardpoint no weapon places, so nothing can be
    // counted as a store there.
    for (int32_t h = 4; h <= 8; h++)
        EXPECT_EQ(vek_weapons.hardpoint[h].store_places, 0) << h;

    // Another pod on 5 goes to both shoulders.
    DeleteCurrentPayload();
    // One call on hardpoint 5 is enough to fill stations 1 and 3 with the same type, unlike the
    // pair of code 52.
    ASSERT_EQ(SetPayload(5, 53, 1), 1);
    initialise_vek_weapons();
    EXPECT_EQ(vek_sensors.station[1].type, 3);
    EXPECT_EQ(vek_sensors.station[3].type, 3);

    // The TINS pod on 7 alone is not handed over.
    DeleteCurrentPayload();
    ASSERT_EQ(SetPayload(7, 51, 1), 1);
    initialise_vek_weapons();
    for (const vek_sensor_record& s : vek_sensors.station)
        EXPECT_EQ(s.type, 0);
}

TEST_F(payload_records, a_pod_where_none_goes_is_fatal)
{
    struct row {
        int32_t hardpoint, code;
        const char* text;
    };
    // The text is matched with regard to case, so the small "sensor" for hardpoint 4 and the
    // capital one for the others are both meant exactly. As with the overloads, SetPayload accepts
    // the pod and the hand-over refuses it.
    const row rows[] = {
        {4, 54, "sensor does not go here"},
        {2, 55, "Sensor does not go on pylon 2"},
        {1, 51, "Sensor does not go on pylon 1"},
        {3, 56, "Sensor does not go on pylon 3"},
    };
    for (const row& r : rows) {
        DeleteCurrentPayload();
        ASSERT_EQ(SetPayload(r.hardpoint, r.code, 1), 1);
        EXPECT_EXIT(TransferPayloadToPlane(), failed, r.text) << r.hardpoint;
    }
}
