// tests/source/drone/movement_files_test.cpp
#include "source/drone/movement_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/movement_files.h"

using namespace skarn;

namespace {

// Holds only for a child process that exits by itself with a non-zero status. A child killed by a
// signal fails WIFEXITED, so a crash does not pass for the orderly stop the EXPECT_EXIT checks
// want.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// A sequence built in memory: frame f has height 100 f and joint angles from the generator.
struct test_sequence {
    // Copying this entry copies only the pointer to the frames; the test_sequence still owns them
    // and frees them in its destructor.
    movement_file entry{};
    explicit test_sequence(int32_t frames, int32_t type, int32_t length)
    {
        entry.stride = 2500;
        entry.frame_count = frames;
        entry.playback_type = type;
        entry.cycle_length = length;
        // calloc zeroes what the loop below leaves out: [0], [2] and the thirteenth joint's two
        // values at [15] and [28]. It also matches the std::free in the destructor.
        entry.frames = static_cast<int32_t*>(std::calloc(static_cast<size_t>(frames), sizeof(int32_t) * pose_values));
        for (int32_t f = 0; f < frames; f++) {
            int32_t* frame = entry.frames + f * pose_values;
            frame[1] = 100 * f;
            // Twelve joints fill [3..14] for the first channel and [16..27] for the second, the
            // same places Manip_Load uses.
            for (int32_t j = 0; j < 12; j++) {
                frame[3 + j] = datagen::movement_joint_value(f, j, 0);
                frame[16 + j] = datagen::movement_joint_value(f, j, 1);
            }
        }
    }
    ~test_sequence() { std::free(entry.frames); }
    const int32_t* frame(int32_t f) const { return entry.frames + f * pose_values; }
};

// The pose Man_Move gives at a clock, without a transition.
void pose_at(const movement_file& e, int32_t clock, int32_t* pose)
{
    // With transition at 0 the previous pose has no part in the result. The clock is this
    // function's own copy, so a clock that Man_Move writes back does not reach the caller, and the
    // null human and drone leave out their side effects.
    int32_t previous[pose_values]{}, transition = 0, last_frame = 0;
    Man_Move(&e, &clock, pose, &last_frame, previous, &transition, 0, nullptr, nullptr);
}

} // namespace

TEST(Manip_Load, reads_each_layout_scaled_and_zero_filled)
{
    file_tree tree;
    // 11 joints, one channel: the first letter is the playback type itself.
    std::string l = "L\n2 1000 2500\n1\n";
    // These lines carry two leading values and then eleven joints, with no turn angle and no
    // second channel. Both must come out as zero in the loaded frame.
    for (int f = 0; f < 2; f++) {
        l += std::to_string(1000 + f) + " 500";
        for (int j = 0; j < 11; j++)
            l += " " + std::to_string(10 * f + j + 1);
        l += "\n";
    }
    tree.write("3DDATA/elevens.ROT", l);
    // 12 joints with the turn angle [2]: "H" implies both channels.
    std::string h = "HL 1 800 300\n10 20 -30";
    // The two channels are interleaved, joint by joint. The loader has to separate each pair into
    // [3 + j] and [16 + j].
    for (int j = 0; j < 12; j++)
        h += " " + std::to_string(j + 1) + " " + std::to_string(-(j + 1));
    tree.write("3DDATA/twelves.ROT", h + "\n");
    // 13 joints played once.
    std::string i = "II\n2 500 700\n";
    // With all thirteen joints present, the last pair is 112 and 212, which must land at [15] and
    // [28], the last place of each channel.
    for (int f = 0; f < 2; f++) {
        i += "0 0 7";
        for (int j = 0; j < 13; j++)
            i += " " + std::to_string(100 + j) + " " + std::to_string(200 + j);
        i += "\n";
    }
    tree.write("3DDATA/thirteens.ROT", i);
    register_read_only_path(tree.root.c_str());

    movement_file e{};
    // Only the bare name is passed; the loader adds the 3DDATA directory and the .ROT extension.
    ASSERT_EQ(Manip_Load(&e, "elevens"), 1);
    EXPECT_EQ(e.playback_type, 'L');
    EXPECT_EQ(e.frame_count, 2);
    EXPECT_EQ(e.cycle_length, 1000);
    EXPECT_EQ(e.stride, 2500);
    // Frame 1 is checked rather than frame 0, so a wrong distance between frames would show.
    const int32_t* f1 = e.frames + pose_values;
    // The first two values are scaled by 840/1000 in integers: 1001 gives 840 with the fraction
    // dropped, and 500 gives 420.
    EXPECT_EQ(f1[0], 1001 * 840 / 1000);
    EXPECT_EQ(f1[1], 420);
    EXPECT_EQ(f1[2], 0);
    for (int j = 0; j < 13; j++) {
        EXPECT_EQ(f1[3 + j], j < 11 ? 10 + j + 1 : 0) << "joint " << j;
        EXPECT_EQ(f1[16 + j], 0) << "second channel of joint " << j;
    }
    std::free(e.frames);

    // The frames were freed just above, so the record is cleared before it is loaded again and
    // keeps no stale pointer.
    e = {};
    ASSERT_EQ(Manip_Load(&e, "twelves"), 1);
    EXPECT_EQ(e.playback_type, 'L');
    // 10 becomes 8 (8.4) and 20 becomes 16 (16.8), while the turn angle -30 is stored unscaled.
    EXPECT_EQ(e.frames[0], 8);
    EXPECT_EQ(e.frames[1], 16);
    EXPECT_EQ(e.frames[2], -30);
    for (int j = 0; j < 13; j++) {
        EXPECT_EQ(e.frames[3 + j], j < 12 ? j + 1 : 0) << "joint " << j;
        EXPECT_EQ(e.frames[16 + j], j < 12 ? -(j + 1) : 0) << "joint " << j;
    }
    std::free(e.frames);

    e = {};
    ASSERT_EQ(Manip_Load(&e, "thirteens"), 1);
    EXPECT_EQ(e.playback_type, play_once_type);
    const int32_t* g1 = e.frames + pose_values;
    EXPECT_EQ(g1[2], 7);
    EXPECT_EQ(g1[15], 112);
    EXPECT_EQ(g1[28], 212);
    std::free(e.frames);
}

TEST(Manip_Load, missing_and_corrupt_files_stop_with_their_texts)
{
    file_tree tree;
    // In order: a frame that runs out of values, an empty file, no frames, a play-once sequence
    // with one frame and so no interval to play, four frames in a cycle of 3, which is 0 ms a
    // frame in integers, a zero stride, and a letter among the numbers.
    struct {
        const char* name;
        const char* text;
    } corrupt[] = {
        {"short", "GL 2 1000 2500 3\n0 0 1 2\n"},       // values run out
        {"empty", ""},
        {"noframes", "GL 0 1000 2500 3\n"},
        {"oneonce", "GI 1 1000 2500 1\n0 0 1 2 3 4 5 6 7 8 9 10 11 12\n"},
        {"tooquick", "GL 4 3 2500 1\n" "0 0 1 2 3 4 5 6 7 8 9 10 11 12\n" "0 0 1 2 3 4 5 6 7 8 9 10 11 12\n"
                     "0 0 1 2 3 4 5 6 7 8 9 10 11 12\n" "0 0 1 2 3 4 5 6 7 8 9 10 11 12\n"},
        {"nostride", "GL 1 1000 0 1\n0 0 1 2 3 4 5 6 7 8 9 10 11 12\n"},
        {"letters", "GL 1 1000 2500 1\n0 0 1 2 3 x\n"},
    };
    for (auto c : corrupt)
        tree.write(std::string("3DDATA/") + c.name + ".ROT", c.text);
    register_read_only_path(tree.root.c_str());

    movement_file e{};
    // EXPECT_EXIT runs the load in a child process, so the record here stays untouched for the
    // next case. The plain dot after 3DDATA is a regular expression that matches whichever path
    // separator the message prints.
    EXPECT_EXIT(Manip_Load(&e, "absent"), failed, "Unable to open movement file 3DDATA.absent\\.ROT");
    for (auto c : corrupt)
        EXPECT_EXIT(Manip_Load(&e, c.name), failed, std::string("Corrupt movement file 3DDATA.") + c.name)
            << c.name;
}

TEST(Manip_Load, generated_set_loads)
{
    register_read_only_path(SKARN_TEST_DATA);
    // Fills the manipulator table that the loop compares, entry by entry, with the layouts the
    // generator reports.
    initialise_manipulation_data();
    for (int32_t s = 0; s < movement_file_count; s++) {
        const datagen::movement_layout l = datagen::get_movement_layout(s);
        const movement_file& e = manipulator[s];
        // An assertion rather than an expectation, because the frames are read through this
        // pointer further down.
        ASSERT_NE(e.frames, nullptr) << manipulator_filenames[s];
        EXPECT_EQ(e.frame_count, l.frames) << manipulator_filenames[s];
        EXPECT_EQ(e.playback_type, l.type) << manipulator_filenames[s];
        EXPECT_EQ(e.cycle_length, l.cycle_length) << manipulator_filenames[s];
        EXPECT_EQ(e.stride, 2500);
        // The 12-joint layout leaves joint 13 at zero in every frame.
        for (int32_t f = 0; f < e.frame_count; f++) {
            EXPECT_EQ(e.frames[f * pose_values + 15], 0);
            EXPECT_EQ(e.frames[f * pose_values + 28], 0);
            // The generator's first value is 10 f before scaling, so frame 5 holds 50 * 840 / 1000
            // = 42.
            EXPECT_EQ(e.frames[f * pose_values + 0], 10 * f * 840 / 1000);
        }
    }
    // These two literals do not come from get_movement_layout, so they also pin the order of the
    // table itself.
    EXPECT_EQ(manipulator[32].cycle_length, 10000);
    EXPECT_EQ(std::string(manipulator_filenames[87]), "retidle");
}

TEST(Manip_Cycle, play_once_holds_its_end_and_a_loop_wraps_once)
{
    // 900 + 50 stays inside the cycle and returns false. 950 + 100 would be 1050 and is held at
    // 1000 with a true result, and further calls repeat that without moving the clock.
    test_sequence once(3, play_once_type, 1000);
    int32_t clock = 900;
    EXPECT_FALSE(Manip_Cycle(&once.entry, 50, &clock));
    EXPECT_EQ(clock, 950);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(Manip_Cycle(&once.entry, 100, &clock)) << "call " << i;
        EXPECT_EQ(clock, 1000);
    }
    int32_t pose[pose_values];
    pose_at(once.entry, clock, pose);
    EXPECT_EQ(pose[1], once.frame(2)[1]);
    // Joint values in a pose are the frame's values shifted up by 16 bits, while the height stays
    // a plain integer. The shift is done unsigned because the joint value may be negative.
    EXPECT_EQ(pose[5], static_cast<int32_t>(static_cast<uint32_t>(once.frame(2)[5]) << 16));

    test_sequence loop(12, 'L', 1000);
    clock = 600;
    // 600 + 1700 is 2300, which passes the end of the cycle twice. The clock is still reduced
    // fully to 300, and the result is a single true.
    EXPECT_TRUE(Manip_Cycle(&loop.entry, 1700, &clock));
    EXPECT_EQ(clock, 300);
    EXPECT_FALSE(Manip_Cycle(&loop.entry, 100, &clock));
    EXPECT_EQ(clock, 400);
}

TEST(Man_Move, keyframes_and_midpoints_within_one_percent)
{
    test_sequence loop(12, 'L', 1200);     // 100 ms intervals
    test_sequence once(3, play_once_type, 1000);
    for (const test_sequence* s : {&loop, &once}) {
        const movement_file& e = s->entry;
        // A loop has as many intervals as frames, since its last frame leads back to frame 0. A
        // play-once sequence has one fewer: three frames over 1000 ms make two intervals of 500
        // ms.
        const int32_t n = e.playback_type == play_once_type ? e.frame_count - 1 : e.frame_count;
        for (int32_t k = 0; k < n; k++) {
            // For the loop, frame 11 is followed by frame 0, so its midpoint height is (1100 + 0)
            // / 2 = 550. The play-once sequence never reaches the wrap, because k stops at 1.
            const int32_t next = (k + 1) % e.frame_count;
            int32_t pose[pose_values];
            pose_at(e, k * e.cycle_length / n, pose);
            int32_t mid[pose_values];
            pose_at(e, k * e.cycle_length / n + e.cycle_length / n / 2, mid);
            EXPECT_EQ(pose[1], s->frame(k)[1]);
            EXPECT_NEAR(mid[1], (s->frame(k)[1] + s->frame(next)[1]) / 2.0, 1.0);
            for (int32_t i = 3; i < pose_values; i++) {
                const double key = s->frame(k)[i] * 65536.0;
                const double mean = (s->frame(k)[i] + s->frame(next)[i]) * 65536.0 / 2;
                EXPECT_NEAR(pose[i], key, std::fabs(key) * 0.01 + 1) << "frame " << k << " value " << i;
                // A relative tolerance alone would shrink to nothing where two keys of opposite
                // sign average near zero. The second term therefore allows a fixed 40.96 joint
                // units, in the pose's 16-bit scale.
                EXPECT_NEAR(mid[i], mean, std::fabs(mean) * 0.01 + 65536 * 0.01 * 4096) << "frame " << k << " value " << i;
            }
        }
    }
}

TEST(Man_Move, a_transition_blends_into_frame_zero_then_plays_one_interval_back)
{
    test_sequence loop(10, 'L', 1000);     // 100 ms intervals
    human_record h{};
    // Joints are set to 2048 in the pose's shifted form and the height to a plain 800.
    // smooth_animation_transition must save them as 2048 and 800, in the units of the sequence's
    // frames.
    for (int32_t i = 2; i < pose_values; i++)
        h.pose[i] = static_cast<int32_t>(static_cast<uint32_t>(2048) << 16);
    h.pose[1] = 800;
    smooth_animation_transition(&h, 1000);
    EXPECT_EQ(h.transition_time, 1000);
    EXPECT_EQ(h.previous_pose[5], 2048);
    EXPECT_EQ(h.previous_pose[1], 800);

    // Start: the previous pose; halfway through the first interval, half way to frame 0.
    h.animation_clock = 0;
    // The blend takes the length of the first interval, 100 ms, and not the 1000 stored in
    // transition_time. At clock 0 the pose is therefore still the saved one.
    Man_Move(&loop.entry, &h.animation_clock, h.pose, &h.last_frame_index, h.previous_pose, &h.transition_time, 0, &h, nullptr);
    EXPECT_NEAR(h.pose[5], 2048.0 * 65536, 2048.0 * 65536 * 0.01);
    EXPECT_EQ(h.pose[1], 800);
    h.animation_clock = 50;
    Man_Move(&loop.entry, &h.animation_clock, h.pose, &h.last_frame_index, h.previous_pose, &h.transition_time, 0, &h, nullptr);
    const double half = (2048.0 + loop.frame(0)[5]) * 65536 / 2;
    EXPECT_NEAR(h.pose[5], half, std::fabs(half) * 0.02 + 65536 * 41);
    // Frame 0 has height 0, so half way from 800 is 400.
    EXPECT_NEAR(h.pose[1], 400, 5);
    EXPECT_EQ(h.transition_time, 1000);

    // Past the first interval the transition ends and the clock runs one interval behind.
    h.animation_clock = 350;
    Man_Move(&loop.entry, &h.animation_clock, h.pose, &h.last_frame_index, h.previous_pose, &h.transition_time, 0, &h, nullptr);
    EXPECT_EQ(h.transition_time, 0);
    // The first 100 ms were spent on the blend, so 350 becomes 250. Without this step back the
    // sequence would skip its first interval after a transition.
    EXPECT_EQ(h.animation_clock, 250);
    int32_t expected[pose_values];
    pose_at(loop.entry, 250, expected);
    for (int32_t i = 1; i < pose_values; i++)
        EXPECT_EQ(h.pose[i], expected[i]) << i;
}

TEST(Man_Move, clock_beyond_the_sequence_shows_its_last_frame)
{
    test_sequence once(3, play_once_type, 1000);
    int32_t beyond[pose_values], end[pose_values];
    // The clock is ten times the cycle length, so an unchecked frame index would read past the
    // three frames.
    pose_at(once.entry, 10000, beyond);
    pose_at(once.entry, 1000, end);
    for (int32_t i = 0; i < pose_values; i++)
        EXPECT_EQ(beyond[i], end[i]);
}

TEST(Man_Move, footsteps_of_a_walk_at_frames_four_and_ten)
{
    test_sequence walk(12, 'L', 1200);
    drone_record drone{};
    human_record h{};
    h.sequence = 1;
    drone.class_record = &h;
    // The sound counter is global and may already be above zero, so only the difference counts.
    const int32_t before = short_sound_effects_played;
    struct {
        int32_t frame;
        int32_t sample;
    } steps[2]{};
    int32_t count = 0;
    int32_t pose[pose_values];
    // Four calls fall in each 100 ms frame, yet a step may sound only once; last_frame_index
    // carries the frame from one call to the next. The loop variable itself is the clock, so the
    // loop relies on transition_time staying 0: a transition would set t back.
    for (int32_t t = 0; t < 1200; t += 25) {
        int32_t played = short_sound_effects_played;
        Man_Move(&walk.entry, &t, pose, &h.last_frame_index, h.previous_pose, &h.transition_time, 0, &h, &drone);
        // The bound on count protects the array only. A third sound would still be caught by the
        // counter check after the loop.
        if (short_sound_effects_played != played && count < 2)
            steps[count++] = {h.last_frame_index, last_short_sound_effect};
    }
    EXPECT_EQ(short_sound_effects_played - before, 2);
    EXPECT_EQ(steps[0].frame, 4);
    // 654 is what get_footstep_sample gives for surface 0 off a vehicle, and the second step plays
    // the sample after it.
    EXPECT_EQ(steps[0].sample, 654);
    EXPECT_EQ(steps[1].frame, 10);
    EXPECT_EQ(steps[1].sample, 655);

    // A sequence that is not a walk makes no sound.
    h.sequence = 31;
    const int32_t quiet = short_sound_effects_played;
    for (int32_t t = 0; t < 1200; t += 25)
        Man_Move(&walk.entry, &t, h.pose, &h.last_frame_index, h.previous_pose, &h.transition_time, 0, &h, &drone);
    EXPECT_EQ(short_sound_effects_played, quiet);
}

TEST(get_footstep_sample, by_surface_type)
{
    // Surfaces 6 and 7 give 652 and surface 4 gives 656. Surface 3 is listed with both flags
    // because the vehicle flag decides there: 652 with it, 654 without. Surface 1 keeps 654 even
    // with the flag.
    struct {
        int32_t surface;
        bool vehicle;
        int32_t sample;
    } cases[] = {
        {6, false, 652}, {7, true, 652}, {4, false, 656}, {3, true, 652}, {3, false, 654},
        {0, false, 654}, {1, true, 654}, {5, false, 654},
    };
    for (auto c : cases)
        EXPECT_EQ(get_footstep_sample(c.surface, c.vehicle), c.sample) << c.surface << " " << c.vehicle;
}

TEST(speed_human, five_knots_advance_twenty_ms_per_twenty_ms_step)
{
    test_sequence walk(12, 'L', 1000);
    // Whatever the table held is released before the slot is overwritten. From here until the end
    // of the test the slot and walk share one frame array, which walk owns.
    std::free(manipulator[1].frames);
    manipulator[1] = walk.entry;
    drone_record drone{};
    drone.object.shape = 916;
    human_record h{};
    h.sequence = 1;
    drone.class_record = &h;
    drone.speed = 2160;
    frame_time = 0.02;
    for (int32_t step = 1; step <= 10; step++) {
        EXPECT_EQ(speed_human(&drone), 1);
        EXPECT_EQ(h.animation_clock, 20 * step);
        EXPECT_TRUE(h.flags & human_flag_articulate);
    }
    h.animation_clock = 990;
    // 990 + 20 passes the cycle length of 1000, so the clock wraps to 10 and the result is 2
    // instead of 1.
    EXPECT_EQ(speed_human(&drone), 2);
    EXPECT_EQ(h.animation_clock, 10);
    // walk's destructor frees the shared frames, so the slot must be emptied first or the global
    // table would keep a dangling pointer.
    manipulator[1] = {};
}

TEST(artic_human, joint_matrices_are_orthonormal)
{
    initialise_maths_library();
    test_sequence walk(12, 'L', 1000);
    drone_record drone{};
    human_record h{};
    int32_t joints[10][9]{};
    // The record holds pointers to its matrices, not the matrices themselves, so storage must be
    // attached before artic_human writes through them.
    for (int j = 0; j < 10; j++)
        h.joint_matrices[j] = joints[j];
    drone.class_record = &h;
    drone.heading = 0x20000000;
    // Steps of 37 ms do not line up with the keyframes, so most poses tested are interpolated
    // ones.
    for (int32_t t = 0; t < 1000; t += 37) {
        pose_at(walk.entry, t, h.pose);
        artic_human(&drone);
        for (int j = 0; j < 10; j++) {
            double m[9];
            convert_int_double_matrix(joints[j], m);
            for (int a = 0; a < 3; a++)
                for (int b = 0; b < 3; b++) {
                    // Dot product of rows a and b: 1 for a row with itself and 0 for two different
                    // rows, which is what makes the matrix a pure rotation without scale or shear.
                    double dot = m[a * 3] * m[b * 3] + m[a * 3 + 1] * m[b * 3 + 1] + m[a * 3 + 2] * m[b * 3 + 2];
                    EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-6) << "joint " << j << " at " << t;
                }
        }
    }
}
