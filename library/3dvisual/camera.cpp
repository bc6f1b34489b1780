// library/3dvisual/camera.cpp
#include "library/3dvisual/camera.h"

#include <cmath>

#include "library/3dvisual/3dbuild.h"
#include "library/maths/random.h"

namespace skarn {

// Turns the position and direction of a filmed object into a viewpoint for each frame. Every shot
// fills a camera_record with an aim and a standing point, and camera_to_viewpoint then makes the
// position and matrix from it. The moving shot runs from camera_one to camera_two by the game
// clock, and the keep-up shot refreshes both ends on each call so that they travel with the
// object. The fly-by keeps its standing place in camera_one too, so the two kinds of shot
// overwrite each other. The string and scroll cameras share string_offset, so the lag of one
// carries over into the other.
camera_record camera_one, camera_two;
int32_t camera_start_time, camera_end_time, shot_length;
// Starts at 0, so the fly-by treats its shot as a first take only after toggle_first_take has run.
int32_t first_take;
camera_record basic_a, basic_b;
camera_record rel_a, rel_b;
int32_t string_offset[3];
int32_t string_max[3] = {25600, 25600, 25600};

// Binary angle units to degrees, and degrees to radians.
static constexpr double degrees_per_unit = 8.381902968576665e-08;
static constexpr double radians_per_degree = 0.017453292519944003;
// The keep-up positions turn by whole degrees of 1/57 radian.
static constexpr double slide_radians_per_degree = 0.01754385964912281;

// World units run 256 to the foot: 700 * 256 = 179200.
static constexpr int32_t flyby_lead = 179200;          // 700 feet ahead of the object
// For a level object (pitch 0) drone_guess_camera places the camera at most about 252,700 units
// away, so a fresh position starts inside this reach.
static constexpr int32_t flyby_reach = 256000;         // 1,000 feet: farther cuts to a new place
static constexpr int32_t flyby_aim_offset = 7680;      // 30 feet off the object's centre
static constexpr int32_t keepup_aim_lead = 5120;       // 20 feet ahead
static constexpr int32_t string_rear = -115200;        // 450 feet behind
static constexpr int32_t scroll_rear = -35840;         // 140 feet behind
static constexpr int32_t chase_step = 5120;

static int32_t wrapping_sum(int32_t a, int32_t b)
{
    // Adding as unsigned lets a sum past the int32 range wrap round; the signed addition would be
    // undefined there.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// c + d, truncated.
static int32_t offset_by(int32_t c, double d)
{
    // The sum is made in double, so it does not wrap: it must fit an int32. Truncation is towards
    // zero, so -10 and 0.5 give -9.
    return static_cast<int32_t>(std::trunc(c + d));
}

static vec3d object_position(const object_3d_instance* instance)
{
    return {instance->world->x, instance->world->y, instance->world->z};
}

static void set_target(camera_record* camera, const vec3d& p)
{
    camera->target_x = p.x;
    camera->target_y = p.y;
    camera->target_z = p.z;
}

void initialise_f11_type_camera()
{
    // A shot from tick 0 to tick 1 is already over once the clock reads 1 or more, so the next
    // keep-up call draws fresh positions at once.
    camera_start_time = 0;
    camera_end_time = 1;
    shot_length = 0;
}

void toggle_first_take()
{
    // This only ever sets the flag; drone_control_camera_flyby clears it once the shot is placed.
    first_take = 1;
}

// The arguments give the standing point first, while the record stores the target first.
void set_camera_position(camera_record* camera, int32_t x, int32_t y, int32_t z, int32_t target_x,
                         int32_t target_y, int32_t target_z)
{
    *camera = {target_x, target_y, target_z, x, y, z};
}

void point_view_at_object(int32_t x, int32_t y, int32_t z, viewpoint* view)
{
    // The view's own x, y and z must be set before the call, as the direction is taken from them.
    // A target at that same point gives a zero offset, which has no direction.
    vec3d target = {x, y, z}, from = {view->x, view->y, view->z}, offset;
    sub_vectors(&target, &from, &offset);
    get_3d_normalised_unit_vector(&offset);
    get_matrix_from_unit_vector(&offset, view->matrix);
}

void camera_to_viewpoint(const camera_record* camera, viewpoint* view)
{
    // The position goes in first because point_view_at_object reads it back from the view.
    view->x = camera->x;
    view->y = camera->y;
    view->z = camera->z;
    point_view_at_object(camera->target_x, camera->target_y, camera->target_z, view);
}

void test_camera(camera_record* camera, const object_3d_instance* instance)
{
    vec3d p = object_position(instance);
    // Stands 80 feet (20480 / 256) to the negative side of the object on each axis.
    set_camera_position(camera, p.x - 20480, p.y - 20480, p.z - 20480, p.x, p.y, p.z);
}

void display_camera() {}

// ---- The moving shot -----------------------------------------------------------------------------

void set_moving_camera(const camera_record* a, const camera_record* b, int32_t start, int32_t end)
{
    // The records are copied, so later changes to the caller's records do not move the shot until
    // they are passed in again.
    camera_one = *a;
    camera_two = *b;
    overide_moving_camera_time(start, end);
}

void overiding_moving_camera_position(const camera_record* a, const camera_record* b)
{
    // Only the ends change. The timing stays, so a running shot goes on from the same fraction of
    // its path.
    camera_one = *a;
    camera_two = *b;
}

void overide_moving_camera_time(int32_t start, int32_t end)
{
    camera_start_time = start;
    camera_end_time = end;
    shot_length = static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
}

static int32_t between(int32_t one, int32_t two, double f)
{
    // The difference is taken in double because two - one can exceed an int32. From 1000 to 2000
    // at f = 0.25 the result is 1250; 0 and 1 give the ends exactly.
    return static_cast<int32_t>(std::trunc(one + f * (double(two) - one)));
}

static camera_record interpolated_camera(double f)
{
    const camera_record &a = camera_one, &b = camera_two;
    return {between(a.target_x, b.target_x, f), between(a.target_y, b.target_y, f),
            between(a.target_z, b.target_z, f), between(a.x, b.x, f),
            between(a.y, b.y, f), between(a.z, b.z, f)};
}

void get_interpolated_viewpoint_b(double f, viewpoint* view)
{
    // The aim point is interpolated as well, and the matrix is then built from the blended pair,
    // so the view keeps pointing at the moving aim.
    camera_record c = interpolated_camera(f);
    display_camera();
    camera_to_viewpoint(&c, view);
}

void get_interpolated_viewpoint(double f, viewpoint* view)
{
    viewpoint one{}, two{};
    camera_to_viewpoint(&camera_one, &one);
    camera_to_viewpoint(&camera_two, &two);
    quaternion q1, q2, q;
    matrix_to_quarternion(one.matrix, &q1);
    matrix_to_quarternion(two.matrix, &q2);
    InterpolateQuaternions(&q1, &q2, f, &q);
    // The blend is shorter than a unit between two orientations: as it stands it would scale the
    // axes as well as turn them.
    double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A blend of length 0 cannot be normalised and is passed on as it is.
    if (length > 0.0)
        q = {q.x / length, q.y / length, q.z / length, q.w / length};
    camera_record c = interpolated_camera(f);
    view->x = c.x;
    view->y = c.y;
    view->z = c.z;
    quarternion_to_matrix(&q, view->matrix);
}

int32_t update_moving_camera(viewpoint* view)
{
    // The clock is read once, so both comparisons and the fraction use the same tick.
    int32_t t = game_clock_time;
    if (t < camera_start_time) {
        get_interpolated_viewpoint_b(0.0, view);
        return shot_not_started;
    }
    if (t < camera_end_time) {
        // The timing set at start-up has a length of 0 over its one tick: it starts at camera one.
        double f = shot_length > 0 ? (double(t) - camera_start_time) / shot_length : 0.0;
        // With start 1000, end 2000 and the clock at 1250, f is 250 / 1000 = 0.25. Before the
        // start the view holds at camera one, and from the end on at camera two.
        get_interpolated_viewpoint_b(f, view);
        return shot_running;
    }
    get_interpolated_viewpoint_b(1.0, view);
    return shot_over;
}

// ---- The director ------------------------------------------------------------------------------

void drone_vector_predict(const camera_angles* angles, vec3d* out, int32_t length)
{
    // The signed cast maps the upper half of the circle to negative angles. A heading of 2^30
    // units is 90 degrees, which puts the whole length into x and about nothing into y.
    double heading = static_cast<int32_t>(angles->heading) * degrees_per_unit * radians_per_degree;
    double pitch = static_cast<int32_t>(angles->pitch) * degrees_per_unit * radians_per_degree;
    out->x = static_cast<int32_t>(std::trunc(std::sin(heading) * length));
    out->y = static_cast<int32_t>(std::trunc(std::cos(heading) * length));
    // The pitch does not shorten x and y, so a pitched vector is longer than length. A negative
    // length points backwards, which chase_camera uses for its rear distance.
    out->z = static_cast<int32_t>(std::trunc(std::sin(pitch) * length));
}

void drone_guess_camera(const object_3d_instance* instance, const camera_angles* angles, camera_record* camera)
{
    vec3d ahead;
    drone_vector_predict(angles, &ahead, flyby_lead);
    vec3d p = object_position(instance);
    // rand() stops at 32,767: the scatter reaches 128 feet, not the 200 the modulus suggests.
    int32_t rx = rand() % 51200;
    int32_t ry = rand() % 51200;
    // The height is raised by 15 to at most 12,814 units. Only the standing point is filled in
    // here; the caller sets the target.
    int32_t rz = rand() % 12800 + 15;
    camera->x = wrapping_sum(wrapping_sum(ahead.x, p.x), rx);
    camera->y = wrapping_sum(wrapping_sum(ahead.y, p.y), ry);
    camera->z = wrapping_sum(wrapping_sum(ahead.z, p.z), rz);
}

int32_t drone_control_camera_flyby(viewpoint* view, const object_3d_instance* instance,
                                   const camera_angles* angles)
{
    vec3d p = object_position(instance), camera = {camera_one.x, camera_one.y, camera_one.z}, d;
    sub_vectors(&camera, &p, &d);
    // The distance is measured from where the camera already stands, so a shot lasts until the
    // object has flown out of reach.
    if (get_3d_range(d.x, d.y, d.z) > flyby_reach || first_take == 1) {
        drone_guess_camera(instance, angles, &camera_one);
        set_target(&camera_one, p);
        camera_to_viewpoint(&camera_one, view);
        // A first take reports 1 although it has just been placed, so 0 marks only the later cuts.
        if (first_take == 1) {
            first_take = 0;
            return 1;
        }
        return 0;
    }
    // Between cuts the camera stays put and only its aim follows the object, 30 feet off along
    // both x and y.
    set_target(&camera_one, {wrapping_sum(p.x, flyby_aim_offset), wrapping_sum(p.y, flyby_aim_offset), p.z});
    camera_to_viewpoint(&camera_one, view);
    return 1;
}

// 70 to 139 feet.
static double slide_radius()
{
    return rand() % 70 * 256 + 17920;
}

int32_t drone_slide_vectors(camera_record* a, camera_record* b)
{
    static constexpr int32_t signs[3] = {0, -1, 1};
    // A sign of 0 keeps both ends level with the object; otherwise one end is 20 feet above it and
    // the other 20 feet below, and the shot crosses its height.
    int32_t s = signs[rand() % 3];
    double k = rand() % 360;
    // B lies up to 149 degrees further round than A. With k = 90 and r = 60 the angles are 90 / 57
    // and 150 / 57 radians.
    double r = rand() % 150;
    double ka = k * slide_radians_per_degree, kb = (k + r) * slide_radians_per_degree;
    // Drawn in order: R1, R2 for A, then R3, R4 for B.
    double r1 = slide_radius(), r2 = slide_radius(), r3 = slide_radius(), r4 = slide_radius();
    // x and y use separate radii, so the distance from the object is not simply one of them.
    a->x = static_cast<int32_t>(std::trunc(r1 * std::sin(ka)));
    a->y = static_cast<int32_t>(std::trunc(r2 * std::cos(ka)));
    a->z = s * 5120;
    b->x = static_cast<int32_t>(std::trunc(r3 * std::sin(kb)));
    b->y = static_cast<int32_t>(std::trunc(r4 * std::cos(kb)));
    b->z = -s * 5120;
    return -s;
}

static void place_relative(camera_record* out, const camera_record* relative, const vec3d& p, const vec3d& aim)
{
    out->x = wrapping_sum(relative->x, p.x);
    out->y = wrapping_sum(relative->y, p.y);
    out->z = wrapping_sum(relative->z, p.z);
    set_target(out, aim);
}

void drone_control_camera_keepup_update(const object_3d_instance* instance, const camera_angles* angles)
{
    vec3d p = object_position(instance), ahead;
    drone_vector_predict(angles, &ahead, keepup_aim_lead);
    // Both ends share this aim, so the view keeps to one point ahead of the object while the
    // camera slides. The basic offsets are along the world axes and do not turn with the object.
    vec3d aim = {wrapping_sum(p.x, ahead.x), wrapping_sum(p.y, ahead.y), wrapping_sum(p.z, ahead.z)};
    place_relative(&rel_a, &basic_a, p, aim);
    place_relative(&rel_b, &basic_b, p, aim);
}

int32_t drone_control_camera_keepup(viewpoint* view, const object_3d_instance* instance,
                                    const camera_angles* angles, int32_t time)
{
    // The absolute positions must be rebuilt before they are copied into the moving shot, or the
    // camera would trail by one call.
    drone_control_camera_keepup_update(instance, angles);
    overiding_moving_camera_position(&rel_a, &rel_b);
    int32_t result = update_moving_camera(view);
    if (result == shot_over) {
        drone_slide_vectors(&basic_a, &basic_b);
        // rel_a and rel_b still come from the old pair here. The next call rebuilds them from the
        // new basic positions, so what lasts from this line is the timing. time must be on the
        // same clock as game_clock_time, which update_moving_camera compares it with.
        set_moving_camera(&rel_a, &rel_b, time, time + (rand() % 5) * 200 + 1000);
    }
    return result;
}

// Places the lagging camera behind the object; its aim is the caller's.
static void chase_camera(camera_record* camera, const object_3d_instance* instance, const camera_angles* angles,
                         int32_t rear)
{
    vec3d back, step, p = object_position(instance);
    drone_vector_predict(angles, &back, rear);
    drone_vector_predict(angles, &step, chase_step);
    const int32_t forward[3] = {step.x, step.y, step.z};
    // Each call adds one forward step and keeps 95 percent, so the lag depends on the number of
    // calls, not on time. On a steady course it nears 19 steps, 97,280 units, since (97,280 +
    // 5,120) * 0.95 is 97,280 again. That brings the string camera from 450 to about 70 feet
    // behind; after a turn the old direction fades out gradually.
    for (int i = 0; i < 3; i++)
        string_offset[i] = static_cast<int32_t>(std::trunc((double(string_offset[i]) + forward[i]) * 0.95));
    camera->x = wrapping_sum(wrapping_sum(p.x, back.x), string_offset[0]);
    camera->y = wrapping_sum(wrapping_sum(p.y, back.y), string_offset[1]);
    camera->z = wrapping_sum(wrapping_sum(p.z, back.z), string_offset[2]);
}

void drone_control_camera_string(viewpoint* view, const object_3d_instance* instance, const camera_angles* angles,
                                 int32_t time)
{
    camera_record camera{};
    chase_camera(&camera, instance, angles, string_rear);
    vec3d p = object_position(instance);
    // y and z share this swing of about 3,440 ticks, reaching 2 and 4 feet, while x swings 5 feet
    // over about 3,500. The unequal periods keep the aim from retracing one short path.
    double wobble = std::cos(time * 0.0018278194114421495);
    camera.target_x = offset_by(p.x, std::sin(time * 0.001795009872554299) * 1280);
    camera.target_y = offset_by(p.y, wobble * 512);
    camera.target_z = offset_by(p.z, wobble * 1024);
    camera_to_viewpoint(&camera, view);
}

void drone_control_camera_scroll(viewpoint* view, const object_3d_instance* instance,
                                 const camera_angles* angles)
{
    camera_record camera{};
    chase_camera(&camera, instance, angles, scroll_rear);
    // The aim is the object's exact position, without the string camera's wobble.
    set_target(&camera, object_position(instance));
    camera_to_viewpoint(&camera, view);
}

} // namespace skarn
