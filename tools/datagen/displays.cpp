// tools/datagen/displays.cpp
#include "tools/datagen/displays.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/datagen/bytes.h"

namespace datagen {

std::string displays_layout_text()
{
    // Left and right DDI, MPCD (one taller, as the game makes it), IFEI, up-front control,
    // standby horizon, RWR scope, standby compass.
    static constexpr int32_t layout[8][4] = {
        {367, 392, 141, 141}, {771, 392, 141, 141}, {552, 582, 176, 176}, {407, 569, 116, 89},
        {550, 347, 180, 141}, {758, 562, 70, 72},   {842, 566, 64, 64},   {932, 525, 40, 40},
    };
    std::string text;
    for (const auto& d : layout) {
        char line[64];
        std::snprintf(line, sizeof line, "%d %d %d %d %d\n", d[0], d[1], d[2], d[3], 1);
        text += line;
    }
    return text;
}

bool write_displays_layout(const std::string& folder)
{
    const std::string text = displays_layout_text();
    return save_file(folder, "cockpit/displays.dta", std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace datagen
