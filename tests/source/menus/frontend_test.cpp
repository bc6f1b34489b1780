// tests/source/menus/frontend_test.cpp
#include "source/menus/frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/animplay/animplay.h"
#include "library/ui/uoaccess.h"
#include "library/debug/debug.h"
#include "source/initpref.h"
#include "source/intro.h"
#include "source/menus/combat.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/qstart.h"
#include "source/menus/training.h"
#include "source/weapons/weapons.h"
#include "tests/source/menus/frontend_fixture.h"
#include "tools/datagen/menu_screens.h"

using namespace skarn;
using namespace menus_test;

// "menuscrn\Butt_IN.bmp" -> "Butt_IN.bmp"; empty for anything outside the folder.
static std::string menu_file(const std::string& path)
{
    const std::string folder = "menuscrn\\";
    // A path shorter than the folder name compares unequal too, so substr is not reached with an
    // offset past the end.
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : "";
}

// A separate flag tells a name the generator does not know from a picture with a size.
struct generated_size {
    bool found;
    int32_t width, height;
};

// Tries the screens first, which share one size, and then the buttons, which each carry their own.
static generated_size size_of_generated(const std::string& name)
{
    for (const auto& s : datagen::menu_screen_pictures)
        if (name == s.name)
            return {true, datagen::menu_picture_width, datagen::menu_picture_height};
    for (const auto& b : datagen::menu_button_pictures)
        if (name == b.name)
            return {true, b.width, b.height};
    return {false, 0, 0};
}

TEST_F(front_end, every_picture_the_tree_names_is_generated_at_least_its_object_s_size_plus_1)
{
    int32_t checked = 0;
    // Goes through the whole pool instead of the tree, so hidden screens and nested objects are
    // covered without recursion.
    for (int32_t i = 0; i < max_objects; i++) {
        const ui_object* o = &object_data[i];
        // The used flag is tested first because a free record's fields mean nothing. An object
        // with no name, or an empty one, has no picture to check.
        if (!object_used[i] || !o->picture_file_name || !*o->picture_file_name)
            continue;
        std::string name = menu_file(o->picture_file_name);
        // An empty result means a path outside the menu folder, which could not be looked up in
        // the generator's tables below.
        ASSERT_FALSE(name.empty()) << o->name << ": " << o->picture_file_name;
        // The size comes from the generator's tables, while file_exists goes through the game's
        // own paths, so a picture that is listed but not written fails as well.
        generated_size size = size_of_generated(name);
        ASSERT_TRUE(size.found) << name;
        EXPECT_TRUE(file_exists(o->picture_file_name)) << name;
        EXPECT_GE(size.width, get_object_width(o) + 1) << o->name << " " << name;
        EXPECT_GE(size.height, get_object_height(o) + 1) << o->name << " " << name;
        checked++;
    }
    // Guards against a loop that passes because it found nothing to check.
    EXPECT_GT(checked, 150);
    // The highlighted halves of the pairs, which no object names until a pointer comes by.
    for (const picture_pair* p : {&menu_button_pictures, &back_button_pictures, &main_button_pictures,
                                  &cross_button_pictures, &tick_button_pictures, &quit_button_pictures,
                                  &arrow_up_pictures, &arrow_down_pictures}) {
        EXPECT_TRUE(file_exists(p->normal)) << p->normal;
        EXPECT_TRUE(file_exists(p->lit)) << p->lit;
    }
}

TEST_F(front_end, every_hotspot_serves_a_button_whose_caption_the_screen_shows)
{
    int32_t hotspots = 0;
    for (int32_t i = 0; i < max_objects; i++) {
        const ui_object* o = &object_data[i];
        // Hotspots are known by their notify function; neither the type nor the name is consulted.
        if (!object_used[i] || o->notify != notify_hotspot)
            continue;
        hotspots++;
        const ui_object* button = get_object_item_object(o);
        // Fatal because the lines below read the button's fields.
        ASSERT_TRUE(object_alive(button)) << o->name;
        EXPECT_TRUE(button->type == ui_type_push_button || button->type == ui_type_button) << o->name;
        EXPECT_EQ(button->parent, o->parent) << o->name;
        // A hotspot hands its events on to the button, which needs a notify function to receive
        // them.
        EXPECT_NE(button->notify, nullptr) << o->name;
        // Button and hotspot share a row, and that row is also how the caption is found below.
        EXPECT_EQ(get_object_y(button), get_object_y(o)) << o->name;
        // The screen's picture has a caption in the hotspot's row.
        const ui_object* screen = o->parent;
        std::string picture = menu_file(screen->picture_file_name);
        // A caption matches by its y alone. Entries without text are passed over, so an empty
        // place in the table cannot satisfy a hotspot.
        bool captioned = false;
        for (const auto& s : datagen::menu_screen_pictures)
            if (picture == s.name)
                for (const auto& c : s.captions)
                    captioned = captioned || (c.text && c.y == get_object_y(o));
        EXPECT_TRUE(captioned) << screen->name << " " << o->name << " at " << get_object_y(o);
    }
    EXPECT_GT(hotspots, 40);
}

TEST_F(front_end, the_tree_is_built_in_its_order_under_one_root)
{
    EXPECT_STREQ(root_object->name, "Root Object");
    // The bounds are inclusive, so 639 and 479 describe a screen of 640 by 480.
    EXPECT_EQ(get_object_x_max(root_object), 639);
    EXPECT_EQ(get_object_y_max(root_object), 479);
    // Screens lie under the root, hidden until pushed; the blank screen is the last one made.
    EXPECT_STREQ(blank_screen->name, "");
    EXPECT_EQ(blank_screen->notify, nullptr);
    // A single bit: the blank screen asks for no event but the change of its own visibility.
    EXPECT_EQ(blank_screen->event_mask, 1u << ui_event_displayable_changed);
    // The pool hands out its first free record, so the records' order is the creation order.
    std::vector<const ui_object*> screens;
    // Siblings are linked front to back, which is not the order they were made in, hence the sort
    // by pool index.
    for (const ui_object* s = root_object->first_child; s; s = s->next_sibling)
        screens.push_back(s);
    std::sort(screens.begin(), screens.end(),
              [](const ui_object* a, const ui_object* b) { return object_index(a) < object_index(b); });
    std::vector<std::string> names;
    for (const ui_object* s : screens) {
        names.push_back(s->name);
        EXPECT_EQ(get_object_displayable(s), 0) << s->name;
        EXPECT_EQ(s->type, ui_type_picture) << s->name;
    }
    // Spelling and capitals must match exactly. The empty string at the end is the blank screen.
    std::vector<std::string> expected = {
        "Exit Screen", "Main Screen", "Quick Start Screen", "quickstart air screen", "quickstart gnd screen",
        "quickstart setup Screen", "Top Ten Screen", "Game Screen", "Combat Screen", "single mission select screen",
        "Missions Select Screen", "Single mission type screen", "Training type screen", "Training air to air screen",
        "Training air to ground screen", "Training handling screen", "Training special screen", "Development Screen",
        "Tutorial Screen", "Situation Screen", "Command Situation Screen", "Promo Screen", "Medal 1 Screen",
        "Medal 2 Screen", "Medal 3 Screen", "Medal 4 Screen", "Medal 5 Screen", "Medal 6 Screen", "",
    };
    EXPECT_EQ(names, expected);
    // The training buttons went onto the selection screen after it was made.
    ui_object* selection = screen_named("Missions Select Screen");
    EXPECT_NE(child(selection, "training crashes button on"), nullptr);
    EXPECT_NE(child(selection, "Training weapons button on"), nullptr);
    // The box is made together with the tree but stays hidden, with its text already in place.
    EXPECT_NE(world_remote_controlled_box, nullptr);
    EXPECT_EQ(get_object_displayable(world_remote_controlled_box), 0);
    EXPECT_STREQ(get_object_text(world_remote_controlled_box), "Remote Controlled");
}

TEST_F(front_end, a_hotspot_without_its_button_is_fatal)
{
    // The null at the end leaves the hotspot without a button, and the first event it receives has
    // to expose that.
    ui_object* stray = create_hotspot(main_screen, "Stray hotspot", 50, 400, 100, nullptr);
    event_record e = {ui_event_pointer_entered, 0, 0, 0, 0};
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run.
    // The pattern stops after the file name and leaves the rest of the message open.
    EXPECT_EXIT(notify_hotspot(stray, &e), testing::ExitedWithCode(255),
                "FATAL \\*\\*\\* UI hotspot not assigned to an object \\(\\\\source\\\\menus\\\\frontend:");
}

TEST_F(front_end, buttons_and_their_hotspots_follow_the_picture_protocol)
{
    ui_object* training = child(main_screen, "Training Button");
    ui_object* hotspot = child(main_screen, "Training hotspot");
    ui_object* back = child(quick_start_screen, "Back Button");
    ui_object* main = child(quick_start_screen, "Main Button");
    const std::string in = "menuscrn\\Butt_IN.bmp", over = "menuscrn\\Butt_OVR.bmp";
    // The rows run in order on the same objects, each starting from the state the last one left.
    // The event goes to one object and the picture and on flag are read from another, which differ
    // in the hotspot rows.
    struct {
        ui_object* to;
        ui_object* shows;
        int32_t type, z;
        std::string picture;
        // Stays 1 from the pointer's entry until it leaves. Pressing changes the picture back to
        // the normal one but not this flag.
        int32_t on;
    } steps[] = {
        {training, training, ui_event_pointer_entered, 0, over, 1},
        {training, training, ui_event_mouse_button, 1, in, 1},
        {training, training, ui_event_mouse_button, 0, over, 1},
        {training, training, ui_event_pointer_left, 0, in, 0},
        {hotspot, training, ui_event_pointer_entered, 0, over, 1},
        {hotspot, training, ui_event_mouse_button, 1, in, 1},
        {hotspot, training, ui_event_mouse_button, 0, over, 1},
        {hotspot, training, ui_event_pointer_left, 0, in, 0},
        {back, back, ui_event_pointer_entered, 0, "menuscrn\\ButL_OVR.bmp", 1},
        {back, back, ui_event_mouse_button, 1, "menuscrn\\ButL_IN.bmp", 1},
        {back, back, ui_event_pointer_left, 0, "menuscrn\\ButL_IN.bmp", 0},
        {main, main, ui_event_pointer_entered, 0, "menuscrn\\ButH_OVR.bmp", 1},
        {main, main, ui_event_mouse_button, 0, "menuscrn\\ButH_OVR.bmp", 1},
        {exit_back_button, exit_back_button, ui_event_pointer_entered, 0, "menuscrn\\Cross_OV.bmp", 1},
        {exit_back_button, exit_back_button, ui_event_pointer_left, 0, "menuscrn\\Cross_IN.bmp", 0},
    };
    for (auto& s : steps) {
        // Calls the notify function directly, so the object's event mask plays no part in what
        // arrives.
        send(s.to, s.type, s.z);
        EXPECT_EQ(picture_of(s.shows), s.picture) << s.to->name << " event " << s.type << " z " << s.z;
        EXPECT_EQ(s.shows->on, s.on) << s.to->name << " event " << s.type << " z " << s.z;
    }
    // Activating a hotspot is activating its button: the button's screen comes up.
    push_screen(main_screen);
    // The hotspot opens nothing itself; the training screen on the stack shows that its button was
    // activated.
    send(hotspot, ui_event_activated);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Training type screen"}));
    EXPECT_EQ(picture_of(training), in);
}

TEST_F(front_end, back_leaves_on_the_first_event_without_an_item_and_main_cuts_the_stack)
{
    push_screen(main_screen);
    push_screen(combat_screen);
    push_screen(world_screen);
    push_screen(single_mission_type_screen);
    // Made without an item object, and placed on the Game Screen while another screen is on top.
    // The tag list ends with the 0.
    ui_object* only_13 = create_object(ui_type_push_button, world_screen, "Bare Back",
                                       {tag_notify, notify_exit_button, tag_notify_only, ui_event_activated, 0});
    // Without an item any event leaves.
    event_record moved = {ui_event_mouse_move, 0, 0, 0, 0};
    // Leaving takes the top screen off the stack, not the one the button lies on: the Game Screen
    // stays and the type screen goes.
    notify_exit_button(only_13, &moved);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Combat Screen", "Game Screen"}));
    // With the main screen shown, its special exit function lets Back leave it.
    ui_object* main_button = child(single_mission_type_screen, "Main Button");
    // The button's own screen has already left the stack, yet activating it still cuts everything
    // above the main screen.
    send(main_button, ui_event_activated);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen"}));
    EXPECT_EQ(special_exit_button, check_main_exit);
    EXPECT_EQ(picture_of(main_button), "menuscrn\\ButH_IN.bmp");
    push_screen(exit_screen);
    // Showing the exit screen removes the main screen's special exit function, so the cross there
    // can leave without being asked about the main screen.
    EXPECT_EQ(special_exit_button, nullptr);
    send(exit_back_button, ui_event_activated);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen"}));
    EXPECT_EQ(picture_of(exit_back_button), "menuscrn\\Cross_IN.bmp");
    // A refusing special exit function keeps the screen.
    push_screen(combat_screen);
    // Returning 0 refuses the exit, so the Back press below must leave the stack unchanged.
    set_special_exit_button([]() -> int32_t { return 0; });
    send(child(combat_screen, "Back Button"), ui_event_activated);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Combat Screen"}));
    // The special exit function is global and would go on refusing in whatever runs next.
    set_special_exit_button(nullptr);
}

TEST_F(front_end, a_hotspot_whose_button_does_not_take_activation_does_nothing)
{
    push_screen(main_screen);
    ui_object* combat = child(main_screen, "Combat Button");
    // Takes activation away from the button only. The hotspot still gets the event and has to
    // respect what its button accepts, so no Combat Screen appears.
    set_object_notify_not(combat, ui_event_activated);
    send(child(main_screen, "Combat hotspot"), ui_event_activated);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen"}));
}

TEST_F(front_end, showing_the_combat_screen_resets_the_game_flow)
{
    push_screen(main_screen);
    send(child(main_screen, "Combat Button"), ui_event_activated);
    send(child(combat_screen, "Single Missions Button"), ui_event_activated);
    // The flow must be set at this point, or the reset checked after Back would prove nothing.
    EXPECT_EQ(get_game_flow(), game_flow_single_missions);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Combat Screen", "Game Screen"}));
    send(child(world_screen, "Back Button"), ui_event_activated);
    // Back uncovers the Combat Screen, and it is the showing of that screen that clears the flow.
    EXPECT_EQ(get_game_flow(), game_flow_none);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Combat Screen"}));
}

// Each war-zone button of the single missions chooses its zone and opens the type screen;
// the zone's movie plays when the player comes from another zone or has not seen it, and the
// zone is marked played with movies off too.
TEST_F(front_end, a_war_zone_button_chooses_its_zone_and_plays_its_movie_once_per_visit)
{
    // Stand-alone movie folder with dummy contents: the test counts plays and does not look at a
    // picture. Albania needs no file, as neither of its presses may play one.
    file_tree disc;
    disc.write("Animations/murmansk.mpg", "movie");
    disc.write("Animations/india.mpg", "movie");
    const char* roots[] = {disc.root.c_str()};
    set_movie_roots(roots, 1);
    // The rows build on each other, since the zone and the played marks carry over. The last press
    // finds its zone unchanged and already marked, so switching movies on plays nothing.
    struct {
        const char* button;
        int32_t zone;
        int32_t movies_on;
        int32_t played;     // movies played by this press
    } presses[] = {
        {"Europe Map", 1, 1, 1},
        {"Europe Map", 1, 1, 0},    // the same zone again, seen: no movie
        {"Korea Map", 2, 1, 1},
        {"Europe Map", 1, 1, 1},    // back from another zone: again
        {"Albania Map", 3, 0, 0},   // movies off: marked all the same
        {"Albania Map", 3, 1, 0},
    };
    for (const auto& p : presses) {
        push_screen(main_screen);
        // Each press comes in through the Combat Screen and its Single Missions button, so the
        // flow is the single missions' one when the zone button is used.
        send(child(main_screen, "Combat Button"), ui_event_activated);
        send(child(combat_screen, "Single Missions Button"), ui_event_activated);
        animations_enabled = p.movies_on;
        // The counter keeps running over all presses, so only the difference belongs to this one.
        int32_t before = animations_played();
        send(child(world_screen, p.button), ui_event_activated);
        EXPECT_EQ(animations_played() - before, p.played) << p.button;
        EXPECT_EQ(get_map(), p.zone);
        EXPECT_EQ(stack_names().back(), "Single mission type screen") << p.button;
        // Empties the stack by hand for the next press. The zone and the played marks are kept on
        // purpose, because the next row depends on them.
        screen_stack_pointer = 0;
    }
    EXPECT_EQ(already_played_barents_anim, 1);
    EXPECT_EQ(already_played_india_anim, 1);
    EXPECT_EQ(already_played_albania_anim, 1);
    // Movies and their folders are global settings, put back before the temporary folder goes
    // away.
    animations_enabled = 1;
    set_movie_roots(nullptr, 0);
}

TEST_F(front_end, a_training_type_sets_up_training_and_opens_its_screen)
{
    struct {
        const char* button;
        const char* screen;
        int32_t type;
    } types[] = {
        {"Training type handling button", "Training handling screen", training_handling},
        {"Training type air to air button", "Training air to air screen", training_air_to_air},
        {"Training type air to ground button", "Training air to ground screen", training_air_to_ground},
        {"Training type special button", "Training special screen", training_special},
    };
    for (auto& t : types) {
        // Later rounds start with the last round's screens still on the stack. Pushing the main
        // screen must then cut back to it, or the three names expected below would not match.
        push_screen(main_screen);
        push_screen(training_type_screen);
        // The values from here to the map are the opposite of what training needs, so each check
        // below shows a change made by the button and not a leftover.
        quick_start_flags_required = 1;
        infinite_weapons = no_crashes = 0;
        set_map(1);
        send(child(training_type_screen, t.button), ui_event_activated);
        EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Training type screen", t.screen})) << t.button;
        EXPECT_EQ(quick_start_flags_required, 0);
        EXPECT_EQ(get_map(), 4);
        EXPECT_EQ(get_game_flow(), game_flow_training);
        EXPECT_EQ(infinite_weapons, 1);
        EXPECT_EQ(no_crashes, 1);
        // The training types count from 1 and the array from 0.
        const training_screen_objects& o = training_screens[t.type - 1];
        ui_object* screen = screen_named(t.screen);
        // The shared pointers must move to the lists of the screen just opened. Since every round
        // opens a different one, a pointer left on the previous screen fails here.
        EXPECT_EQ(shared_mission_selection_list, child(screen, "Mission List"));
        EXPECT_EQ(shared_mission_selection_number_list, child(screen, "Mission Number"));
        EXPECT_EQ(shared_mission_selection_tick_list, child(screen, "Mission Ticks"));
        EXPECT_EQ(shared_mission_selection_info_text, child(screen, "Missions Info Text"));
        EXPECT_EQ(shared_training_infinite_weapons_button, child(screen, "Inf weapons word"));
        EXPECT_EQ(shared_training_no_crashes_button, child(screen, "Invincible word"));
        EXPECT_EQ(shared_commit_button, o.load_mission);
        // Word and button hold each other as item, so either can reach its partner.
        EXPECT_EQ(get_object_item_object(o.invincible_word), o.invincible_button);
        EXPECT_EQ(get_object_item_object(o.invincible_button), o.invincible_word);
    }
}

TEST_F(front_end, the_quickstart_button_chooses_the_air_type_and_other_types_are_ignored)
{
    // Starts from the valid type 2, so an ignored 0, 3 or -1 is seen as no change, and the
    // button's 1 is seen as one.
    set_quickstart_game_type(2);
    for (int32_t ignored : {0, 3, -1})
        set_quickstart_game_type(ignored);
    EXPECT_EQ(quickstart_game_type, 2);
    push_screen(main_screen);
    send(quick_start_button, ui_event_activated);
    EXPECT_EQ(quickstart_game_type, 1);
    send(child(quick_start_screen, "Quick Start AG"), ui_event_activated);
    // The ground button opens its screen without touching the type, which is still the 1 set on
    // the way in.
    EXPECT_EQ(quickstart_game_type, 1);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Main Screen", "Quick Start Screen", "quickstart gnd screen"}));
}

// Press and release on a toggle's word, and the pointer over it: the small button beside it
// takes the protocol's pictures, the word keeps its own.
TEST_F(front_end, a_training_toggle_word_keeps_its_picture_and_its_button_lights)
{
    for (const training_screen_objects& o : training_screens)
        for (auto [word, button] : {std::pair{o.invincible_word, o.invincible_button},
                                    std::pair{o.infinite_weapons_word, o.infinite_weapons_button}}) {
            // Copied as text, so the last check compares what the picture was called before any
            // event.
            std::string own = word->picture_file_name;
            send(word, ui_event_pointer_entered);
            EXPECT_STREQ(button->picture_file_name, menu_button_pictures.lit) << word->name;
            send(word, ui_event_mouse_button, 1);
            // Pressing shows the normal picture even though the pointer is still over the word;
            // the release lights it again.
            EXPECT_STREQ(button->picture_file_name, menu_button_pictures.normal) << word->name;
            send(word, ui_event_mouse_button, 0);
            EXPECT_STREQ(button->picture_file_name, menu_button_pictures.lit) << word->name;
            send(word, ui_event_activated);
            // No leave event has been sent, so the button is still lit and on after the
            // activation.
            EXPECT_STREQ(button->picture_file_name, menu_button_pictures.lit) << word->name;
            EXPECT_EQ(button->on, 1) << word->name;
            EXPECT_EQ(word->picture_file_name, own) << word->name;
        }
}

// The six war-zone buttons share one name: each says which screen and zone is not built, and
// the multiplayer button says it in a sentence.
TEST_F(front_end, the_multiplayer_button_says_in_a_line_that_its_game_is_not_built)
{
    // The message is read back from debug_line, so the log has to be installed before the button
    // is pressed.
    install_debug_log();
    send(child(combat_screen, "Multi Player Button"), ui_event_activated);
    // Position 0 means the line must begin with this sentence; what follows it is left open.
    EXPECT_EQ(std::string(debug_line).find("Multi Player Button: the multiplayer game is not built yet"), 0u)
        << debug_line;
}
