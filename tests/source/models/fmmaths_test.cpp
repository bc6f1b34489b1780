// tests/source/models/fmmaths_test.cpp
#include "source/models/fmmaths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/models/model.h"

using namespace skarn;

static const double pi = 3.14159265358979323846;

TEST(attitude, quaternion_matrix_and_euler_angles_round_trip)
{
    // The angles are in radians, with roll and heading inside plus or minus pi and pitch inside
    // plus or minus pi/2. Outside those ranges the same attitude would come back as different
    // angles and the round trip would fail.
    struct {
        double roll, pitch, heading;
    } cases[] = {
        {0.0, 0.0, 0.0},   {0.3, 0.2, 1.0},    {-1.2, 0.7, -2.5}, {2.9, -1.3, 3.0},
        {-0.5, -0.4, 0.1}, {1.0, 1.5, -1.0},   {0.0, 0.0, pi - 1e-3},
    };
    for (auto c : cases) {
        double_quaternion q;
        compute_quaternion_from_roll_pitch_heading(&q, c.roll, c.pitch, c.heading);
        EXPECT_NEAR(get_double_quat_modulus(&q), 1.0, 1e-15);
        double pitch, roll, heading;
        update_attitude_and_geometry(model.attitude_matrix, &q, &pitch, &roll, &heading);
        const double_matrix& m = model.attitude_matrix;
        // Orthonormal.
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                double dot = m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12);
            }
        // The rows as written from the angles.
        double cf = std::cos(c.roll), sf = std::sin(c.roll), ct = std::cos(c.pitch), st = std::sin(c.pitch);
        double cp = std::cos(c.heading), sp = std::sin(c.heading);
        // An independent reference, built from the angles without the quaternion. The first row is
        // the nose in north, east and down components: at pitch 0.2 its last element is -sin 0.2 =
        // -0.199, negative because earth z points down.
        double rows[3][3] = {
            {ct * cp, ct * sp, -st},
            {sf * st * cp - cf * sp, sf * st * sp + cf * cp, sf * ct},
            {cf * st * cp + sf * sp, cf * st * sp - sf * cp, cf * ct},
        };
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                EXPECT_NEAR(m[i][j], rows[i][j], 1e-12) << i << j;
        EXPECT_NEAR(roll, c.roll, 1e-7) << c.roll << " " << c.pitch << " " << c.heading;
        EXPECT_NEAR(pitch, c.pitch, 1e-7);
        EXPECT_NEAR(heading, c.heading, 1e-7);
    }
}

TEST(attitude, pitch_at_ninety_degrees_gives_roll_and_heading_zero)
{
    // With the nose straight up or down, roll and heading turn about the same vertical axis and
    // can't be told apart, so the 0.4 and 1.1 put in are not recovered.
    for (double pitch : {pi / 2, -pi / 2}) {
        double_quaternion q;
        compute_quaternion_from_roll_pitch_heading(&q, 0.4, pitch, 1.1);
        // Starting r and h at 9 makes the zeros below prove that the call writes them.
        double p, r = 9, h = 9;
        update_attitude_and_geometry(model.attitude_matrix, &q, &p, &r, &h);
        EXPECT_NEAR(p, pitch, 1e-6);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(h, 0.0);
    }
}

TEST(frames, earth_to_world_truncates_toward_zero_and_swaps_axes)
{
    // Earth coordinates are feet north, east and down; world ones are 1/256 ft with x east, y
    // north and z up. So 1.999/256 ft north gives world y 1, and -1.5/256 gives -1 where rounding
    // down would give -2.
    struct {
        double_vector earth;
        vec3d world;
    } cases[] = {
        {{1.999 / 256, 0, 0}, {0, 1, 0}},
        {{-1.5 / 256, 0, 0}, {0, -1, 0}},
        {{0, 2.0, 0}, {512, 0, 0}},
        {{0, 0, 10.0}, {0, 0, -2560}},
    };
    for (auto c : cases) {
        vec3d w;
        get_world_vector_from_earth_vector(&w, &c.earth);
        EXPECT_EQ(w.x, c.world.x);
        EXPECT_EQ(w.y, c.world.y);
        EXPECT_EQ(w.z, c.world.z);
    }
    vec3d world{512, 256, -768};
    double_vector e;
    get_earth_vector_from_world_vector(&e, &world);
    EXPECT_EQ(e.x, 1.0);
    EXPECT_EQ(e.y, 2.0);
    EXPECT_EQ(e.z, 3.0);
}

TEST(frames, world_attitude_of_a_level_northbound_aircraft_is_the_identity)
{
    double_quaternion q;
    compute_quaternion_from_roll_pitch_heading(&q, 0, 0, 0);
    compute_attitude_matrix_from_quaternion(model.attitude_matrix, &q);
    int32_t m[9];
    get_world_attitude_from_earth_attitude(m, model.attitude_matrix);
    // The largest int32 stands for 1.0, since 2^31 itself would overflow.
    const int32_t one = 2147483647;
    int32_t expected[9] = {one, 0, 0, 0, one, 0, 0, 0, one};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(m[i], expected[i]) << i;
    // Heading east: the nose (world row 1) points along world x.
    compute_quaternion_from_roll_pitch_heading(&q, 0, 0, pi / 2);
    compute_attitude_matrix_from_quaternion(model.attitude_matrix, &q);
    get_world_attitude_from_earth_attitude(m, model.attitude_matrix);
    EXPECT_NEAR(m[3], one, 2);
    EXPECT_NEAR(m[4], 0, 2);
    // Half a turn maps to 2^31 - 1, so a quarter is 1073741823.5, truncated to 1073741823.
    EXPECT_EQ(get_world_heading_from_earth_heading(pi / 2), 1073741823);
    EXPECT_NEAR(get_earth_heading_from_world_heading(-1073741824), -3.14159265359 / 2, 1e-9);   // 1 / (2^31 - 1)
}

TEST(get_double_arctan_2, covers_the_four_quadrants_and_the_axes)
{
    const double p = 3.14159265359;
    // The arguments go y first, as in std::atan2, but the negative x axis gives -pi where
    // std::atan2(0, -1) gives +pi.
    struct {
        double y, x, angle;
    } cases[] = {
        {0, 0, 0},      {1, 0, p / 2},  {-1, 0, -p / 2},          {0, -1, -p},
        {1, 1, p / 4},  {1, -1, 3 * p / 4}, {-1, -1, -3 * p / 4}, {-1, 1, -p / 4},
    };
    for (auto c : cases)
        EXPECT_NEAR(get_double_arctan_2(c.y, c.x), c.angle, 1e-12) << c.y << ", " << c.x;
}

TEST(get_decay, follows_the_exact_lag_rate_within_its_next_series_term)
{
    struct {
        double k, dt;
    } cases[] = {{4.0, 0.001}, {7.0, 0.0033}, {15.0, 0.0033}, {15.0, 0.01}, {1.0, 0.1}};
    for (auto c : cases) {
        double kdt = c.k * c.dt;
        double exact = (1.0 - std::exp(-kdt)) / c.dt;
        // The exact rate expands to k (1 - kdt/2 + kdt^2/6 - kdt^3/24 + ...), so a formula that
        // keeps three terms errs by about the fourth. For k 15 and dt 0.01, kdt is 0.15 and the
        // limit is about 0.0022 against a rate of 13.93.
        double bound = c.k * kdt * kdt * kdt / 24.0 * 1.05 + 1e-12;
        EXPECT_NEAR(get_decay(c.k, c.dt), exact, bound) << c.k << " " << c.dt;
    }
}

// Three pieces over the breakpoints 0 to 3. The highest x stops at 2.999 so that a clamped lookup
// still falls inside the last piece.
struct piece_wise : testing::Test {
    table_piece entries[3];
    piece_wise_table table{3, 0.0, 2.999, entries};
    void SetUp() override
    {
        const double xs[4] = {0, 1, 2, 3};
        const double ys[4] = {0, 10, 10, 40};
        compute_piece_wise_table_entries_from_arrays(&table, xs, ys);
    }
};

TEST_F(piece_wise, a_breakpoint_takes_the_piece_starting_there_and_ends_are_clamped)
{
    EXPECT_DOUBLE_EQ(entries[2].slope, 30.0);
    EXPECT_DOUBLE_EQ(entries[2].intercept, -50.0);
    struct {
        // x = -4 is clamped to 0 and x = 9 to 2.999, where 30 * 2.999 - 50 = 39.97.
        double x, y;
    } cases[] = {{0.5, 5}, {1.0, 10}, {2.0, 10}, {2.5, 25}, {-4.0, 0}, {9.0, 39.97}};
    for (auto c : cases)
        EXPECT_NEAR(get_piece_wise_table(&table, c.x), c.y, 1e-9) << c.x;
    // On breakpoint 2 the rising third piece would give 10 as well; just above it shows it is taken.
    EXPECT_GT(get_piece_wise_table(&table, 2.0 + 1e-9), 10.0);
}

TEST(piece_wise_table, a_lookup_on_a_breakpoint_reads_the_piece_that_starts_there)
{
    // Each entry is the piece's upper x, its slope and its intercept. Flat pieces that jump at the
    // breakpoints show which one was read: 1.0 must give 5, not 1.
    table_piece steps[3] = {{1.0, 0.0, 1.0}, {2.0, 0.0, 5.0}, {3.0, 0.0, 9.0}};
    piece_wise_table table{3, 0.0, 2.999, steps};
    EXPECT_EQ(get_piece_wise_table(&table, 0.999), 1.0);
    EXPECT_EQ(get_piece_wise_table(&table, 1.0), 5.0);
    EXPECT_EQ(get_piece_wise_table(&table, 2.0), 9.0);
}

TEST_F(piece_wise, a_table_whose_top_reaches_its_last_breakpoint_stops_the_program)
{
    // With the limit at 3.0, x = 5 is clamped onto the last breakpoint, where no piece starts, and
    // the search runs out. EXPECT_EXIT makes the call in a child process, so the exit doesn't end
    // the test program.
    table.highest_x = 3.0;
    EXPECT_EXIT(get_piece_wise_table(&table, 5.0), testing::ExitedWithCode(255), "fallen off piece-wise table");
}

TEST(look_up_tables, uniform_pieces_are_read_by_index)
{
    table_piece entries[2] = {{1, 2, 0}, {2, -1, 3}};
    look_up_table table{2, 0.0, 1.999, 1.0, 1.0, entries};
    EXPECT_DOUBLE_EQ(get_fast_look_up_table(&table, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(get_fast_look_up_table(&table, 1.5), 1.5);
    // Outside the range the safe lookup clamps first: 7 becomes 1.999, which the second piece
    // turns into -1.999 + 3.
    EXPECT_DOUBLE_EQ(get_safe_look_up_table(&table, 7.0), -1.999 + 3);
    EXPECT_DOUBLE_EQ(get_safe_look_up_table(&table, -7.0), 0.0);
}

TEST(vectors, body_to_earth_and_back_are_transposes)
{
    double_quaternion q;
    compute_quaternion_from_roll_pitch_heading(&q, 0.3, -0.2, 2.0);
    compute_attitude_matrix_from_quaternion(model.attitude_matrix, &q);
    double_vector body{100, -20, 5}, earth, back;
    double_mat_mul_vec(model.attitude_matrix, &body, &earth);
    // The inverse of a rotation matrix is its transpose, so the way back needs no inversion and
    // the length is kept.
    double_trans_mat_mul_vec(model.attitude_matrix, &earth, &back);
    EXPECT_NEAR(back.x, 100, 1e-9);
    EXPECT_NEAR(back.y, -20, 1e-9);
    EXPECT_NEAR(back.z, 5, 1e-9);
    EXPECT_NEAR(get_double_vector_modulus(&earth), get_double_vector_modulus(&body), 1e-9);
    double_vector big{-5, 3e8, 3e7};
    get_map_bounded_double_vector(&big);
    EXPECT_EQ(big.x, 0);
    EXPECT_EQ(big.y, 268435455.0);
    EXPECT_EQ(big.z, 25600000.0);
}
