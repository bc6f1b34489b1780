// source/avionics/vcockpit.cpp
#include "source/avionics/vcockpit.h"

#include <cstdio>

#include "library/maths/matrix.h"
#include "source/calllog.h"
#include "source/models/model.h"

namespace skarn {

screen_record* pilots_panoramic_cockpit;
int32_t cockpit_visible = 1;

void draw_cockpit_display_bezels() { note_call("draw_cockpit_display_bezels"); }
// Every step: silent, so that the call log keeps the flight's events.
void scan_padlock_targets() {}
viewpoint head_vp;

void load_virtual_cockpit() { note_call("load_virtual_cockpit"); }

void wobble_cockpit_now(int32_t start_power, int32_t end_power, int32_t duration, double x_fraction)
{
    char values[64];
    std::snprintf(values, sizeof values, "%d %d %d %.2f", start_power, end_power, duration, x_fraction);
    note_call("wobble_cockpit_now", values);
}

void initialise_virtual_cockpit() { note_call("initialise_virtual_cockpit"); }
void reset_virtual_cockpit() { note_call("reset_virtual_cockpit"); }
void draw_virtual_cockpit() { note_call("draw_virtual_cockpit"); }
void deinitialise_cockpits() { note_call("deinitialise_cockpits"); }
void register_cockpit_keys() { note_call("register_cockpit_keys"); }

// A Q31 axis component times a distance, rounded.
static int32_t along_axis(int32_t distance, int32_t axis)
{
    return static_cast<int32_t>((int64_t{distance} * axis + (int64_t{1} << 30)) >> 31);
}

void make_special_head(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch, binary_angle roll)
{
    const viewpoint& aircraft = *model_vp;
    const int32_t* m = aircraft.matrix;
    head_vp.x = aircraft.x + along_axis(x, m[0]) + along_axis(y, m[3]) + along_axis(z, m[6]);
    head_vp.y = aircraft.y + along_axis(x, m[1]) + along_axis(y, m[4]) + along_axis(z, m[7]);
    head_vp.z = aircraft.z + along_axis(x, m[2]) + along_axis(y, m[5]) + along_axis(z, m[8]);
    int32_t turn[9];
    get_transformation_matrix(heading, pitch, roll, turn);
    mat_mul_3x3_3x3(turn, m, head_vp.matrix);
}

void process_virtual_cockpit() { make_special_head(0, 3456, 736, 0, 0, 0); }

} // namespace skarn
