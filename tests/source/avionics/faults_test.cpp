// tests/source/avionics/faults_test.cpp
#include "source/avionics/faults.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace skarn;

namespace {

struct faults : ::testing::Test {
    // The faults and conditions are globals, and this one call clears both, so no test sees what
    // another has set.
    void SetUp() override { initialise_skarn_fault_status(); }
};

// The record as its 28 bytes, little-endian as it is laid out in memory.
std::array<uint8_t, sizeof(skarn_fault_record)> fault_bytes()
{
    std::array<uint8_t, sizeof(skarn_fault_record)> bytes;
    // The size comes from the record itself, so the array type and the copy follow if the record
    // grows.
    std::memcpy(bytes.data(), &skarn_faults, bytes.size());
    return bytes;
}

// The low byte comes first, so masks from 0x0100 up appear in byte 1 as 0x01 and so on. Like
// fault_bytes, this expects a little-endian machine.
std::array<uint8_t, 2> condition_bytes()
{
    std::array<uint8_t, 2> bytes;
    std::memcpy(bytes.data(), &skarn_condition, bytes.size());
    return bytes;
}

// Sets even the bits that have no flag and makes each word -1, so that a reset which skips some
// bytes shows up.
void set_everything()
{
    std::memset(&skarn_faults, 0xFF, sizeof skarn_faults);
    skarn_condition = 0xFFFF;
}

} // namespace

TEST_F(faults, each_flag_sits_at_its_byte_and_mask)
{
    struct { int32_t flag; int32_t byte; uint8_t mask; } bits[] = {
        {fault_ufc, 0, 0x01}, {fault_hud, 0, 0x02}, {fault_rwr, 0, 0x04}, {fault_threat_warning, 0, 0x08},
        {fault_mpcd, 0, 0x10}, {fault_autopilot, 0, 0x20}, {fault_ddi_left, 0, 0x40}, {fault_ddi_right, 0, 0x80},
        {fault_radar, 1, 0x01}, {fault_flir, 1, 0x02}, {fault_iff, 1, 0x04}, {fault_nctr, 1, 0x08},
        {fault_laser_designator, 1, 0x10}, {fault_ecm, 1, 0x20}, {fault_ew, 1, 0x40}, {fault_gun, 1, 0x80},
        {fault_recon_pod, 2, 0x01}, {fault_jettison, 2, 0x02}, {fault_comms, 2, 0x04},
        {fault_flight_control_damage, 2, 0x08}, {fault_hook, 2, 0x10}, {fault_gear_damage, 2, 0x20},
        {fault_speedbrake, 2, 0x40}, {fault_flaps, 2, 0x80}, {fault_oxygen, 3, 0x01}, {fault_electrical, 3, 0x02},
        {fault_cabin_pressure, 3, 0x04}, {fault_ejection_seat, 3, 0x08}, {fault_pnvs, 3, 0x10},
        {fault_hydraulic_oil, 3, 0x20}, {fault_apu_fire, 3, 0x40},
    };
    // A flag added to the program without a row here stops the test at once. The rows fill three
    // bytes and seven bits of a fourth, 31 flags.
    ASSERT_EQ(std::size(bits), static_cast<size_t>(skarn_fault_flags));
    for (auto b : bits) {
        initialise_skarn_fault_status();
        set_skarn_fault_bit(b.flag, 1);
        auto bytes = fault_bytes();
        // All 28 bytes are checked, so a flag that also touches a neighbour or one of the words
        // fails.
        for (int32_t i = 0; i < static_cast<int32_t>(bytes.size()); i++)
            EXPECT_EQ(bytes[i], i == b.byte ? b.mask : 0) << "flag " << b.flag << " byte " << i;
        EXPECT_EQ(skarn_fault_bit(b.flag), 1) << b.flag;
        // The ECM flag is stored like the others but left out of the count.
        EXPECT_EQ(check_for_faults(), b.flag == fault_ecm ? 0 : 1) << b.flag;
        set_skarn_fault_bit(b.flag, 0);
        EXPECT_EQ(fault_bytes(), (std::array<uint8_t, sizeof(skarn_fault_record)>{})) << b.flag;
    }

    // The twelve words, left engine first, from byte 4.
    int16_t* words[] = {
        &skarn_faults.fuel_leak[0], &skarn_faults.fuel_leak[1], &skarn_faults.bleed_air_failure[0],
        &skarn_faults.bleed_air_failure[1], &skarn_faults.engine_fault[0], &skarn_faults.engine_fault[1],
        &skarn_faults.engine_fire[0], &skarn_faults.engine_fire[1], &skarn_faults.afterburner_failure[0],
        &skarn_faults.afterburner_failure[1], &skarn_faults.ingestion[0], &skarn_faults.ingestion[1],
    };
    for (int32_t w = 0; w < 12; w++) {
        initialise_skarn_fault_status();
        *words[w] = 1;
        auto bytes = fault_bytes();
        // Two bytes a word after the four flag bytes: engine_fire[0] is word index 6 and lands at
        // 4 + 12 = 16. The last word ends at byte 27, filling the record.
        for (int32_t i = 0; i < static_cast<int32_t>(bytes.size()); i++)
            EXPECT_EQ(bytes[i], i == 4 + 2 * w ? 1 : 0) << "word " << w + 1 << " byte " << i;
        EXPECT_EQ(check_for_faults(), 1) << w + 1;
    }

    // The 13 conditions, and which of them count for the master caution.
    struct { uint16_t mask; int32_t byte; uint8_t bit; int32_t counts; } conditions[] = {
        {condition_fuel_low, 0, 0x01, 1}, {condition_bingo_fuel, 0, 0x02, 1},
        {condition_collision_alert, 0, 0x04, 0}, {condition_altitude_caution, 0, 0x08, 1},
        {condition_master_caution, 0, 0x10, 0}, {condition_unused, 0, 0x20, 0},
        {condition_pilot_ejected, 0, 0x40, 0}, {condition_departure, 0, 0x80, 1},
        {condition_too_heavy_to_land, 1, 0x01, 1}, {condition_harm_self_protect, 1, 0x02, 1},
        {condition_pull_up, 1, 0x04, 0}, {condition_stall, 1, 0x08, 1}, {condition_overspeed, 1, 0x10, 1},
    };
    for (auto c : conditions) {
        initialise_skarn_fault_status();
        skarn_condition = c.mask;
        auto bytes = condition_bytes();
        EXPECT_EQ(bytes[c.byte], c.bit) << c.mask;
        // 1 - c.byte picks the other of the two bytes, which must stay empty.
        EXPECT_EQ(bytes[1 - c.byte], 0) << c.mask;
        EXPECT_EQ(check_for_faults(), c.counts) << c.mask;
    }
}

TEST_F(faults, everything_failed_counts_fifty_and_the_reset_clears_every_byte)
{
    set_everything();
    // 30 of the 31 flags count, all but ECM, with 12 words and 8 of the 13 conditions: 30 + 12 + 8
    // = 50.
    EXPECT_EQ(check_for_faults(), 50);

    // Word values other than 1 count once; the 32nd bit is no flag.
    initialise_skarn_fault_status();
    // Bit 7 of the fourth byte follows the last flag, so it adds nothing, and the two words add
    // one each whatever their value or sign. That makes 2.
    skarn_faults.bits[3] = 0x80;
    skarn_faults.engine_fire[1] = -1;
    skarn_faults.fuel_leak[0] = 7;
    EXPECT_EQ(check_for_faults(), 2);

    // Filled again, because the lines above leave most bytes at zero and a partial reset could
    // pass unseen.
    set_everything();
    initialise_skarn_fault_status();
    EXPECT_EQ(fault_bytes(), (std::array<uint8_t, sizeof(skarn_fault_record)>{}));
    EXPECT_EQ(skarn_condition, 0);
    EXPECT_EQ(check_for_faults(), 0);

    // This reset is tried on the conditions alone, starting from every bit set.
    skarn_condition = 0xFFFF;
    initialise_condition_status();
    EXPECT_EQ(skarn_condition, 0);
}

TEST_F(faults, collision_alert_pull_up_and_ecm_never_count)
{
    // Several uncounted conditions are set together with the ECM flag, to show that they do not
    // add up to a caution in combination either.
    skarn_condition = condition_collision_alert | condition_pull_up | condition_master_caution |
                      condition_pilot_ejected;
    set_skarn_fault_bit(fault_ecm, 1);
    EXPECT_EQ(check_for_faults(), 0);
    // A second failure of one system is the same flag.
    set_skarn_fault_bit(fault_radar, 1);
    // Setting a bit that is already set changes nothing, so the count stays 1 and does not tell
    // how often a system failed.
    set_skarn_fault_bit(fault_radar, 1);
    EXPECT_EQ(check_for_faults(), 1);
}
