// library/maths/matrix.cpp
#include "library/maths/matrix.h"

#include <cmath>
#include <cstring>

namespace skarn {

// 1 / 2147483647, so that a Q31 1.0 reads as exactly 1.0 and a quaternion of a whole
// rotation comes back to the same Q31 elements.
static constexpr double q31_unit_to_double = 4.656612875245797e-10;

// Q(a b + c d) with one rounding.
static int32_t q31_sum2(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // A single product of two -0x80000000 values is 2^62, so two of them already overflow a signed
    // 64-bit sum; the wide products hold it, and q31_round saturates the result.
    return q31_round(q31_product(a, b) + q31_product(c, d));
}

// a_step picks how the matrix is read: 1 walks along a row, 3 walks down a column, which is how
// mat_mul_brannock multiplies by the transpose without building it. The three products are summed
// before the one rounding.
static int32_t q31_dot3(const int32_t* a, int a_step, const int32_t* b)
{
    return q31_round(q31_product(a[0], b[0]) + q31_product(a[a_step], b[1]) +
                     q31_product(a[2 * a_step], b[2]));
}

int32_t truncate_to_int32(double v)
{
    // A NaN is the only value unequal to itself. It would fail both range tests below and reach
    // the cast, which is undefined for it.
    if (v != v)
        return 0;
    if (v >= 2147483648.0)
        return 0x7FFFFFFF;
    // The bound is one below the int32 minimum because truncation goes toward zero: -2147483648.5
    // still becomes -2147483648 and needs no clamping.
    if (v <= -2147483649.0)
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(v);
}

static void set_rows(int32_t out[9], int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                     int32_t f, int32_t g, int32_t h, int32_t i)
{
    out[0] = a, out[1] = b, out[2] = c;
    out[3] = d, out[4] = e, out[5] = f;
    out[6] = g, out[7] = h, out[8] = i;
}

static void set_double_rows(double out[9], double a, double b, double c, double d, double e,
                            double f, double g, double h, double i)
{
    out[0] = a, out[1] = b, out[2] = c;
    out[3] = d, out[4] = e, out[5] = f;
    out[6] = g, out[7] = h, out[8] = i;
}

// The closed form of roll matrix times pitch matrix times heading matrix, as the three single-axis
// builders below make them. Row 1, the forward axis, comes out as (sin h cos p, cos h cos p, sin
// p), so heading 0 looks along +y, heading grows toward +x and a positive pitch raises the nose
// toward +z.
void get_transformation_matrix(binary_angle heading, binary_angle pitch, binary_angle roll,
                               int32_t out[9])
{
    int32_t sh = table_sine(heading), ch = table_cosine(heading);
    int32_t sp = table_sine(pitch), cp = table_cosine(pitch);
    int32_t sr = table_sine(roll), cr = table_cosine(roll);
    int32_t m = q31_mul(sr, sp);
    int32_t n = q31_mul(sp, -cr);
    set_rows(out,
             q31_sum2(ch, cr, sh, m), q31_sum2(-sh, cr, ch, m), q31_mul(-sr, cp),
             q31_mul(sh, cp), q31_mul(ch, cp), sp,
             q31_sum2(ch, sr, sh, n), q31_sum2(-sh, sr, ch, n), q31_mul(cr, cp));
}

void get_skew_only_transformation_matrix(binary_angle heading, int32_t out[9])
{
    int32_t s = table_sine(heading), c = table_cosine(heading);
    set_rows(out, c, -s, 0, s, c, 0, 0, 0, q31_one);
}

void get_pitch_only_transformation_matrix(binary_angle pitch, int32_t out[9])
{
    int32_t s = table_sine(pitch), c = table_cosine(pitch);
    set_rows(out, q31_one, 0, 0, 0, c, s, 0, -s, c);
}

void get_roll_only_transformation_matrix(binary_angle roll, int32_t out[9])
{
    int32_t s = table_sine(roll), c = table_cosine(roll);
    set_rows(out, c, 0, -s, 0, q31_one, 0, s, 0, c);
}

// Equals the skew matrix of b times the pitch matrix of a, so a vector is turned about x by a
// first and then about z by b.
void get_XZ_matrix(binary_angle a, binary_angle b, int32_t out[9])
{
    int32_t sa = table_sine(a), ca = table_cosine(a);
    int32_t sb = table_sine(b), cb = table_cosine(b);
    set_rows(out,
             cb, q31_neg(q31_mul(ca, sb)), q31_neg(q31_mul(sb, sa)),
             sb, q31_mul(ca, cb), q31_mul(sa, cb),
             0, -sa, ca);
}

// Equals the pitch matrix of b times the skew matrix of a, the reverse order of get_XZ_matrix; it
// is the full transformation with heading a, pitch b and no roll.
void get_ZX_matrix(binary_angle a, binary_angle b, int32_t out[9])
{
    int32_t sa = table_sine(a), ca = table_cosine(a);
    int32_t sb = table_sine(b), cb = table_cosine(b);
    set_rows(out,
             ca, -sa, 0,
             q31_mul(sa, cb), q31_mul(cb, ca), sb,
             q31_neg(q31_mul(sa, sb)), q31_neg(q31_mul(ca, sb)), cb);
}

// A turn about x by a, then about y by b. The y turn has the opposite sign to
// get_roll_only_transformation_matrix: b here acts as a roll of -b.
void get_XY_matrix(binary_angle a, binary_angle b, int32_t out[9])
{
    int32_t sa = table_sine(a), ca = table_cosine(a);
    int32_t sb = table_sine(b), cb = table_cosine(b);
    set_rows(out,
             cb, q31_neg(q31_mul(sb, sa)), q31_mul(sb, ca),
             0, ca, sa,
             -sb, q31_neg(q31_mul(sa, cb)), q31_mul(ca, cb));
}

void mat_identity_3x3(int32_t out[9])
{
    set_rows(out, q31_one, 0, 0, 0, q31_one, 0, 0, 0, q31_one);
}

// Undoes the forward row of get_transformation_matrix: x over y gives the heading and z is the
// sine of the pitch, so v must have unit length. Roll is fixed at 0, which keeps the right axis
// level.
void get_matrix_from_unit_vector(const vec3d* v, int32_t out[9])
{
    binary_angle heading = iarctan360f(v->x, v->y);
    binary_angle pitch = table_arcsin(v->z);
    get_transformation_matrix(heading, pitch, 0, out);
}

// a - b of two Q31 values, saturating.
static int32_t q31_difference(int32_t a, int32_t b)
{
    return q31_saturate(q31_wide{a} - b);
}

// Builds the axes by cross products instead of angles: right is forward x world up, which reduces
// to (y, -x, 0), and up is right x forward. Forward (0, 1, 0) gives right (1, 0, 0) and up (0, 0,
// 1). v goes into row 1 as it stands, so it must already be a unit vector, and it must not be
// vertical, since right and up would then be zero.
void generate_matrix_from_vector(const vec3d* v, int32_t out[9])
{
    vec3d forward = *v;
    vec3d right = {forward.y, q31_neg(forward.x), 0};
    get_3d_normalised_unit_vector(&right);
    vec3d up = {
        q31_difference(q31_mul(right.y, forward.z), q31_mul(right.z, forward.y)),
        q31_difference(q31_mul(right.z, forward.x), q31_mul(right.x, forward.z)),
        q31_difference(q31_mul(right.x, forward.y), q31_mul(right.y, forward.x)),
    };
    get_3d_normalised_unit_vector(&up);
    set_rows(out, right.x, right.y, right.z, forward.x, forward.y, forward.z, up.x, up.y, up.z);
}

// The axis-angle formula: c + (1 - c) times the squared component on the diagonal, and (1 - c)
// times the component product plus or minus the third component times s elsewhere. The axis must
// have unit length. About +z this matches the skew matrix of a; about +x and +y it matches the
// pitch and roll matrices of -a.
void get_arbitrary_rotation_matrix(const vec3d* axis, binary_angle a, int32_t out[9])
{
    int32_t x = axis->x, y = axis->y, z = axis->z;
    int32_t c = table_cosine(a), s = table_sine(a);
    int32_t xx = q31_mul(x, x), yy = q31_mul(y, y), zz = q31_mul(z, z);
    int32_t xy = q31_mul(x, y), xz = q31_mul(x, z), yz = q31_mul(y, z);
    auto diagonal = [c](int32_t square) {
        return q31_saturate(square + q31_round((q31_wide{q31_one} - square) * c));
    };
    // p - Q(p c) + Q(axis s) when sign is +1, - Q(axis s) when it is -1.
    auto off_diagonal = [c, s](int32_t p, int32_t component, int sign) {
        q31_wide twist = q31_mul(component, s);
        return q31_saturate(q31_wide{p} - q31_mul(p, c) + sign * twist);
    };
    set_rows(out,
             diagonal(xx), off_diagonal(xy, z, -1), off_diagonal(xz, y, +1),
             off_diagonal(xy, z, +1), diagonal(yy), off_diagonal(yz, x, -1),
             off_diagonal(xz, y, -1), off_diagonal(yz, x, +1), diagonal(zz));
}

// With an orientation matrix this takes a world vector to its components along the right, forward
// and up axes, as each row is dotted with v.
void mat_mul_vec3d(const int32_t m[9], const vec3d* v, vec3d* out)
{
    const int32_t in[3] = {v->x, v->y, v->z};
    vec3d r = {q31_dot3(m, 1, in), q31_dot3(m + 3, 1, in), q31_dot3(m + 6, 1, in)};
    *out = r;
}

void mat_mul_3x3_3x1(const int32_t m[9], const vec3d* v, vec3d* out)
{
    mat_mul_vec3d(m, v, out);
}

// The way back from mat_mul_vec3d for a rotation: own-axis components become a world vector. An
// input of (0, 1.0, 0) returns the forward row, to within a unit of rounding.
void mat_mul_brannock(const int32_t m[9], const vec3d* v, vec3d* out)
{
    const int32_t in[3] = {v->x, v->y, v->z};
    vec3d r = {q31_dot3(m, 3, in), q31_dot3(m + 1, 3, in), q31_dot3(m + 2, 3, in)};
    *out = r;
}

void mat_mul_3x3_3x3(const int32_t a[9], const int32_t b[9], int32_t out[9])
{
    // Results gather in a local array because out may be a or b, and each input element is needed
    // for three outputs.
    int32_t r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            const int32_t column[3] = {b[j], b[3 + j], b[6 + j]};
            r[3 * i + j] = q31_dot3(a + 3 * i, 1, column);
        }
    std::memcpy(out, r, sizeof r);
}

// The new turn multiplies from the left, so it mixes the rows of m: the object turns about its own
// axes, not the world's. Swapping the operands would turn it about the world axes.
void rotate_matrix_3x3(int32_t m[9], binary_angle heading, binary_angle pitch, binary_angle roll)
{
    int32_t t[9];
    get_transformation_matrix(heading, pitch, roll, t);
    mat_mul_3x3_3x3(t, m, m);
}

void pitch_matrix_3x3(int32_t m[9], binary_angle pitch)
{
    int32_t t[9];
    get_pitch_only_transformation_matrix(pitch, t);
    mat_mul_3x3_3x3(t, m, m);
}

void skew_matrix_3x3(int32_t m[9], binary_angle heading)
{
    int32_t t[9];
    get_skew_only_transformation_matrix(heading, t);
    mat_mul_3x3_3x3(t, m, m);
}

template <typename T>
static void transpose(T dst[9], const T src[9])
{
    T r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[3 * i + j] = src[3 * j + i];
    std::memcpy(dst, r, sizeof r);
}

// The transpose is the inverse only for a pure rotation; a matrix with scale in it would not be
// undone.
void get_unit_inverse_rotation(int32_t dst[9], const int32_t src[9])
{
    transpose(dst, src);
}

void convert_double_int_matrix(const double src[9], int32_t out[9])
{
    // The scale is 2^31 - 1, so 1.0 becomes 0x7FFFFFFF and -1.0 becomes -0x7FFFFFFF. Elements that
    // drift slightly past 1.0 saturate instead of wrapping to the opposite sign.
    for (int i = 0; i < 9; i++)
        out[i] = truncate_to_int32(src[i] * 2147483647.0);
}

void convert_int_double_matrix(const int32_t src[9], double out[9])
{
    for (int i = 0; i < 9; i++)
        out[i] = src[i] * q31_unit_to_double;
}

void double_mat_mul_3x3_3x3(const double a[9], const double b[9], double out[9])
{
    double r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(out, r, sizeof r);
}

void get_roll_double_trans_matrix(double roll, double out[9])
{
    double s = std::sin(roll), c = std::cos(roll);
    set_double_rows(out, c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);
}

void get_pitch_double_trans_matrix(double pitch, double out[9])
{
    double s = std::sin(pitch), c = std::cos(pitch);
    set_double_rows(out, 1.0, 0.0, 0.0, 0.0, c, s, 0.0, -s, c);
}

void get_yaw_double_trans_matrix(double heading, double out[9])
{
    double s = std::sin(heading), c = std::cos(heading);
    set_double_rows(out, c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0);
}

// The same roll, pitch, heading product and signs as get_transformation_matrix, so the two forms
// can be converted into each other.
void get_double_transformation_matrix(double heading, double pitch, double roll, double out[9])
{
    double sh = std::sin(heading), ch = std::cos(heading);
    double sp = std::sin(pitch), cp = std::cos(pitch);
    double sr = std::sin(roll), cr = std::cos(roll);
    double m = sr * sp;
    double n = sp * -cr;
    set_double_rows(out,
                    ch * cr + sh * m, -sh * cr + ch * m, -sr * cp,
                    sh * cp, ch * cp, sp,
                    ch * sr + sh * n, -sh * sr + ch * n, cr * cp);
}

void get_unit_double_inverse_rotation(double dst[9], const double src[9])
{
    transpose(dst, src);
}

void get_double_scale_matrix(double sx, double sy, double sz, double out[9])
{
    set_double_rows(out, sx, 0.0, 0.0, 0.0, sy, 0.0, 0.0, 0.0, sz);
}

void print_matrix(const int32_t[9])
{
}

void print_double_matrix(const double[9])
{
}

// Halves all three components (toward zero) when any lies beyond +-limit.
template <typename T>
static void halve_beyond(T (&c)[3], T limit)
{
    bool large = false;
    for (T component : c)
        large |= component > limit || component < -limit;
    if (large)
        for (T& component : c)
            component /= 2;
}

// Scales v to Q31 unit length in place. The returned length is that of the halved vector when a
// component was beyond 0x3FFFFFFF. A zero vector stays zero and returns its range plus one.
int32_t get_3d_normalised_unit_vector(vec3d* v)
{
    int32_t c[3] = {v->x, v->y, v->z};
    // After this no component exceeds 2^30, so the length is at most about 1.732 * 2^30 =
    // 1859775393 and still fits an int32 with the extra unit.
    halve_beyond(c, 0x3FFFFFFF);

    // The extra unit keeps the divisor above zero for a zero vector. It also leaves results a
    // little short of 1.0: a range of 1000 divides by 1001, so a vector of 1000 along one axis
    // comes out at about 0.999.
    int32_t length = get_3d_range(c[0], c[1], c[2]) + 1;
    for (int32_t& component : c) {
        int64_t magnitude = component < 0 ? -int64_t{component} : component;
        // A component as large as the divisor would give a quotient of 2^31 or more, one past the
        // int32 range, so it is pinned to plus or minus 0x7FFFFFFF instead.
        if (magnitude < length)
            component = static_cast<int32_t>((int64_t{component} << 31) / length);
        else
            component = component > 0 ? 0x7FFFFFFF : -0x7FFFFFFF;
    }
    *v = {c[0], c[1], c[2]};
    return length;
}

static int32_t wrapping_difference(int32_t a, int32_t b)
{
    // Unsigned subtraction wraps by definition, where a signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void sub_vectors(const vec3d* a, const vec3d* b, vec3d* out)
{
    *out = {wrapping_difference(a->x, b->x), wrapping_difference(a->y, b->y),
            wrapping_difference(a->z, b->z)};
}

void add_unit_vectors(const vec3d* a, const vec3d* b, vec3d* out)
{
    *out = {a->x / 2 + b->x / 2, a->y / 2 + b->y / 2, a->z / 2 + b->z / 2};
    // Each input was halved before adding, since two equal unit vectors sum to 2.0, beyond Q31.
    // Normalising restores the length, leaving the direction midway between the two. Exactly
    // opposed inputs give zero.
    get_3d_normalised_unit_vector(out);
}

void subtract_unit_vectors(const vec3d* a, const vec3d* b, vec3d* out)
{
    // Opposed unit vectors differ by up to twice 1.0; halving keeps such a difference in
    // range without turning it, and normalising removes the scale.
    int64_t d[3] = {int64_t{a->x} - b->x, int64_t{a->y} - b->y, int64_t{a->z} - b->z};
    // One halving is enough: the widest int32 difference is 4294967295, and half of that truncates
    // to 0x7FFFFFFF, so the casts below fit.
    halve_beyond(d, int64_t{0x7FFFFFFF});
    *out = {static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2])};
    get_3d_normalised_unit_vector(out);
}

static void heading_and_elevation(const vec3d* v, binary_angle* heading, binary_angle* elevation)
{
    // Only the upper 16 bits of each component take part, so this suits unit vectors; a short
    // offset would lose nearly all its direction. 0x40000000 becomes 0x4000.
    int32_t x = v->x >> 16, y = v->y >> 16, z = v->z >> 16;
    *heading = iarctan360f(x, y);
    *elevation = iarctan360f(z, get_approx_2d_range(x, y));
}

void calculate_angles_between_3d_vectors(const vec3d* a, const vec3d* b, binary_angle* dh,
                                         binary_angle* dp)
{
    // Each vector is reduced to heading and elevation separately, and the results are a minus b. A
    // positive heading difference means that a lies further from +y toward +x than b.
    binary_angle ha, ea, hb, eb;
    heading_and_elevation(a, &ha, &ea);
    heading_and_elevation(b, &hb, &eb);
    *dh = ha - hb;
    *dp = ea - eb;
}

// Treats p..r as the long side of a right triangle: the cosine between p..q and p..r gives the
// foot's position, and length times sine gives the distance. With p at 0, q at (1000, 0, 0) and r
// at (600, 800, 0), the foot lies near 600 and the result is about 800.
int32_t get_3d_perpendicular_distance_of_point_from_line(const vec3d* p, const vec3d* q,
                                                         const vec3d* r)
{
    vec3d u, w;
    sub_vectors(q, p, &u);
    int32_t a = get_3d_normalised_unit_vector(&u);
    sub_vectors(r, p, &w);
    int32_t b = get_3d_normalised_unit_vector(&w);
    const int32_t uc[3] = {u.x, u.y, u.z};
    const int32_t wc[3] = {w.x, w.y, w.z};
    int32_t cosine = q31_dot3(uc, 1, wc);
    // A negative cosine puts the foot before p, and b times the cosine greater than a puts it past
    // q. A plain length times a Q31 fraction is again a plain length.
    if (cosine < 0 || a < q31_mul(b, cosine))
        return 0x7FFFFFFF;
    return q31_mul(b, table_sine(table_arccos(cosine)));
}

int32_t get_closest_approach_point(const vec3d* p, const vec3d* q, const vec3d* r, vec3d* out)
{
    int32_t d = get_3d_perpendicular_distance_of_point_from_line(p, q, r);
    // No foot on the segment gives q in both cases, even when r lies behind p; callers can tell by
    // the returned 0x7FFFFFFF.
    if (d == 0x7FFFFFFF) {
        *out = *q;
        return d;
    }
    // Only the lengths of these differences are used, so their direction does not matter.
    vec3d pq, pr;
    sub_vectors(p, q, &pq);
    sub_vectors(p, r, &pr);
    int64_t a = get_3d_range(pq.x, pq.y, pq.z);
    int64_t b = get_3d_range(pr.x, pr.y, pr.z);
    // The distance carries the normalising length's extra unit, so it may exceed b by one.
    int64_t leg_squared = b * b - int64_t{d} * d;
    if (leg_squared < 0)
        leg_squared = 0;
    // The leg from p to the foot is sqrt(b^2 - d^2); isqrt64 takes the 64-bit square as its low
    // and high words.
    uint64_t n = static_cast<uint64_t>(leg_squared);
    int64_t c = isqrt64(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32));
    // Besides catching a foot at or past q, this keeps the division below away from zero and k
    // below 2^31.
    if (a == 0 || c >= a) {
        *out = *q;
        return d;
    }
    // With c = 600 and a = 1000, k is 0.6 in Q31, and a coordinate running from 0 to 1000 gets
    // 600.
    int64_t k = (c << 31) / a;  // how far along p..q the foot lies, Q31
    auto along = [k](int32_t from, int32_t to) {
        q31_wide step = q31_round(q31_wide{int64_t{to} - from} * k);
        return q31_saturate(from + step);
    };
    *out = {along(p->x, q->x), along(p->y, q->y), along(p->z, q->z)};
    return d;
}

// A closed-form aim coordinate, truncated toward zero and held inside the map.
static int32_t clamp_to_map(double v, int32_t low, int32_t high)
{
    // Written as a negated comparison so that a NaN also lands on the low bound and never reaches
    // the cast.
    if (!(v >= low))
        return low;
    if (v > high)
        return high;
    return static_cast<int32_t>(v);
}

// Fixed-point refinement: the range to the current aim gives the flight time, and the target's
// travel in that time gives the next aim. n = 0 leaves the target's present position, which is
// also the answer when the travel cannot be represented.
static void iterate_intercept(const vec3d* s, int32_t a, const vec3d* t, const vec3d* v,
                              int32_t b, int32_t n, vec3d* out)
{
    // The speeds are used as magnitudes; negating in unsigned arithmetic also handles -0x80000000,
    // which has no int32 opposite.
    uint64_t speed = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    uint64_t target_speed = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    vec3d aim = *t;
    for (int32_t i = 0; i < n; i++) {
        vec3d d;
        sub_vectors(&aim, s, &d);
        uint64_t product = static_cast<uint64_t>(get_3d_range(d.x, d.y, d.z)) * target_speed;
        // The travel of the target must fit 32 bits (this also refuses a speed of 0).
        if ((product >> 32) >= speed) {
            *out = *t;
            return;
        }
        // Multiplying before dividing keeps the precision: range 1000, target speed 50 and
        // projectile speed 200 give a travel of 50000 / 200 = 250.
        uint32_t travel = static_cast<uint32_t>(product / speed);
        // The lead is laid off from the target's present position each round, not from the
        // previous aim, so rounds refine the travel and do not add up.
        auto lead = [travel](int32_t from, int32_t direction) {
            return q31_saturate(q31_wide{from} + q31_round(q31_wide{direction} * travel));
        };
        aim = {lead(t->x, v->x), lead(t->y, v->y), lead(t->z, v->z)};
    }
    *out = aim;
}

// Solves |d + w k| = a k for the flight time k, with d the offset from shooter to target and w the
// target's velocity. Squaring gives qa k^2 + qb k + qc = 0. Where there is no solution, the aim
// stays on the target's present position.
static void solve_intercept(const vec3d* s, int32_t a, const vec3d* t, const vec3d* v, int32_t b,
                            vec3d* out)
{
    double w[3] = {double(q31_mul(v->x, b)), double(q31_mul(v->y, b)), double(q31_mul(v->z, b))};
    double d[3] = {double(t->x) - s->x, double(t->y) - s->y, double(t->z) - s->z};
    double qb = 2.0 * (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]);
    double qa = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - double(a) * a;
    double qc = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    *out = *t;
    // A negative discriminant means that the projectile can never meet the target; returning here
    // also keeps the square root real.
    if (qb * qb < 4.0 * qa * qc)
        return;
    // For a projectile faster than the target qa is negative and this root is the positive one;
    // for a slower one it is the earlier of the two. With d = 1000, w = 60 directly away and a =
    // 100, k = (-120000 - 200000) / -12800 = 25. Equal speeds make qa zero and leave a linear
    // equation.
    double k;
    if (qa != 0.0)
        k = (-qb - std::sqrt(qb * qb - 4.0 * qa * qc)) / (2.0 * qa);
    else if (qb != 0.0)
        k = -qc / qb;
    else
        return;
    // A negative time would place the meeting in the past.
    if (k < 0.0)
        return;
    *out = {clamp_to_map(t->x + w[0] * k, 0, 0x0FFFFFFF), clamp_to_map(t->y + w[1] * k, 0, 0x0FFFFFFF),
            clamp_to_map(t->z + w[2] * k, 0, 25600000)};
}

int32_t get_intercept_point(const vec3d* s, int32_t a, const vec3d* t, const vec3d* v, int32_t b,
                            int32_t n, vec3d* out)
{
    // The local aim lets out be the same object as s, t or v. Only the closed form is held inside
    // the map; the refined aim is merely saturated to int32.
    vec3d aim;
    if (n >= 0)
        iterate_intercept(s, a, t, v, b, n, &aim);
    else
        solve_intercept(s, a, t, v, b, &aim);
    *out = aim;
    return aim.z;
}

// The matrix holds the axes as rows, the transpose of the usual column form, hence the order of
// the differences such as m[1][2] - m[2][1]. quarternion_to_matrix transposes to match, so both
// must change together.
void matrix_to_quarternion(const int32_t matrix[9], quaternion* q)
{
    double m[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = matrix[3 * i + j] * q31_unit_to_double;

    double trace = m[0][0] + m[1][1] + m[2][2];
    // The trace is 4w^2 - 1 for a rotation, so a positive one means w is above 0.5 and dividing by
    // s is well conditioned. The identity has trace 3, giving s = 2 and w = 1.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0);
        double k = 0.5 / s;
        *q = {k * (m[1][2] - m[2][1]), k * (m[2][0] - m[0][2]), k * (m[0][1] - m[1][0]), 0.5 * s};
        return;
    }

    // Here w may be near zero, so the largest diagonal element selects the largest of x, y and z
    // to divide by. A half turn about z has diagonal -1, -1, 1: i is 2, sum is 4, z is 1 and w is
    // 0.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    // j and k follow i cyclically (x, y, z, x), which keeps the sign of w right for each choice of
    // i.
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    // A matrix that is not quite a rotation could make the sum a hair negative.
    double sum = m[i][i] - (m[j][j] + m[k][k]) + 1.0;
    double s = std::sqrt(sum > 0.0 ? sum : 0.0);
    double v[3];
    v[i] = 0.5 * s;
    if (s != 0.0)
        s = 0.5 / s;
    double w = s * (m[j][k] - m[k][j]);
    v[j] = s * (m[i][j] + m[j][i]);
    v[k] = s * (m[i][k] + m[k][i]);
    *q = {v[0], v[1], v[2], w};
}

// Expects a unit quaternion, as nothing here divides by its length.
void quarternion_to_matrix(const quaternion* q, int32_t m[9])
{
    double xx = 2.0 * q->x * q->x, yy = 2.0 * q->y * q->y, zz = 2.0 * q->z * q->z;
    double xy = 2.0 * q->x * q->y, xz = 2.0 * q->x * q->z, yz = 2.0 * q->y * q->z;
    double wx = 2.0 * q->w * q->x, wy = 2.0 * q->w * q->y, wz = 2.0 * q->w * q->z;
    const double r[9] = {
        1.0 - (yy + zz), xy - wz, xz + wy,
        xy + wz, 1.0 - (xx + zz), yz - wx,
        xz - wy, yz + wx, 1.0 - (xx + yy),
    };
    int32_t rotation[9];
    convert_double_int_matrix(r, rotation);
    // r is in the usual column form; transposing puts the right, forward and up axes into rows.
    transpose(m, rotation);
}

void InterpolateQuaternions(const quaternion* q1, const quaternion* q2, double f, quaternion* out)
{
    double dot = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
    // q and -q are the same rotation, so a negative dot product flips q2 and the blend takes the
    // shorter way round.
    double sign = dot < 0.0 ? -1.0 : 1.0;
    // A straight linear blend, not renormalised: between two unit quaternions a quarter turn
    // apart, the midpoint has length of about 0.924.
    double g = 1.0 - f;
    *out = {g * q1->x + f * sign * q2->x, g * q1->y + f * sign * q2->y, g * q1->z + f * sign * q2->z,
            g * q1->w + f * sign * q2->w};
}

} // namespace skarn
