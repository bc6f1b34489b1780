// source/avionics/ufc/ufc.cpp
#include "source/avionics/ufc/ufc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/system/timer.h"
#include "library/ui/clip.h"
#include "platform/process.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/checklst.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/ead.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/video.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/switches.h"
#include "source/avionics/tacan.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/wingman.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"

namespace skarn {

// Cockpit effects: the button click and the EW-failure tone.
enum : int32_t { sound_ufc_click = 602, sound_ew_failure = 697 };

// An open page closes this long after the last press: 30 s.
constexpr int32_t ufc_timeout_ticks = 6000;
// Ticks run at 200 a second, as the 30 seconds above being 6000 shows, so the tone repeats after 5
// seconds and the fade below lasts a quarter of a second.
constexpr int32_t ew_tone_repeat_ticks = 1000;
constexpr int32_t ufc_fade_ticks = 50;

// ---- Buttons ---------------------------------------------------------------------------------------

const ufc_button clean_button_data[ufc_buttons] = {
    {0, 101, 1, 0, 0, 0, 0, 0},    {1, 101, 29, 0, 0, 0, 0, 0},   {2, 101, 57, 0, 0, 0, 0, 0},
    {3, 101, 85, 0, 0, 0, 0, 0},   {4, 101, 113, 0, 0, 0, 0, 0},  {5, 141, 1, 1, 0, 0, 0, 0},
    {6, 141, 29, 1, 0, 0, 0, 0},   {7, 141, 57, 1, 0, 0, 0, 0},   {8, 141, 85, 1, 0, 0, 0, 0},
    {9, 141, 113, 1, 0, 0, 0, 0},  {10, 35, 117, 2, 0, 0, 0, 0},  {11, 1, 39, 2, 0, 0, 0, 0},
    {12, 35, 39, 2, 0, 0, 0, 0},   {13, 69, 39, 2, 0, 0, 0, 0},   {14, 1, 65, 2, 0, 0, 0, 0},
    {15, 35, 65, 2, 0, 0, 0, 0},   {16, 69, 65, 2, 0, 0, 0, 0},   {17, 1, 91, 2, 0, 0, 0, 0},
    {18, 35, 91, 2, 0, 0, 0, 0},   {19, 69, 91, 2, 0, 0, 0, 0},   {20, 1, 117, 2, 0, 0, 0, 0},
    {21, 69, 117, 2, 0, 0, 0, 0},
};
// The working copy of the table above, scaled to the cockpit in use. Positions are relative to the
// panel's corner: drawing adds UFC_X and UFC_Y, while a pointer has them taken off before it is
// tested.
ufc_button button_data[ufc_buttons];

int32_t UFC_X, UFC_Y, UFC_WIDTH = 180, UFC_HEIGHT = 141;
int32_t UFC_TEXT_OFFSET_X, UFC_TEXT_OFFSET_Y;
int32_t UFC_OPTION_WIDTH = 38, UFC_OPTION_HEIGHT = 26, UFC_OPTION_LABEL1_Y = 4, UFC_OPTION_LABEL2_Y = 15;
int32_t UFC_KEY_WIDTH = 30, UFC_KEY_HEIGHT = 22, UFC_KEY_LABEL1_Y = 9, UFC_KEY_LABEL2_Y = 12;
int32_t UFC_PAD_X = 1, UFC_PAD_Y = 1, UFC_PAD_WIDTH = 97, UFC_PAD_HEIGHT = 33;
ufc_viewport ufc_flir_viewport{0, 0, 140, 140};

static int32_t hit_rectangles_made;     // once a run, at the first flight start

// The 2D cockpit's panel where movable display 4 is; before a layout is read (an empty entry)
// the panel keeps its own size there.
static void place_ufc_from_layout()
{
    // An entry without a size still supplies the position; just the width and height fall back to
    // the scaled design size.
    const moveable_display& d = moveable_displays[4];
    const bool laid_out = d.width > 0 && d.height > 0;
    UFC_X = d.x;
    UFC_Y = d.y;
    UFC_WIDTH = laid_out ? d.width : cockpit_scaled(180);
    UFC_HEIGHT = laid_out ? d.height : cockpit_scaled(141);
}

// Sets every size the panel is drawn and clicked with. The virtual cockpit uses the design size of
// 180 by 141 at the origin, and the 2D cockpit scales it. It has to run before the first
// initialise_ufc, because the hit rectangles are worked out there from the button positions and
// sizes stored here.
void set_up_resolution_ufc(int32_t virtual_cockpit)
{
    note_call("set_up_resolution_ufc", virtual_cockpit ? "1" : "0");
    auto sized = [virtual_cockpit](int32_t v) { return virtual_cockpit ? v : cockpit_scaled(v); };
    if (virtual_cockpit) {
        UFC_X = UFC_Y = 0;
        UFC_WIDTH = 180;
        UFC_HEIGHT = 141;
        UFC_TEXT_OFFSET_X = 0;
        UFC_TEXT_OFFSET_Y = 1;
    } else {
        place_ufc_from_layout();
        UFC_TEXT_OFFSET_X = UFC_TEXT_OFFSET_Y = 0;
    }
    UFC_OPTION_WIDTH = sized(38);
    UFC_OPTION_HEIGHT = sized(26);
    UFC_OPTION_LABEL1_Y = sized(4);
    UFC_OPTION_LABEL2_Y = sized(15);
    UFC_KEY_WIDTH = sized(30);
    UFC_KEY_HEIGHT = sized(22);
    UFC_KEY_LABEL1_Y = sized(9);
    UFC_KEY_LABEL2_Y = sized(12);
    UFC_PAD_X = sized(1);
    UFC_PAD_Y = sized(1);
    UFC_PAD_WIDTH = sized(97);
    UFC_PAD_HEIGHT = sized(33);
    ufc_flir_viewport = {UFC_X, UFC_Y, sized(140), sized(140)};
    // The hit rectangle fields are left alone here; make_hit_rectangles fills them.
    for (int32_t i = 0; i < ufc_buttons; i++) {
        button_data[i].id = clean_button_data[i].id;
        button_data[i].column = clean_button_data[i].column;
        button_data[i].x = sized(clean_button_data[i].x);
        button_data[i].y = sized(clean_button_data[i].y);
    }
}

// Column 2 is the keypad, whose keys are smaller than the option buttons in columns 0 and 1.
static void button_size(const ufc_button& b, int32_t* width, int32_t* height)
{
    *width = b.column == 2 ? UFC_KEY_WIDTH : UFC_OPTION_WIDTH;
    *height = b.column == 2 ? UFC_KEY_HEIGHT : UFC_OPTION_HEIGHT;
}

// Gives a button a margin of one pixel around its face. At design size the key at (35, 39), 30 by
// 22, takes x from 34 to 66 and y from 38 to 62, both ends included.
static void make_hit_rectangles()
{
    for (ufc_button& b : button_data) {
        int32_t w, h;
        button_size(b, &w, &h);
        b.x1 = b.x - 1;
        b.y1 = b.y - 1;
        b.x2 = b.x + w + 1;
        b.y2 = b.y + h + 1;
    }
}

// Expects a position relative to the panel. The margins of neighbouring option buttons share an
// edge: at design size button 0 covers y 0 to 28 and button 1 covers 28 to 56, so y = 28 fits both
// and the earlier one in the table wins.
static int32_t ufc_button_at(int32_t x, int32_t y)
{
    for (const ufc_button& b : button_data)
        if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2)
            return b.id;
    return -1;
}

// ---- State -----------------------------------------------------------------------------------------

int32_t current_ufc_page;
// 0 while no page is open, 1 while a left page is open and 2 while a right one is. It decides
// which half of the buttons changes pages and which half works as options.
int32_t selected_column;
// The choice on the DDI page: 0 engine, 1 fuel, 2 EAD, 3 and 4 the two wingman pages.
int32_t ufc_ddi_state;
// The button held down under a pointer in this frame, drawn as lit; -1 when there is none.
int32_t selected_ufc_button = -1;
// Channels count from 1, so the frequency text of channel n is entry n - 1 of the table below.
int32_t comm_channel_1 = 1, comm_channel_2 = 3;
int32_t selected_channel = 2;
const char* const temporary_comm_channel_text[4] = {"110.3", "121.5", "245.0", "366.8"};
// ew_mode indexes the names below: 0 MAN, 1 AUTO, 2 OFF. A decoy_status of 0 is the state in which
// the jettison button is offered, and waiting_for_confirm is 1 between its two presses.
int32_t ew_mode = 2, aspj_status, irdet_status, decoy_status = 1, waiting_for_confirm;
const char* const ew_mode_strings[3] = {"MAN", "AUTO", "OFF"};
const char* const decoy_status_strings[2] = {"RTRCT", "DPLY"};
// Both fields are pointers to text held elsewhere; the panel copies nothing.
const char* active_ap_mode_upper_field = "HHOLD";
const char* active_ap_mode_lower_field = "ATTH";
// Five characters, right-aligned and padded with blanks, plus the terminator. This "    0" form is
// also the test for an empty entry.
char ufc_scratch_pad_entry[6] = "    0";
int32_t scratch_pad_entry_data_slot = -1;
// The game-clock time after which an open page closes by itself.
int32_t ufc_scratch_pad_entry_timeout;
int32_t fade_time, last_lights_status;
int32_t ufc_vol1 = 12, ufc_vol2 = 12;
int32_t UFCD_Brightness = 12, UFCD_Contrast = 12, UFCD_Sym_Brightness;

// When the EW tone may sound next; 0 means the alarm is not running, so it sounds at once when the
// failure appears.
static int32_t ew_tone_time;
// The button each device went down on. A press counts when the release comes over the same one, so
// sliding off a button before letting go cancels it.
static int32_t mouse_pressed_button = -1, hotas_pressed_button = -1;
static int32_t last_mouse_b, last_hotas_b;

static const char empty_entry[6] = "    0";

// Puts the panel back to its state at the start of a flight. The data slots are not touched here;
// clear_ufc_data_entry_slots empties those.
void initialise_ufc()
{
    note_call("initialise_ufc");
    if (!hit_rectangles_made) {
        make_hit_rectangles();
        hit_rectangles_made = 1;
    }
    current_ufc_page = ufc_page_main;
    selected_column = 0;
    selected_ufc_button = -1;
    comm_channel_1 = 1;
    comm_channel_2 = 3;
    selected_channel = 2;
    ufc_vol1 = ufc_vol2 = 12;
    UFCD_Brightness = UFCD_Contrast = 12;
    UFCD_Sym_Brightness = 0;
    ew_mode = 2;
    aspj_status = irdet_status = 0;
    decoy_status = 1;
    waiting_for_confirm = 0;
    ufc_ddi_state = 0;
    active_ap_mode_upper_field = "HHOLD";
    active_ap_mode_lower_field = "ATTH";
    std::memcpy(ufc_scratch_pad_entry, empty_entry, sizeof empty_entry);
    scratch_pad_entry_data_slot = -1;
    ufc_scratch_pad_entry_timeout = 0;
    fade_time = 0;
    // Taking the present state of the lights here keeps calculate_ufc_colours from seeing a
    // change, and so from running a fade, on the first frame.
    last_lights_status = get_instrument_lights_status();
    ew_tone_time = 0;
    mouse_pressed_button = hotas_pressed_button = -1;
    last_mouse_b = last_hotas_b = 0;
    for (int32_t s = 15; s <= 20; s++)
        redraw_cockpit_switch(s);
    add_hotas_display(2, UFC_X, UFC_Y, UFC_WIDTH, UFC_HEIGHT);
}

void deinitialise_ufc() {}

// ---- Data slots ------------------------------------------------------------------------------------

data_slot_information data_slot_information_table[ufc_data_slots];

// An empty label marks a slot as absent, so clearing the records removes the slots.
void clear_ufc_data_entry_slots()
{
    for (data_slot_information& slot : data_slot_information_table)
        slot = {};
}

// Offers a number for the pilot to type and opens the entry page at once. The record is copied,
// but its value pointer still refers to the caller's integer, which must live as long as the slot
// does. A number outside the table or a null slot is ignored.
void add_ufc_data_entry_slot(int32_t n, const data_slot_information* slot)
{
    if (n < 0 || n >= ufc_data_slots || !slot)
        return;
    data_slot_information_table[n] = *slot;
    // The label is cut to fit if the caller left it unterminated, since it is later read as a
    // string.
    data_slot_information_table[n].label[sizeof slot->label - 1] = 0;
    current_ufc_page = ufc_page_select_slot;
    // With no slot chosen, the next draw picks the lowest-numbered one that exists and moves on to
    // the typing page.
    scratch_pad_entry_data_slot = -1;
    // No button press opened this page, so the time limit has to be started here; an old one would
    // close the page on the next scan.
    ufc_scratch_pad_entry_timeout = game_clock_time + ufc_timeout_ticks;
}

static int32_t data_slot_exists(int32_t n)
{
    return n >= 0 && n < ufc_data_slots && data_slot_information_table[n].label[0] != 0;
}

// A typed 0 looks the same as an empty entry, so CLR after it leaves data entry instead of
// clearing.
static int32_t entry_is_empty() { return std::strcmp(ufc_scratch_pad_entry, empty_entry) == 0; }

static void empty_scratch_pad_entry() { std::memcpy(ufc_scratch_pad_entry, empty_entry, sizeof empty_entry); }

// Choosing a slot drops whatever was typed for the previous one.
static void start_scratch_pad_data_entry(int32_t slot)
{
    scratch_pad_entry_data_slot = slot;
    empty_scratch_pad_entry();
    current_ufc_page = ufc_page_typing;
}

// A digit enters at the right; a sixth one pushes the first out.
static void type_digit(int32_t digit)
{
    const char c = static_cast<char>('0' + digit);
    // The placeholder 0 is replaced, not shifted, so no leading zeros build up: 0 then 7 gives "
    // 7".
    if (entry_is_empty()) {
        ufc_scratch_pad_entry[4] = c;
        return;
    }
    // Four characters move and the terminator stays in place. From "   12" a 3 gives "  123"; from
    // "12345" a 6 gives "23456".
    std::memmove(ufc_scratch_pad_entry, ufc_scratch_pad_entry + 1, 4);
    ufc_scratch_pad_entry[4] = c;
}

// The entry's digits, its blanks skipped.
static int32_t entry_value()
{
    int32_t value = 0;
    for (int32_t i = 0; i < 5; i++)
        if (ufc_scratch_pad_entry[i] >= '0' && ufc_scratch_pad_entry[i] <= '9')
            value = value * 10 + (ufc_scratch_pad_entry[i] - '0');
    return value;
}

// Stores the typed number through the slot's pointer if it lies within the slot's limits, both
// included. On success the entry is emptied and the slot stays chosen, ready for another number.
static void enter_scratch_pad_value()
{
    if (!data_slot_exists(scratch_pad_entry_data_slot))
        return;
    const data_slot_information& slot = data_slot_information_table[scratch_pad_entry_data_slot];
    const int32_t value = entry_value();
    // The refused number stays in the entry so that the pad can flash it; the next digit typed
    // starts a new one.
    if (value < slot.minimum || value > slot.maximum) {
        current_ufc_page = ufc_page_out_of_range;
        return;
    }
    // A slot without a target accepts the number and drops it.
    if (slot.value)
        *slot.value = value;
    empty_scratch_pad_entry();
}

// ---- Button logic ----------------------------------------------------------------------------------

static void set_ufc_page(int32_t page)
{
    current_ufc_page = page;
    if (page == ufc_page_main)
        selected_column = 0;
}

// Pressing the button of the page that is already open closes it.
static void toggle_ufc_page(int32_t page) { set_ufc_page(current_ufc_page == page ? ufc_page_main : page); }

// The slots themselves stay in the table; just the choice of slot is given up.
static void leave_data_entry()
{
    set_ufc_page(ufc_page_main);
    scratch_pad_entry_data_slot = -1;
}

// While the IFF has a fault a press can switch it off but not on.
void toggle_ufc_iff()
{
    if (skarn_fault_bit(fault_iff))
        iff_enabled = 0;
    else
        iff_enabled = iff_enabled ? 0 : 1;
}

static void select_next_tacan_station()
{
    tacan_beacon_list__iterate_to_next_beacon();
    // The step may end with no beacon selected; there is then no name to show, and the steering
    // source stays as it was.
    if (current_selected_tacan_beacon() < 0)
        return;
    // Kept: the comms panel's trace holds the last text it was given.
    static char text[32];
    std::snprintf(text, sizeof text, "TACAN STATION:%.4s", tacan_beacon_list__selected_identifier_code());
    add_comms_panel_message(text, 2, 400);
    // A steering source of 2 is kept; any other value becomes 0 once a station is selected.
    if (mpcd_settings.steering_source != 2)
        mpcd_settings.steering_source = 0;
}

// Closing the page with its own button also drops a half-made decoy jettison, so a later visit
// starts again from the first press.
static void toggle_ew_page()
{
    toggle_ufc_page(ufc_page_ew);
    if (current_ufc_page != ufc_page_ew)
        waiting_for_confirm = 0;
}

// Does nothing while the FLIR page is unavailable, which leaves the present page open.
static void toggle_flir_page()
{
    if (flir_page_available())
        toggle_ufc_page(ufc_page_flir);
}

// The page is closed first, so the button works the same way from whichever right page was open.
static void press_autopilot_button()
{
    set_ufc_page(ufc_page_main);
    toggle_autopilot(0);
}

// Buttons 5-9 of the right column, which open the right pages from any column.
static void press_right_page_button(int32_t id)
{
    switch (id) {
    case 5: toggle_ufc_page(ufc_page_radio1); break;
    case 6: press_autopilot_button(); break;
    case 7: toggle_ew_page(); break;
    case 8: toggle_flir_page(); break;
    case 9: toggle_ufc_page(ufc_page_radio2); break;
    default: break;
    }
}

// The column is set before the page, because a toggle that ends on the main page clears it again.
// Keypad buttons, 10 and up, change neither.
static void press_main_menu_button(int32_t id)
{
    if (id < 5)
        selected_column = 1;
    else if (id < 10)
        selected_column = 2;
    switch (id) {
    case 0:
        toggle_ils_steering_status();
        set_ufc_page(ufc_page_main);
        break;
    case 1: toggle_ufc_page(ufc_page_ap); break;
    case 2:
        set_ufc_page(ufc_page_main);
        select_next_tacan_station();
        break;
    case 3:
        toggle_ufc_iff();
        set_ufc_page(ufc_page_main);
        break;
    case 4: toggle_ufc_page(ufc_page_ddi); break;
    default: press_right_page_button(id); break;
    }
}

// A left page is open: buttons 0-4 move among the left pages, 5-9 are the page's options.
static void press_with_left_page_open(int32_t id)
{
    switch (id) {
    case 0:
        toggle_ils_steering_status();
        set_ufc_page(ufc_page_main);
        return;
    case 1: toggle_ufc_page(ufc_page_ap); return;
    case 2:
        // This page lasts until the next draw: draw_main_menu_bar lights the button for it and
        // then goes back to the main page.
        set_ufc_page(ufc_page_tacan);
        select_next_tacan_station();
        return;
    case 3:
        toggle_ufc_page(ufc_page_iff);
        toggle_ufc_iff();
        return;
    case 4: toggle_ufc_page(ufc_page_ddi); return;
    default: break;
    }
    // Keypad buttons do nothing while a left page is open.
    if (id > 9)
        return;
    switch (current_ufc_page) {
    case ufc_page_ils: toggle_ils_steering_status(); break;
    case ufc_page_ap: handle_ap_options(id); break;
    case ufc_page_iff: toggle_ufc_iff(); break;
    case ufc_page_ddi: handle_ddi_options(id); break;
    default: break;
    }
}

// A right page is open: buttons 5-9 move among the right pages, 0-4 are the page's options.
static void press_with_right_page_open(int32_t id)
{
    if (id >= 5 && id <= 9) {
        press_right_page_button(id);
        return;
    }
    if (id > 4)
        return;
    switch (current_ufc_page) {
    case ufc_page_radio1:
        // Four frequencies are offered, so button 4 is drawn empty and ignored here.
        if (id < 4)
            comm_channel_1 = id + 1;
        break;
    case ufc_page_ew:
        // With an EW fault the options are dead; draw_ew_options also forces the mode to OFF while
        // the page is shown.
        if (!skarn_fault_bit(fault_ew))
            handle_ew_options(id);
        break;
    case ufc_page_radio2:
        if (id < 4)
            comm_channel_2 = id + 1;
        break;
    default: break;
    }
}

static int32_t in_typing(int32_t page) { return page == ufc_page_typing || page == ufc_page_out_of_range; }

// Handles one completed press, whichever device it came from. Data entry looks at the button
// first; what it does not use goes on to the page logic according to the open column. An id
// outside the table is ignored, and the click sounds for a valid one even when it has no effect.
void process_ufc_button_press(int32_t id)
{
    if (id < 0 || id >= ufc_buttons)
        return;
    play_cockpit_sound_effect(sound_ufc_click);
    // The page as it was before the press; the steps below change current_ufc_page.
    const int32_t page = current_ufc_page;
    // 1. A slot's button chooses it.
    if (page >= ufc_page_select_slot && page <= ufc_page_out_of_range && id <= 9 && data_slot_exists(id)) {
        start_scratch_pad_data_entry(id);
        return;
    }
    if (in_typing(page)) {
        // 2.
        if (id >= 10 && id <= 19) {
            // After a refusal the first digit starts a new number instead of extending the refused
            // one.
            if (page == ufc_page_out_of_range) {
                empty_scratch_pad_entry();
                current_ufc_page = ufc_page_typing;
            }
            type_digit(id - 10);
            return;
        }
        // 3.
        if (id == ufc_button_clr) {
            // The first CLR empties the entry and a second one leaves data entry.
            if (entry_is_empty())
                leave_data_entry();
            else
                empty_scratch_pad_entry();
            return;
        }
        // 4.
        if (id == ufc_button_ent) {
            enter_scratch_pad_value();
            return;
        }
    }
    // 5.
    switch (selected_column) {
    case 1: press_with_left_page_open(id); break;
    case 2: press_with_right_page_open(id); break;
    default: press_main_menu_button(id); break;
    }
    // A main menu press sets the column even when no page opens, for example FLIR while it is
    // unavailable. Without this reset the next press would be taken for an option of a page that
    // is not there.
    if (current_ufc_page == ufc_page_main)
        selected_column = 0;
}

// Sets the heading, pitch and coupling modes together, because some combinations exclude each
// other. The references write straight to the autopilot's own variables.
void handle_ap_options(int32_t id)
{
    int32_t& h = autopilot_heading_mode;
    int32_t& p = autopilot_pitch_mode;
    int32_t& k = autopilot_cpl_mode;
    switch (id) {
    case 5:
        p = ap_pitch_attitude;
        h = ap_hdg_attitude;
        k = 0;
        break;
    case 6:
        // Heading select and heading hold swap and leave the pitch mode alone. Coming from another
        // heading mode, the pitch mode returns to attitude as well, which ends a route or carrier
        // coupling in both axes.
        if (h == ap_hdg_select) {
            h = ap_hdg_hold;
        } else if (h == ap_hdg_hold) {
            h = ap_hdg_select;
        } else {
            h = ap_hdg_hold;
            p = ap_pitch_attitude;
        }
        k = 0;
        break;
    case 7:
    case 8: {
        const int32_t wanted = id == 7 ? ap_pitch_baro : ap_pitch_radar;
        // Pressing the altitude hold that is already on changes nothing; it does not switch it
        // off.
        if (p == wanted)
            break;
        p = wanted;
        // Route and carrier steering come with their own pitch mode, so choosing an altitude hold
        // drops their heading mode to hold. TACAN steering stays, as it works together with an
        // altitude hold.
        if (h == ap_hdg_route || h == ap_hdg_carrier)
            h = ap_hdg_hold;
        break;
    }
    // Each press moves the coupling one step: off, route, TACAN with barometric altitude, carrier,
    // then off again with heading hold and attitude.
    case 9:
        switch (k) {
        case 0: k = 1, h = ap_hdg_route, p = ap_pitch_route; break;
        case 1: k = 2, h = ap_hdg_tacan, p = ap_pitch_baro; break;
        case 2: k = 3, h = ap_hdg_carrier, p = ap_pitch_carrier; break;
        default: k = 0, h = ap_hdg_hold, p = ap_pitch_attitude; break;
        }
        break;
    default: break;
    }
}

void handle_ddi_options(int32_t id)
{
    switch (id) {
    case 5: ufc_ddi_state = 0; break;
    case 6: ufc_ddi_state = 1; break;
    case 7: ufc_ddi_state = 2; break;
    case 8:
        // The first press shows the manoeuvres page, and further presses swap between it and the
        // AWACS page. The wingman display mode must change along with the state, since both states
        // are drawn by the same call.
        if (ufc_ddi_state == 3) {
            ufc_ddi_state = 4;
            current_wingman_display_mode = wingman_page_awacs;
        } else {
            ufc_ddi_state = 3;
            current_wingman_display_mode = wingman_page_manoeuvres;
        }
        break;
    case 9: set_ufc_page(ufc_page_main); break;
    default: break;
    }
}

static void ew_off()
{
    aspj_status = irdet_status = 0;
    decoy_status = 1;
    waiting_for_confirm = 0;
}

// Button 0 changes the mode and 1 to 4 work the equipment. In OFF just the mode button responds.
void handle_ew_options(int32_t id)
{
    if (id == 0) {
        // Steps MAN, AUTO, OFF and round to MAN; a value outside 0 to 2 also gives MAN.
        ew_mode = ew_mode >= 0 && ew_mode < 2 ? ew_mode + 1 : 0;
        if (ew_mode == 2)
            ew_off();
        return;
    }
    if (ew_mode == 2)
        return;
    switch (id) {
    case 1:
        // The jammer is switched by hand in MAN only; its state carries over when the mode moves
        // to AUTO.
        if (ew_mode == 0)
            aspj_status = aspj_status ? 0 : 1;
        break;
    case 2:
        decoy_status = decoy_status ? 0 : 1;
        // A pending jettison makes no sense once the decoy is back in state 1, so the confirmation
        // is dropped.
        if (decoy_status == 1)
            waiting_for_confirm = 0;
        break;
    case 3:
        // Jettison takes two presses: the first asks for confirmation, the second sets
        // decoy_status back to 1. In state 1 the button is drawn empty and does nothing.
        if (decoy_status == 1)
            break;
        if (!waiting_for_confirm) {
            waiting_for_confirm = 1;
        } else {
            decoy_status = 1;
            waiting_for_confirm = 0;
        }
        break;
    case 4: irdet_status = irdet_status ? 0 : 1; break;
    default: break;
    }
}

// ---- Input -----------------------------------------------------------------------------------------

static void wingman_command_buttons(int32_t x, int32_t y, int32_t rows_from)
{
    if (x <= 0 || x >= cockpit_scaled(140))
        return;
    if (y >= rows_from)
        send_wingman_message((y - cockpit_scaled(26)) / cockpit_scaled(10) + 1);
    else if (x < cockpit_scaled(28))
        wingman_back_arrow_pushed();
    else if (x > cockpit_scaled(111))
        wingman_forward_arrow_pushed();
}

void check_wingman_command_buttons(int32_t x, int32_t y) { wingman_command_buttons(x, y, cockpit_scaled(26)); }

// The rows start lower for the HOTAS cursor, at 30 instead of 26, but are numbered from the same
// base, so y = 30 is still row 1.
void check_hotas_wingman_command_buttons(int32_t x, int32_t y) { wingman_command_buttons(x, y, cockpit_scaled(30)); }

static int32_t showing_wingman_page()
{
    return current_ufc_page == ufc_page_ddi && (ufc_ddi_state == 3 || ufc_ddi_state == 4);
}

// One frame of a pointing device over the panel at (x, y): the wingman rows, the display area,
// then press, hold and release over a button. Returns the button under it, -1 none.
static int32_t scan_ufc_pointer(int32_t x, int32_t y, int32_t down, int32_t was_down, int32_t& remembered,
                                int32_t display_area_width, void (*wingman)(int32_t, int32_t))
{
    // The wingman rows react to the release alone, wherever the press began, and are looked at
    // before the display area is ruled out below.
    const int32_t released = !down && was_down;
    if (showing_wingman_page() && released)
        wingman(x, y);
    // On these two pages the picture covers the left column, so buttons 0 to 4 cannot be pressed
    // there and the page is left through the right column.
    if ((current_ufc_page == ufc_page_ddi || current_ufc_page == ufc_page_flir) && x <= display_area_width)
        return -1;
    const int32_t over = ufc_button_at(x, y);
    if (down && !was_down)
        remembered = over;
    // The highlight follows the button just while the pointer is on the one it pressed, which
    // shows whether letting go would count.
    if (down && over >= 0 && over == remembered)
        selected_ufc_button = over;
    if (released) {
        if (remembered >= 0 && over == remembered) {
            process_ufc_button_press(over);
            // Every completed press restarts the 30 seconds, whatever it did.
            ufc_scratch_pad_entry_timeout = game_clock_time + ufc_timeout_ticks;
        }
        remembered = -1;
    }
    return over;
}

// Runs the panel's input for one frame: the EW alarm, the HOTAS cursor, the mouse and the page
// time limit, in that order. The alarm comes before the UFC fault test, so a dead panel still
// gives the tone.
void scan_ufc_keys()
{
    note_call("scan_ufc_keys");
    // 1.
    if ((skarn_condition & condition_master_caution) && skarn_fault_bit(fault_ew)) {
        if (ew_tone_time == 0 || game_clock_time >= ew_tone_time) {
            play_cockpit_sound_effect(sound_ew_failure);
            ew_tone_time = game_clock_time + ew_tone_repeat_ticks;
        }
    } else {
        // Clearing the time makes the tone start at once if the failure returns.
        ew_tone_time = 0;
    }
    // 2.
    if (skarn_fault_bit(fault_ufc))
        return;
    // 3.
    scan_ufc_hotas_keys();
    // 4.
    int32_t offset_x, offset_y;
    get_virtual_cockpit_offsets(&offset_x, &offset_y);
    // The hit test wants a position relative to the panel, so the panel's place in the cockpit is
    // taken off.
    const int32_t x = ingame_mouse_x + offset_x - cockpit_scaled(229);
    const int32_t y = ingame_mouse_y + offset_y - cockpit_scaled(348);
    const int32_t down = ingame_mouse_b & 1;
    // 5.-8.
    const int32_t over = scan_ufc_pointer(x, y, down, last_mouse_b, mouse_pressed_button, cockpit_scaled(140),
                                          check_wingman_command_buttons);
    last_mouse_b = down;
    if (over >= 0)
        set_ingame_mouse_cursor(cursor_push);
    // 9.
    if (current_ufc_page != ufc_page_main && current_ufc_page != ufc_page_ddi && current_ufc_page != ufc_page_flir &&
        game_clock_time > ufc_scratch_pad_entry_timeout) {
        leave_data_entry();
        // Forgetting the held button keeps a press that began on the closed page from acting on
        // the main menu when it is released.
        mouse_pressed_button = hotas_pressed_button = -1;
        selected_ufc_button = -1;
    }
}

void scan_ufc_hotas_keys()
{
    note_call("scan_ufc_hotas_keys");
    selected_ufc_button = -1;
    const int32_t down = get_hotas_b() != 0 ? 1 : 0;
    const int32_t was_down = last_hotas_b;
    // Stored before the early return, so a button already held when the cursor enters the panel is
    // not taken for a new press.
    last_hotas_b = down;
    if (get_current_hotas_display() != 2 || skarn_fault_bit(fault_ufc))
        return;
    int32_t x, y;
    // In this view the cursor is already relative to the display but its y runs the other way, so
    // it is turned over to match the button positions.
    if (view_mode == 21) {
        x = get_hotas_x_in_display();
        y = cockpit_scaled(141) - get_hotas_y_in_display();
    } else {
        x = get_hotas_x() - UFC_X;
        y = get_hotas_y() - UFC_Y;
    }
    scan_ufc_pointer(x, y, down, was_down, hotas_pressed_button, cockpit_scaled(141),
                     check_hotas_wingman_command_buttons);
}

// ---- Colours ---------------------------------------------------------------------------------------

ufc_colour_set ufc_colours;

// Works out the panel's five colours from the instrument lights and the two knobs. A change of the
// lights starts a fade between a bright and a dark background, and t falls from 1 to 0 while it
// runs.
void calculate_ufc_colours()
{
    const int32_t lights = get_instrument_lights_status();
    if (lights != last_lights_status) {
        last_lights_status = lights;
        fade_time = game_clock_time + ufc_fade_ticks;
    }
    // The subtraction is done in 64 bits so that it cannot overflow, and the limit of 50 keeps t
    // at or below 1. With 25 ticks left t is 0.5.
    const int64_t left = int64_t{fade_time} - game_clock_time;
    const float t = left > 0 ? static_cast<float>(std::min<int64_t>(left, ufc_fade_ticks)) * 0.02f : 0.0f;
    float hue, lightness, saturation;
    // Both branches describe the same two end points in opposite directions. Lights on goes from
    // lightness 0.05 at t = 1 to 0.7 at t = 0 and lights off goes back, so change the numbers in
    // pairs or the background will jump when a fade starts.
    if (lights) {
        hue = 120.0f + 5.0f * t;
        lightness = 0.7f - 0.65f * t;
        saturation = 0.4f + 0.1f * t;
    } else {
        hue = 125.0f - 5.0f * t;
        lightness = 0.05f + 0.65f * t;
        saturation = 0.5f - 0.1f * t;
    }
    // The knobs run from 0 to 12 and give 0.25 to 1, so the symbols stay visible at the lowest
    // setting.
    const float b = 0.25f + 0.75f * static_cast<float>(UFCD_Brightness) / 12.0f;
    const float c = 0.25f + 0.75f * static_cast<float>(UFCD_Contrast) / 12.0f;
    ufc_colours.background = GetHLSColour(hue, lightness, saturation);
    ufc_colours.unselectable = GetHLSColour(hue, 0.3f * b, saturation);
    // Contrast spreads the tones around 0.3. With both knobs at 12 an unselected button gets 0.4,
    // a selected one 0.8 and its text 0.2; with contrast at 0 they close up to 0.325, 0.425 and
    // 0.275.
    ufc_colours.unselected_button = GetHLSColour(hue, b * (0.3f + 0.1f * c), saturation);
    ufc_colours.selected_button = GetHLSColour(hue, b * (0.3f + 0.5f * c), saturation);
    ufc_colours.selected_text = GetHLSColour(hue, b * (0.3f - 0.1f * c), saturation);
}

// ---- Drawing helpers -------------------------------------------------------------------------------
// Everything is clipped to the active screen: the panel may hang over its edge.

static void fill_rect(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour)
{
    // The block's corners are both included, hence the - 1; an empty size would give a reversed
    // block.
    if (width > 0 && height > 0)
        fill_clipped_rgb_block(x, y, x + width - 1, y + height - 1, colour);
}

static void outline_rect(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour)
{
    if (width <= 0 || height <= 0)
        return;
    fill_rect(x, y, width, 1, colour);
    fill_rect(x, y + height - 1, width, 1, colour);
    fill_rect(x, y, 1, height, colour);
    fill_rect(x + width - 1, y, 1, height, colour);
}

static void print_ufc_text(const text_font& font, int32_t x, int32_t y, const char* text, uint16_t colour)
{
    for (const char* p = text; *p; p++) {
        // The cast keeps characters above 127 from becoming negative glyph numbers.
        font.draw(static_cast<uint8_t>(*p), x, y, colour);
        x += font.width + 1;
    }
}

// A label centred across a button at one of its label lines.
static void print_button_label(const ufc_button& b, const char* text, int32_t line, uint16_t colour)
{
    int32_t w, h;
    button_size(b, &w, &h);
    const int32_t characters = static_cast<int32_t>(std::strlen(text));
    // A character takes 6 pixels, 5 for the glyph and 1 for the gap; the + 1 gives back the gap
    // after the last one. "ILS" on a button 38 wide starts at (38 - 18 + 1) / 2 = 10.
    const int32_t x = UFC_X + b.x + UFC_TEXT_OFFSET_X + (w - 6 * characters + 1) / 2;
    const int32_t y = UFC_Y + b.y + UFC_TEXT_OFFSET_Y + line;
    print_ufc_text(rgb_5x9, x, y, text, colour);
}

// Paints one button whole, background first, so it can go over a button drawn earlier at the same
// place. A null or empty top label gives a dim outline without text, the look of a button with no
// use on the page.
static void draw_ufc_button(int32_t id, const char* top, const char* bottom, int32_t lit)
{
    const ufc_button& b = button_data[id];
    int32_t w, h;
    button_size(b, &w, &h);
    const int32_t x = UFC_X + b.x, y = UFC_Y + b.y;
    fill_rect(x, y, w, h, ufc_colours.background);
    if (!top || !*top) {
        outline_rect(x, y, w, h, ufc_colours.unselectable);
        return;
    }
    uint16_t text;
    if (lit || selected_ufc_button == id) {
        fill_rect(x, y, w, h, ufc_colours.selected_button);
        text = ufc_colours.selected_text;
    } else {
        outline_rect(x, y, w, h, ufc_colours.unselected_button);
        text = ufc_colours.unselectable;
    }
    const int32_t keypad = b.column == 2;
    print_button_label(b, top, keypad ? UFC_KEY_LABEL1_Y : UFC_OPTION_LABEL1_Y, text);
    if (bottom && *bottom)
        print_button_label(b, bottom, keypad ? UFC_KEY_LABEL2_Y : UFC_OPTION_LABEL2_Y, text);
}

static void draw_empty_button(int32_t id) { draw_ufc_button(id, nullptr, nullptr, 0); }

// A channel outside 1 to 4 gives empty text, so the table is not read past its ends.
static const char* channel_text(int32_t channel)
{
    return channel >= 1 && channel <= 4 ? temporary_comm_channel_text[channel - 1] : "";
}

// ---- The panel -------------------------------------------------------------------------------------

void check_if_autopilot_changed()
{
    const int32_t h = autopilot_heading_mode, p = autopilot_pitch_mode;
    const bool both_route = h == ap_hdg_route && p == ap_pitch_route;
    const bool both_carrier = h == ap_hdg_carrier && p == ap_pitch_carrier;
    if (h == ap_hdg_attitude)
        active_ap_mode_upper_field = "ATTH";
    else if (h == ap_hdg_select)
        active_ap_mode_upper_field = "HSEL";
    else if (h == ap_hdg_hold)
        active_ap_mode_upper_field = "HHOLD";
    else if (h == ap_hdg_tacan)
        active_ap_mode_upper_field = "TCN";
    else if (both_route || both_carrier)
        active_ap_mode_upper_field = "CPL";
    if (p == ap_pitch_attitude)
        active_ap_mode_lower_field = h == ap_hdg_attitude ? "" : "ATTH";
    else if (p == ap_pitch_radar)
        active_ap_mode_lower_field = "RALT";
    else if (p == ap_pitch_baro)
        active_ap_mode_lower_field = "BALT";
    else if (both_route)
        active_ap_mode_lower_field = "WPT";
    else if (both_carrier)
        active_ap_mode_lower_field = "ACL";
}

// Keeps the pointer, so the text must outlive its use. The legend shows until
// check_if_autopilot_changed finds a mode it knows, and that runs in the draw before the button is
// painted.
void auto_switch_ufc_ap_hdg_mode(const char* legend)
{
    note_call("auto_switch_ufc_ap_hdg_mode", legend);
    active_ap_mode_upper_field = legend;
}

static void draw_main_menu_bar()
{
    const int32_t page = current_ufc_page;
    // On the FLIR page the picture covers the left column, so its buttons are not painted.
    if (page != ufc_page_flir) {
        draw_ufc_button(0, "D/L", "ILS", mpcd_settings.ils_steering == 1);
        draw_ufc_button(1, "AP", "MODE", page == ufc_page_ap);
        const int32_t selected = current_selected_tacan_beacon() >= 0;
        char identifier[5] = "   ";
        if (selected)
            std::snprintf(identifier, sizeof identifier, "%.4s", tacan_beacon_list__selected_identifier_code());
        draw_ufc_button(2, "TCN", identifier, selected || page == ufc_page_tacan);
        // The button has been drawn lit for the passing TACAN page, which can now be closed.
        if (page == ufc_page_tacan)
            set_ufc_page(ufc_page_main);
        draw_ufc_button(3, "IFF", nullptr, iff_enabled && !skarn_fault_bit(fault_iff));
        draw_ufc_button(4, "DDI", nullptr, page == ufc_page_ddi);
    }
    draw_ufc_button(5, "CH 1", channel_text(comm_channel_1), page == ufc_page_radio1);
    check_if_autopilot_changed();
    draw_ufc_button(6, active_ap_mode_upper_field, active_ap_mode_lower_field, autopilot_state == 1);
    draw_ufc_button(7, "EW", ew_mode >= 0 && ew_mode <= 2 ? ew_mode_strings[ew_mode] : "", page == ufc_page_ew);
    if (flir_page_available())
        draw_ufc_button(8, "FLIR", nullptr, page == ufc_page_flir);
    else
        draw_empty_button(8);
    draw_ufc_button(9, "CH 2", channel_text(comm_channel_2), page == ufc_page_radio2);
}

static void draw_ap_options()
{
    const int32_t h = autopilot_heading_mode, p = autopilot_pitch_mode;
    char text[16];
    draw_ufc_button(5, "ATTH", nullptr, h == ap_hdg_attitude || p == ap_pitch_attitude);
    if (h == ap_hdg_select) {
        // The text buffer can be used again below because a button paints its label before the
        // call returns.
        std::snprintf(text, sizeof text, "%03d", cockpit_display_values.heading_select);
        draw_ufc_button(6, "HSEL", text, 1);
    } else {
        draw_ufc_button(6, "HHOLD", nullptr, h == ap_hdg_hold);
    }
    std::snprintf(text, sizeof text, "%05d", cockpit_display_values.autopilot_altitude);
    draw_ufc_button(7, "BALT", p == ap_pitch_baro ? text : nullptr, p == ap_pitch_baro);
    draw_ufc_button(8, "RALT", p == ap_pitch_radar ? text : nullptr, p == ap_pitch_radar);
    // TACAN counts as coupled by its heading mode alone, while carrier and route need both axes to
    // agree.
    const char* coupled = h == ap_hdg_tacan                                ? "TCN"
                          : h == ap_hdg_carrier && p == ap_pitch_carrier ? "ACL"
                          : h == ap_hdg_route && p == ap_pitch_route     ? "WPT"
                                                                         : nullptr;
    draw_ufc_button(9, "CPL", coupled, coupled != nullptr);
    check_if_autopilot_changed();
}

static void draw_ddi_options()
{
    draw_ufc_button(5, "ENG", nullptr, ufc_ddi_state == 0);
    draw_ufc_button(6, "FUEL", nullptr, ufc_ddi_state == 1);
    draw_ufc_button(7, "EAD", nullptr, ufc_ddi_state == 2);
    draw_ufc_button(8, ufc_ddi_state == 4 ? "ACOM" : "HCOM", nullptr, ufc_ddi_state == 3 || ufc_ddi_state == 4);
    draw_ufc_button(9, "UFCD", nullptr, 0);
}

static void draw_radio_options(int32_t channel)
{
    static const char* const names[4] = {"FREQ1", "FREQ2", "FREQ3", "FREQ4"};
    for (int32_t i = 0; i < 4; i++)
        draw_ufc_button(i, names[i], temporary_comm_channel_text[i], channel == i + 1);
    draw_empty_button(4);
}

static void draw_ew_options()
{
    // An EW fault resets the equipment and holds the mode at OFF while this page is drawn.
    if (skarn_fault_bit(fault_ew)) {
        ew_off();
        ew_mode = 2;
    }
    draw_ufc_button(0, "MODE", ew_mode >= 0 && ew_mode <= 2 ? ew_mode_strings[ew_mode] : "", 0);
    if (ew_mode == 2) {
        for (int32_t i = 1; i <= 4; i++)
            draw_empty_button(i);
        return;
    }
    if (ew_mode == 1)
        draw_empty_button(1);
    else
        draw_ufc_button(1, "ASPJ", nullptr, aspj_status);
    draw_ufc_button(2, "DECOY", decoy_status_strings[decoy_status ? 1 : 0], 0);
    if (decoy_status == 1)
        draw_empty_button(3);
    else
        draw_ufc_button(3, waiting_for_confirm ? "CNFRM" : "DECOY", "JET", 0);
    draw_ufc_button(4, "IRDET", nullptr, irdet_status);
}

static void draw_data_entry_options()
{
    // Picks the first existing slot when none is chosen or the chosen one has been cleared, and so
    // turns the select page into the typing page. With no slots at all the page stays as it is.
    if (!data_slot_exists(scratch_pad_entry_data_slot)) {
        for (int32_t i = 0; i < ufc_data_slots; i++)
            if (data_slot_exists(i)) {
                start_scratch_pad_data_entry(i);
                break;
            }
    }
    for (int32_t i = 0; i < ufc_data_slots; i++) {
        if (!data_slot_exists(i))
            continue;
        const data_slot_information& slot = data_slot_information_table[i];
        char text[16];
        std::snprintf(text, sizeof text, "%d", slot.value ? *slot.value : 0);
        draw_ufc_button(i, slot.label, text, i == scratch_pad_entry_data_slot);
    }
}

// Options are painted over the menu buttons at the same places, so this has to follow
// draw_main_menu_bar. Pages without options keep the menu.
static void draw_options_bar()
{
    switch (current_ufc_page) {
    case ufc_page_ap: draw_ap_options(); break;
    case ufc_page_ddi: draw_ddi_options(); break;
    case ufc_page_radio1: draw_radio_options(comm_channel_1); break;
    case ufc_page_radio2: draw_radio_options(comm_channel_2); break;
    case ufc_page_ew: draw_ew_options(); break;
    case ufc_page_select_slot:
    case ufc_page_typing:
    case ufc_page_out_of_range: draw_data_entry_options(); break;
    default: break;
    }
}

static void draw_keypad()
{
    static const char* const labels[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "CLR", "ENT"};
    const int32_t entry = current_ufc_page >= ufc_page_select_slot && current_ufc_page <= ufc_page_out_of_range;
    for (int32_t id = 10; id < ufc_buttons; id++) {
        if (entry) {
            draw_ufc_button(id, labels[id - 10], nullptr, 0);
        } else {
            draw_empty_button(id);
            // An empty button carries no label, so the dim digit is added afterwards to keep the
            // keypad readable outside data entry.
            print_button_label(button_data[id], labels[id - 10], UFC_KEY_LABEL1_Y, ufc_colours.unselectable);
        }
    }
}

// Each comms line that changed is traced, so the flight's messages can be read back.
static void trace_comms_lines()
{
    static char traced_comms_lines[3][comms_text_size];
    const char* lines[3] = {comms_panel_string1, comms_panel_string2, comms_panel_string3};
    for (int32_t i = 0; i < 3; i++) {
        // The copies start empty, so a blank line is not reported at the start; later a line that
        // turns blank is.
        if (std::strcmp(traced_comms_lines[i], lines[i]) == 0)
            continue;
        std::snprintf(traced_comms_lines[i], comms_text_size, "%s", lines[i]);
        char detail[comms_text_size + 4];
        std::snprintf(detail, sizeof detail, "%d %s", i + 1, lines[i]);
        note_call("ufc_comms_line", detail);
        platform::trace("comms line %s", detail);
    }
}

static void draw_scratch_pad()
{
    const int32_t pad_x = UFC_X + UFC_PAD_X, pad_y = UFC_Y + UFC_PAD_Y;
    outline_rect(pad_x, pad_y, UFC_PAD_WIDTH, UFC_PAD_HEIGHT, ufc_colours.unselected_button);
    set_up_strings();
    trace_comms_lines();
    const char* lines[3] = {comms_panel_string1, comms_panel_string2, comms_panel_string3};
    for (int32_t i = 0; i < 3; i++)
        print_ufc_text(rgb_3x5, UFC_X + UFC_TEXT_OFFSET_X + 16, UFC_Y + UFC_TEXT_OFFSET_Y + 4 + 6 * i, lines[i],
                       ufc_colours.unselectable);
    // A refused number blinks with the HUD's flash value, while a number being typed shows
    // steadily.
    const int32_t shown = current_ufc_page == ufc_page_typing ||
                          (current_ufc_page == ufc_page_out_of_range && hud_flash_25_value == 1);
    if (!shown)
        return;
    // Five characters of 5 pixels with 4 gaps make 29. In a pad 97 wide the entry starts at 97 - 1
    // - 29 = 67 and ends just inside the right border.
    const int32_t width = 5 * (rgb_5x9.width + 1) - 1;
    print_ufc_text(rgb_5x9, pad_x + UFC_PAD_WIDTH - 1 - width, pad_y + UFC_PAD_HEIGHT - 9 - 1, ufc_scratch_pad_entry,
                   ufc_colours.unselectable);
}

static mfd_viewport ufc_display_area()
{
    return {ufc_flir_viewport.x, ufc_flir_viewport.y, ufc_flir_viewport.width, ufc_flir_viewport.height};
}

static void draw_small_display()
{
    const mfd_viewport v = ufc_display_area();
    // A display off the screen is skipped before the window is set, so this return leaves no
    // changed screen extent behind.
    if (!viewport_lies_on_active_screen(v.x, v.y, v.width, v.height))
        return;
    set_mfd_window(v);
    calculate_mfd_colours(2);
    switch (ufc_ddi_state) {
    case 0: mfd_eng_monitor(v, 4); break;
    case 1: mfd_fuel_sys(v, 4); break;
    case 2: mfd_ead(v, 4); break;
    case 3:
    case 4: draw_current_wingman_page_information({v.x, v.y, v.width, v.height}); break;
    default: break;
    }
    reset_screen_extent();
}

static void draw_flir_display()
{
    // The sensor can become unavailable while its page is open; the panel then returns to the main
    // page and the keypad is back on the next draw.
    if (!flir_page_available()) {
        set_ufc_page(ufc_page_main);
        return;
    }
    const mfd_viewport v = ufc_display_area();
    if (!viewport_lies_on_active_screen(v.x, v.y, v.width, v.height))
        return;
    // The sensor's picture as the FLIR page has it: its eye, field of view and range.
    const Flir* flir = global_flir();
    if (flir && flir->power == 3) {
        if (skarn_fault_bit(fault_flir))
            draw_mfd_snowstorm(v.x, v.y, v.width, v.height);
        add_mfd_3d_display(v, passed_to_crappy_old_skarn_code_viewpoint, flir->field_of_view, flir_resolution,
                           nullptr, 2, mfdflir_range);
    } else {
        fill_rect(v.x, v.y, v.width, v.height, ufc_colours.background);
    }
    set_mfd_window(v);
    if (global_mfd_flir_display)
        Mfd_flir_display__draw_flir_indicators(global_mfd_flir_display);
    reset_screen_extent();
}

// Draws the panel for one frame. It also moves the page state on, since the menu bar, the data
// entry options and the FLIR display can each change the page while drawing.
void draw_ufc()
{
    // 1.
    calculate_ufc_colours();
    // The 2D cockpit reads its layout again at each draw, so a moved or resized panel is followed;
    // other views draw from the origin at design size.
    if (view_mode == 0) {
        place_ufc_from_layout();
    } else {
        UFC_X = UFC_Y = 0;
        UFC_WIDTH = 180;
        UFC_HEIGHT = 141;
    }
    ufc_flir_viewport.x = UFC_X;
    ufc_flir_viewport.y = UFC_Y;
    // 2.
    const int32_t flir_width = current_ufc_page == ufc_page_flir ? ufc_flir_viewport.width : 0;
    fill_rect(UFC_X + flir_width, UFC_Y, UFC_WIDTH - flir_width, UFC_HEIGHT, ufc_colours.background);
    // 3.
    draw_main_menu_bar();
    // Read after the menu bar, which may have closed the TACAN page.
    switch (current_ufc_page) {
    case ufc_page_ddi:
        draw_options_bar();
        draw_small_display();
        break;
    case ufc_page_flir: draw_flir_display(); break;
    default:
        draw_options_bar();
        draw_keypad();
        draw_scratch_pad();
        break;
    }
    draw_hotas_display(2);
}

// ---- Getters and knobs -----------------------------------------------------------------------------

int32_t get_radio_channel_freq() { return selected_channel == 1 ? comm_channel_1 : comm_channel_2; }
int32_t get_radio_volume() { return selected_channel == 1 ? ufc_vol1 : ufc_vol2; }
// Stored unchecked: the two getters above treat 1 as the first radio and any other value as the
// second.
void set_ufc_channel(int32_t channel) { selected_channel = channel; }
int32_t get_ufc_channel() { return selected_channel; }
int32_t get_ew_mode() { return ew_mode; }
int32_t get_aspj_status() { return aspj_status; }
int32_t get_decoy_status() { return decoy_status; }

// Button value 2 turns the knob up and 1 turns it down, within 0 to 12. Any other value, such as
// both together, is ignored without a sound; at an end stop the click still plays.
static void adjust_ufc_knob(int32_t& knob, int32_t buttons, int32_t cockpit_switch)
{
    if (buttons == 2)
        knob = std::min(knob + 1, 12);
    else if (buttons == 1)
        knob = std::max(knob - 1, 0);
    else
        return;
    redraw_cockpit_switch(cockpit_switch);
    play_ping_clik_sound();
}

void adjust_ufc_brightness(int32_t buttons) { adjust_ufc_knob(UFCD_Brightness, buttons, 19); }
void adjust_ufc_contrast(int32_t buttons) { adjust_ufc_knob(UFCD_Contrast, buttons, 20); }
void adjust_ufc_symbology_brightness(int32_t buttons) { adjust_ufc_knob(UFCD_Sym_Brightness, buttons, 21); }

} // namespace skarn
