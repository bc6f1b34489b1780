// tools/datagen/lights.cpp
#include "tools/datagen/lights.h"

#include <cstdio>

#include "tools/datagen/bytes.h"

namespace datagen {

// Writes the steady and flashing light tables as two text lists, one line per light with the
// fields parted by spaces. colour_text and number format the fields, and write_light_lists joins
// them in a fixed order between comment and blank lines, then saves both files.
static std::string colour_text(const light_rgba& c)
{
    char text[64];
    // Four 32-bit numbers, three commas and the closing zero take at most 48 characters.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", c.r, c.g, c.b, c.a);
    return text;
}

static std::string number(float v)
{
    char text[32];
    // Six significant digits without trailing zeros: 10.0f gives "10" and 0.8f gives "0.8". Values
    // from a million up would turn to exponent form.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

bool write_light_lists(const std::string& folder)
{
    byte_writer points;
    points.text("# Light classes: class, glow colour, core colour (red,green,blue,alpha), glow width, core width\n\n");
    for (const steady_light& l : steady_lights)
        points.text(std::to_string(l.index) + " " + colour_text(l.glow) + " " + colour_text(l.core) + " " +
                    number(l.glow_width) + " " + number(l.core_width) + "\n");
    points.text("\n# The end.\n");

    byte_writer flashes;
    flashes.text("# Flashing sets: class, glow colour, core colour, glow width, core width,\n"
                 "# offset, hold 0, ramp 0 to 1, hold 1, ramp 1 to 0 (seconds)\n\n");
    for (const flashing_light& l : flashing_lights)
        flashes.text(std::to_string(l.index) + " " + colour_text(l.glow) + " " + colour_text(l.core) + " " +
                     number(l.glow_width) + " " + number(l.core_width) + " " + number(l.offset) + " " +
                     number(l.hold_0) + " " + number(l.ramp_0_to_1) + " " + number(l.hold_1) + " " +
                     number(l.ramp_1_to_0) + "\n");
    bool ok = save_file(folder, "3ddata/lpoint.lst", points.data);
    // Saved even when the first list failed; the result is true only if both succeeded.
    return save_file(folder, "3ddata/flashes.lst", flashes.data) && ok;
}

} // namespace datagen
