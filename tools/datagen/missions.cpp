// tools/datagen/missions.cpp
#include "tools/datagen/missions.h"

#include "tools/datagen/bytes.h"

namespace datagen {

// Writes each quick-start mission as a .txt, .mis and .dta file, then one situation text per war
// zone, all under the mission folder. The mission contents come from the inline builders in the
// header, while the situation texts are composed here.
static std::vector<uint8_t> bytes_of(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool write_missions(const std::string& folder)
{
    bool ok = true;
    for (const quick_start_mission& m : quick_start_missions) {
        std::string base = std::string(mission_folder) + "/" + m.name;
        // The save stands left of && so that it still runs after an earlier failure; ok stays
        // false once one save has failed.
        ok = save_file(folder, base + ".txt", bytes_of(quick_start_mission_text(m))) && ok;
        ok = save_file(folder, base + ".mis", bytes_of(quick_start_mission_brief(m))) && ok;
        ok = save_file(folder, base + ".dta", bytes_of(quick_start_mission_world(m))) && ok;
    }
    // The command game's situation text of each war zone.
    static const struct {
        const char* name;
        const char* zone;
    } situations[] = {
        {"BARENK00", "Barents Sea"}, {"INDIAK00", "Indian Ocean"}, {"ALBANK00", "Albania"}, {"USA00", "Lemoore"}};
    for (const auto& s : situations) {
        // Starting from a std::string makes + join text, as two plain char pointers cannot be
        // added. BARENK00 gets the title "Barents Sea command".
        std::string text = std::string(":Title\n") + s.zone + " command\n:Description\n" +
                           "The command game of the " + s.zone + " war zone. Situation:: the fleet holds the sea " +
                           "lanes and waits for your orders.\n:Objectives\nNone yet.\n";
        ok = save_file(folder, std::string(mission_folder) + "/" + s.name + ".txt", bytes_of(text)) && ok;
    }
    return ok;
}

} // namespace datagen
