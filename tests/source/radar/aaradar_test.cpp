// tests/source/radar/aaradar_test.cpp
// The air-to-air radar: the standard atmosphere, the mode table and its fatal, STT entry and
// exit, mode stepping, the sweep's timing and beam patterns, each of the beam's tests, the target
// file with aging, locks, track-while-scan ranking, designation and emptying, the parameter steps.
#include "source/radar/aaradar.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "source/calllog.h"
#include "source/sound/speech.h"
#include "source/weapons/rounds.h"
#include "tests/source/radar/radar_fixture.h"

using namespace skarn;
using namespace radar_test;

namespace {

// The child process must have exited by itself with a nonzero code. One killed by a signal has no
// exit status to read, so WIFEXITED turns it down and the death test fails.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

using air_radar = radar_scene;

// One operating step of the air radar after a frame of the ticks.
void operate(int32_t ticks = 1)
{
    // The clock moves first, so a sighting made in this step is stamped with the new time. The
    // frame ticks must be the same number, because the sweep turns them into beam movement. The
    // target details come last and so work on the file as this scan left it.
    game_clock_time += ticks;
    set_frame_ticks(ticks);
    scan_air_to_air_radar();
    update_current_aa_target_details();
}

} // namespace

TEST(get_mach_num, follows_the_standard_atmosphere_up_to_the_tropopause)
{
    // Altitudes are in feet and speeds in ft/s. The speed of sound is got back by dividing 1000 by
    // the Mach number: at 10,000 ft, 1000 / 1077.4 gives Mach 0.928. Below sea level the sea-level
    // value holds, and at 45,000 ft the value is still that of 36,089 ft.
    struct {
        float altitude;
        double speed_of_sound;
    } cases[] = {{0, 1116.4}, {-500, 1116.4}, {10000, 1077.4}, {36089, 968.1}, {45000, 968.1}};
    for (auto c : cases)
        EXPECT_NEAR(1000.0 / get_mach_num(c.altitude, 1000), c.speed_of_sound, 0.1) << c.altitude << " ft";
    // Zero speed is checked apart from the table, whose check divides by the Mach number.
    EXPECT_FLOAT_EQ(get_mach_num(0, 0), 0);
}

TEST_F(air_radar, every_mode_sets_its_row_of_the_table)
{
    // The width in degrees is a column of its own and not simply twice the half width: BST has 2
    // against 3.3, and VACQ 3 against 6.2. A change to one therefore doesn't carry over to the
    // other.
    struct {
        int32_t mode;
        double half_width;
        float width;
        int32_t bars, pattern, range, aging;
        bool automatic;
    } rows[] = {
        {radar_mode_rws, 45, 90.0f, 4, aa_pattern_raster, 40, 3200, false},
        {radar_mode_vs, 45, 90.0f, 6, aa_pattern_raster, 80, 3200, false},   // range unchanged
        {radar_mode_tws, 20, 40.0f, 4, aa_pattern_tws_raster, 40, 3200, false},
        {radar_mode_bst, 2, 3.3f, 1, aa_pattern_boresight, 5, 3200, true},
        {radar_mode_vacq, 3, 6.2f, 2, aa_pattern_vertical, 5, 3200, true},
        {radar_mode_wacq, 45, 90.0f, 6, aa_pattern_wide, 10, 3200, true},
    };
    for (auto r : rows) {
        // The record starts with values a mode has to overwrite, so a field left unset shows up:
        // the centre at 10 degrees and the elevation reference at 1 must both go back to 0. The
        // range of 80 shows the opposite for VS, which keeps what it finds, while RWS brings it
        // down to 40.
        air_radar_data = {};
        air_radar_data.range_nm = 80;
        air_radar_data.centre_azimuth = deg(10);
        air_radar_data.elevation_reference = 1;
        select_aa_radar_mode(r.mode);
        const air_radar_data_record& d = air_radar_data;
        EXPECT_EQ(d.half_width, deg(r.half_width)) << r.mode;
        EXPECT_FLOAT_EQ(d.width_degrees, r.width) << r.mode;
        EXPECT_EQ(d.bars, r.bars) << r.mode;
        EXPECT_EQ(d.scan_pattern, r.pattern) << r.mode;
        EXPECT_EQ(d.range_nm, r.range) << r.mode;
        EXPECT_EQ(d.aging_time, r.aging) << r.mode;
        EXPECT_EQ(d.centre_azimuth, 0) << r.mode;
        EXPECT_EQ(d.elevation_reference, 0) << r.mode;
        EXPECT_EQ(d.beam_half_width_azimuth, deg(2.5)) << r.mode;
        EXPECT_EQ(d.beam_half_width_elevation, deg(2.5)) << r.mode;
        EXPECT_EQ(current_radar_mode, r.mode);
        EXPECT_EQ(air_radar_active, 1);
        EXPECT_EQ(ground_radar_active, 0);
        // Exactly one of the manual and automatic keys is boxed after a selection, so both are
        // checked: the newly boxed key and the one that has to lose its box.
        EXPECT_EQ(mfd_aa_button_data[aa_manual_mode_key].boxed, !r.automatic) << r.mode;
        EXPECT_EQ(mfd_aa_button_data[aa_auto_mode_key].boxed, r.automatic) << r.mode;
    }
    // 11 only makes the air half active.
    air_radar_data.range_nm = 20;
    // Set beforehand so that switching the ground half off can be seen. The wide pattern expected
    // below is what the last row of the table, WACQ, left behind; a selection that wrote a row
    // here would replace it.
    ground_radar_active = 1;
    select_aa_radar_mode(radar_mode_none);
    EXPECT_EQ(air_radar_data.range_nm, 20);
    EXPECT_EQ(air_radar_data.scan_pattern, aa_pattern_wide);
    EXPECT_EQ(ground_radar_active, 0);
    EXPECT_EQ(current_radar_mode, radar_mode_none);
}

TEST(select_aa_radar_mode, a_mode_outside_the_table_is_fatal)
{
    // EXPECT_EXIT runs each selection in a child process, so the fatal exit doesn't end the test
    // program. The message is matched as a regular expression, which is why its parentheses are
    // escaped.
    for (int32_t mode : {7, 10, 12, -1})
        EXPECT_EXIT(select_aa_radar_mode(mode), failed,
                    "Trying to select an invalid radar mode in select_aa_radar_mode\\(\\)")
            << mode;
}

TEST_F(air_radar, the_manual_modes_clear_the_target_and_the_automatic_ones_empty_the_file)
{
    // The contact is written into the file by hand, without a scan, so the beam's tests play no
    // part here. Designating it from outside TWS enters STT, which gives the mode change below
    // both a lock and a current target to clear.
    drone_record* bandit = place(enemies, 2, 0, 10, 0, 400, 180);
    radar_target_entry record{};
    record.drone = bandit;
    record.range = 10 * nm;
    add_target_to_air_target_list(&record);
    make_target_current_air_target(air_entry_of(bandit));
    ASSERT_EQ(current_radar_mode, radar_mode_stt);
    select_aa_radar_mode(radar_mode_vs);
    EXPECT_EQ(current_air_target_file, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
    EXPECT_EQ(tracked_air_contacts(), 1) << "the file stays";
    // The manual mode above dropped only the designation and left one contact on file. The
    // automatic mode must remove that one too, so the order of these two selections matters.
    select_aa_radar_mode(radar_mode_bst);
    EXPECT_EQ(tracked_air_contacts(), 0);
    // From TWS too, ranked contacts and the current target with them.
    select_aa_radar_mode(radar_mode_tws);
    add_target_to_air_target_list(&record);
    // Rank 0 is given by hand because no ranking has run. With it the designation stays in TWS; an
    // unranked contact would go to STT. It also makes the check below sharper: emptying the file
    // while in TWS spares ranks 0 to 7, yet leaving for an automatic mode must remove this contact
    // as well.
    air_radar_target_data[0].tws_rank = 0;
    make_target_current_air_target(&air_radar_target_data[0]);
    ASSERT_EQ(current_radar_mode, radar_mode_tws);
    select_aa_radar_mode(radar_mode_wacq);
    EXPECT_EQ(tracked_air_contacts(), 0);
    EXPECT_EQ(current_air_target_file, nullptr);
}

TEST_F(air_radar, stt_round_trip_gives_back_range_bars_azimuth_aging_and_label)
{
    // Each parameter is stepped off its table value first. Leaving STT by merely selecting RWS
    // again would give 40 nm, 4 bars, 45 degrees and 3200 ticks, and the comparison with the saved
    // copy would fail.
    increase_aa_radar_range();          // 80
    increase_aa_bar_count();            // 6
    increase_aa_azimuth_range();        // 70 degrees
    incrase_aa_target_aging_time();     // 6400
    std::strcpy(mfd_aa_button_data[aa_manual_mode_key].label, "RWS");
    const air_radar_data_record before = air_radar_data;
    drone_record* bandit = place(enemies, 2, 0, 10, 0, 400, 180);
    radar_target_entry record{};
    record.drone = bandit;
    add_target_to_air_target_list(&record);
    make_target_current_air_target(air_entry_of(bandit));
    EXPECT_EQ(current_radar_mode, radar_mode_stt);
    EXPECT_EQ(air_radar_data.scan_pattern, aa_pattern_track);
    // A lock not yet confirmed by a sighting gets 8000 ticks, 40 s at 200 ticks a second, which
    // leaves the beam time to slew onto it. The first sighting cuts this to 100.
    EXPECT_EQ(air_radar_data.aging_time, 8000);
    EXPECT_EQ(target_locked_device, 1);
    std::strcpy(mfd_aa_button_data[aa_manual_mode_key].label, "STT");
    // A second designation in STT keeps the state saved first.
    make_target_current_air_target(air_entry_of(bandit));
    // If the second designation saved the state again, it would record STT as the mode to go back
    // to, and the lock could no longer be left for RWS.
    EXPECT_EQ(radar_mode_before_stt, radar_mode_rws);

    restore_radar_status_when_exiting_stt();
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
    // The whole record is compared byte by byte, not just the fields in the test's name. A field
    // added to the record and changed by STT has to be saved and restored with the others.
    EXPECT_EQ(std::memcmp(&air_radar_data, &before, sizeof before), 0);
    EXPECT_STREQ(mfd_aa_button_data[aa_manual_mode_key].label, "RWS");
    EXPECT_EQ(current_air_target_file, nullptr);
}

TEST_F(air_radar, the_label_copy_stays_inside_twelve_characters)
{
    // All twelve bytes are filled, so a copy that looked for the terminator would run past the
    // label. Eleven characters may be kept, the twelfth byte of the copy being its terminator. The
    // label is made a proper string again at the end, since other tests read it as one.
    std::memset(mfd_aa_button_data[aa_manual_mode_key].label, 'X', 12);    // no terminator
    record_radar_status_before_entering_stt();
    EXPECT_EQ(std::strlen(pre_stt_man_mode_text), 11u);
    std::strcpy(mfd_aa_button_data[aa_manual_mode_key].label, "RWS");
}

TEST_F(air_radar, mode_steps_walk_the_manual_and_automatic_rings)
{
    // Each row gives one press of a mode key. The current weapon matters in one place: from VS the
    // manual ring goes on to TWS with weapon 0, but with weapon 21 it passes over TWS and returns
    // to RWS.
    struct {
        int32_t from, weapon;
        bool automatic;
        int32_t to;
    } steps[] = {
        {radar_mode_rws, 0, false, radar_mode_vs},   {radar_mode_vs, 0, false, radar_mode_tws},
        {radar_mode_vs, 21, false, radar_mode_rws},  {radar_mode_tws, 0, false, radar_mode_rws},
        {radar_mode_bst, 0, true, radar_mode_vacq},  {radar_mode_vacq, 0, true, radar_mode_wacq},
        {radar_mode_wacq, 0, true, radar_mode_bst},
    };
    for (auto s : steps) {
        select_aa_radar_mode(s.from);
        current_weapon = s.weapon;
        s.automatic ? select_next_aa_auto_radar_mode() : select_next_aa_manual_radar_mode();
        EXPECT_EQ(current_radar_mode, s.to) << s.from << " weapon " << s.weapon;
        EXPECT_EQ(s.automatic ? last_auto_aa_mode : last_manual_aa_mode, s.to) << s.from;
    }
    current_weapon = 0;
    // Across the rings the remembered mode comes back, and is not overwritten.
    select_aa_radar_mode(radar_mode_tws);
    // The remembered modes are set so that a crossing can be told from a step. Going over to the
    // automatic ring must give WACQ as remembered, not BST, which is what a step on from WACQ
    // would give. Coming back must give TWS and not the RWS that follows it.
    last_manual_aa_mode = radar_mode_tws;
    last_auto_aa_mode = radar_mode_wacq;
    select_next_aa_auto_radar_mode();
    EXPECT_EQ(current_radar_mode, radar_mode_wacq);
    select_next_aa_manual_radar_mode();
    EXPECT_EQ(current_radar_mode, radar_mode_tws);
    EXPECT_EQ(last_manual_aa_mode, radar_mode_tws);
    // From STT: identification cleared, automatic acquisition off, RWS.
    select_aa_radar_mode(radar_mode_stt);
    // Both start nonzero so that clearing them can be seen. The press leaves STT for RWS whatever
    // manual mode was remembered, here TWS, and RWS then becomes the remembered one.
    nctr_mode = 2;
    aacq_enabled = 1;
    select_next_aa_manual_radar_mode();
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
    EXPECT_EQ(nctr_mode, 0);
    EXPECT_EQ(aacq_enabled, 0);
    EXPECT_EQ(last_manual_aa_mode, radar_mode_rws);
    // In a ground mode neither ring moves.
    current_radar_mode = radar_mode_map;
    select_next_aa_manual_radar_mode();
    select_next_aa_auto_radar_mode();
    EXPECT_EQ(current_radar_mode, radar_mode_map);
}

// ---- The sweep ------------------------------------------------------------------------------------

namespace {
// The sweep is handed plain functions, so their counts live outside the tests and have to be set
// back to zero before each sweep that is counted.
int32_t moves, scans;
void count_move() { moves++; }
void count_scan() { scans++; }
} // namespace

TEST_F(air_radar, the_sweep_moves_a_degree_a_move_and_scans_once_per_three_moves_when_slow)
{
    // The beam earns 21.5 degrees a second, about 0.1075 degrees a tick. Ten ticks give 1.075
    // degrees: one move, with the rest kept. Fifty ticks give 5.375 degrees, spent as two groups
    // of three moves with a scan after each group; that leaves minus 0.625 degrees, so the
    // accumulator may go below zero. A frame too short for a move still scans once.
    struct {
        int32_t ticks, moves, scans, left;
    } frames[] = {
        {1, 0, 1, 1282524},
        {4, 0, 1, 5130099},
        {10, 1, 1, 12825249 - deg(1)},
        {50, 6, 2, 64126249 - 2 * deg(3)},
    };
    for (auto f : frames) {
        int32_t accumulator = 0;
        moves = scans = 0;
        set_frame_ticks(f.ticks);
        sweep_radar_beam(&accumulator, count_move, count_scan);
        EXPECT_EQ(moves, f.moves) << f.ticks << " ticks";
        EXPECT_EQ(scans, f.scans) << f.ticks << " ticks";
        EXPECT_EQ(accumulator, f.left) << f.ticks << " ticks";
    }
    // A second of one-tick frames moves the beam 21 degrees, carrying the remainders.
    int32_t accumulator = 0;
    moves = scans = 0;
    set_frame_ticks(1);
    // The accumulator is kept across the frames here, unlike in the table above. One tick is worth
    // about a tenth of a degree, so a sweep that dropped its remainder would never move in this
    // loop. The 200 ticks earn 21.5 degrees: 21 moves, and half a degree still waiting.
    for (int32_t i = 0; i < 200; i++)
        sweep_radar_beam(&accumulator, count_move, count_scan);
    EXPECT_EQ(moves, 21);
    EXPECT_EQ(scans, 200);
}

namespace {

struct beam_span {
    // The limits start inside out, so the first sample replaces both ends. They stay that way when
    // no move is left after settling.
    double min_azimuth = 1e9, max_azimuth = -1e9, min_elevation = 1e9, max_elevation = -1e9;
    double largest_step = 0;
};

// The beam's place over moves after the first `settle` ones.
beam_span sweep_beam(int32_t count, int32_t settle = 100)
{
    beam_span s;
    int32_t az = air_radar_data.beam_azimuth, el = air_radar_data.beam_elevation;
    for (int32_t i = 0; i < count; i++) {
        move_aa_radar_beam();
        const air_radar_data_record& d = air_radar_data;
        s.largest_step = std::max({s.largest_step, std::abs(degrees_of(d.beam_azimuth - az)),
                                   std::abs(degrees_of(d.beam_elevation - el))});
        az = d.beam_azimuth;
        el = d.beam_elevation;
        // Settling moves count towards the largest step but not towards the limits, because the
        // beam may start outside the pattern and has to travel in. Callers that pass the same
        // number for both use this only to run the beam and ignore the span.
        if (i < settle)
            continue;
        s.min_azimuth = std::min(s.min_azimuth, degrees_of(az));
        s.max_azimuth = std::max(s.max_azimuth, degrees_of(az));
        s.min_elevation = std::min(s.min_elevation, degrees_of(el));
        s.max_elevation = std::max(s.max_elevation, degrees_of(el));
    }
    return s;
}

} // namespace

TEST_F(air_radar, the_beam_patterns_cover_their_volumes_a_degree_a_move_at_most)
{
    // Elevation limits follow from the bars: four bars 2.5 degrees apart about zero lie at -3.75,
    // -1.25, 1.25 and 3.75, and six reach 6.25 either way. VACQ is a narrow strip standing from 5
    // to 55 degrees, and BST doesn't scan at all but stays 2 degrees up.
    struct {
        int32_t mode;
        double azimuth_lo, azimuth_hi, elevation_lo, elevation_hi;
    } patterns[] = {
        {radar_mode_rws, -45, 45, -3.75, 3.75},     // 4 bars 2.5 degrees apart about the centre
        {radar_mode_vs, -45, 45, -6.25, 6.25},
        {radar_mode_tws, -20, 20, -3.75, 3.75},
        {radar_mode_wacq, -45, 45, -3.25, 3.25},
        {radar_mode_vacq, -3.1, 3.1, 5, 55},
        {radar_mode_bst, 0, 0, 2, 2},
    };
    for (auto p : patterns) {
        select_aa_radar_mode(p.mode);
        // An RWS frame is four bars of 90 one-degree moves, 360 in all, and a VS frame 540. The
        // 1900 moves left after settling therefore hold several whole frames, enough to meet each
        // edge and bar.
        beam_span s = sweep_beam(2000);
        EXPECT_LE(s.largest_step, 1.0 + 1e-6) << p.mode;
        EXPECT_NEAR(s.min_azimuth, p.azimuth_lo, 1.01) << p.mode;
        EXPECT_NEAR(s.max_azimuth, p.azimuth_hi, 1.01) << p.mode;
        EXPECT_NEAR(s.min_elevation, p.elevation_lo, 2.01) << p.mode;
        EXPECT_NEAR(s.max_elevation, p.elevation_hi, 2.01) << p.mode;
    }
}

TEST_F(air_radar, raster_bars_lie_two_and_a_half_degrees_apart_about_the_centre)
{
    // The outermost bar lies (bars - 1) / 2 steps of 2.5 degrees from the centre: six bars give
    // 2.5 times 2.5, or 6.25. A single bar lies on the centre itself.
    struct {
        int32_t bars;
        double first, last;
    } rows[] = {{1, 0, 0}, {2, -1.25, 1.25}, {4, -3.75, 3.75}, {6, -6.25, 6.25}};
    for (auto r : rows) {
        double seen_lo = 1e9, seen_hi = -1e9;
        // At 2 degrees a move a bar of 20 degrees takes about ten moves, so 400 moves run through
        // even six bars several times. The elevation centre passed is 1 degree, which is why 1 is
        // added to the expected values below. The bar number has to wrap before it reaches the
        // count.
        int32_t az = 0, step = deg(2), previous = deg(2), bar = 0;
        for (int32_t i = 0; i < 400; i++) {
            const double el = degrees_of(raster_beam_move(&az, &step, &previous, &bar, r.bars, 0, deg(10), deg(1)));
            seen_lo = std::min(seen_lo, el);
            seen_hi = std::max(seen_hi, el);
            ASSERT_LT(bar, r.bars);
        }
        EXPECT_NEAR(seen_lo, r.first + 1, 1e-6) << r.bars << " bars";
        EXPECT_NEAR(seen_hi, r.last + 1, 1e-6) << r.bars << " bars";
    }
    // The step reverses at the edges and the bar advances at each reversal.
    int32_t az = deg(8), step = deg(2), previous = deg(2), bar = 0;
    // From 8 degrees a step of 2 reaches the edge at 10, so the step turns negative and the bar
    // goes from 0 to 1. The azimuth is then put near the other edge by hand, where the same rule
    // turns the step back and moves on to bar 2.
    raster_beam_move(&az, &step, &previous, &bar, 4, 0, deg(10), 0);
    EXPECT_EQ(step, -deg(2));
    EXPECT_EQ(bar, 1);
    az = -deg(8);
    raster_beam_move(&az, &step, &previous, &bar, 4, 0, deg(10), 0);
    EXPECT_EQ(step, deg(2));
    EXPECT_EQ(bar, 2);
    // The centre keeps the scan inside +-70 degrees.
    EXPECT_EQ(limit_scan_centre(deg(60), deg(20)), deg(50));
    // The centre may go no further than 70 degrees less the half width. With 45 that is 25, so -60
    // becomes -25. With a half width of 70 no room is left and the centre is forced to zero.
    EXPECT_EQ(limit_scan_centre(-deg(60), deg(45)), -deg(25));
    EXPECT_EQ(limit_scan_centre(deg(10), deg(70)), 0);
}

TEST_F(air_radar, stt_points_the_beam_at_the_locked_contact_within_seventy_degrees)
{
    drone_record* bandit = place(enemies, 2, 30, 10, 1000, 400, 180);
    radar_target_entry record{};
    record.drone = bandit;
    // The three coordinates are copied as a run starting at x, which relies on x, y and z lying
    // next to each other in the position and having the type of the record's array.
    std::copy(&bandit->position.x, &bandit->position.x + 3, record.position);
    add_target_to_air_target_list(&record);
    make_target_current_air_target(air_entry_of(bandit));
    // Sixty moves of at most a degree are enough for the 30 degrees to the contact. The elevation
    // expected is that of 1000 ft of height over 10 nm, about 0.94 degrees.
    sweep_beam(60, 60);
    EXPECT_NEAR(degrees_of(air_radar_data.beam_azimuth), 30, 0.1);
    EXPECT_NEAR(degrees_of(air_radar_data.beam_elevation), std::atan2(1000.0, 10 * 6076.0) * 180 / pi, 0.1);
    // The recorded position is changed and the drone stays where it was, so this also shows that
    // the beam follows the file. Ten miles east and one mile back is a bearing of nearly 96
    // degrees; the beam stops at 70.
    air_radar_target_data[0].position[0] = player.x + 10 * nm;     // abeam
    air_radar_target_data[0].position[1] = player.y - nm;
    sweep_beam(60, 60);
    EXPECT_NEAR(degrees_of(air_radar_data.beam_azimuth), 70, 1e-6);
}

TEST_F(air_radar, tws_centres_the_raster_on_its_ranked_contacts_while_it_has_a_target)
{
    select_aa_radar_mode(radar_mode_tws);
    // Two contacts 10 degrees apart make the mean bearing of 30 belong to neither, so a raster
    // centred on the designated contact alone would be caught.
    for (double bearing : {25.0, 35.0}) {
        drone_record* d = place(enemies, 2, bearing, 20, 2000, 400, 180);
        radar_target_entry record{};
        record.drone = d;
        std::copy(&d->position.x, &d->position.x + 3, record.position);
        add_target_to_air_target_list(&record);
    }
    air_radar_target_data[0].tws_rank = 0;
    air_radar_target_data[1].tws_rank = 1;
    move_aa_radar_beam();
    EXPECT_EQ(air_radar_data.centre_azimuth, 0) << "no current target: the centre stays ahead";
    make_target_current_air_target(&air_radar_target_data[0]);
    // Designation alone is not the whole condition: this call fills in the current target, whose
    // type is checked before the beam is moved again.
    update_current_aa_target_details();
    ASSERT_EQ(current_target.type, target_kind_mobile_object);
    move_aa_radar_beam();
    EXPECT_NEAR(degrees_of(air_radar_data.centre_azimuth), 30, 0.2);
    // The midpoint of two contacts 20 nm away and 5 degrees either side of it lies at 20 nm times
    // cos 5, about 19.9 nm. That distance and the common height of 2000 ft give about 0.95
    // degrees.
    EXPECT_NEAR(degrees_of(air_radar_data.centre_elevation), std::atan2(2000.0, 20 * 6076.0 * std::cos(5 * pi / 180)) * 180 / pi, 0.2);
    // Far off the nose the centre keeps the 20-degree scan inside 70 degrees.
    air_radar_target_data[0].position[0] = air_radar_target_data[1].position[0] = player.x + 20 * nm;
    // Both contacts are now due east, 90 degrees off the nose. The scan is 20 degrees to either
    // side, so its centre stops at 50 and its edge at 70.
    air_radar_target_data[0].position[1] = air_radar_target_data[1].position[1] = player.y;
    move_aa_radar_beam();
    EXPECT_EQ(air_radar_data.centre_azimuth, deg(70) - deg(20));
}

// ---- The beam's tests -------------------------------------------------------------------------------

TEST_F(air_radar, each_beam_test_alone_refuses_a_contact)
{
    // Each case starts from the same visible contact and changes what one test looks at. Many come
    // in pairs on the two sides of a limit: 2 and 3 degrees off the beam lie either side of its
    // 2.5 degree half width, and 79 and 80 kt either side of the speed limit near the ground.
    struct {
        const char* what;
        std::function<void(air_radar&, drone_record*)> change;
        bool seen;
    } cases[] = {
        {"as placed", [](air_radar&, drone_record*) {}, true},
        {"a vehicle", [](air_radar&, drone_record* d) { d->drone_class = 3; }, false},
        {"a helicopter", [](air_radar&, drone_record* d) { d->drone_class = 1; }, true},
        {"slow and low",
         [](air_radar& t, drone_record* d) {
             // Refusal needs both conditions, below 80 kt and below 50 ft; the two cases after
             // this one lift one each. The player is moved to the same height so that the contact
             // stays level with the beam and isn't refused for its elevation.
             d->speed = 79 * knot;
             t.player.z = 40 * ft;
             move_to(d, d->position.x, d->position.y, 40 * ft);
         },
         false},
        {"slow but above 50 ft",
         [](air_radar& t, drone_record* d) {
             d->speed = 79 * knot;
             t.player.z = 50 * ft;
             move_to(d, d->position.x, d->position.y, 50 * ft);
         },
         true},
        {"low but at 80 kt",
         [](air_radar& t, drone_record* d) {
             d->speed = 80 * knot;
             t.player.z = 40 * ft;
             move_to(d, d->position.x, d->position.y, 40 * ft);
         },
         true},
        {"dead", [](air_radar&, drone_record* d) { d->object.flags |= instance_destroyed; }, false},
        {"on the deck", [](air_radar&, drone_record* d) { d->flags |= drone_flag_parked_on_deck; }, false},
        {"the player", [](air_radar&, drone_record* d) { user_drone = d; }, false},
        {"allied, enemies only", [](air_radar&, drone_record* d) {
             // The side bits are cleared before the new side is put in, because or-ing it onto the
             // enemy's side would mix the two numbers.
             d->object.flags = (d->object.flags & ~instance_side_mask) | 1u << instance_side_shift;
             enemy_only_radar_display = 1;
         },
         false},
        {"allied, enemies only, deathmatch", [](air_radar&, drone_record* d) {
             d->object.flags = (d->object.flags & ~instance_side_mask) | 1u << instance_side_shift;
             enemy_only_radar_display = 1;
             set_game_flow(game_flow_deathmatch);
         },
         true},
        {"enemy, enemies only", [](air_radar&, drone_record*) { enemy_only_radar_display = 1; }, true},
        {"beyond 80 nm", [](air_radar& t, drone_record* d) { move_to(d, t.player.x, t.player.y + 81 * nm, t.player.z); },
         false},
        {"at 70 nm", [](air_radar& t, drone_record* d) { move_to(d, t.player.x, t.player.y + 70 * nm, t.player.z); },
         true},
        {"3 degrees right of the beam", [](air_radar&, drone_record*) { point_air_beam(-3, 0); }, false},
        {"2 degrees right of the beam", [](air_radar&, drone_record*) { point_air_beam(-2, 0); }, true},
        {"3 degrees above the beam", [](air_radar&, drone_record*) { point_air_beam(0, -3); }, false},
        {"below the pitched-up beam", [](air_radar&, drone_record*) { cockpit_display_values.pitch = deg(3); }, false},
        {"in the beam off the heading", [](air_radar&, drone_record*) {
             // The beam's azimuth is measured from the nose. With the heading 10 degrees to the
             // right and the beam 10 degrees to the left, it points north again, where the contact
             // is.
             cockpit_display_values.heading = static_cast<uint32_t>(deg(10));
             point_air_beam(-10, 0);
         },
         true},
        {"behind the hills", [](air_radar&, drone_record*) {
             max_terrain_elevation = 0x7FFFFFFF;
             set_los_height_seam(wall_height);
         },
         false},
        {"in VS closing at 4 kt", [](air_radar&, drone_record* d) {
             // Selecting a mode rewrites the radar's record, so the beam is pointed again
             // afterwards. The contact comes head on, so its own speed is the closing speed, and
             // VS draws its line between the 4 kt here and the 6 kt of the next case.
             select_aa_radar_mode(radar_mode_vs);
             point_air_beam(0, 0);
             d->speed = 4 * knot;
         },
         false},
        {"in VS closing at 6 kt", [](air_radar&, drone_record* d) {
             select_aa_radar_mode(radar_mode_vs);
             point_air_beam(0, 0);
             d->speed = 6 * knot;
         },
         true},
        {"in VS receding", [](air_radar&, drone_record* d) {
             select_aa_radar_mode(radar_mode_vs);
             point_air_beam(0, 0);
             // Turned north, the contact flies directly away at 400 kt. The closing speed is then
             // negative, and a test on its size alone would let it through.
             set_heading(d, 0);
         },
         false},
    };
    for (auto& c : cases) {
        // The fixture is set up and taken down by hand for each row, besides the once that the
        // framework does around the whole test. Both must therefore bear repeating, and a case's
        // change to the clock, side filter or terrain is meant to end with its row. The change
        // runs after the beam is pointed, so a case can point it elsewhere.
        SetUp();
        drone_record* bandit = place(enemies, 2, 0, 20, 0, 400, 180);     // ahead, level, head on
        point_air_beam(0, 0);
        c.change(*this, bandit);
        scan_aa_radar_beam();
        EXPECT_EQ(air_entry_of(bandit) != nullptr, c.seen) << c.what;
        TearDown();
    }
}

TEST_F(air_radar, a_contact_record_holds_range_closing_speed_mach_and_shape)
{
    drone_record* bandit = place(enemies, 2, 0, 20, 0, 600, 180);
    point_air_beam(0, 0);
    // Zeroed so that the callout made for a new contact can be recognised by the row it leaves
    // here.
    last_random_pilot_row = 0;
    scan_aa_radar_beam();
    const radar_target_entry* e = air_entry_of(bandit);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->range, 20.0 * nm, 2);
    EXPECT_NEAR(e->closing_speed, 600.0 * knot, 600.0 * knot * 1e-4);
    // Speeds are held in 1/256 ft/s, hence the division. 600 kt is about 1013 ft/s, and over
    // 1077.4, the speed of sound at 10,000 ft, that makes Mach 0.94.
    EXPECT_NEAR(e->mach, 600 * knot / 256 / 1077.4, 1e-3);
    EXPECT_EQ(e->shape, bandit->object.shape);
    EXPECT_EQ(e->time_first_seen, game_clock_time);
    EXPECT_EQ(e->tws_rank, tws_unranked);
    EXPECT_EQ(last_random_pilot_row, 12) << "a new contact is called out";
    EXPECT_EQ(bandit->cloaking[0], game_clock_time) << "an enemy's last sighting";
    EXPECT_EQ(bandit->cloaking[2], bandit->position.y);
}

// ---- The file ---------------------------------------------------------------------------------------

TEST_F(air_radar, a_contact_seen_again_keeps_its_slot_and_ages_out_unseen)
{
    drone_record* other = place(enemies, 2, 0, 30, 0, 400, 180);
    drone_record* bandit = place(enemies, 2, 0, 20, 0, 400, 180);
    point_air_beam(0, 0);
    scan_aa_radar_beam();
    radar_target_entry* e = air_entry_of(bandit);
    ASSERT_NE(e, nullptr);
    const int32_t first = game_clock_time;
    // 1500 ticks is inside the aging time of 3200, so the old entry is still on file when the
    // second scan meets the contact. The rank is set by hand to show that a new sighting refreshes
    // the time seen but leaves the rank and the time first seen alone.
    game_clock_time += 1500;
    e->tws_rank = 3;
    scan_aa_radar_beam();
    EXPECT_EQ(air_entry_of(bandit), e);
    EXPECT_EQ(e->time_first_seen, first);
    EXPECT_EQ(e->time_seen, game_clock_time);
    EXPECT_EQ(e->tws_rank, 3);
    EXPECT_EQ(tracked_air_contacts(), 2);
    // 3200 ticks unseen stays; one more is pruned before the next scan.
    move_to(bandit, player.x + 20 * nm, player.y, player.z);   // out of the beam
    move_to(other, player.x + 20 * nm, player.y, player.z);
    // No scan runs from here on, so the age is counted from the second sighting. An entry aged
    // exactly 3200 stays and one aged 3201 goes. Pruning frees the slot by setting its state to 0
    // and moves nothing, so the pointer to it can still be read.
    game_clock_time += 3200;
    prune_aa_radar_data();
    EXPECT_EQ(air_entry_of(bandit), e);
    game_clock_time += 1;
    prune_aa_radar_data();
    EXPECT_EQ(air_entry_of(bandit), nullptr);
    EXPECT_EQ(e->state, 0);
}

TEST_F(air_radar, the_129th_contact_is_not_recorded)
{
    // Entries point to their drones and are looked up by that pointer, so each contact needs a
    // drone of its own that outlives its entry. The array holds one more than the file.
    static drone_record crowd[air_target_file_size + 1];
    for (int32_t i = 0; i <= air_target_file_size; i++) {
        crowd[i] = {};
        radar_target_entry record{};
        record.drone = &crowd[i];
        record.range = i;
        add_target_to_air_target_list(&record);
    }
    // A full file turns the newcomer away and doesn't replace the oldest or farthest entry. Slots
    // are filled from the front, so the last one accepted sits in the last slot.
    EXPECT_EQ(tracked_air_contacts(), air_target_file_size);
    EXPECT_EQ(air_entry_of(&crowd[air_target_file_size]), nullptr);
    EXPECT_EQ(air_entry_of(&crowd[air_target_file_size - 1]), &air_radar_target_data[air_target_file_size - 1]);
}

TEST_F(air_radar, a_lock_out_of_the_beam_for_100_ticks_ends_and_the_state_before_stt_returns)
{
    increase_aa_radar_range();      // 80 nm
    drone_record* bandit = place(enemies, 2, 0, 20, 0, 400, 180);
    point_air_beam(0, 0);
    scan_aa_radar_beam();
    make_target_current_air_target(air_entry_of(bandit));
    ASSERT_EQ(current_radar_mode, radar_mode_stt);
    // With the automatic check on and the identification idle, the change of mode to 1 below can
    // only come from the lock being confirmed.
    auto_nctr_iff_check = 1;
    nctr_mode = 0;
    for (int32_t i = 0; i < 20; i++)
        operate();
    EXPECT_EQ(air_radar_data.aging_time, 100) << "the confirmed lock ages in half a second";
    EXPECT_EQ(nctr_mode, 1) << "the identification starts when the lock is confirmed";
    EXPECT_EQ(nctr_range, 20);
    EXPECT_EQ(current_target.type, target_kind_mobile_object);
    EXPECT_EQ(current_target.classification, 2);
    EXPECT_EQ(current_target.object, &bandit->object);
    EXPECT_EQ(current_target.position[1], bandit->position.y);
    EXPECT_EQ(current_target.relative_position[1], bandit->position.y - player.y);
    // The contact flies south, so its own velocity along y is minus 400 kt, while the closing
    // velocity is positive: it is the player's velocity less the target's.
    EXPECT_NEAR(current_target.closing_velocity[1], 400 * knot, 2);
    // Behind the hills: the track holds for 100 ticks, then lets go.
    max_terrain_elevation = 0x7FFFFFFF;
    set_los_height_seam(wall_height);
    // The last sighting was in the final step before the hills went up, so after these 100 ticks
    // the entry's age is exactly the 100 allowed, which still holds. The one step that follows
    // makes it 101; the entry is pruned, and with it the lock. The 80 nm expected afterwards is
    // the stepped range, not the 40 in the RWS row.
    for (int32_t i = 0; i < 100; i++)
        operate();
    EXPECT_EQ(current_radar_mode, radar_mode_stt);
    EXPECT_EQ(current_air_target_drone, bandit);
    operate();
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
    EXPECT_EQ(air_radar_data.range_nm, 80);
    EXPECT_EQ(air_radar_data.aging_time, 3200);
    EXPECT_EQ(current_air_target_file, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
}

TEST_F(air_radar, a_destroyed_lock_ends_at_once)
{
    drone_record* bandit = place(enemies, 2, 0, 20, 0, 400, 180);
    point_air_beam(0, 0);
    scan_aa_radar_beam();
    make_target_current_air_target(air_entry_of(bandit));
    nctr_mode = 2;
    operate();
    ASSERT_EQ(current_target.type, target_kind_mobile_object);
    // A destroyed target doesn't wait for the 100 ticks: a single step must end the lock, and with
    // it the identification that was set running above.
    bandit->object.flags |= instance_destroyed;
    operate();
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
    EXPECT_EQ(nctr_mode, 0);
    EXPECT_EQ(current_target.type, target_kind_none);
}

namespace {

// A contact put straight into the file.
radar_target_entry* file_contact(int32_t slot, double range_nm, double closing_knots, int32_t rank = tws_unranked)
{
    // One drone per slot, kept between calls, so the pointers in the file stay good after this
    // function returns. Filling a slot again wipes its drone too. The drones are left blank, so
    // this is for tests that work from the file's own fields and don't scan.
    static drone_record drones[air_target_file_size];
    radar_target_entry& e = air_radar_target_data[slot];
    e = {};
    e.state = 1;
    e.range = static_cast<int32_t>(range_nm * nm);
    e.closing_speed = static_cast<int32_t>(closing_knots * knot);
    // Stamped with the present time so that pruning for age leaves the entry alone.
    e.time_seen = e.time_first_seen = game_clock_time;
    e.tws_rank = rank;
    drones[slot] = {};
    e.drone = &drones[slot];
    return &e;
}

} // namespace

TEST_F(air_radar, tws_ranks_closing_contacts_by_time_then_the_rest_nearest_first)
{
    select_aa_radar_mode(radar_mode_tws);   // 40 nm
    // Time to close is range over closing speed: 30 nm at 600 kt takes 180 s and so comes before
    // 20 nm at 200 kt, which takes 360 s. Even 39.9 nm at 50 kt goes before the contact holding at
    // 3 nm, because contacts that aren't closing come after those that are and are ordered by
    // range.
    struct {
        double range, closing;
        int32_t rank;
    } contacts[] = {
        {30, 600, 1},               // 180 s to close
        {20, 200, 2},               // 360 s
        {10, 400, 0},               // 90 s
        {5, -300, 6},               // receding: after the closing ones
        {3, 0, 5},                  // holding range: nearer, so first of those
        {45, 2000, tws_unranked},   // outside the selected range; its old rank goes
        {39.9, 50, 4},              // 2873 s
        {15, 100, 3},               // 540 s
    };
    // Every third slot is used, so the ranking has to pass over empty ones. The contact at 45 nm
    // starts with rank 1, which it must lose for being out of range.
    for (int32_t i = 0; i < 8; i++)
        file_contact(i * 3, contacts[i].range, contacts[i].closing, i == 5 ? 1 : tws_unranked);
    prioritise_aa_targets_for_tws();
    for (int32_t i = 0; i < 8; i++)
        EXPECT_EQ(air_radar_target_data[i * 3].tws_rank, contacts[i].rank) << contacts[i].range << " nm";
    EXPECT_EQ(current_radar_mode, radar_mode_tws) << "rank 0 is designated without leaving TWS";
    // Slot 6 is the third contact, the one 90 s away, which was given rank 0.
    EXPECT_EQ(current_air_target_file, &air_radar_target_data[6]);
    // Nothing inside the range: no target.
    air_radar_data.range_nm = 1;
    // The nearest contact is at 3 nm, so a range of 1 nm shuts them all out and the designation
    // made a moment ago must be dropped.
    prioritise_aa_targets_for_tws();
    EXPECT_EQ(current_air_target_file, nullptr);
}

TEST_F(air_radar, a_ranked_designation_stays_in_tws_and_an_unranked_one_enters_stt)
{
    select_aa_radar_mode(radar_mode_tws);
    // Ranks 0 to 7 are tracked in TWS, and these two sit on either side of that limit. Rank 8 is a
    // rank in the file, yet it is treated like no rank at all and leads to STT.
    radar_target_entry* ranked = file_contact(0, 10, 300, 7);
    radar_target_entry* unranked = file_contact(1, 10, 300, 8);
    make_target_current_air_target(ranked);
    EXPECT_EQ(current_radar_mode, radar_mode_tws);
    EXPECT_EQ(current_air_target_file, ranked);
    make_target_current_air_target(unranked);
    EXPECT_EQ(current_radar_mode, radar_mode_stt);
    EXPECT_EQ(radar_mode_before_stt, radar_mode_tws);
    EXPECT_EQ(current_air_target_drone, unranked->drone);
}

TEST_F(air_radar, emptying_in_tws_keeps_ranks_0_to_7_and_elsewhere_everything_goes)
{
    select_aa_radar_mode(radar_mode_tws);
    // Twelve ranked contacts and one unranked, so both kinds that must go are there: ranks 8 to 11
    // and the one without a rank. The designated contact has rank 0 and is kept along with its
    // entry.
    for (int32_t i = 0; i < 12; i++)
        file_contact(i, 10, 300, i);
    file_contact(12, 10, 300);
    make_target_current_air_target(&air_radar_target_data[0]);
    trash_the_aa_radar_target_file();
    for (int32_t i = 0; i < 13; i++)
        EXPECT_EQ(air_radar_target_data[i].state, i < 8 ? 1 : 0) << i;
    EXPECT_EQ(current_air_target_file, &air_radar_target_data[0]);
    // Switching to another manual mode keeps the eight survivors on file. The emptying that
    // follows must therefore clear them as well as the new contact, ranks or not.
    select_aa_radar_mode(radar_mode_rws);
    file_contact(20, 10, 300);
    trash_the_aa_radar_target_file();
    EXPECT_EQ(tracked_air_contacts(), 0);
    EXPECT_EQ(current_air_target_file, nullptr);
}

TEST_F(air_radar, automatic_acquisition_locks_what_its_mode_reaches)
{
    // The reach differs by mode: 5 nm in BST and VACQ, 10 nm in WACQ. Each row places contacts
    // about that limit, so in BST the one at 6 nm is passed over for the one at 4.9, though it
    // comes first in the file.
    struct {
        int32_t mode;
        int32_t aacq;
        double near_range, far_range;
        int32_t locked;     // 0 the near contact, 1 the far one, -1 none
    } cases[] = {
        {radar_mode_bst, 0, 6, 4.9, 1},     // the first in file order within 5 nm
        {radar_mode_vacq, 0, 6, 7, -1},
        {radar_mode_wacq, 0, 9.9, 12, 0},
        {radar_mode_rws, 1, 12, 3, 1},      // the nearest
        {radar_mode_rws, 0, 12, 3, -1},     // not without AACQ
    };
    for (auto c : cases) {
        // Selecting a manual mode leaves contacts on file, so those of the row before are removed
        // here. The new ones go in after the selection, because an automatic mode would empty the
        // file again. A row that locks also leaves the radar in STT, which the selection ends.
        trash_the_aa_radar_target_file();
        select_aa_radar_mode(c.mode);
        aacq_enabled = c.aacq;
        radar_target_entry* first = file_contact(0, c.near_range, 100);
        radar_target_entry* second = file_contact(1, c.far_range, 100);
        update_current_aa_target_details();
        radar_target_entry* expected = c.locked < 0 ? nullptr : c.locked ? second : first;
        EXPECT_EQ(current_air_target_file, expected) << c.mode;
        EXPECT_EQ(current_radar_mode, expected ? radar_mode_stt : c.mode) << c.mode;
    }
    aacq_enabled = 0;
}

// ---- Parameter steps ------------------------------------------------------------------------------

TEST_F(air_radar, parameter_steps_follow_their_lists_and_leave_other_values)
{
    // The two lists are read in pairs, the value before the press and the value after it. Ranges
    // stop at 5 and 80, while bars and aging times go round, 6 bars to 1 and 6400 ticks to 400.
    // The last value in each list is one the steps don't know, and it must stay as it is.
    struct step {
        const char* what;
        void (*press)();
        int32_t mode;
        int32_t air_radar_data_record::*field;
        std::vector<int32_t> from, to;
    } steps[] = {
        {"range up", increase_aa_radar_range, radar_mode_rws, &air_radar_data_record::range_nm,
         {5, 10, 20, 40, 80, 7}, {10, 20, 40, 80, 80, 7}},
        {"range down", decrease_aa_radar_range, radar_mode_rws, &air_radar_data_record::range_nm,
         {80, 40, 20, 10, 5, 7}, {40, 20, 10, 5, 5, 7}},
        {"bars", increase_aa_bar_count, radar_mode_rws, &air_radar_data_record::bars, {1, 2, 4, 6, 3}, {2, 4, 6, 1, 3}},
        {"aging", incrase_aa_target_aging_time, radar_mode_rws, &air_radar_data_record::aging_time,
         {400, 800, 1600, 3200, 6400, 100}, {800, 1600, 3200, 6400, 400, 100}},
    };
    for (auto& s : steps)
        for (size_t i = 0; i < s.from.size(); i++) {
            // The mode is selected before the field is set, since selecting it writes the table's
            // value into that same field.
            select_aa_radar_mode(s.mode);
            air_radar_data.*s.field = s.from[i];
            s.press();
            EXPECT_EQ(air_radar_data.*s.field, s.to[i]) << s.what << " from " << s.from[i];
        }

    // In RWS the azimuth key changes the width alone. In TWS width and bars are tied: half widths
    // of 10, 20 and 40 degrees go with 6, 4 and 2 bars, and either key sets both. The bar key goes
    // by the bar count, not the width: 10 degrees with 4 bars becomes 6 bars and keeps 10 degrees,
    // the width that belongs to 6.
    struct width {
        int32_t mode;
        double from;
        int32_t bars_from;
        double to;
        float width;
        int32_t bars;
        bool bar_key;
    } widths[] = {
        {radar_mode_rws, 10, 4, 22.5, 45, 4, false}, {radar_mode_rws, 22.5, 4, 45, 90, 4, false},
        {radar_mode_rws, 45, 4, 70, 140, 4, false},  {radar_mode_rws, 70, 4, 10, 20, 4, false},
        {radar_mode_rws, 2, 4, 2, 90, 4, false},     // off the list
        {radar_mode_tws, 10, 6, 20, 40, 4, false},   {radar_mode_tws, 20, 4, 40, 80, 2, false},
        {radar_mode_tws, 40, 2, 10, 20, 6, false},   {radar_mode_tws, 40, 2, 20, 40, 4, true},
        {radar_mode_tws, 10, 4, 10, 20, 6, true},    {radar_mode_tws, 40, 6, 40, 80, 2, true},
    };
    for (auto w : widths) {
        select_aa_radar_mode(w.mode);
        air_radar_data.half_width = deg(w.from);
        // Set apart from the half width so that the row starting at 2 degrees shows that a half
        // width off the list leaves this field untouched too.
        air_radar_data.width_degrees = 90;
        air_radar_data.bars = w.bars_from;
        w.bar_key ? increase_aa_bar_count() : increase_aa_azimuth_range();
        EXPECT_EQ(air_radar_data.half_width, deg(w.to)) << w.mode << " from " << w.from;
        EXPECT_FLOAT_EQ(air_radar_data.width_degrees, w.width) << w.mode << " from " << w.from;
        EXPECT_EQ(air_radar_data.bars, w.bars) << w.mode << " from " << w.from;
    }
}

// ---- Over the island --------------------------------------------------------------------------------

TEST(air_radar_over_the_island, two_jets_are_found_in_a_sweep_and_the_lock_ends_behind_the_hills)
{
    // This test has no fixture, so it sets the globals the radar reads by itself. The height
    // function that other tests put in is taken out, so lines of sight are judged on the island
    // just loaded.
    visual_initialisation_record record{};
    test_support::load_island(&record);
    initialise_mobile_object_map();
    initialise_targets();
    set_los_height_seam(nullptr);
    set_game_flow(game_flow_single_missions);
    enemy_only_radar_display = 0;
    aacq_enabled = 0;
    // West of the island at 1,000 ft, heading east at the hills.
    viewpoint player{24 * sector, 31 * sector, 1000 * ft, {q31_one, 0, 0, 0, q31_one, 0, 0, 0, q31_one}};
    model_vp = &player;
    user_drone = nullptr;
    model = {};
    cockpit_display_values = {};
    cockpit_display_values.heading = static_cast<uint32_t>(deg(90));
    task_record* enemies = test_support::make_task(2, 1);
    drone_record* jets[2];
    for (int32_t i = 0; i < 2; i++) {
        // One jet is dead ahead on bearing 090 and the other 10 degrees left of it. Both fit the
        // 90-degree raster but not one beam, so the sweep has to travel to find them both.
        const double bearing = (90 - 10 * i) * pi / 180;
        jets[i] = test_support::make_drone(enemies, 225, player.x + static_cast<int32_t>(std::sin(bearing) * 20 * nm),
                                           player.y + static_cast<int32_t>(std::cos(bearing) * 20 * nm), 1000 * ft);
        jets[i]->drone_class = 2;
        jets[i]->speed = 400 * knot;
        place_mobile_object(&jets[i]->object);
    }
    select_aa_radar_mode(radar_mode_none);
    select_aa_radar_mode(radar_mode_rws);
    game_clock_time = 1000;
    set_frame_ticks(4);
    // One raster frame of four bars across 90 degrees takes 360 moves, about 17 s.
    int32_t found_by = 0;
    // At 200 ticks a second 3600 ticks are 18 s, a little more than one raster frame. The loop
    // ends at the first step that has both jets on file.
    for (int32_t t = 0; t < 3600 && !found_by; t += 4) {
        operate(4);
        if (radar_scene::air_entry_of(jets[0]) && radar_scene::air_entry_of(jets[1]))
            found_by = t;
    }
    ASSERT_GT(found_by, 0) << "both jets within a sweep";
    make_target_current_air_target(radar_scene::air_entry_of(jets[0]));
    // The beam slews a degree a move onto the lock; its first sighting confirms it.
    int32_t steps = 0;
    // The aging time falling to 100 is the sign that the beam has seen the locked jet. The limit
    // of 4000 steps is half the 8000 ticks an unconfirmed lock is allowed, so the lock can't run
    // out by age while the loop waits.
    for (; steps < 4000 && air_radar_data.aging_time != 100; steps++) {
        operate(1);
        ASSERT_EQ(current_target.object, &jets[0]->object) << "filled every step";
        ASSERT_EQ(current_target.position[0], jets[0]->position.x);
    }
    ASSERT_EQ(air_radar_data.aging_time, 100) << steps << " steps";
    EXPECT_NEAR(degrees_of(air_radar_data.beam_azimuth), 0, 2.5);
    // Beyond the highest hill, low: the hills stand between.
    set_mobile_object(&jets[0]->object, 34 * sector + sector / 2, 31 * sector, 1000 * ft);
    const int32_t from[3] = {player.x, player.y, player.z};
    const int32_t to[3] = {jets[0]->position.x, jets[0]->position.y, jets[0]->position.z};
    // The blocked line is checked directly first. Without this the lock could end for another
    // reason and the test would still pass.
    ASSERT_EQ(terrain_weighted_los_clear(from, to, 4), 0);
    // The last sighting came with the step that confirmed the lock, just before the jet was moved,
    // so 100 steps bring its age to the limit and the next one passes it.
    for (int32_t i = 0; i < 100; i++)
        operate(1);
    EXPECT_EQ(current_radar_mode, radar_mode_stt);
    operate(1);
    EXPECT_EQ(current_radar_mode, radar_mode_rws) << "the lock ends 100 ticks after the last sighting";
    EXPECT_EQ(current_target.type, target_kind_none);
    initialise_mobile_object_map();
    // The viewpoint is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope.
    model_vp = nullptr;
}
