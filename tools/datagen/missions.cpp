// tools/datagen/missions.cpp
#include "tools/datagen/missions.h"

#include "tools/datagen/bytes.h"

namespace datagen {

static std::vector<uint8_t> bytes_of(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool write_missions(const std::string& folder)
{
    bool ok = true;
    for (const quick_start_mission& m : quick_start_missions) {
        std::string base = std::string(mission_folder) + "/" + m.name;
        ok = save_file(folder, base + ".txt", bytes_of(quick_start_mission_text(m))) && ok;
        ok = save_file(folder, base + ".mis", bytes_of(quick_start_mission_brief(m))) && ok;
        ok = save_file(folder, base + ".dta", bytes_of(quick_start_mission_world(m))) && ok;
    }
    return ok;
}

} // namespace datagen
