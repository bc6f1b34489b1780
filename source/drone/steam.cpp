// source/drone/steam.cpp
#include "source/drone/steam.h"

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/smoke.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "source/avionics/cockpit.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/drone.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/gamefx.h"
#include "source/startup.h"

namespace skarn {

// Runs four catapult steam plumes and draws the deck accident banner. A launch switches a channel
// on, for a deck slot or for the player, and draw_steam does the rest on each call: it finds the
// followed aircraft, creates or moves the emitter, and stops the channel at its line. A channel's
// state is split between the globals here and the emitter pointer in the deck's catapult record,
// so stop_channel resets both sides together.
int32_t draw_the_steam_on_one, draw_the_steam_on_two, draw_the_steam_on_three, draw_the_steam_on_four;
int32_t which_plane_one, which_plane_two, which_plane_three, which_plane_four;
int32_t first_time_thru_one = 1, first_time_thru_two = 1, first_time_thru_three = 1, first_time_thru_four = 1;
int32_t the_user_is_launching;
int32_t carrier_accident;

const int32_t steam_stop_lines[4] = {133632, 129280, 53504, 41728};

constexpr int32_t sound_steam = 638;
constexpr int32_t steam_puff_size = 512;
constexpr int32_t accident_text = 3;

struct steam_channel {
    int32_t* on;
    int32_t* plane;
    int32_t* first_time;
};
// Points at the named globals, so the loop can index channels while other code sets them by name.
static const steam_channel channels[4] = {
    {&draw_the_steam_on_one, &which_plane_one, &first_time_thru_one},
    {&draw_the_steam_on_two, &which_plane_two, &first_time_thru_two},
    {&draw_the_steam_on_three, &which_plane_three, &first_time_thru_three},
    {&draw_the_steam_on_four, &which_plane_four, &first_time_thru_four},
};

void activate_user_cat_steam()
{
    // While this is set, channel 3 follows user_drone and ignores which_plane_four; stop_channel
    // clears it.
    the_user_is_launching = 1;
    draw_the_steam_on_four = 1;
}

void start_catapult_steam(int32_t catapult, int32_t slot)
{
    if (catapult < 0 || catapult > 3)
        return;
    *channels[catapult].on = 1;
    *channels[catapult].plane = slot;
}

// The followed aircraft's world position and deck y; false when the channel follows nothing.
static bool followed_aircraft(const carrier_deck_record* deck, int32_t channel, int32_t* x, int32_t* y,
                              int32_t* deck_y)
{
    if (channel == 3 && the_user_is_launching) {
        if (!user_drone)
            return false;
        *x = user_drone->position.x;
        *y = user_drone->position.y;
        *deck_y = user_drone_carrier_data.deck_y;
        return true;
    }
    const int32_t slot = *channels[channel].plane;
    // An out-of-range or emptied slot reports false, which makes draw_steam stop the channel.
    if (slot < 0 || slot >= deck_aircraft_slots || !deck->aircraft[slot].drone)
        return false;
    *x = deck->aircraft[slot].drone->position.x;
    *y = deck->aircraft[slot].drone->position.y;
    *deck_y = deck->aircraft[slot].deck_y;
    return true;
}

static void stop_channel(catapult_record& catapult, int32_t channel)
{
    // Marking the emitter free gives it up; dropping the pointer as well keeps a later launch from
    // moving an emitter that is no longer this channel's.
    if (catapult.steam)
        catapult.steam->type = emitter_free;
    catapult.steam = nullptr;
    *channels[channel].on = 0;
    *channels[channel].first_time = 1;
    if (channel == 3)
        the_user_is_launching = 0;
}

void draw_steam(carrier_deck_record* deck)
{
    if (!deck)
        return;
    for (int32_t k = 0; k < 4; ++k) {
        const steam_channel& ch = channels[k];
        if (!*ch.on)
            continue;
        catapult_record& catapult = deck->catapults[k];
        int32_t x, y, deck_y;
        if (!followed_aircraft(deck, k, &x, &y, &deck_y)) {
            stop_channel(catapult, k);      // the aircraft is gone: nothing left to follow
            continue;
        }
        const vec3d at{x, y, deck_height};
        // The first step creates the emitter and plays the sound once. Later steps only move the
        // emitter, and skip that if it has been freed meanwhile.
        if (*ch.first_time) {
            const vec3d carrier_velocity = deck->carrier ? vec3d{deck->carrier->velocity[0], deck->carrier->velocity[1],
                                                                 deck->carrier->velocity[2]}
                                                         : vec3d{0, 0, 0};
            catapult.steam = create_smoke_emitter(&at, &carrier_velocity, steam_puff_size, emitter_steam, 0);
            vec3d sound_velocity = deck->carrier ? carrier_sound_velocity(deck->carrier) : vec3d{0, 0, 0};
            play_short_sound_effect(sound_steam, &at, &sound_velocity);
            *ch.first_time = 0;
        } else if (catapult.steam && catapult.steam->type != emitter_free) {
            // The emitter keeps its own previous position, so the puffs spread back along this
            // aircraft's own step even when two catapults launch at once.
            update_smoke_emitter_pos(catapult.steam, &at);
        }
        // Tested after the update, so the plume still reaches the aircraft's last position. On
        // channel 2, a deck_y of 53503 carries on and 53504 stops.
        if (deck_y >= steam_stop_lines[k])
            stop_channel(catapult, k);
    }
}

void do_carrier_info_text(const char* text, int32_t colour)
{
    // Half the text width is taken off the screen's middle: 640 wide with a text of 100 gives x =
    // 270.
    const int32_t x = cockpit_screen_w / 2 - get_text_string_width(text) / 2;
    const int32_t y = cockpit_screen_h / 4 - get_text_character_height() / 2 - 12;
    qln_print_hud_text(text, x, y, colour);
}

void display_carrier_accident_graphics()
{
    if (carrier_accident != 1 || special_prevention_flag)
        return;
    // Nothing is drawn unless this succeeds, and EndFakeOldScreen is called only after a success,
    // so an early return added below must call it too.
    if (!FakeOldScreen())
        return;
    set_2d_viewport_and_window(0, 0, cockpit_screen_w, cockpit_screen_h, 0, 0, cockpit_screen_w, cockpit_screen_h);
    set_text_font(&rgb_5x9);
    do_carrier_info_text(get_locale_string(accident_text), GetRGBColour(255, 0, 0));
    EndFakeOldScreen();
}

} // namespace skarn
