// tests/library/maths/matrix_test.cpp
#include "library/maths/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

using namespace skarn;

// Checks the Q31 matrix, vector and quaternion routines, mostly by reaching the same result a
// second way: with a wider integer, in doubles, or by composing simpler matrices. A matrix is nine
// numbers stored row by row, and in a rotation the rows are the right, forward and up axes, so
// m[3] to m[5] is the forward axis. Tests that lean on the sine and arc tables call
// initialise_maths_library first, which lets them run alone or in another order. The random
// generators have fixed seeds, so a failing case comes back on the next run. Tolerances are in Q31
// units unless the values are plain lengths, coordinates or doubles.
static constexpr int32_t int32_min = INT32_MIN;
static constexpr double one = 2147483648.0;  // Q31 scale

// Exact Q31 rounding by floor division, apart from the shifts of the code under test.
static int32_t exact_q31(q31_wide p)
{
    // Adding half a unit and then taking the floor rounds to nearest, with ties going up: p = 2^30
    // gives n = 2^31 and q = 1, while p = -2^30 gives n = 0 and q = 0.
    q31_wide n = p + (q31_wide{1} << 30);
    q31_wide d = q31_wide{1} << 31;
    q31_wide q = n / d;
    // C++ division truncates toward zero, which is the ceiling for a negative n, so a remainder
    // means one more step down. For p = -2^30 - 1, n is -1 and n / d is 0, and the correction
    // makes it -1.
    if (n % d != 0 && n < 0)
        q -= 1;
    // The limits are tested while q is still wide, because narrowing first would wrap: -1.0 times
    // -1.0 gives q = 2^31, which has to become 0x7FFFFFFF.
    if (q > INT32_MAX)
        return INT32_MAX;
    if (q < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(q);
}

// Mixes sizes on purpose. About one draw in eight comes from the edge list, where saturation and
// rounding ties occur; the others are shifted right by 0 to 7 bits, keeping their sign, so that
// small values turn up beside full-scale ones.
static int32_t random_q31(std::mt19937& rng)
{
    static const int32_t edges[] = {int32_min, int32_min + 1, -1, 0, 1, 0x7FFFFFFF, 0x40000000,
                                    -0x40000000};
    if (rng() % 8 == 0)
        return edges[rng() % 8];
    return static_cast<int32_t>(rng()) >> (rng() % 8);
}

// Largest difference of a matrix from another, in Q31 units.
static int64_t max_difference(const int32_t a[9], const int32_t b[9])
{
    // The subtraction is done in 64 bits because two int32 values can lie up to 2^32 - 1 apart,
    // which an int32 difference could not hold.
    int64_t worst = 0;
    for (int i = 0; i < 9; i++)
        worst = std::max(worst, std::abs(int64_t{a[i]} - b[i]));
    return worst;
}

static std::string show(const int32_t m[9])
{
    std::string s;
    for (int i = 0; i < 9; i++)
        s += std::to_string(m[i]) + (i % 3 == 2 ? "; " : ", ");
    return s;
}

TEST(q31_mul, rounds_the_exact_product_and_saturates)
{
    // The first row shows that 0x7FFFFFFF is slightly less than 1.0: its square is 2^62 - 2^32 +
    // 1, which rounds to 0x7FFFFFFE and not back to itself.
    struct { int32_t a, b, product; } cases[] = {
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFE},
        {int32_min, int32_min, 0x7FFFFFFF},       // +1.0 does not fit: saturates, not wraps
        {int32_min, 0x7FFFFFFF, -0x7FFFFFFF},
        {0x40000000, 0x40000000, 0x20000000},
        {0x40000000, 1, 1},                       // exactly half a unit rounds up
        {-0x40000000, 1, 0},                      // and so does minus half a unit
        {-1, 1, 0}, {-1, -1, 0}, {3, 0x7FFFFFFF, 3}, {-3, 0x7FFFFFFF, -3},
    };
    for (auto c : cases)
        EXPECT_EQ(q31_mul(c.a, c.b), c.product) << c.a << " x " << c.b;

    std::mt19937 rng(4444);
    for (int i = 0; i < 5000; i++) {
        int32_t a = random_q31(rng), b = random_q31(rng);
        EXPECT_EQ(q31_mul(a, b), exact_q31(q31_wide{a} * b)) << a << " x " << b;
    }
}

// The sum has to be kept at full width and rounded once. With three matrix entries of 0x40000000
// and three components of 1, the exact sum is 1.5 units and rounds to 2, whereas rounding the
// products one at a time would give 1 + 1 + 1 = 3.
TEST(mat_mul_vec3d, rounds_each_sum_of_products_once_exactly)
{
    std::mt19937 rng(5555);
    for (int i = 0; i < 3000; i++) {
        int32_t m[9];
        for (int32_t& e : m)
            e = random_q31(rng);
        vec3d v = {random_q31(rng), random_q31(rng), random_q31(rng)};
        vec3d out, back;
        mat_mul_vec3d(m, &v, &out);
        mat_mul_brannock(m, &v, &back);
        // Indexing from the x member lets the loop pair row r with output component r; it relies
        // on x, y and z lying next to each other in that order.
        const int32_t* o = &out.x;
        const int32_t* t = &back.x;
        for (int r = 0; r < 3; r++) {
            q31_wide row = q31_wide{m[3 * r]} * v.x + q31_wide{m[3 * r + 1]} * v.y +
                           q31_wide{m[3 * r + 2]} * v.z;
            // mat_mul_brannock is held to the columns of m where mat_mul_vec3d is held to the
            // rows, so it multiplies by the transpose. For a rotation that is the inverse.
            q31_wide column = q31_wide{m[r]} * v.x + q31_wide{m[3 + r]} * v.y +
                              q31_wide{m[6 + r]} * v.z;
            EXPECT_EQ(o[r], exact_q31(row));
            EXPECT_EQ(t[r], exact_q31(column));
        }
    }
    // Three products of -1.0 by -1.0 add up beyond 64 bits.
    int32_t most_negative[9];
    for (int32_t& e : most_negative)
        e = int32_min;
    vec3d v = {int32_min, int32_min, int32_min}, out;
    mat_mul_3x3_3x1(most_negative, &v, &out);
    EXPECT_EQ(out.x, 0x7FFFFFFF);
    // The first product alone is +1.0 and does not fit, but the whole sum does: 2^62 - 2^63 + 2^32
    // comes to -2147483646. Saturating product by product would end one unit lower, at
    // -2147483647.
    v = {int32_min, 0x7FFFFFFF, 0x7FFFFFFF};
    mat_mul_vec3d(most_negative, &v, &out);
    EXPECT_EQ(out.y, exact_q31(q31_wide{int32_min} * int32_min - 2 * q31_wide{int32_min} * -0x7FFFFFFF));
}

TEST(get_transformation_matrix, is_identity_at_zero_and_turns_forward_with_heading)
{
    initialise_maths_library();
    int32_t m[9], identity[9];
    mat_identity_3x3(identity);
    // One unit of slack is needed because the sine table is truncated, so its peak may be
    // 0x7FFFFFFE where the identity holds 0x7FFFFFFF.
    get_transformation_matrix(0, 0, 0, m);
    EXPECT_LE(max_difference(m, identity), 1) << show(m);

    // A quarter turn of heading swings the forward axis from +y to +x, so headings grow from y
    // toward x. The zeros can be demanded exactly since the table entry at half a turn is exactly
    // 0.
    get_transformation_matrix(0x40000000, 0, 0, m);
    EXPECT_NEAR(m[3], 0x7FFFFFFF, 1);
    EXPECT_EQ(m[4], 0);
    EXPECT_EQ(m[5], 0);
}

// At whole table steps the Q31 matrix is the double one, up to the tables' truncation and
// the roundings.
TEST(get_transformation_matrix, matches_the_double_matrix_at_table_steps)
{
    initialise_maths_library();
    std::mt19937 rng(6666);
    for (int i = 0; i < 500; i++) {
        // Shifting left by 19 leaves multiples of 2^19, and 2^32 / 2^19 = 8192 is the number of
        // table steps in a turn. The lookup then has no angle to round, and the comparison with
        // doubles sees only truncation and multiplication errors.
        binary_angle h = rng() << 19, p = rng() << 19, r = rng() << 19;
        auto radians = [](binary_angle a) { return a / 4294967296.0 * 2 * M_PI; };
        int32_t m[9];
        double d[9];
        get_transformation_matrix(h, p, r, m);
        get_double_transformation_matrix(radians(h), radians(p), radians(r), d);
        for (int e = 0; e < 9; e++)
            EXPECT_NEAR(m[e], d[e] * 2147483647.0, 6) << e << ": " << show(m);

        // Built up as roll after pitch after heading.
        int32_t roll[9], pitch[9], skew[9], product[9];
        get_roll_only_transformation_matrix(r, roll);
        get_pitch_only_transformation_matrix(p, pitch);
        get_skew_only_transformation_matrix(h, skew);
        // The order matters, as rotations do not commute: pitch times skew first, then roll on the
        // left. The second call uses product as both operand and destination, so the
        // multiplication must not overwrite entries it has yet to read.
        mat_mul_3x3_3x3(pitch, skew, product);
        mat_mul_3x3_3x3(roll, product, product);
        EXPECT_LE(max_difference(m, product), 6) << show(m) << " vs " << show(product);
    }
}

TEST(rotate_matrix_3x3, applies_the_new_rotation_before_the_old)
{
    initialise_maths_library();
    binary_angle h = 0x12345678, p = 0x0A000000, r = 0xE0000000;
    int32_t m[9], t[9], expected[9];
    get_transformation_matrix(0x30000000, 0xF0000000, 0x05000000, m);

    // Pins down the side on which the in-place routines multiply: the new rotation is the left
    // operand and the existing matrix the right one. The difference must be exactly 0, which holds
    // only if both routes make the same table lookups and the same roundings.
    get_transformation_matrix(h, p, r, t);
    mat_mul_3x3_3x3(t, m, expected);
    int32_t rotated[9] = {};
    std::copy(m, m + 9, rotated);
    rotate_matrix_3x3(rotated, h, p, r);
    EXPECT_EQ(max_difference(rotated, expected), 0);

    get_pitch_only_transformation_matrix(p, t);
    mat_mul_3x3_3x3(t, m, expected);
    // The copy is refreshed from m before the in-place call, since the previous one has already
    // changed rotated and the expected product starts from the untouched m.
    std::copy(m, m + 9, rotated);
    pitch_matrix_3x3(rotated, p);
    EXPECT_EQ(max_difference(rotated, expected), 0);

    get_skew_only_transformation_matrix(h, t);
    mat_mul_3x3_3x3(t, m, expected);
    std::copy(m, m + 9, rotated);
    skew_matrix_3x3(rotated, h);
    EXPECT_EQ(max_difference(rotated, expected), 0);
}

// Draws a direction that is not vertical. With x and y both 0 there is no heading, and a level
// right axis could not be chosen, so such a draw is repeated; this also rules out the zero vector.
// The shift by 2 keeps components within 2^29, so the length stays below 2^30.
static void random_unit_vector(std::mt19937& rng, vec3d* v)
{
    do {
        *v = {static_cast<int32_t>(rng()) >> 2, static_cast<int32_t>(rng()) >> 2,
              static_cast<int32_t>(rng()) >> 2};
    } while (v->x == 0 && v->y == 0);
    get_3d_normalised_unit_vector(v);
}

// Every builder makes a rotation: times its transpose it is the identity, and its right axis
// crossed with its forward axis is its up axis. The builders fed a normalised vector inherit
// its length, a few units short of 1.0, hence the margin of 128 units (6e-8).
TEST(matrix_builders, make_right_handed_rotations)
{
    initialise_maths_library();
    std::mt19937 rng(7777);
    // Indexed by kind for the failure messages, so the order here has to follow the cases of the
    // switch, and a new builder needs an entry, a case and a larger loop bound together.
    const char* names[] = {"transformation", "skew", "pitch", "roll", "XZ", "ZX", "XY",
                           "arbitrary", "from unit vector", "from vector"};
    for (int i = 0; i < 300; i++) {
        binary_angle a = rng(), b = rng(), c = rng();
        vec3d axis, direction;
        random_unit_vector(rng, &axis);
        random_unit_vector(rng, &direction);
        for (int kind = 0; kind < 10; kind++) {
            int32_t m[9];
            switch (kind) {
            case 0: get_transformation_matrix(a, b, c, m); break;
            case 1: get_skew_only_transformation_matrix(a, m); break;
            case 2: get_pitch_only_transformation_matrix(a, m); break;
            case 3: get_roll_only_transformation_matrix(a, m); break;
            case 4: get_XZ_matrix(a, b, m); break;
            case 5: get_ZX_matrix(a, b, m); break;
            case 6: get_XY_matrix(a, b, m); break;
            case 7: get_arbitrary_rotation_matrix(&axis, a, m); break;
            case 8: get_matrix_from_unit_vector(&direction, m); break;
            case 9: generate_matrix_from_vector(&direction, m); break;
            }
            int32_t inverse[9], product[9], identity[9];
            // The destination is the first argument here, unlike in the multiplications, where it
            // comes last.
            get_unit_inverse_rotation(inverse, m);
            mat_mul_3x3_3x3(m, inverse, product);
            mat_identity_3x3(identity);
            EXPECT_LE(max_difference(product, identity), 128) << names[kind] << ": " << show(m);

            // Right cross forward, component by component. The transpose check alone would let a
            // mirror image through: with rows (1,0,0), (0,1,0), (0,0,-1) the product with the
            // transpose is still the identity, but the cross product has z = +1 where the matrix
            // holds -1.
            int32_t up[3] = {
                q31_mul(m[1], m[5]) - q31_mul(m[2], m[4]),
                q31_mul(m[2], m[3]) - q31_mul(m[0], m[5]),
                q31_mul(m[0], m[4]) - q31_mul(m[1], m[3]),
            };
            for (int e = 0; e < 3; e++)
                EXPECT_NEAR(up[e], m[6 + e], 128) << names[kind] << ": " << show(m);
        }
    }
}

TEST(get_arbitrary_rotation_matrix, about_the_axes_is_the_single_axis_rotations)
{
    initialise_maths_library();
    // The last angle is not a multiple of 0x80000, so it falls between table steps, while the
    // others land on them.
    for (binary_angle a : {0u, 0x10000000u, 0x40000000u, 0x9ABCDEF0u}) {
        int32_t about[9], single[9];
        vec3d z = {0, 0, q31_one}, x = {q31_one, 0, 0}, y = {0, q31_one, 0};
        get_arbitrary_rotation_matrix(&z, a, about);
        get_skew_only_transformation_matrix(a, single);
        EXPECT_LE(max_difference(about, single), 2) << "z " << a << ": " << show(about);
        get_arbitrary_rotation_matrix(&x, a, about);
        // The sense of rotation differs by axis: about z the general routine agrees with skew by
        // the same angle, but about x and y it agrees with pitch and roll by the negated angle.
        // The unsigned subtraction wraps to the negative angle, 0x10000000 becoming 0xF0000000.
        get_pitch_only_transformation_matrix(0u - a, single);
        EXPECT_LE(max_difference(about, single), 2) << "x " << a << ": " << show(about);
        get_arbitrary_rotation_matrix(&y, a, about);
        get_roll_only_transformation_matrix(0u - a, single);
        EXPECT_LE(max_difference(about, single), 2) << "y " << a << ": " << show(about);
    }
}

TEST(generate_matrix_from_vector, keeps_the_vector_as_forward_and_the_right_axis_level)
{
    initialise_maths_library();
    std::mt19937 rng(8888);
    for (int i = 0; i < 200; i++) {
        vec3d v;
        random_unit_vector(rng, &v);
        int32_t m[9];
        generate_matrix_from_vector(&v, m);
        // The forward row must be the input vector bit for bit, so it cannot have passed through
        // angles and tables. A zero in m[2] means that the right axis has no vertical part.
        EXPECT_EQ(m[3], v.x);
        EXPECT_EQ(m[4], v.y);
        EXPECT_EQ(m[5], v.z);
        EXPECT_EQ(m[2], 0);
        EXPECT_GE(m[8], 0);  // up stays up

        get_matrix_from_unit_vector(&v, m);
        // Forward follows the vector to within the tables' steps.
        double cosine = (double(m[3]) * v.x + double(m[4]) * v.y + double(m[5]) * v.z) / (one * one);
        // A cosine of 0.99999 is an angle of about 0.0045 radians, or 0.26 degrees, against a
        // table step of 2 pi / 8192, about 0.00077 radians. Dividing by one twice removes the Q31
        // scale of both vectors.
        EXPECT_GT(cosine, 0.99999);
    }
}

TEST(mat_mul_brannock, undoes_mat_mul_vec3d)
{
    initialise_maths_library();
    std::mt19937 rng(9999);
    int32_t identity[9];
    mat_identity_3x3(identity);
    for (int i = 0; i < 1000; i++) {
        // Components within 2^29 make the vector shorter than 2^30, so turning it cannot push a
        // component to saturation, which the transposed multiplication could not undo.
        vec3d v = {static_cast<int32_t>(rng()) >> 2, static_cast<int32_t>(rng()) >> 2,
                   static_cast<int32_t>(rng()) >> 2};
        vec3d out, back;
        mat_mul_vec3d(identity, &v, &out);
        EXPECT_NEAR(out.x, v.x, 1);
        EXPECT_NEAR(out.y, v.y, 1);
        EXPECT_NEAR(out.z, v.z, 1);

        int32_t m[9];
        get_transformation_matrix(rng(), rng(), rng(), m);
        mat_mul_vec3d(m, &v, &out);
        mat_mul_brannock(m, &out, &back);
        EXPECT_NEAR(back.x, v.x, 8);
        EXPECT_NEAR(back.y, v.y, 8);
        EXPECT_NEAR(back.z, v.z, 8);
    }
}

TEST(convert_double_int_matrix, truncates_and_saturates)
{
    // The scale is 2147483647, so 0.5 becomes 1073741823.5 and is cut to 1073741823, toward zero
    // for either sign. It follows that -1.0 gives -0x7FFFFFFF, and int32_min appears only when a
    // value such as -3.0 is out of range. NaN has to become 0.
    const double src[9] = {1.0, -1.0, 0.5, -0.5, 0.0, 2.0, -3.0, 1e-12, NAN};
    const int32_t expected[9] = {0x7FFFFFFF, -0x7FFFFFFF, 1073741823, -1073741823, 0,
                                 0x7FFFFFFF, int32_min, 0, 0};
    int32_t out[9];
    convert_double_int_matrix(src, out);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(out[i], expected[i]) << i;

    double back[9];
    int32_t identity[9];
    mat_identity_3x3(identity);
    convert_int_double_matrix(identity, back);
    // Exactly 1.0 means that the way back divides by 2147483647 too; a divisor of 2^31 would leave
    // the diagonal just short of 1.0, and the round trip below would not return the same matrix.
    EXPECT_EQ(back[0], 1.0);
    EXPECT_EQ(back[1], 0.0);
    convert_double_int_matrix(back, out);
    EXPECT_EQ(max_difference(out, identity), 0);
}

TEST(get_double_transformation_matrix, is_roll_after_pitch_after_yaw)
{
    double h = 0.7, p = -0.3, r = 2.1;
    double m[9], roll[9], pitch[9], yaw[9], product[9], inverse[9], identity[9];
    get_double_transformation_matrix(h, p, r, m);
    get_roll_double_trans_matrix(r, roll);
    get_pitch_double_trans_matrix(p, pitch);
    get_yaw_double_trans_matrix(h, yaw);
    // Same composition as in the fixed-point test, with angles in radians, and again with product
    // as operand and destination of the second call.
    double_mat_mul_3x3_3x3(pitch, yaw, product);
    double_mat_mul_3x3_3x3(roll, product, product);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(m[i], product[i], 1e-15) << i;

    get_unit_double_inverse_rotation(inverse, m);
    double_mat_mul_3x3_3x3(m, inverse, product);
    // Scaling by 1 on the three axes serves as the identity matrix.
    get_double_scale_matrix(1.0, 1.0, 1.0, identity);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(product[i], identity[i], 1e-15) << i;

    double scale[9];
    get_double_scale_matrix(2.0, 3.0, 4.0, scale);
    EXPECT_EQ(scale[0], 2.0);
    EXPECT_EQ(scale[4], 3.0);
    EXPECT_EQ(scale[8], 4.0);
    EXPECT_EQ(scale[1], 0.0);
}

TEST(get_3d_normalised_unit_vector, scales_by_the_length_plus_one)
{
    // Components come out as in * 2^31 / (length + 1), truncated toward zero, and length + 1 is
    // returned. For (3, 4, 0) the length is 5, so the divisor is 6: 3/6 gives 0x40000000 and 4/6
    // gives 0x55555555. The added one also lets the zero vector through without a division by
    // zero. When the input is halved first, the returned value belongs to the halved vector:
    // int32_min becomes -2^30 and returns 2^30 + 1.
    struct { vec3d in; int32_t length; vec3d out; } cases[] = {
        {{3, 4, 0}, 6, {0x40000000, 0x55555555, 0}},
        {{0x7FFFFFFF, 0, 0}, 0x40000000, {0x7FFFFFFE, 0, 0}},  // halved first
        {{5, 0, 0}, 6, {1789569706, 0, 0}},
        {{0, 0, -1}, 2, {0, 0, -0x40000000}},
        {{0, 0, 0}, 1, {0, 0, 0}},
        {{int32_min, 0, 0}, 0x40000001, {-2147483646, 0, 0}},
        {{int32_min, int32_min, int32_min}, 1859775394, {-1239850261, -1239850261, -1239850261}},
    };
    for (auto c : cases) {
        vec3d v = c.in;
        EXPECT_EQ(get_3d_normalised_unit_vector(&v), c.length) << c.in.x;
        EXPECT_EQ(v.x, c.out.x) << c.in.x;
        EXPECT_EQ(v.y, c.out.y) << c.in.x;
        EXPECT_EQ(v.z, c.out.z) << c.in.x;
    }
}

TEST(add_unit_vectors, gives_the_normalised_sum_and_difference)
{
    // Two equal unit vectors add up to twice 1.0, so the sum in the second row needs the same room
    // as the opposed differences. Where the vectors cancel, the result is the zero vector and not
    // some arbitrary direction.
    struct { vec3d a, b; double sum[3], difference[3]; } cases[] = {
        {{q31_one, 0, 0}, {0, q31_one, 0}, {M_SQRT1_2, M_SQRT1_2, 0}, {M_SQRT1_2, -M_SQRT1_2, 0}},
        {{0, 0, q31_one}, {0, 0, q31_one}, {0, 0, 1}, {0, 0, 0}},
        // Opposed: the difference is twice 1.0 long and must not wrap round.
        {{q31_one, 0, 0}, {-q31_one, 0, 0}, {0, 0, 0}, {1, 0, 0}},
        {{0, -q31_one, 0}, {0, q31_one, 0}, {0, 0, 0}, {0, -1, 0}},
    };
    for (auto c : cases) {
        vec3d sum, difference;
        add_unit_vectors(&c.a, &c.b, &sum);
        subtract_unit_vectors(&c.a, &c.b, &difference);
        const int32_t* s = &sum.x;
        const int32_t* d = &difference.x;
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(s[i], c.sum[i] * one, 4) << i;
            EXPECT_NEAR(d[i], c.difference[i] * one, 4) << i;
        }
    }
    vec3d a = {int32_min, 0x7FFFFFFF, 5}, b = {1, -1, 7}, out;
    // In contrast to subtract_unit_vectors there is neither scaling nor saturation: int32_min - 1
    // becomes 0x7FFFFFFF, and 0x7FFFFFFF + 1 becomes int32_min.
    sub_vectors(&a, &b, &out);  // wraps as 32-bit words do
    EXPECT_EQ(out.x, 0x7FFFFFFF);
    EXPECT_EQ(out.y, int32_min);
    EXPECT_EQ(out.z, -2);
}

TEST(calculate_angles_between_3d_vectors, differences_headings_and_elevations)
{
    initialise_maths_library();
    // Both results are a minus b, modulo a whole turn. With a along +y (heading 0) and b along +x
    // (heading 0x40000000), dh is 0xC0000000, a quarter turn backwards. In the fourth row b points
    // 45 degrees down, so dp is 0 - (-0x20000000).
    struct { vec3d a, b; binary_angle dh, dp; } cases[] = {
        {{0, 1 << 24, 0}, {1 << 24, 0, 0}, 0xC0000000, 0},
        {{1 << 24, 0, 0}, {0, 1 << 24, 0}, 0x40000000, 0},
        {{0, 1 << 24, 1 << 24}, {0, 1 << 24, 0}, 0, 0x20000000},
        {{0, 1 << 24, 0}, {0, 1 << 24, -(1 << 24)}, 0, 0x20000000},
        {{-(1 << 20), -(1 << 20), 0}, {0, 1 << 20, 0}, 0xA0000000, 0},
    };
    for (auto c : cases) {
        binary_angle dh, dp;
        calculate_angles_between_3d_vectors(&c.a, &c.b, &dh, &dp);
        EXPECT_EQ(dh, c.dh) << std::hex << c.a.x << " " << c.a.y;
        EXPECT_EQ(dp, c.dp) << std::hex << c.a.x << " " << c.a.y;
    }
}

TEST(get_3d_perpendicular_distance_of_point_from_line, measures_only_feet_on_the_segment)
{
    initialise_maths_library();
    // This value is the answer when the foot of the perpendicular falls off the segment, so
    // callers have to tell it apart from a real distance.
    const int32_t outside = 0x7FFFFFFF;
    vec3d p = {1000000, 2000000, 50000}, q = {2000000, 2000000, 50000};
    struct { vec3d r; int32_t distance; } cases[] = {
        {{1500000, 2300000, 50000}, 300000},
        {{1400000, 2000000, 450000}, 400000},
        {{1200000, 2000000, 50000}, 0},          // on the line
        {{2000000, 2000000, 50000}, 0},          // at the far end
        {{900000, 2000100, 50000}, outside},     // behind p
        {{2100000, 2000100, 50000}, outside},    // beyond q
    };
    for (auto c : cases) {
        int32_t d = get_3d_perpendicular_distance_of_point_from_line(&p, &q, &c.r);
        if (c.distance == outside)
            EXPECT_EQ(d, outside) << c.r.x;
        else
            EXPECT_NEAR(d, c.distance, 400) << c.r.x;
    }

    // Against the distance worked out in doubles, for points well inside or outside.
    std::mt19937 rng(1212);
    for (int i = 0; i < 2000; i++) {
        auto position = [&] {
            return vec3d{static_cast<int32_t>(rng() % 0x1000000), static_cast<int32_t>(rng() % 0x1000000),
                         static_cast<int32_t>(rng() % 0x100000)};
        };
        vec3d a = position(), b = position(), r = position();
        double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        double w[3] = {double(r.x) - a.x, double(r.y) - a.y, double(r.z) - a.z};
        double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
        double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        double along = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / uu;  // 0 at a, 1 at b
        // Pythagoras: the squared distance to a, less the squared length of the part along the
        // segment. For a point almost on the line rounding can make this slightly negative, and
        // the clamp keeps the square root from returning NaN.
        double distance = std::sqrt(std::max(0.0, ww - along * along * uu));
        int32_t d = get_3d_perpendicular_distance_of_point_from_line(&a, &b, &r);
        // Feet within 1 percent of an end are not judged, because small angle errors may put them
        // on either side of it. Points very close to the line for their range are left out as
        // well. The allowed error grows with the distance from a, as the effect of an angle error
        // does.
        if (along < -0.01 || along > 1.01) {
            EXPECT_EQ(d, outside);
        } else if (along > 0.01 && along < 0.99 && distance > 0.05 * std::sqrt(ww)) {
            EXPECT_NEAR(d, distance, 0.002 * std::sqrt(ww) + 4);
        }
    }
}

TEST(get_closest_approach_point, finds_the_foot_on_the_segment)
{
    initialise_maths_library();
    vec3d p = {1000000, 2000000, 50000}, q = {2000000, 2000000, 50000};
    struct { vec3d r; vec3d foot; } cases[] = {
        {{1400000, 2300000, 50000}, {1400000, 2000000, 50000}},
        {{1750000, 1900000, 10000}, {1750000, 2000000, 50000}},
        {{2100000, 2000100, 50000}, q},                 // beyond q: q itself
        {{900000, 2000100, 50000}, q},                  // behind p: q as well
    };
    for (auto c : cases) {
        vec3d out;
        int32_t d = get_closest_approach_point(&p, &q, &c.r, &out);
        // The return value has to agree with the distance routine, including the 0x7FFFFFFF given
        // for a foot off the segment.
        EXPECT_EQ(d, get_3d_perpendicular_distance_of_point_from_line(&p, &q, &c.r));
        // The segment runs along x, so an error in how far along it the foot lies shows up in x
        // alone; y and z can be held much tighter.
        EXPECT_NEAR(out.x, c.foot.x, 1000) << c.r.x;
        EXPECT_NEAR(out.y, c.foot.y, 2) << c.r.x;
        EXPECT_NEAR(out.z, c.foot.z, 2) << c.r.x;
    }
    vec3d same = p, out;  // a segment of no length
    get_closest_approach_point(&p, &same, &q, &out);
    EXPECT_EQ(out.x, p.x);
}

TEST(get_intercept_point, leads_a_moving_target)
{
    initialise_maths_library();
    vec3d s = {4000000, 4000000, 100000};
    vec3d t = {5000000, 4500000, 200000};
    vec3d east = {q31_one, 0, 0}, none = {0, 0, 0};
    vec3d out;

    // A stationary target is its own aim point.
    for (int32_t n : {0, 5, -1}) {
        // The speed of the target is 0 here; below, the speed is 700 but the direction is the zero
        // vector. Either way the target does not move, whatever n selects. The return value is the
        // height of the aim point.
        EXPECT_EQ(get_intercept_point(&s, 3000, &t, &east, 0, n, &out), t.z);
        EXPECT_EQ(out.x, t.x);
        EXPECT_EQ(out.y, t.y);
        get_intercept_point(&s, 3000, &t, &none, 700, n, &out);
        EXPECT_EQ(out.x, t.x);
    }

    // The closed form: projectile and target arrive together.
    int32_t a = 3000, b = 1000;
    int32_t z = get_intercept_point(&s, a, &t, &east, b, -1, &out);
    EXPECT_EQ(z, out.z);
    // Time of flight is distance over speed for both bodies, and an intercept means that the two
    // times are equal. Since the target moves along x only, the aim point must lie further east
    // with y unchanged.
    double flight = std::hypot(double(out.x) - s.x, double(out.y) - s.y, double(out.z) - s.z) / a;
    double run = std::hypot(double(out.x) - t.x, double(out.y) - t.y, double(out.z) - t.z) / b;
    EXPECT_NEAR(flight, run, 1e-3 * flight);
    EXPECT_GT(out.x, t.x);
    EXPECT_EQ(out.y, t.y);

    // The iteration converges on the same point.
    vec3d iterated;
    // Both speeds are negated, yet the same point is expected, so a sign common to the two must
    // not matter. The positive n asks for that many iterations in place of the closed form.
    get_intercept_point(&s, -a, &t, &east, -b, 30, &iterated);
    EXPECT_NEAR(iterated.x, out.x, 4);
    EXPECT_NEAR(iterated.y, out.y, 1);
}

TEST(get_intercept_point, falls_back_to_the_target_without_a_solution)
{
    initialise_maths_library();
    vec3d s = {1000000, 1000000, 100000};
    vec3d t = {2000000, 1000000, 100000};
    vec3d east = {q31_one, 0, 0}, out;
    // In the third row the range is 1,000,000 at speed 1, so the target would travel about
    // 1,000,000 * 2^31 units before impact, far beyond an int32.
    struct { int32_t a, b, n; } cases[] = {
        {1000, 2000, -1},          // faster than the projectile, running away
        {0, 500, 4},               // a projectile that does not move
        {1, 0x7FFFFFFF, 3},        // the target's travel does not fit 32 bits
        {0, 0, -1},                // nothing moves at all
    };
    for (auto c : cases) {
        get_intercept_point(&s, c.a, &t, &east, c.b, c.n, &out);
        EXPECT_EQ(out.x, t.x) << c.a << " " << c.b << " " << c.n;
        EXPECT_EQ(out.y, t.y);
        EXPECT_EQ(out.z, t.z);
    }

    // A closed-form aim point off the map is held at its edge, and below the ceiling.
    vec3d edge = {0x0FFFFF00, 1000000, 25500000}, from = {0x0FFFFF00 - 1000000, 1000000, 25500000};
    vec3d climbing_east = {0x5A827999, 0, 0x5A827999};
    get_intercept_point(&from, 1000, &edge, &climbing_east, 500, -1, &out);
    EXPECT_EQ(out.x, 0x0FFFFFFF);
    EXPECT_EQ(out.z, 25600000);
}

// Compares signs too, although q and -q stand for the same rotation, so the expected values also
// fix which of the two is returned.
static void expect_quaternion(const quaternion& q, double x, double y, double z, double w)
{
    EXPECT_NEAR(q.x, x, 1e-8);
    EXPECT_NEAR(q.y, y, 1e-8);
    EXPECT_NEAR(q.z, z, 1e-8);
    EXPECT_NEAR(q.w, w, 1e-8);
}

TEST(matrix_to_quarternion, inverts_quarternion_to_matrix)
{
    initialise_maths_library();
    const int32_t cycle[9] = {0, q31_one, 0, 0, 0, q31_one, q31_one, 0, 0};  // trace 0
    quaternion q;
    matrix_to_quarternion(cycle, &q);
    expect_quaternion(q, 0.5, 0.5, 0.5, 0.5);
    int32_t m[9];
    quarternion_to_matrix(&q, m);
    EXPECT_LE(max_difference(m, cycle), 1) << show(m);

    std::mt19937 rng(1313);
    // Count how many random rotations fall on either side of the trace test, so that the checks
    // after the loop fail if the sample stops exercising one of them.
    int positive_trace = 0, other = 0;
    for (int i = 0; i < 2000; i++) {
        int32_t rotation[9];
        get_transformation_matrix(rng(), rng(), rng(), rotation);
        (int64_t{rotation[0]} + rotation[4] + rotation[8] > 0 ? positive_trace : other)++;
        matrix_to_quarternion(rotation, &q);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-8);
        quarternion_to_matrix(&q, m);
        // A Q31 rotation is a few units from orthonormal; the quaternion holds only the
        // rotation, so the rebuilt matrix moves by that much besides its truncation.
        EXPECT_LE(max_difference(m, rotation), 12) << show(rotation) << " vs " << show(m);
    }
    EXPECT_GT(positive_trace, 100);
    EXPECT_GT(other, 100);

    // Half turns have no positive trace; each picks its own largest diagonal.
    for (binary_angle h : {0x80000000u, 0u}) {
        for (binary_angle r : {0x80000000u, 0u}) {
            int32_t half_turn[9];
            get_transformation_matrix(h, 0, r, half_turn);
            // Both angles zero is the identity, with a positive trace. The other three are half
            // turns about z, y and x, with diagonals such as (-1, -1, 1) and trace -1. There w is
            // 0, so the components cannot be found by dividing by it.
            if (h == 0 && r == 0)
                continue;
            matrix_to_quarternion(half_turn, &q);
            quarternion_to_matrix(&q, m);
            EXPECT_LE(max_difference(m, half_turn), 12) << show(half_turn) << " vs " << show(m);
        }
    }
}

TEST(InterpolateQuaternions, blends_linearly_along_the_shorter_way)
{
    // The second quaternion is negated when the dot product is negative. In the last row the dot
    // product is -0.5, so q2 becomes (0.5, -0.5, 0.5, 0.5) and the midpoint is (0.5, 0, 0.5, 0.5).
    // The blend is not normalised: (0.25, 0, 0, 0.75) is shorter than 1.
    struct { quaternion q1, q2; double f; quaternion out; } cases[] = {
        {{0, 0, 0, 1}, {1, 0, 0, 0}, 0.0, {0, 0, 0, 1}},
        {{0, 0, 0, 1}, {1, 0, 0, 0}, 1.0, {1, 0, 0, 0}},
        {{0, 0, 0, 1}, {1, 0, 0, 0}, 0.25, {0.25, 0, 0, 0.75}},
        {{0, 0, 0, 1}, {0, 0, 0, -1}, 0.5, {0, 0, 0, 1}},          // -q2 is the same rotation
        {{0.5, 0.5, 0.5, 0.5}, {-0.5, 0.5, -0.5, -0.5}, 0.5, {0.5, 0, 0.5, 0.5}},
    };
    for (auto c : cases) {
        quaternion out;
        InterpolateQuaternions(&c.q1, &c.q2, c.f, &out);
        expect_quaternion(out, c.out.x, c.out.y, c.out.z, c.out.w);
    }
}
