// source/menus/gameflow.cpp
#include "source/menus/gameflow.h"

#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/menus/combat.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missfile.h"
#include "source/menus/missions/missions.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/screens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/ui/object.h"
#include "library/ui/picture.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"

namespace skarn {

// Prepares the choice of missions for each way of playing and, except for training, opens the
// screen that offers it. The training, single-mission, campaign and command entries first check
// the pilot's log, then filter the missions by zone and by kind. Selection screens work through
// shared object references, which the single-mission and campaign entries point at the screen
// before pushing it. The rest keeps the current flow, the quick-start count and the text shown for
// the command game.
int32_t game_flow;
int32_t quickstart_game_type = 1;
int32_t quick_start_flags_required;
int32_t no_crashes;
int32_t invincible;
int32_t infinite_fuel;

mission_record* current_command_master_template_mission;
mission_record* current_command_master_template_user_mission;
mission_record* current_command_task_mission;
mission_record* current_command_user_mission;
mission_record* current_command_real_time_mission;
mission_record* current_command_mission;
mission_record* current_command_single_master_task_mission;
mission_record* current_command_single_master_user_mission;
mission_record* current_command_single_task_mission;
mission_record* current_command_single_user_mission;

int32_t command_difficulty_level;
int32_t command_continue_flag;
int32_t single_mission_type;

static int32_t quick_start_game_runs;

void deinitialise_command_mission_pointers()
{
    current_command_master_template_mission = nullptr;
    current_command_master_template_user_mission = nullptr;
    current_command_task_mission = nullptr;
    current_command_user_mission = nullptr;
    current_command_real_time_mission = nullptr;
    current_command_mission = nullptr;
    current_command_single_task_mission = nullptr;
    current_command_single_user_mission = nullptr;
}

// The tests compare against the old flow, so the assignment comes last. Going from 0 to 8 sets up
// the duel headers, 8 to 0 brings back the others, and setting 8 again or moving between two other
// flows touches neither.
void set_game_flow(int32_t flow)
{
    // The duel missions of flow 8 have a drone-header set of their own.
    if (flow == 8 && game_flow != 8)
        initialise_drones_for_calder();
    else if (flow != 8 && game_flow == 8)
        initialise_drones_for_morv();
    game_flow = flow;
}

int32_t get_game_flow() { return game_flow; }

void set_quickstart_game_type(int32_t type)
{
    if (type == 1 || type == 2)
        quickstart_game_type = type;
}

void set_quick_start_game_runs(int32_t runs) { quick_start_game_runs = runs; }

int32_t get_quick_start_game_runs() { return quick_start_game_runs; }

// The count stops at the largest it can hold: a stored count at the top stays there.
void increment_quick_start_game_runs()
{
    if (quick_start_game_runs < INT32_MAX)
        quick_start_game_runs++;
}

void save_quick_start_game_runs() { set_preferences_int("Quick Start Game Runs", quick_start_game_runs); }

void update_quick_start_game_runs()
{
    // Counts first so that the stored preference includes this run.
    increment_quick_start_game_runs();
    save_quick_start_game_runs();
}

// ---- The entries -------------------------------------------------------------------------------

constexpr int32_t log_active = 2;
constexpr int32_t home_training_zone = 4;

// Only a pilot whose log may fly goes on: otherwise the pilot log screen opens instead.
static bool pilot_may_fly()
{
    if (get_log_status(current_log) == log_active)
        return true;
    notify_log_button(nullptr, nullptr);
    return false;
}

static void filter_on_zone(int32_t zone)
{
    // Starts from a fresh filter, so the caller's filter by kind must follow this call; made
    // earlier, it would be reset.
    reset_mission_filter();
    filter_missions_on_warzone(zone);
}

// The five shared references go to the objects of the selection screen being opened.
static void share_selection_objects(ui_object* number_list, ui_object* list, ui_object* info_text,
                                    ui_object* tick_list, ui_object* commit)
{
    shared_mission_selection_number_list = number_list;
    shared_mission_selection_list = list;
    shared_mission_selection_info_text = info_text;
    shared_mission_selection_tick_list = tick_list;
    shared_commit_button = commit;
}

static ui_object* child_named(ui_object* parent, const char* name)
{
    // Looks at direct children only and takes the first match; a null parent gives null. The
    // comparison stops one character short of the name field's size, so a longer name still
    // matches one cut to fit.
    for (ui_object* c = parent ? parent->first_child : nullptr; c; c = c->next_sibling)
        if (std::strncmp(c->name, name, sizeof c->name - 1) == 0)
            return c;
    return nullptr;
}

static void share_screen_objects(ui_object* screen, ui_object* commit)
{
    share_selection_objects(child_named(screen, "Mission Number"), child_named(screen, "Mission List"),
                            child_named(screen, "Missions Info Text"), child_named(screen, "Mission Ticks"), commit);
}

// Pushes no screen: it answers 1 once the filters are set, for the caller to go on, and 0 when the
// pilot may not fly.
int32_t do_training_missions(int32_t type)
{
    if (!pilot_may_fly())
        return 0;
    filter_on_zone(home_training_zone);
    filter_missions_on_training_missions(type);
    mission_sub_type = type;
    return 1;
}

// The single-mission selection screen's picture and random-mission word of each type 1-6.
static const char* const single_mission_pictures[7][2] = {
    {nullptr, nullptr},
    {"menuscrn\\MISatoa.bmp", "menuscrn\\atoaRand.bmp"},
    {"menuscrn\\MISatog.bmp", "menuscrn\\atogRand.bmp"},
    {"menuscrn\\MISanti.bmp", "menuscrn\\antiRand.bmp"},
    {"menuscrn\\MISadef.bmp", "menuscrn\\adefRand.bmp"},
    {"menuscrn\\MISstrat.bmp", "menuscrn\\straRand.bmp"},
    {"menuscrn\\MISrecon.bmp", "menuscrn\\recoRand.bmp"},
};

const char* single_mission_screen_picture(int32_t type, int32_t which)
{
    // Row 0 of the table is empty so that a type indexes it directly: type 3 with which 1 gives
    // antiRand.bmp, while type 0 or 7, or a which of 2, gives null.
    return type >= 1 && type <= 6 && (which == 0 || which == 1) ? single_mission_pictures[type][which] : nullptr;
}

void do_single_missions(int32_t type)
{
    if (!pilot_may_fly())
        return;
    filter_on_zone(get_map());
    mission_sub_type = type;
    filter_missions_on_single_missions(type);
    // The global decides which screen opens, while the argument sets the filter and the pictures.
    // The argument has its own range test because it indexes the table.
    if (single_mission_type >= 1 && single_mission_type <= 6) {
        ui_object* screen = single_mission_select_screen;
        share_screen_objects(screen, child_named(screen, "Load Mission"));
        if (type >= 1 && type <= 6) {
            if (screen)
                set_object_picture_file(screen, single_mission_pictures[type][0]);
            if (ui_object* word = child_named(screen, "Random Mission"))
                set_object_picture_file(word, single_mission_pictures[type][1]);
        }
        push_screen(screen);
    } else {
        share_screen_objects(mission_select_screen, mission_selection_load_button);
        push_screen(mission_select_screen);
    }
}

// Difficulty and commit are switched off whatever the arguments, and the difficulty text is
// blanked with them. Each pointer is tested, so a screen may lack some of these objects.
static void switch_situation_buttons(const situation_screen_objects& s, bool new_on, bool resume_on)
{
    for (ui_object* o : {s.new_button, s.new_hotspot})
        if (o)
            set_object_interaction(o, new_on);
    for (ui_object* o : {s.resume_button, s.resume_hotspot})
        if (o)
            set_object_interaction(o, resume_on);
    for (ui_object* o : {s.difficulty_button, s.commit_button, s.commit_hotspot})
        if (o)
            set_object_interaction(o, 0);
    if (s.difficulty_text)
        set_object_text(s.difficulty_text, "");
}

void do_campaign_missions()
{
    if (!pilot_may_fly())
        return;
    const situation_screen_objects& s = campaign_situation;
    share_screen_objects(situation_screen, s.commit_button);
    filter_on_zone(get_map());
    filter_missions_on_campaign_missions();
    command_difficulty_level = 1;
    command_continue_flag = 0;
    switch_situation_buttons(s, false, false);
    push_screen(situation_screen);
}

void do_command_missions()
{
    if (!pilot_may_fly())
        return;
    filter_on_zone(get_map());
    filter_missions_on_command_missions();
    // The text is replaced between forbid and permit, which must stay paired; the early returns of
    // set_command_situation_text come back here, so permit still runs.
    forbid();
    set_command_situation_text(get_map());
    permit();
    command_difficulty_level = 1;
    command_continue_flag = 0;
    // Resume is offered only when the pilot's log has commands active in the current map; a new
    // game can be started either way.
    switch_situation_buttons(command_situation, true, get_log_commands_active(current_log, get_map()) != 0);
    push_screen(command_situation_screen);
}

void do_morv_v_calder_missions()
{
    filter_on_zone(get_map());
    filter_missions_on_morv_v_calder_missions();
    if (ui_object* background = child_named(mission_select_screen, "Mission Select Background"))
        set_object_displayable(background, 0);
    push_screen(mission_select_screen);
}

// ---- The command game's situation text ---------------------------------------------------------

std::string command_situation_text(const char* data, size_t size)
{
    // Takes the text after the :Description line up to the next single colon. With the lines
    // :Description, Hold::now and :End the result is Hold: now and its line break, because a
    // double colon becomes a colon and a space and the colon before End stops the copy.
    const std::string text(data, size);
    static const char marker[] = ":Description";
    size_t at = text.find(marker);
    if (at == std::string::npos)
        debug_log_fatal_long("Cannot find find in ptr", __FILE__, __LINE__);
    // The test is repeated after the log call so that, should that call return, npos is not used
    // as a position.
    if (at == std::string::npos)
        return "";
    // Skips the rest of the marker's line and then any blank lines. If no line break follows the
    // marker, at moves to the end and the result is empty.
    at = text.find('\n', at);
    at = at == std::string::npos ? text.size() : at;
    while (at < text.size() && (text[at] == '\n' || text[at] == '\r'))
        at++;
    std::string out;
    for (; at < text.size(); at++) {
        if (text[at] != ':') {
            out += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == ':') {
            out += ": ";
            at++;
        } else {
            break;
        }
    }
    return out;
}

void set_command_situation_text(int32_t warzone)
{
    char* mission = create_mission_name_with_language_path(warzone, game_flow_command_game, 0);
    char name[80];
    // snprintf cuts the path at 79 characters. The mission name is heap memory that this function
    // has to free, which it does once the path is built.
    std::snprintf(name, sizeof name, "missdata\\%s.txt", mission);
    std::free(mission);
    if (!file_exists(name)) {
        debug_log_fatal_long("couldn't find mission text warzone %d, name %s", __FILE__, __LINE__,
                             static_cast<int>(warzone), name);
        return;
    }
    int32_t size = 0;
    char* data = static_cast<char*>(load_variable_length_file_verbose(name, &size, __FILE__, __LINE__));
    if (!data)
        return;
    std::string text = command_situation_text(data, static_cast<size_t>(size));
    // The buffer can go here because text holds its own copy.
    std::free(data);
    if (command_situation.text)
        set_object_text(command_situation.text, text.c_str());
}



} // namespace skarn
