// source/avionics/mfd/flir.cpp
#include "source/avionics/mfd/flir.h"

#include "library/maths/matrix.h"
#include "source/avionics/mfd/mfd.h"
#include "source/calllog.h"

namespace skarn {

target_handle* get_flir_laser_target()
{
    return nullptr;
}

void Flir__get_ground_point_flir_is_pointing_at(Flir*, vec3d* out)
{
    *out = {0, 0, 25600};
}

void Mfd_flir_display__pushed_zoom_in() { note_call("Mfd_flir_display__pushed_zoom_in"); }
void Mfd_flir_display__pushed_zoom_out() { note_call("Mfd_flir_display__pushed_zoom_out"); }
void Mfd_flir_display__pushed_flir_move_up() { note_call("Mfd_flir_display__pushed_flir_move_up"); }
void Mfd_flir_display__pushed_flir_move_down() { note_call("Mfd_flir_display__pushed_flir_move_down"); }
void Mfd_flir_display__pushed_flir_move_left() { note_call("Mfd_flir_display__pushed_flir_move_left"); }
void Mfd_flir_display__pushed_flir_move_right() { note_call("Mfd_flir_display__pushed_flir_move_right"); }

// One page object: the program has one FLIR pod at most.
static Mfd_flir_display the_flir_page;
Mfd_flir_display* global_mfd_flir_display;

Mfd_flir_display* Mfd_flir_display__construct(Flir* sensor)
{
    the_flir_page = {};
    the_flir_page.flir = sensor;
    if (sensor)
        sensor->power = 0;
    return &the_flir_page;
}

void Mfd_flir_display__destroy(Mfd_flir_display* display)
{
    if (display == global_mfd_flir_display)
        global_mfd_flir_display = nullptr;
}

void Mfd_flir_display__draw(Mfd_flir_display*, const mfd_viewport&, int32_t) {}
void Mfd_flir_display__draw_flir_indicators(Mfd_flir_display*) {}
int32_t flir_switch_image = 2;

void Flir__switch_on(Flir*) { note_call("Flir__switch_on"); }
void Flir__switch_to_standby(Flir*) { note_call("Flir__switch_to_standby"); }
void Flir__switch_off(Flir*) { note_call("Flir__switch_off"); }

} // namespace skarn
