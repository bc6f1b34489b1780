// source/avionics/mfd/stores_page.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfdkeys.h"
#include "source/avionics/ufc/ufc.h"

namespace skarn {

struct mfd_viewport;

// The stores management page (page 7, "SMS"): the aircraft from above with what hangs on each
// of its twelve hardpoints, hardpoint selection by pointing, the master arm, and the options of
// the selected weapon's class: gun rate and delivery, rocket delivery and salvo, bomb delivery
// and the five release programmes the weapons step through. None of it is saved between
// flights.

// ---- Settings (start values from initialise_stores_management_system_mfd) ------------------------
extern int32_t temporary_aa_hi_gun_fire_rate_selected;     // 1: high gun rate in AIR master mode
extern int32_t temporary_ag_hi_gun_fire_rate_selected;     // 1: high gun rate otherwise
extern int32_t temporary_aa_disturbed_gun_mode_selected;   // the disturbed-reticle gun ("DSTB")
extern int32_t temporary_ag_gun_delivery_mode;             // 1 CCIP, 2 manual
extern int32_t temporary_rkt_delivery_mode;                // 1 CCIP, 2 manual
extern int32_t temporary_rkt_salvo_mode;                   // 0 single, 1 salvo
// Bomb delivery: 0 AUTO, 1 CCIP, 2 manual; the weapon selection sets it too, the HUD reads it.
extern int32_t temporary_con_delivery_mode;
extern int32_t temporary_aa_gun_rtcl, temporary_rkt_rtcl;  // manual reticle depression 0-270
// 1 when a hardpoint carried a HARM at flight start (the HARM OVRD key is offered). The override
// itself, temporary_harm_override_selected, lives with the HARM page (harm.h).
extern int32_t temporary_harms_loaded;
// The mode lock ("M LCK"): 1 keeps the weapon steps to the master mode's class. The weapons set
// it at flight start through switch_mfd_sms_mode_lock.
extern int32_t mfd_sms_mode_lock;

// ---- Release programmes -------------------------------------------------------------------------
struct sms_package {
    int32_t quantity;               // 1-10
    int32_t multiple;               // 1-2
    int32_t interval;               // ground feet between releases, 150-20000
};
constexpr int32_t sms_packages = 5;
extern sms_package the_sms_packages[sms_packages];     // all 0 at flight start
extern int32_t current_program_number;                  // 0-4
extern int32_t last_frame_program_number;               // the programme shown the frame before

// The page's editable values as the up-front control's keypad takes them, refilled each frame
// the bomb options are drawn; an entry with an empty name is unused.
constexpr int32_t sms_ufc_entries = 5;
extern data_slot_information sms_ufc_data[sms_ufc_entries];

// ---- Geometry -----------------------------------------------------------------------------------
// Where each hardpoint's text is drawn: window units (16.16) and 0 left, 1 centred, 2 right.
struct pylon_location {
    int32_t x, y;
    int32_t alignment;
};
constexpr int32_t sms_hardpoints = 12;
extern const pylon_location pylon_locations[sms_hardpoints];
// A hardpoint's hit box in display pixels: [18 m] wide, [9 m] half, [5 m] high.
extern int32_t MOUSE_AREA_CHECK_WIDTH, HALF_MOUSE_AREA_CHECK_WIDTH, MOUSE_AREA_CHECK_HEIGHT;

// ---- Keys ---------------------------------------------------------------------------------------
// Ids 9, 11 and 15 are not used.
enum : int32_t {
    sms_key_menu = 0,
    sms_key_lo = 1,
    sms_key_hi = 2,
    sms_key_dstb = 3,
    sms_key_harm_ovrd = 4,
    sms_key_ufc = 5,
    sms_key_prog = 6,
    sms_key_mode_lock = 7,
    sms_key_gun_ccip = 8,
    sms_key_rkt_ccip = 10,
    sms_key_sgl = 12,
    sms_key_sal = 13,
    sms_key_con_ccip = 14,
    sms_key_auto = 16,
    sms_keys = 17,
};
extern mfd_key mfd_sms_button_data[sms_keys];
extern mfd_key_set mfd_sms_button_set;
void handle_mfd_sms_button_press(mfd_key* key);

// ---- What a hardpoint holds ------------------------------------------------------------------------
enum : int32_t {
    pylon_empty = 0,
    pylon_weapon = 1,
    pylon_sensor = 2,
};
struct pylon_contents {
    int32_t hardpoint;              // 0-11
    int32_t failed;                 // always 0
    int32_t kind;                   // pylon_empty, pylon_weapon, pylon_sensor
    int32_t type;                   // weapon type, or sensor type 1-7
    int32_t quantity;               // the planned stores
    int32_t air_to_air;             // 1 for the AIM-9 and AMRAAM (23, 24)
};
// From the planned payload; a hardpoint none of whose stores has a round left, and a pod station
// whose pod has gone, count as empty. Hardpoint 0 is the internal gun the aircraft always
// carries.
void what_is_on_this_pylon(int32_t hardpoint, pylon_contents* out);

// ---- Flight start and page ---------------------------------------------------------------------------
// The start values; the HARM mode by the load (2 with a HARM, else 3); the programmes zeroed; the
// pointer handler on the key set; DSTB unboxed.
void initialise_stores_management_system_mfd();
void mfd_stores_management_system(const mfd_viewport& viewport, int32_t side);

// Pointing at a hardpoint's text (pixels from the display screen's top-left corner) selects it;
// every call selects, whatever the buttons.
void sms_mouse_handler(int32_t x, int32_t y, int32_t buttons);
// Selects the hardpoint's weapon: its highest store with rounds, the master mode for its class,
// the automatic master arm. Nothing for a hardpoint without rounds or already selected.
void sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(int32_t hardpoint);
// Sets the mode lock (0 or 1) and boxes the M LCK key to match.
void switch_mfd_sms_mode_lock(int32_t on);
// Hands the editable values to the up-front control's keypad: slot i for each used entry i.
void set_ufc_data_to_current_prog_data();
// The hardpoint the current weapon is released from next, -1 when none.
int32_t which_is_the_currently_selected_pylon();

// ---- Drawing steps ------------------------------------------------------------------------------------
// Texts are cut to the buffer's size.
void generate_wingform_text_for_pylon(const pylon_contents& contents, int32_t hardpoint, char* out, int32_t size);
void generate_program_text(const pylon_contents& contents, char* out, int32_t size);
void generate_sms_programming_details_and_buttons(const pylon_contents& contents);
// Slots 0-4 the left column, 5-9 the right; an editable slot (5-9) becomes keypad entry slot - 5
// and offers the UFC key.
void display_programming_data_slot(int32_t slot, const char* name, const char* value, int32_t editable,
                                   int32_t minimum, int32_t maximum, int32_t* pointer);
int32_t weapon_on_pylon_has_multiple_programs(const pylon_contents& contents);
void draw_wingform_outline();
void draw_pylon(const pylon_contents& contents, int32_t selected, int32_t hardpoint);
void draw_master_arm_status();
// The colour draw_pylon gives a hardpoint: bright selected, normal, or dimmed when its class does
// not suit the HUD and radar modes.
uint16_t pylon_colour(const pylon_contents& contents, int32_t selected);

} // namespace skarn
