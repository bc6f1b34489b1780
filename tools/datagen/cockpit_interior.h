// tools/datagen/cockpit_interior.h
// The inside of the player's cockpit (shape 2016), which the player's aircraft carries in its
// gear body's first variable slot while the view is from the pilot's seat: the instrument panel
// with the display faces, the glare shield with the head-up display's pane, and the canopy frame.
#pragma once
#include <cstdint>

#include "tools/datagen/shapes.h"

namespace datagen {

constexpr int32_t cockpit_interior_shape = 2016;
// Where the shape's origin lies in the aircraft's right, forward and up axes (object units):
// the gear body's place under the player's aircraft plus its first variable slot.
constexpr int32_t cockpit_origin[3] = {-40, 450, -50};

// One display face: the texture the display draws into, the part of it the display uses
// (pixels from the top left), and the face's centre and size in the aircraft's axes (object
// units) on the panel, facing the pilot.
struct cockpit_display_face {
    int32_t texture;
    int32_t width, height;      // pixels
    float x, y, z;              // centre
    float half_width, half_height;
};
// Left DDI, right DDI, MPCD, up-front control, IFEI, horizon, compass, head-up display.
constexpr int32_t cockpit_hud_texture = 236;
constexpr cockpit_display_face cockpit_display_faces[] = {
    {240, 140, 140, -9.5f, 254.0f, 31.5f, 5.0f, 5.0f},
    {241, 140, 140, 9.5f, 254.0f, 31.5f, 5.0f, 5.0f},
    {242, 174, 174, 0.0f, 254.0f, 22.5f, 4.5f, 4.5f},
    {243, 180, 141, 0.0f, 254.0f, 33.0f, 3.8f, 3.0f},
    {201, 114, 86, -9.5f, 254.0f, 21.5f, 3.0f, 2.3f},
    {200, 70, 72, 9.5f, 254.0f, 21.5f, 2.2f, 2.3f},
    {166, 40, 40, 14.0f, 251.0f, 42.0f, 1.5f, 1.5f},
    {236, 155, 155, 0.0f, 251.5f, 45.5f, 5.5f, 5.5f},
};

shape cockpit_interior();

} // namespace datagen
