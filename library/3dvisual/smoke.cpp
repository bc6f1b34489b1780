// library/3dvisual/smoke.cpp
#include "library/3dvisual/smoke.h"

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"

namespace skarn {

// Runs the world's smoke: emitters in one ring buffer make puffs in a second one. An owner creates
// an emitter, and moves it if it is moving fire or steam. Each update_smoke call ages the
// emitters, turns elapsed time or distance travelled into whole puffs, then ages and drifts the
// puffs. Fireball explosions write their puffs straight into the same ring. In both buffers a type
// of 0 marks a free slot, and a creation overwrites the slot at the ring pointer even if it is
// still alive. Emptying the buffers must come before the chimneys are added, since it clears those
// too.
static const char source[] = "\\library\\3dvisual\\smoke";

int32_t smoke_index = -1;
int32_t steam_index = -1;
int32_t explode_index = -1;

// Static storage starts zeroed and puff_free is 0, so the ring is empty even before the first
// initialise_smoke.
smoke_record smoke_buffer[smoke_buffer_size];
int32_t next_smoke;
// Creation steps past slots that hold chimneys, so long-lived chimneys are not overwritten by the
// constant flow of short-lived emitters while another slot remains.
smoke_emitter_record smoke_emit_buffer[smoke_emitter_buffer_size];
int32_t next_smoke_emitter;

// Lifetimes by emitter type, in ticks.
static constexpr int32_t burning_lifetime_base = 8000, burning_lifetime_spread = 2000;
// With 200 ticks to the second, 60 ticks are 0.3 seconds and the 160,000 of moving fire and steam
// are 800 seconds.
static constexpr int32_t ballistic_lifetime = 60;
static constexpr int32_t moving_lifetime = 160000;
// Chimneys are handled before the ageing step in update_smoke_emitter, so their age stays 0 and
// this limit is not reached.
static constexpr int32_t permanent_lifetime = 0x7FFFFFFF;
// Burst sizes above this open with the large fireball explosion.
static constexpr int32_t large_burst_size = 58880;
// World units run 256 to the foot: 32.15 x 256 is about 8,230. The chimney height follows the same
// scale.
static constexpr int32_t gravity = 8231;            // 32.15 ft/s^2
// Moving fire opens with an air explosion every step of its first second.
static constexpr int32_t moving_fire_explosion_ticks = 200;
// Used as an absolute z for each chimney, whatever height the ground object itself reports.
static constexpr int32_t chimney_height = 89681;    // about 350 feet

// ---- Shared helpers ------------------------------------------------------------------------------

int32_t per_second_step(int32_t v)
{
    // visual_delta_time is a fraction of a second in Q31, so with half a second elapsed a speed of
    // 2,560 gives a step of 1,280.
    return q31_mul(v, visual_delta_time);
}

// The update's length in seconds.
static double delta_seconds()
{
    return visual_delta_time / 2147483647.0;
}

// Adds through unsigned arithmetic, because overflow of a signed sum is undefined in C++. A
// coordinate past the end of the range wraps round instead.
static int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Gives 0 to 359 degrees as a binary angle, where the full 32-bit range is one turn.
static binary_angle random_whole_degrees()
{
    return static_cast<binary_angle>(skarn::rand() % 360) * angle_per_degree;
}

// ---- Puffs ---------------------------------------------------------------------------------------

// A puff of the type written at the ring pointer; null, writing nothing, off the map.
static smoke_record* create_puff(int32_t type, const vec3d* position, int32_t size, int32_t kind, int32_t lifetime)
{
    // Tested before the slot is claimed, so a position off the map neither moves the ring pointer
    // nor destroys an existing puff.
    if (!position_on_map(position->x, position->y))
        return nullptr;
    smoke_record* p = &smoke_buffer[next_smoke];
    // After slot 4,095 comes slot 0. The slot is taken without looking at its type, so with more
    // than 4,096 creations in a lifetime the earliest puffs vanish early.
    next_smoke = (next_smoke + 1) % smoke_buffer_size;
    *p = smoke_record{};
    p->type = type;
    p->kind = kind;
    p->x = position->x;
    p->y = position->y;
    p->z = position->z;
    p->scale = 256;
    p->size = size;
    p->lifetime = lifetime;
    return p;
}

// Accepts the null that create_puff returns off the map, so callers can pass a creation's result
// straight on. The type test keeps a smoke drift off a fireball puff and the reverse.
static void set_drift(smoke_record* puff, int32_t type, int32_t dx, int32_t dy, int32_t dz)
{
    if (!puff || puff->type != type)
        return;
    puff->drift_x = dx;
    puff->drift_y = dy;
    puff->drift_z = dz;
}

// The random angle is drawn only when a puff was made, so a position off the map uses up one
// random number fewer.
smoke_record* create_single_damage_smoke(const vec3d* position, int32_t size, int32_t kind, int32_t lifetime)
{
    smoke_record* p = create_puff(puff_smoke, position, size, kind, lifetime);
    if (p)
        p->angle = random_whole_degrees();
    return p;
}

void set_damage_smoke_drift(smoke_record* puff, int32_t dx, int32_t dy, int32_t dz)
{
    set_drift(puff, puff_smoke, dx, dy, dz);
}

// The angle stays 0 at birth; update_puff turns the square by the spin from then on.
smoke_record* create_single_fireball(const vec3d* position, int32_t size, int32_t spin, int32_t kind,
                                     int32_t lifetime)
{
    smoke_record* p = create_puff(puff_fireball, position, size, kind, lifetime);
    if (p)
        p->spin = spin;
    return p;
}

void set_fireball_drift(smoke_record* puff, int32_t dx, int32_t dy, int32_t dz)
{
    set_drift(puff, puff_fireball, dx, dy, dz);
}

// ---- The fireball explosion -----------------------------------------------------------------------

// The shape of the two forms: stack height, row width and puff size per unit of scale.
struct fireball_form {
    // All three are multiplied by the scale. At scale 1 the large form is 56,320 units high with
    // rows 1,280 apart, which gives 45 rows; the small form gives 25.
    double height, width, puff_size;
};
static constexpr fireball_form large_fireball = {56320.0, 30720.0, 768.0};
static constexpr fireball_form small_fireball = {30720.0, 16640.0, 256.0};
static constexpr double row_step_per_scale = 1280.0;
// Beyond this the stack would not fit a world coordinate.
static constexpr double largest_fireball_scale = 30000.0;
static constexpr double end_spin = 954437184.0;     // 80 degrees per second

// A world position moved along the eye's right axis, through eye space and back.
static vec3d along_eye_right(const vec3d* world, double offset)
{
    vec3d eye = {vp.x, vp.y, vp.z}, d, e;
    sub_vectors(world, &eye, &d);
    mat_mul_vec3d(a_factors, &d, &e);
    e.x = truncate_to_int32(e.x + offset);
    mat_mul_brannock(a_factors, &e, &d);
    return {wrapping_add(vp.x, d.x), wrapping_add(vp.y, d.y), wrapping_add(vp.z, d.z)};
}

// Stacks horizontal rows of fireball puffs from the top down, each of random width and spread
// evenly between two ends found by along_eye_right. The position is the foot of the stack, not its
// centre. The eye's attitude counts only at creation; afterwards the puffs drift in world space.
void create_fireball_explosion(const vec3d* position, int32_t form, float scale)
{
    bool large = form == 0;
    double s = scale;
    // Below this the row step would truncate to 0 and the division for the row count would fail.
    // Written as a negated comparison, the test also turns away a NaN scale.
    if (!(s * row_step_per_scale >= 1.0))
        return;
    // At 30,000 the large stack is 1,689,600,000 units high, still inside a signed 32-bit integer.
    if (s > largest_fireball_scale)
        s = largest_fireball_scale;
    const fireball_form& f = large ? large_fireball : small_fireball;
    int32_t stack = truncate_to_int32(s * f.height);
    int32_t step = truncate_to_int32(s * row_step_per_scale);
    int32_t width = truncate_to_int32(s * f.width);
    int32_t puff_size = truncate_to_int32(s * f.puff_size);
    int32_t rows = stack / step;
    int32_t middle = stack / 2;
    for (int32_t i = 0; i <= rows; i++) {
        // 1. The row's height above the position, from the top down.
        int32_t c = stack - i * step;
        // 2. Its width factor: the cosine of 90 degrees at the ends of the stack, of 67.5 in the middle.
        int32_t v = middle - std::abs(middle - c);
        // In the middle v is half the stack, so 268,435,456 is taken off, which is 22.5 degrees.
        // The cosine of the remaining 67.5 degrees is about 0.38. At the ends nothing is taken off
        // and the factor is about 0.
        binary_angle a = 0x40000000u - static_cast<binary_angle>(truncate_to_int32(double(v) / stack * 536870912.0));
        double k = table_cosine(a) / 2147483647.0;
        // 3. Its puff count and half-width.
        double r = (skarn::rand() % 160 + 20) * 0.01;
        // The random factor r runs from 0.2 to 1.79, so a middle row holds at most 8 puffs, from
        // 0.38 x 1.79 x 12. Rows of 0 or 1 are skipped, which also keeps the later division by
        // count - 1 away from zero.
        int32_t count = truncate_to_int32(k * r * 12);
        double w = width * k * r;
        if (count <= 1)
            continue;
        // 4. Its two ends, across the eye's view.
        vec3d centre = {position->x, position->y, wrapping_add(position->z, c)};
        vec3d left = along_eye_right(&centre, -w);
        vec3d right = along_eye_right(&centre, w);
        // Falls from 1 in the top row to 0.5 in the bottom one, so in the large form the upper
        // puffs rise faster and the ball stretches.
        double row_factor = 0.5 + 0.5 * (1.0 - double(i) / rows);
        // 5. The puffs from the left end to the right, turning outwards.
        for (int32_t j = 0; j < count; j++) {
            // The 64-bit products keep the interpolation from overflowing when the ends lie far
            // apart. The first puff stands on the left end and the last on the right.
            vec3d p = {static_cast<int32_t>(left.x + (int64_t{right.x} - left.x) * j / (count - 1)),
                       static_cast<int32_t>(left.y + (int64_t{right.y} - left.y) * j / (count - 1)), left.z};
            // The distance from the row's centre as a share of its half-width, near 0 in the
            // middle and near 1 at the ends. The added 1 rules out a division by zero for a tiny
            // width.
            double u = std::hypot(double(p.x) - centre.x, double(p.y) - centre.y) / (1.0 + w);
            int32_t spin = truncate_to_int32(u * end_spin);
            // The right half turns the opposite way to the left, so the two sides roll apart.
            if (j >= count / 2)
                spin = -spin;
            int32_t lifetime = large ? skarn::rand() % 600 + 1600 : skarn::rand() % 200 + 600;
            smoke_record* puff = create_single_fireball(&p, puff_size, spin, fireball_explosion, lifetime);
            int32_t dz, dx, dy;
            if (large) {
                dz = truncate_to_int32((skarn::rand() % 7680 + 13056) * row_factor);
                dx = truncate_to_int32((skarn::rand() % 23040 - 11520) * s);
                dy = truncate_to_int32((skarn::rand() % 23040 - 11520) * s);
            } else {
                dz = skarn::rand() % 2304 + 3840;
                dx = skarn::rand() % 4608 - 2304;
                dy = skarn::rand() % 4608 - 2304;
            }
            set_fireball_drift(puff, dx, dy, dz);
        }
    }
}

// ---- Emitters -------------------------------------------------------------------------------------

static int32_t emitter_lifetime(int32_t type)
{
    switch (type) {
    case emitter_burning:
    case emitter_exploding: return burning_lifetime_base + skarn::rand() % burning_lifetime_spread;
    case emitter_ballistic: return ballistic_lifetime;
    case emitter_moving_fire:
    case emitter_steam: return moving_lifetime;
    case emitter_chimney: return permanent_lifetime;
    default: return 0;
    }
}

// Returns a pointer into the ring, valid for its owner only until the slot is freed or reused.
// Both position sets start equal, so a moving emitter has no path until its first
// update_smoke_emitter_pos.
smoke_emitter_record* create_smoke_emitter(const vec3d* position, const vec3d* vector, int32_t puff_size,
                                           int32_t type, int32_t burst_size)
{
    // 1. Burning debris is made only where the eye can see it.
    if (type == emitter_ballistic &&
        (std::abs((position->x >> 22) - (vp.x >> 22)) > 1 || std::abs((position->y >> 22) - (vp.y >> 22)) > 1))
        return nullptr;
    // 2. The slot at the ring pointer.
    smoke_emitter_record* e = &smoke_emit_buffer[next_smoke_emitter];
    vec3d v = vector ? *vector : vec3d{0, 0, 0};
    *e = smoke_emitter_record{};
    e->type = type;
    e->x = e->previous_x = position->x;
    e->y = e->previous_y = position->y;
    e->z = e->previous_z = position->z;
    e->vx = v.x;
    e->vy = v.y;
    e->vz = v.z;
    e->puff_size = puff_size;
    e->burst_size = burst_size;
    e->lifetime = emitter_lifetime(type);
    // 3. On to the next slot that holds no chimney, while there is one.
    for (int32_t looked = 0; looked < smoke_emitter_buffer_size; looked++) {
        next_smoke_emitter = (next_smoke_emitter + 1) % smoke_emitter_buffer_size;
        if (smoke_emit_buffer[next_smoke_emitter].type != emitter_chimney)
            break;
    }
    return e;
}

// Keeps the old position because emit_along_path spreads puffs over the difference. The owner
// should therefore call this once before each update_smoke: a second call in the same step would
// drop the first part of the path.
int32_t update_smoke_emitter_pos(smoke_emitter_record* emitter, const vec3d* position)
{
    if (emitter->type == emitter_free)
        return 0;
    emitter->previous_x = emitter->x;
    emitter->previous_y = emitter->y;
    emitter->previous_z = emitter->z;
    emitter->x = position->x;
    emitter->y = position->y;
    emitter->z = position->z;
    return 1;
}

// The whole puffs owed after adding the amount; they are taken off the accumulator.
static int32_t owed_puffs(smoke_emitter_record* e, double amount)
{
    e->accumulator += static_cast<float>(amount);
    int32_t n = truncate_to_int32(e->accumulator);
    if (n < 0)
        n = 0;
    e->accumulator -= static_cast<float>(n);
    return n;
}

// Burning objects keep smoke longer on every other puff.
static int32_t burning_puff_lifetime(int32_t i)
{
    return i & 1 ? skarn::rand() % 1600 + 1200 : skarn::rand() % 800 + 600;
}

// The opening fireball explosion of a destroyed object, sized by its burst.
static void open_with_fireball(const smoke_emitter_record* e)
{
    vec3d p = {e->x, e->y, e->z};
    // A burst of 58,880 gives the small form at scale 1, its largest. Above that the large form is
    // used, reaching scale 1 at a burst of 256,000.
    if (e->burst_size > large_burst_size)
        create_fireball_explosion(&p, 0, static_cast<float>(e->burst_size / 256000.0));
    else
        create_fireball_explosion(&p, 1, static_cast<float>(e->burst_size / 58880.0));
}

// f is the share of the lifetime used up. The rate falls from 12 puffs a second at the start
// towards 2 at the end, while the upward drift grows by up to 5,888.
static void emit_burning(smoke_emitter_record* e, double f)
{
    int32_t n = owed_puffs(e, ((1.0 - f) * 10.0 + 2.0) * delta_seconds());
    vec3d p = {e->x, e->y, e->z};
    for (int32_t i = 0; i < n; i++) {
        int32_t lifetime = burning_puff_lifetime(i);
        smoke_record* puff = create_single_damage_smoke(&p, e->puff_size, smoke_burning, lifetime);
        // Each random number gets its own statement, which fixes the order of the draws. Inside
        // the argument list C++ would leave that order open.
        int32_t dx = skarn::rand() % 2560 - 1280;
        int32_t dy = skarn::rand() % 2560 - 1280;
        int32_t dz = truncate_to_int32(skarn::rand() % 8192 + f * 5888);
        set_damage_smoke_drift(puff, dx, dy, dz);
    }
}

// Makes equal numbers of fireball and smoke puffs, from 6 of each a second falling towards 2. One
// accumulator serves both loops, so n must be worked out once and shared.
static void emit_exploding(smoke_emitter_record* e, double f)
{
    int32_t n = owed_puffs(e, ((1.0 - f) * 4.0 + 2.0) * delta_seconds());
    vec3d p = {e->x, e->y, e->z};
    for (int32_t i = 0; i < n; i++) {
        // Between 0.6 and 1.1 times the emitter's puff size.
        int32_t size = truncate_to_int32(e->puff_size * double(skarn::rand() % 6 + 6) * 0.1);
        int32_t spin = (skarn::rand() % 30 - 15) * static_cast<int32_t>(angle_per_degree);
        int32_t lifetime = skarn::rand() % 400 + 600;
        smoke_record* puff = create_single_fireball(&p, size, spin, fireball_burning, lifetime);
        int32_t dx = skarn::rand() % 128;
        int32_t dy = skarn::rand() % 128;
        set_fireball_drift(puff, dx, dy, truncate_to_int32(f * 5888 + 6656));
    }
    // The smoke squares are four times the emitter's size and start 8,960 units, or 35 feet, above
    // the fireballs, so they billow over the flames.
    int32_t size = truncate_to_int32(4.0 * e->puff_size);
    for (int32_t i = 0; i < n; i++) {
        vec3d q = p;
        q.z = wrapping_add(q.z, 8960);
        q.x = wrapping_add(q.x, (skarn::rand() % 4) * 256 - 512);
        q.y = wrapping_add(q.y, (skarn::rand() % 4) * 256 - 512);
        int32_t lifetime = burning_puff_lifetime(i);
        smoke_record* puff = create_single_damage_smoke(&q, size, smoke_exploding, lifetime);
        int32_t dx = skarn::rand() % 3072 - 1536;
        int32_t dy = skarn::rand() % 3072 - 1536;
        int32_t dz = truncate_to_int32(skarn::rand() % 7680 + 3584 + f * 5888);
        set_damage_smoke_drift(puff, dx, dy, dz);
    }
}

// Speeds up the fall first and then moves by the new velocity, leaving puffs along the path from
// the old position. The age has already been advanced by the caller, which is why the start of the
// step is age - ticks.
static void move_ballistic(smoke_emitter_record* e, int32_t ticks)
{
    e->vz = truncate_to_int32(double(e->vz) - per_second_step(gravity));
    int32_t d[3] = {per_second_step(e->vx), per_second_step(e->vy), per_second_step(e->vz)};
    // The puffs lie puff size apart along the path; a size of 0 or less spaces none.
    uint32_t length = static_cast<uint32_t>(get_3d_range(d[0], d[1], d[2]));
    // A step of 1,000 units with a puff size of 256 gives 3 puffs.
    uint32_t n = e->puff_size > 0 ? length / static_cast<uint32_t>(e->puff_size) : 0;
    vec3d old = {e->x, e->y, e->z};
    e->x = wrapping_add(e->x, d[0]);
    e->y = wrapping_add(e->y, d[1]);
    e->z = wrapping_add(e->z, d[2]);
    if (n > 1 && e->z <= 0) {
        e->z = 0;
        // On the bounce the fragment keeps 80 percent of its level speed and 70 percent of its
        // vertical speed, reversed: a vz of -1,000 becomes 700.
        e->vx = truncate_to_int32(e->vx * 0.8);
        e->vy = truncate_to_int32(e->vy * 0.8);
        e->vz = truncate_to_int32(e->vz * -0.7);
    }
    if (n <= 1)
        return;
    int32_t step[3] = {d[0] / static_cast<int32_t>(n), d[1] / static_cast<int32_t>(n), d[2] / static_cast<int32_t>(n)};
    double t0 = double(e->age - ticks) / e->lifetime;
    double f = double(e->age) / e->lifetime;
    for (uint32_t k = 0; k < n; k++) {
        int32_t kk = static_cast<int32_t>(k);
        vec3d p = {wrapping_add(old.x, kk * step[0]), wrapping_add(old.y, kk * step[1]),
                   wrapping_add(old.z, kk * step[2])};
        // Interpolates the age share along the path, so the trail narrows smoothly to nothing.
        // With age 20, a step of 10 ticks and 2 puffs, t runs from 10/60 to 20/60; the second puff
        // has t = 0.25 and three quarters of the size.
        double t = t0 + (f - t0) * k / n;
        int32_t lifetime = skarn::rand() % 200 + 600;
        smoke_record* puff =
            create_single_damage_smoke(&p, truncate_to_int32(e->puff_size * (1.0 - t)), smoke_ballistic, lifetime);
        // Off the map the three drift numbers are not drawn either.
        if (!puff)
            continue;
        int32_t dx = skarn::rand() % 512 - 256;
        int32_t dy = skarn::rand() % 512 - 256;
        int32_t dz = skarn::rand() % 512 - 256;
        set_damage_smoke_drift(puff, dx, dy, dz);
    }
}

// Moving fire and steam: puffs spread back along the step the owner moved the emitter.
static void emit_along_path(smoke_emitter_record* e, int32_t ticks)
{
    bool fire = e->type == emitter_moving_fire;
    // Subtracting as unsigned gives the right short step even if a coordinate wrapped round
    // between the two positions.
    int32_t d[3] = {static_cast<int32_t>(static_cast<uint32_t>(e->x) - static_cast<uint32_t>(e->previous_x)),
                    static_cast<int32_t>(static_cast<uint32_t>(e->y) - static_cast<uint32_t>(e->previous_y)),
                    static_cast<int32_t>(static_cast<uint32_t>(e->z) - static_cast<uint32_t>(e->previous_z))};
    vec3d p = {e->x, e->y, e->z};
    if (fire && e->age < moving_fire_explosion_ticks) {
        // A paused step has no speed.
        vec3d velocity = {0, 0, 0};
        // Without this a step of 0 ticks would divide by zero seconds.
        if (ticks > 0) {
            double seconds = ticks * 0.005;
            velocity = {truncate_to_int32(d[0] / seconds), truncate_to_int32(d[1] / seconds),
                        truncate_to_int32(d[2] / seconds)};
        }
        create_air_explosion(&p, (skarn::rand() % 15) * 256 + 2560, &velocity);
    }
    double length = get_3d_range(d[0], d[1], d[2]);
    // One puff every 1,024 units for fire and every 256 for steam, with the remainder carried to
    // the next step. The rate depends on distance alone, so an emitter standing still makes none.
    int32_t n = owed_puffs(e, length / (fire ? 1024.0 : 256.0));
    double g = 2.0;
    for (int32_t k = 0; k < n; k++) {
        // g is 1 for the first ten puffs, 0.5 for the next ten and so on. The random part of the
        // lifetime shrinks with it, from up to 400 ticks to up to 200, so on a long step the puffs
        // further back tend to die sooner.
        if (k % 10 == 0)
            g *= 0.5;
        // Counts back from the present position. As k stays below n the previous position itself
        // gets no puff.
        vec3d q = {static_cast<int32_t>(p.x - int64_t{d[0]} * k / n), static_cast<int32_t>(p.y - int64_t{d[1]} * k / n),
                   static_cast<int32_t>(p.z - int64_t{d[2]} * k / n)};
        int32_t spread = truncate_to_int32(g * 2 * 200 + 1);
        if (fire) {
            int32_t lifetime = skarn::rand() % spread + 200;
            smoke_record* puff =
                create_single_damage_smoke(&q, truncate_to_int32(2.0 * e->puff_size), smoke_moving_fire, lifetime);
            int32_t dx = skarn::rand() % 4608 - 2304;
            int32_t dy = skarn::rand() % 4608 - 2304;
            int32_t dz = skarn::rand() % 4608 - 2304;
            set_damage_smoke_drift(puff, dx, dy, dz);
            continue;
        }
        int32_t lifetime = skarn::rand() % spread + 1000;
        smoke_record* puff = create_single_damage_smoke(&q, truncate_to_int32(e->puff_size * 0.2), smoke_steam, lifetime);
        int32_t dx, dy, dz;
        // Odd puffs spread level while even ones also rise, which gives the steam some height.
        if (k & 1) {
            dx = skarn::rand() % 1024 - 512;
            dy = skarn::rand() % 1024 - 512;
            dz = 0;
        } else {
            dz = skarn::rand() % 256 + 256;
            dx = skarn::rand() % 1024 - 512;
            dy = skarn::rand() % 1024 - 512;
        }
        set_damage_smoke_drift(puff, dx, dy, dz);
    }
}

// Steady at 8 puffs a second, as a chimney has no age to slow it down. Every other puff can last
// longer, up to 2,399 ticks against 1,399.
static void emit_chimney(smoke_emitter_record* e)
{
    int32_t n = owed_puffs(e, 8.0 * delta_seconds());
    vec3d p = {e->x, e->y, e->z};
    for (int32_t i = 0; i < n; i++) {
        int32_t lifetime = i & 1 ? skarn::rand() % 1600 + 800 : skarn::rand() % 1000 + 400;
        smoke_record* puff = create_single_damage_smoke(&p, e->puff_size, smoke_burning, lifetime);
        int32_t dz = skarn::rand() % 7680 + 3840;
        int32_t dx = skarn::rand() % 2560 - 1280;
        int32_t dy = skarn::rand() % 2560 - 1280;
        set_damage_smoke_drift(puff, dx, dy, dz);
    }
}

// The order of the tests matters: free slots and chimneys leave before the ageing, and an expired
// emitter is freed before f is worked out, so f stays below 1 and the lifetime it divides by is
// above 0.
static void update_smoke_emitter(smoke_emitter_record* e, int32_t ticks)
{
    if (e->type == emitter_free)
        return;
    if (e->type == emitter_chimney) {
        emit_chimney(e);
        return;
    }
    if (e->type < emitter_burning || e->type > emitter_chimney) {
        debug_log_fatal_long("Invalid smoke emitter type.", source, __LINE__);
        return;
    }
    int32_t before = e->age;
    e->age = wrapping_add(e->age, ticks);
    if (e->age >= e->lifetime) {
        e->type = emitter_free;
        return;
    }
    double f = double(e->age) / e->lifetime;
    switch (e->type) {
    case emitter_burning:
    case emitter_exploding:
        // The first step that moves the clock opens with the explosion; a paused one waits for it.
        if (before == 0 && e->age > 0) {
            open_with_fireball(e);
            return;
        }
        if (e->type == emitter_burning)
            emit_burning(e, f);
        else
            emit_exploding(e, f);
        return;
    case emitter_ballistic: move_ballistic(e, ticks); return;
    default: emit_along_path(e, ticks); return;
    }
}

// Ages the puff, frees it once its lifetime is reached, and otherwise moves it. Only fireballs
// turn; a negative spin cast to the unsigned angle wraps and so turns the square the other way.
static void update_puff(smoke_record* p, int32_t ticks)
{
    if (p->type == puff_free)
        return;
    if (p->type != puff_trail && p->type != puff_smoke && p->type != puff_fireball) {
        debug_log_fatal_long("Invalid smoke type.", source, __LINE__);
        return;
    }
    p->age = wrapping_add(p->age, ticks);
    if (p->age >= p->lifetime) {
        p->type = puff_free;
        return;
    }
    if (p->type == puff_trail)
        return;
    p->x = wrapping_add(p->x, per_second_step(p->drift_x));
    p->y = wrapping_add(p->y, per_second_step(p->drift_y));
    p->z = wrapping_add(p->z, per_second_step(p->drift_z));
    if (p->type == puff_fireball)
        p->angle += static_cast<binary_angle>(per_second_step(p->spin));
}

// Emitters go first, so a puff made in this step is already aged and moved by the full step before
// it is drawn.
void update_smoke()
{
    int32_t ticks = visual_clock_ticks;
    for (smoke_emitter_record& e : smoke_emit_buffer)
        update_smoke_emitter(&e, ticks);
    for (smoke_record& p : smoke_buffer)
        update_puff(&p, ticks);
}

// ---- Chimneys ------------------------------------------------------------------------------------

void add_chimney_smoke_emitters()
{
    for (int32_t sx = 0; sx < ground_object_sectors; sx++)
        for (int32_t sy = 0; sy < ground_object_sectors; sy++) {
            ground_object_list list = get_static_sector_list(sx, sy);
            for (int32_t i = 0; i < list.count; i++) {
                const ground_object_entry* g = &list.entries[i];
                if (ground_object_shape(g) != chimney_shape_index)
                    continue;
                // The top of the stack stands a little off the object's origin.
                vec3d p = ground_object_position(g, sx, sy);
                p.x += 26;
                p.y += 72;
                p.z = chimney_height;
                vec3d none = {0, 0, 0};
                // The burst size is read only for burning and exploding emitters, so the 256 has
                // no effect on a chimney.
                create_smoke_emitter(&p, &none, 512, emitter_chimney, 256);
            }
        }
}

// Searches all emitters by level distance, ignoring height and setting no limit, so a chimney far
// away is put out if no other is nearer. Puffs already in the air live on.
void remove_chimney(const vec3d* position)
{
    smoke_emitter_record* nearest = nullptr;
    uint32_t best = 0;
    for (smoke_emitter_record& e : smoke_emit_buffer) {
        if (e.type != emitter_chimney)
            continue;
        int64_t dx = int64_t{e.x} - position->x, dy = int64_t{e.y} - position->y;
        uint64_t squares = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
        uint32_t distance = isqrt64(static_cast<uint32_t>(squares), static_cast<uint32_t>(squares >> 32));
        // The first chimney found is taken whatever its distance, since best means nothing until
        // then. Of two equally near, the one in the lower slot is kept.
        if (!nearest || distance < best) {
            nearest = &e;
            best = distance;
        }
    }
    if (nearest)
        nearest->type = emitter_free;
}

// ---- Start and end ---------------------------------------------------------------------------------

void deinitialise_smoke()
{
    for (smoke_record& p : smoke_buffer)
        p.type = puff_free;
    for (smoke_emitter_record& e : smoke_emit_buffer)
        e.type = emitter_free;
    next_smoke = 0;
    next_smoke_emitter = 0;
}

// Also empties this frame's flame and muzzle lists, which deinitialise_smoke leaves alone.
void initialise_smoke()
{
    deinitialise_smoke();
    next_free_flame = 0;
    current_muzzle_index = 0;
}

} // namespace skarn
