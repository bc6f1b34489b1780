// source/avionics/ufc/ufc.h
#pragma once
#include <cstdint>

namespace skarn {

// The up-front control.
// The up-front control's display option state and the page being edited.
extern int32_t ufc_ddi_state;
extern int32_t current_ufc_page;

// The keypad's data slots, one per option button 0-9; an empty slot has an empty label. The
// value is typed through the pointer, inside minimum and maximum.
struct data_slot_information {
    char label[8];
    int32_t minimum, maximum;
    int32_t* value;
};
constexpr int32_t ufc_data_slots = 10;
extern data_slot_information data_slot_information_table[ufc_data_slots];
// Empties the ten slots.
void clear_ufc_data_entry_slots();
// Copies the slot into position n (0-9, another is ignored) and opens the data-entry page (11).
// Until the panel is built no value is edited through them.
void add_ufc_data_entry_slot(int32_t n, const data_slot_information* slot);

// The up-front control: radio 1 or 2 selected; until the display is built only the choice is
// kept.
void set_ufc_channel(int32_t channel);
extern int32_t ufc_channel;

// Makes a legend (such as "HHOLD") the active autopilot heading-mode field; until the display is
// built the last legend given is kept.
void auto_switch_ufc_ap_hdg_mode(const char* legend);
extern const char* ufc_ap_hdg_mode_legend;

// Draws the panel. Until it is drawn only its scratch pad's comms panel lines are composed
// (set_up_strings), each frame, so the panel's messages show and expire as on the real panel;
// each line that changed is traced ("ufc_comms_line N text").
void draw_ufc();

// The self-protection jammer (1 on) and the towed decoy's flag as the up-front control sets
// them; until its pages are built they stay 0 unless a test sets them.
int32_t get_aspj_status();
int32_t get_decoy_status();
extern int32_t aspj_status, decoy_status;
// The up-front control laid out for the virtual cockpit (1) or the 2D cockpit (0).
void set_up_resolution_ufc(int32_t virtual_cockpit);

// The panel's layout for a cockpit resolution row, its flight start and its keys (from the
// keyboard in the front view, from the HOTAS cursor in the virtual cockpit).
// Stand-ins until the panel is built: each notes its call (source/calllog.h).
void initialise_ufc();
void scan_ufc_keys();
void scan_ufc_hotas_keys();

// The panel's knobs the cockpit switches show and the mouse areas step: the two radio volumes
// (12 at start) and the display's brightness (12), contrast (12) and symbology brightness (0),
// each 0-12, and the radio the channel knobs point at (the one set_ufc_channel chose). Until
// the panel is built the three adjust calls (buttons 1 down, 2 up) only note their call.
extern int32_t ufc_vol1, ufc_vol2;
extern int32_t UFCD_Brightness, UFCD_Contrast, UFCD_Sym_Brightness;
int32_t get_ufc_channel();
void adjust_ufc_brightness(int32_t buttons);
void adjust_ufc_contrast(int32_t buttons);
void adjust_ufc_symbology_brightness(int32_t buttons);

} // namespace skarn
