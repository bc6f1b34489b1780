// source/avionics/mfd/slam.cpp
#include "source/avionics/mfd/slam.h"

#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/video.h"
#include "source/calllog.h"
#include "source/weapons/impact.h"
#include "source/weapons/missile.h"
#include "source/weapons/rounds.h"

namespace skarn {

// Lists the SLAMs in flight on one MFD page and shows the seeker picture of a chosen one on
// another. Launch and destroy notifications fill and empty the slots; a number key on the list
// copies a slot's round into mfd_slam_missile_round and brings up the seeker page on the same DDI.
// From there the slew keys and mouse drags steer that round while is_slam_data_linking holds. Both
// pages share the HARM override and the polarity and resolution settings with other code. The two
// initialise functions must run before the first flight's launches and drawing.
constexpr int32_t slam_data_link_unit = 839895;     // 1 km
constexpr int32_t slam_data_link_limit = 10;
// Same length unit as slam_data_link_unit, so the link limit of 10 steps lies near 5.4 nautical
// miles on the range readouts.
constexpr int32_t units_per_nm = 1555456;
constexpr float slam_seeker_field_of_view = 4.0f;

mfd_slam_missile_slot mfd_slam_missiles[mfd_slam_slots];
weapon_round* mfd_slam_missile_round;
// The last x and y mean something just while dragging is 1; the first sample of a drag writes them
// before they are read.
int32_t mfd_slam_missile_mouse_dragging, mfd_slam_missile_last_mouse_x, mfd_slam_missile_last_mouse_y;
int32_t mfdsmiss_range = 2;

// ---- Keys ---------------------------------------------------------------------------------------

#define SLAM_KEY(id, position, label, x, y) \
    {id, position, mfd_units(x), mfd_units(y), label, 0, handle_mfd_slam_button, 0}
// Same layout as SLAM_KEY with the other handler. The two pages number their keys from 0
// separately, so each needs its own handler to tell the ids apart.
#define SEEKER_KEY(id, position, label, x, y) \
    {id, position, mfd_units(x), mfd_units(y), label, 0, handle_mfd_slam_missile_button, 0}

// Ids 0 to 3 double as slot numbers when the handler calls select_mfd_slam_missile. The y values
// of these four keys match the rows of draw_slam_indicators, so a change to one needs the same
// change in the other.
mfd_key mfd_slam_button_data[slam_keys] = {
    SLAM_KEY(0, 15, "1", -15.314, 11.429),  SLAM_KEY(1, 16, "2", -15.314, 6.171),
    SLAM_KEY(2, 17, "3", -15.314, 0.914),   SLAM_KEY(3, 18, "4", -15.314, -4.343),
    SLAM_KEY(4, 12, "MENU", -1.829, -14.400), SLAM_KEY(5, 14, "HRM OVRD", 7.086, -14.400),
};

// place_seeker_key indexes this table by id, so the rows must stay in id order. BLK and WHT share
// button 10 and are placed one at a time.
mfd_key mfd_slam_missile_button_data[slam_missile_keys] = {
    SEEKER_KEY(0, 2, "SLAM", -1.600, 15.314),   SEEKER_KEY(1, 10, "BLK", -11.657, -14.400),
    SEEKER_KEY(2, 10, "WHT", -11.657, -14.400), SEEKER_KEY(3, 12, "MENU", -1.829, -14.400),
    SEEKER_KEY(4, 5, "RES", 14.857, 12.114),    SEEKER_KEY(5, 6, "RNG", 14.857, 7.314),
};

#undef SLAM_KEY
#undef SEEKER_KEY

mfd_key_set mfd_slam_button_set;
mfd_key_set mfd_slam_missile_button_set;

// ---- Rounds -------------------------------------------------------------------------------------

// A slot's round, or none: a round whose pool slot has been freed or taken by another kind of
// round since its launch is dropped from the slot.
static weapon_round* slot_round(int32_t slot)
{
    mfd_slam_missile_slot& s = mfd_slam_missiles[slot];
    // The test reads the type through the stored pointer, so it relies on pool memory staying
    // readable after a round is freed. A pool slot reused by another SLAM passes it, which is why
    // the destroy notification also has to clear the slot.
    if (s.round && s.round->type != slam_weapon_type)
        s = {};
    return s.round;
}

static weapon_round* seeker_round()
{
    if (mfd_slam_missile_round && mfd_slam_missile_round->type != slam_weapon_type)
        mfd_slam_missile_round = nullptr;
    return mfd_slam_missile_round;
}

void notify_mfd_slam_of_weapon_launch(weapon_round* round)
{
    note_call("notify_mfd_slam_of_weapon_launch");
    if (!round || round->type != slam_weapon_type)
        return;
    // slot_round empties a stale slot as it looks, so a slot whose round has gone counts as free
    // here.
    for (int32_t i = 0; i < mfd_slam_slots; i++)
        if (!slot_round(i)) {
            mfd_slam_missiles[i] = {round, 0};
            return;
        }
}

void notify_mfd_slam_of_weapon_destroyed(weapon_round* round)
{
    note_call("notify_mfd_slam_of_weapon_destroyed");
    if (!round)
        return;
    // Compares the raw pointers instead of calling slot_round, so the slot is emptied whatever
    // type the round carries by now.
    for (mfd_slam_missile_slot& s : mfd_slam_missiles)
        if (s.round == round)
            s = {};
}

void notify_mfd_slam_missile_of_weapon_destroyed(weapon_round* round)
{
    note_call("notify_mfd_slam_missile_of_weapon_destroyed");
    if (!round || round != mfd_slam_missile_round)
        return;
    // Dropped before the page changes, so nothing run by the mode switch can find the destroyed
    // round on the seeker page.
    mfd_slam_missile_round = nullptr;
    if (get_pilot_rhs_mfd_mode() == mfd_page_slam_seeker)
        set_pilot_rhs_mfd_mode(mfd_page_slam);
    else if (get_pilot_lhs_mfd_mode() == mfd_page_slam_seeker)
        set_pilot_lhs_mfd_mode(mfd_page_slam);
}

int32_t is_slam_data_linking(weapon_round* round)
{
    if (!round)
        return 0;
    // Integer division makes the limit exclusive: 8,398,949 / 839,895 gives 9 and links, 8,398,950
    // gives 10 and does not. No target check is made here; callers that need one make it
    // themselves.
    return get_range_till_weapon_impacts_its_target(round) / slam_data_link_unit < slam_data_link_limit;
}

// No state is consulted: the answer is yes for every call.
int32_t clear_to_fire_slam() { return 1; }

void set_mfd_slam_missile_round(weapon_round* round)
{
    mfd_slam_missile_round = round;
    // Ends a drag begun on the previous round; otherwise the next mouse sample would steer the new
    // round by a movement measured from the old position.
    mfd_slam_missile_mouse_dragging = 0;
}

// A page on the DDI a key set was last drawn on: the right for display 1, else the left.
static void show_page_on(int32_t display, int32_t page)
{
    if (display == 1)
        set_pilot_rhs_mfd_mode(page);
    else
        set_pilot_lhs_mfd_mode(page);
}

void select_mfd_slam_missile(int32_t slot)
{
    // The range test has to come before slot_round, which indexes the array unchecked.
    if (slot < 0 || slot >= mfd_slam_slots)
        return;
    weapon_round* round = slot_round(slot);
    if (!round)
        return;
    set_mfd_slam_missile_round(round);
    show_page_on(mfd_slam_button_set.display, mfd_page_slam_seeker);
}

// The seeker page's round steered, while the data link holds.
static void steer_slam(int32_t dx, int32_t dy)
{
    weapon_round* round = seeker_round();
    // The link is tested on every call, so steering stops as soon as the round moves out of range.
    if (round && is_slam_data_linking(round))
        update_slam_attitude(round, dx, dy);
}

// Up is negative and down positive, the same sense as the y differences passed on by the mouse
// handler.
void slam_move_up() { steer_slam(0, -3); }
void slam_move_down() { steer_slam(0, 3); }
void slam_move_left() { steer_slam(-3, 0); }
void slam_move_right() { steer_slam(3, 0); }

// ---- Keys and mouse -----------------------------------------------------------------------------

void handle_mfd_slam_button(mfd_key* key)
{
    if (!key)
        return;
    switch (key->id) {
    case slam_key_1: case slam_key_2: case slam_key_3: case slam_key_4: select_mfd_slam_missile(key->id); break;
    case slam_key_menu: select_mfd_menu_screen(mfd_slam_button_set.display); break;
    // The list page boxes the key on its next draw, from this same variable.
    case slam_key_harm_ovrd: temporary_harm_override_selected = temporary_harm_override_selected ? 0 : 1; break;
    default: break;
    }
}

static void place_seeker_key(int32_t id)
{
    place_key_on_mfd(&mfd_slam_missile_button_set, &mfd_slam_missile_button_data[id]);
}

// The BLK or WHT key, whichever names the picture's polarity, on button 10.
static void place_seeker_polarity_key()
{
    // The label names the present polarity, so pressing the key asks for the other one: BLK
    // switches to white hot, after which WHT takes its place.
    place_seeker_key(mfd_3d_whitehot ? slam_missile_key_wht : slam_missile_key_blk);
}

void handle_mfd_slam_missile_button(mfd_key* key)
{
    if (!key)
        return;
    switch (key->id) {
    case slam_missile_key_slam: show_page_on(mfd_slam_missile_button_set.display, mfd_page_slam); break;
    case slam_missile_key_blk:
        set_mfd_3d_white_hot();
        place_seeker_polarity_key();
        break;
    case slam_missile_key_wht:
        set_mfd_3d_black_hot();
        place_seeker_polarity_key();
        break;
    case slam_missile_key_menu: select_mfd_menu_screen(mfd_slam_missile_button_set.display); break;
    case slam_missile_key_res: slam_resolution = slam_resolution ? 0 : 1; break;
    // Steps 0, 1, 2 and back to 0; from the starting value of 2 the first press gives 0.
    case slam_missile_key_rng: mfdsmiss_range = mfdsmiss_range >= 2 ? 0 : mfdsmiss_range + 1; break;
    default: break;
    }
}

void mfd_slam_missile_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    weapon_round* round = seeker_round();
    if (!round)
        return;
    // Handled before the link test, so a release ends the drag even when the link is down. With no
    // round this is not reached, but set_mfd_slam_missile_round clears the flag for the next one.
    if (buttons == 0) {
        mfd_slam_missile_mouse_dragging = 0;
        return;
    }
    if (buttons != 2 || !is_slam_data_linking(round))
        return;
    // The first sample of a drag just records the position. Pressing at (100, 80) and moving to
    // (104, 77) steers by (4, -3).
    if (mfd_slam_missile_mouse_dragging)
        update_slam_attitude(round, x - mfd_slam_missile_last_mouse_x, y - mfd_slam_missile_last_mouse_y);
    mfd_slam_missile_mouse_dragging = 1;
    mfd_slam_missile_last_mouse_x = x;
    mfd_slam_missile_last_mouse_y = y;
}

// ---- Flight start -------------------------------------------------------------------------------

void initialise_mfd_slam()
{
    // The list page's key set needs no preparation here, because draw_slam_key_set rebuilds it on
    // every draw.
    for (mfd_slam_missile_slot& s : mfd_slam_missiles)
        s = {};
}

void initialise_mfd_slam_missile()
{
    mfd_slam_missile_round = nullptr;
    mfd_slam_missile_mouse_dragging = 0;
    mfd_key_set* set = &mfd_slam_missile_button_set;
    // The seeker page's keys are placed once, here; later draws replace just the polarity key.
    clear_mfd_button_set(set);
    place_seeker_key(slam_missile_key_slam);
    place_seeker_polarity_key();
    for (int32_t id : {slam_missile_key_menu, slam_missile_key_res, slam_missile_key_rng})
        place_seeker_key(id);
    add_mouse_handler_to_mfd(set, mfd_slam_missile_mouse_handler);
}

// ---- Drawing ------------------------------------------------------------------------------------

// "mm:ss" of the time to impact and "nn.t" of the range in nautical miles.
static void format_time(char* out, size_t size, const char* format, int32_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Minutes are not wrapped into hours and the seconds are padded: 125 seconds gives 02:05.
    std::snprintf(out, size, format, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

static void format_range(char* out, size_t size, const char* format, int32_t range)
{
    if (range < 0)
        range = 0;
    const int64_t miles = range / units_per_nm;
    // Widened to 64 bits because ten times a large range overflows 32. Tenths are cut, not
    // rounded: 4,000,000 gives 25 whole tenths, less 20 for the 2 miles, so 02.5.
    const int64_t tenths = int64_t{range} * 10 / units_per_nm - miles * 10;
    std::snprintf(out, size, format, static_cast<int>(miles), static_cast<int>(tenths));
}

void draw_slam_key_set(int32_t side)
{
    mfd_key_set* set = &mfd_slam_button_set;
    clear_mfd_button_set(set);
    set_box_status_on_mfd_key(&mfd_slam_button_data[slam_key_harm_ovrd], temporary_harm_override_selected == 1);
    // All four number keys are placed even when their slots are empty; select_mfd_slam_missile
    // ignores a press on an empty one.
    for (mfd_key& key : mfd_slam_button_data)
        place_key_on_mfd(set, &key);
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);
    draw_mfd_display(side, set);
}

void draw_slam_indicators()
{
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_G13);
    for (int32_t k = 0; k < mfd_slam_slots; k++) {
        weapon_round* round = slot_round(k);
        if (!round)
            continue;
        // One row per slot, level with that slot's number key: slot 1 lands at 6.172 beside the
        // key at 6.171.
        const int32_t y = mfd_units(11.429 - k * 5.257);
        char text[32];
        if (round_has_target(round)) {
            format_time(text, sizeof text, "FLT %02d:%02d", get_time_till_weapon_impacts_its_target(round));
            print_mfd_text(mfd_units(-11.429), y, text);
            format_range(text, sizeof text, "RNG %02d.%d", get_range_till_weapon_impacts_its_target(round));
            print_mfd_text(mfd_units(-2.286), y, text);
        } else {
            print_mfd_text(mfd_units(-11.429), y, "NO TARGET");
        }
        // Outside the target test, so a round without a target can still show its link.
        if (is_slam_data_linking(round))
            print_mfd_text(mfd_units(10.286), y, "D/L");
    }
}

void mfd_slam(const mfd_viewport& viewport, int32_t side)
{
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);
    draw_slam_key_set(side);
    draw_slam_indicators();
    if (found_a_sp_harm_threat)
        display_harm_status();
}

void draw_mfd_slam_missile_key_set(int32_t side)
{
    // Chosen again on each draw, so a polarity change made elsewhere also reaches the label.
    place_seeker_polarity_key();
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);
    draw_mfd_display(side, &mfd_slam_missile_button_set);
}

void draw_mfd_slam_missile_indicators()
{
    weapon_round* round = seeker_round();
    if (!round)
        return;
    // Read once, so the circle and TRACK cannot disagree within a draw. The circle needs just the
    // link; TRACK needs a target as well.
    const int32_t linking = is_slam_data_linking(round);
    if (linking)
        draw_mfd_tracking_circle(mfd_units(4.8));
    if (!round_has_target(round))
        return;
    set_text_colour(COL_MFD_G13);
    if (linking) {
        set_text_font(&rgb_5x9);
        print_mfd_text(mfd_units(-3.429), mfd_units(-6.171), "TRACK");
    }
    set_text_font(&rgb_3x5);
    char text[32];
    print_mfd_text(mfd_units(-11.886), mfd_units(15.543), "FLT");
    format_time(text, sizeof text, "%02d:%02d", get_time_till_weapon_impacts_its_target(round));
    print_mfd_text(mfd_units(-12.8), mfd_units(13.714), text);
    print_mfd_text(mfd_units(9.6), mfd_units(15.543), "RNG");
    format_range(text, sizeof text, "%02d.%d", get_range_till_weapon_impacts_its_target(round));
    print_mfd_text(mfd_units(9.143), mfd_units(13.714), text);
}

void mfd_slam_missile(const mfd_viewport& viewport, int32_t side)
{
    // 1.
    weapon_round* round = seeker_round();
    // Without a round, or out of link range, snow fills the viewport in place of the picture; the
    // keys are still drawn, so the pilot can leave the page.
    if (round && is_slam_data_linking(round))
        add_mfd_3d_display(viewport, round->viewpoint, slam_seeker_field_of_view, slam_resolution, &round->instance,
                           side == 0 ? 0 : 1, mfdsmiss_range);
    else
        draw_mfd_snowstorm(viewport.x, viewport.y, viewport.width, viewport.height);
    // 2.
    set_mfd_window(viewport);
    // Rotation and origin are reset after the picture, so the keys and readouts go over it in
    // plain window coordinates.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    draw_mfd_slam_missile_key_set(side);
    draw_mfd_slam_missile_indicators();
}

} // namespace skarn
