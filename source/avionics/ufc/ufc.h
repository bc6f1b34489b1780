// source/avionics/ufc/ufc.h
#pragma once
#include <cstdint>

namespace skarn {

// The up-front control: a 180 x 141 panel (at 640 x 480) below the HUD with ten option buttons
// in two columns on its right, a twelve-key keypad and scratch pad on its left, and a 140 x 140
// display area at its top left for the engine, fuel, attitude or wingman page or the FLIR
// picture. It is pressed with the pointer in the 2D cockpit and with the HOTAS cursor (display
// 2) in both cockpits.

// ---- Buttons ---------------------------------------------------------------------------------------
// Ids 0-4 the left option column, 5-9 the right, 10-19 the digits 0-9, 20 "CLR", 21 "ENT".
// Positions and hit rectangles are relative to the panel's top left.
struct ufc_button {
    int32_t id;
    int32_t x, y;
    int32_t column;                 // 0 left options, 1 right options, 2 keypad
    int32_t x1, y1, x2, y2;         // hit rectangle, inclusive
};
constexpr int32_t ufc_buttons = 22;
enum : int32_t { ufc_button_clr = 20, ufc_button_ent = 21 };
extern const ufc_button clean_button_data[ufc_buttons];    // at 640 x 480
extern ufc_button button_data[ufc_buttons];

// ---- Geometry (set_up_resolution_ufc) -------------------------------------------------------------
extern int32_t UFC_X, UFC_Y, UFC_WIDTH, UFC_HEIGHT;
extern int32_t UFC_TEXT_OFFSET_X, UFC_TEXT_OFFSET_Y;
extern int32_t UFC_OPTION_WIDTH, UFC_OPTION_HEIGHT, UFC_OPTION_LABEL1_Y, UFC_OPTION_LABEL2_Y;
extern int32_t UFC_KEY_WIDTH, UFC_KEY_HEIGHT, UFC_KEY_LABEL1_Y, UFC_KEY_LABEL2_Y;
extern int32_t UFC_PAD_X, UFC_PAD_Y, UFC_PAD_WIDTH, UFC_PAD_HEIGHT;
struct ufc_viewport {
    int32_t x, y, width, height;
};
extern ufc_viewport ufc_flir_viewport;   // the display area
// The virtual cockpit's texture (1: unscaled, the panel at 0, 0) or the 2D cockpit (0: scaled
// by cockpit_multiplier, the panel where movable display 4 is). The flight start calls it with
// 0, entering and leaving the virtual cockpit with 1 and 0.
void set_up_resolution_ufc(int32_t virtual_cockpit);

// ---- Pages and state -------------------------------------------------------------------------------
// current_ufc_page: 0 main menu, 1 ILS, 2 autopilot, 3 TACAN (closes when drawn), 4 IFF, 5 the
// small display, 6 radio 1, 7 autopilot mode, 8 EW, 9 FLIR, 10 radio 2, 11 data entry choosing a
// slot, 12 typing, 13 a value out of range. selected_column: 0 main menu, 1 a left page is open
// (the right buttons are its options), 2 a right page is open.
enum : int32_t {
    ufc_page_main = 0, ufc_page_ils = 1, ufc_page_ap = 2, ufc_page_tacan = 3, ufc_page_iff = 4,
    ufc_page_ddi = 5, ufc_page_radio1 = 6, ufc_page_ap_mode = 7, ufc_page_ew = 8, ufc_page_flir = 9,
    ufc_page_radio2 = 10, ufc_page_select_slot = 11, ufc_page_typing = 12, ufc_page_out_of_range = 13,
};
extern int32_t current_ufc_page;
extern int32_t selected_column;
// The small display: 0 ENG, 1 FUEL, 2 EAD, 3 the wingman page, 4 the AWACS page.
extern int32_t ufc_ddi_state;
extern int32_t selected_ufc_button;             // drawn pressed this frame, -1 none
extern int32_t comm_channel_1, comm_channel_2;  // 1-4
extern int32_t selected_channel;                // the radio in use, 1 or 2
extern const char* const temporary_comm_channel_text[4];    // channels 1-4
// EW: 0 "MAN", 1 "AUTO", 2 "OFF"; jammer and infrared detector 1 on; the towed decoy 1 stowed,
// 0 out; a jettison of the decoy waits for "CNFRM".
extern int32_t ew_mode, aspj_status, irdet_status, decoy_status, waiting_for_confirm;
extern const char* const ew_mode_strings[3];
extern const char* const decoy_status_strings[2];
// The two texts on the autopilot button.
extern const char* active_ap_mode_upper_field;
extern const char* active_ap_mode_lower_field;
// Five characters, digits right-aligned; empty is four spaces and a "0".
extern char ufc_scratch_pad_entry[6];
extern int32_t scratch_pad_entry_data_slot;     // the slot being typed into, -1 none
extern int32_t ufc_scratch_pad_entry_timeout;   // game tick after which an open page closes
extern int32_t fade_time, last_lights_status;

// Flight start: the state above, cockpit switches 15-20 redrawn and the panel registered as
// HOTAS display 2.
void initialise_ufc();
void deinitialise_ufc();

// ---- Data slots ------------------------------------------------------------------------------------
// The values other displays hand the keypad, one per option button 0-9; an empty slot has an
// empty label. "ENT" stores a typed value inside minimum .. maximum through the pointer, which is
// the caller's static field.
struct data_slot_information {
    char label[8];
    int32_t minimum, maximum;
    int32_t* value;
};
constexpr int32_t ufc_data_slots = 10;
extern data_slot_information data_slot_information_table[ufc_data_slots];
void clear_ufc_data_entry_slots();
// Copies the slot into position n (0-9; another is ignored), opens data entry (page 11) with no
// slot being typed into, and starts the 30 s time-out.
void add_ufc_data_entry_slot(int32_t n, const data_slot_information* slot);

// ---- Input -----------------------------------------------------------------------------------------
// The button logic of one accepted press.
void process_ufc_button_press(int32_t id);
// The option buttons of the autopilot (5-9), small display (5-9) and EW (0-4) pages.
void handle_ap_options(int32_t id);
void handle_ddi_options(int32_t id);
void handle_ew_options(int32_t id);
// IFF on or off; under the IFF fault it stays off.
void toggle_ufc_iff();
// The pointer in the 2D cockpit, with the EW-failure tone and the page time-out.
void scan_ufc_keys();
// The HOTAS cursor on display 2, in both cockpits.
void scan_ufc_hotas_keys();
// The wingman page's rows and arrows in the display area, on a release at (x, y) relative to the
// panel. The HOTAS cursor's rows start lower.
void check_wingman_command_buttons(int32_t x, int32_t y);
void check_hotas_wingman_command_buttons(int32_t x, int32_t y);

// ---- Drawing ---------------------------------------------------------------------------------------
// The panel's colours for this frame: the instrument lights' fade and the two knobs.
struct ufc_colour_set {
    uint16_t background;
    uint16_t unselectable;          // empty buttons and unselected text
    uint16_t unselected_button;     // outlines of labelled buttons
    uint16_t selected_button;
    uint16_t selected_text;
};
extern ufc_colour_set ufc_colours;
void calculate_ufc_colours();
// The panel, its scratch pad's comms panel lines (set_up_strings) and the HOTAS cursor on it.
// Each comms line that changed is traced ("ufc_comms_line N text").
void draw_ufc();
// The two autopilot texts from the autopilot's modes.
void check_if_autopilot_changed();
// Makes the legend the upper autopilot text; the autopilot calls it.
void auto_switch_ufc_ap_hdg_mode(const char* legend);

// ---- Getters and knobs -----------------------------------------------------------------------------
int32_t get_radio_channel_freq();    // the selected radio's channel 1-4
int32_t get_radio_volume();
void set_ufc_channel(int32_t channel);
int32_t get_ufc_channel();
int32_t get_ew_mode();
int32_t get_aspj_status();
int32_t get_decoy_status();
// Knobs 0-12: the radio volumes (12), the display's brightness (12), contrast (12) and symbology
// brightness (0). The adjust calls take the mouse buttons: 2 up a step, 1 down.
extern int32_t ufc_vol1, ufc_vol2;
extern int32_t UFCD_Brightness, UFCD_Contrast, UFCD_Sym_Brightness;
void adjust_ufc_brightness(int32_t buttons);
void adjust_ufc_contrast(int32_t buttons);
void adjust_ufc_symbology_brightness(int32_t buttons);

} // namespace skarn
