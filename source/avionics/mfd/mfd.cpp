// source/avionics/mfd/mfd.cpp
#include "source/avionics/mfd/mfd.h"

#include "source/calllog.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"

namespace skarn {

Flir flir_display;

void Flir__update(Flir* flir)
{
    (void)flir;
    note_call("Flir__update");
}

void draw_mfd_3d_displays() { note_call("draw_mfd_3d_displays"); }
void register_mfd_keys() { note_call("register_mfd_keys"); }
void deinitialise_mfds() { note_call("deinitialise_mfds"); }
int32_t mfd_sms_mode_lock;
void switch_mfd_sms_mode_lock(int32_t on) { mfd_sms_mode_lock = on ? 1 : 0; }
void initialise_gmapping_radar() { note_call("initialise_gmapping_radar"); }

moveable_display moveable_displays[moveable_display_count];
int32_t show_mfds_on_outside_view;

void load_avionics_display_positions()
{
    // x, y, width, height at 640 x 480: the fixed layout, then the movable one.
    static const int32_t layouts[2][moveable_display_count][4] = {
        {{367, 392, 141, 141}, {771, 392, 141, 141}, {552, 582, 176, 175}, {407, 569, 116, 89},
         {550, 347, 180, 141}, {758, 562, 70, 72}, {842, 566, 64, 64}, {932, 525, 40, 40}},
        {{10, 10, 140, 140}, {300, 10, 140, 140}, {10, 200, 174, 174}, {400, 10, 114, 86},
         {400, 300, 180, 141}, {550, 10, 70, 72}, {550, 100, 64, 64}, {550, 200, 40, 40}},
    };
    double m = cockpit_screen_w / 640.0;
    const auto& layout = layouts[moveable_avionics ? 1 : 0];
    for (int32_t i = 0; i < moveable_display_count; i++) {
        int32_t v[4];
        for (int32_t k = 0; k < 4; k++)
            v[k] = static_cast<int32_t>(layout[i][k] * m + 0.5);
        moveable_displays[i] = {v[0], v[1], v[2], v[3] + (i == 2 ? 1 : 0), 1};
    }
}

void draw_mfd_only()
{
    if (!show_mfds_on_outside_view)
        return;
    note_call("draw_mfd_only");
}

int32_t toggle_extern_mfd_visibility(int32_t)
{
    show_mfds_on_outside_view = !show_mfds_on_outside_view;
    return 1;
}

void generate_extern_mfd_resoltion_variables() { note_call("generate_extern_mfd_resoltion_variables"); }
void initialise_mfd_check() { note_call("initialise_mfd_check"); }

} // namespace skarn
