// source/avionics/mfd/stores_page.cpp
#include "source/avionics/mfd/stores_page.h"

#include <cstdio>
#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/system/timer.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/mfdkeys.h"
#include "source/avionics/ufc/ufc.h"
#include "source/menus/maps/payload.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Draws the stores page, works its keys and mouse areas, and holds the weapon delivery options and
// release programmes. Each draw reads every hardpoint into a pylon_contents, draws it, then clears
// the key set and refills it for the selected weapon, so the keys follow the current weapon and
// master mode. Key presses change file-level options that the next draw shows. Editable programme
// values pass through sms_ufc_data to the UFC as pointers. A mouse hit on a hardpoint arms it.
// Flight start must initialise the page after the hardpoints are loaded, since it looks for HARMs
// there.
static const char* const stores_page_path = "source\\avionics\\mfd\\stores_page";

// 1 is the high rate and 0 the low one, kept apart for air and ground so each master mode finds
// its own choice again.
int32_t temporary_aa_hi_gun_fire_rate_selected = 1;
int32_t temporary_ag_hi_gun_fire_rate_selected = 1;
int32_t temporary_aa_disturbed_gun_mode_selected;
int32_t temporary_ag_gun_delivery_mode = 1;
int32_t temporary_rkt_delivery_mode = 1;
// 0 fires single (SGL), 1 salvo (SAL).
int32_t temporary_rkt_salvo_mode;
// 0 is AUTO, 1 CCIP, 2 MAN. The page's keys reach the first two; with MAN neither key is boxed.
int32_t temporary_con_delivery_mode = 1;
int32_t temporary_aa_gun_rtcl, temporary_rkt_rtcl;
// Worked out at flight start from the hardpoints and not updated as rounds leave, so the HARM OVRD
// key stays on the page after the last HARM is fired.
int32_t temporary_harms_loaded;
int32_t mfd_sms_mode_lock;

sms_package the_sms_packages[sms_packages];
int32_t current_program_number;
// Differs from current_program_number between a PROG press and the next bomb draw; that difference
// is what makes bomb_details hand the new values to the UFC.
int32_t last_frame_program_number;
// One entry for each right-hand data slot, slot 5 in entry 0. An empty label marks an entry not in
// use.
data_slot_information sms_ufc_data[sms_ufc_entries];

// In pixels, before scaling; initialise_stores_management_system_mfd replaces them with sizes
// multiplied by cockpit_multiplier.
int32_t MOUSE_AREA_CHECK_WIDTH = 18, HALF_MOUSE_AREA_CHECK_WIDTH = 9, MOUSE_AREA_CHECK_HEIGHT = 5;

enum : int32_t {
    align_left = 0,
    align_centre = 1,
    align_right = 2,
};

// Indexed by hardpoint: 0 and 6 on the centre line, 1 to 5 on the left, 7 to 11 mirrored on the
// right. Left texts start at x and right texts end at x, so both grow inwards. The mouse handler
// takes its areas from the same table.
const pylon_location pylon_locations[sms_hardpoints] = {
    {mfd_units(0.000), mfd_units(11.886), align_centre},  {mfd_units(-13.943), mfd_units(-1.371), align_left},
    {mfd_units(-11.886), mfd_units(0.914), align_left},   {mfd_units(-9.829), mfd_units(2.971), align_left},
    {mfd_units(-7.771), mfd_units(5.029), align_left},    {mfd_units(-5.714), mfd_units(7.086), align_left},
    {mfd_units(0.000), mfd_units(8.914), align_centre},   {mfd_units(5.714), mfd_units(7.086), align_right},
    {mfd_units(7.771), mfd_units(5.029), align_right},    {mfd_units(9.829), mfd_units(2.971), align_right},
    {mfd_units(11.886), mfd_units(0.914), align_right},   {mfd_units(13.943), mfd_units(-1.371), align_right},
};

// ---- Keys ---------------------------------------------------------------------------------------

#define SMS_KEY(id, position, label, x, y, value) \
    {id, position, mfd_units(x), mfd_units(y), label, 0, handle_mfd_sms_button_press, value}
// Fills a gap in the ids so that each key's place in the table stays equal to its id.
#define SMS_UNUSED(id) {id, 0, 0, 0, "", 0, nullptr, 0}

// sms_key indexes this table by id, so the rows must stay in id order. LO, HI and PROG share
// button 10 and the three CCIP keys button 15; the selected weapon and mode decide which gets
// placed.
mfd_key mfd_sms_button_data[sms_keys] = {
    SMS_KEY(0, 12, "MENU", -1.829, -14.400, 0),      SMS_KEY(1, 10, "LO", -11.429, -14.400, 0),
    SMS_KEY(2, 10, "HI", -11.429, -14.400, 0),       SMS_KEY(3, 11, "DSTB", -7.086, -14.400, 0),
    SMS_KEY(4, 14, "HARM OVRD", 6.629, -14.400, 0),  SMS_KEY(5, 8, "UFC", 14.857, -3.200, 0),
    SMS_KEY(6, 10, "PROG", -12.343, -14.400, 0),     SMS_KEY(7, 4, "M LCK", 8.457, 15.543, 0),
    SMS_KEY(8, 15, "CCIP", -15.314, 13.486, -1),     SMS_UNUSED(9),
    SMS_KEY(10, 15, "CCIP", -15.314, 13.486, -1),    SMS_UNUSED(11),
    SMS_KEY(12, 16, "SGL", -15.314, 7.543, 0),       SMS_KEY(13, 17, "SAL", -15.314, 2.286, -1),
    SMS_KEY(14, 15, "CCIP", -15.314, 13.486, -1),    SMS_UNUSED(15),
    SMS_KEY(16, 16, "AUTO", -15.314, 7.543, 0),
};

#undef SMS_KEY
#undef SMS_UNUSED

mfd_key_set mfd_sms_button_set;

// No range check: callers pass ids from the key enumeration.
static mfd_key* sms_key(int32_t id)
{
    return &mfd_sms_button_data[id];
}

static void place(int32_t id)
{
    place_key_on_mfd(&mfd_sms_button_set, sms_key(id));
}

static void place_boxed(int32_t id, bool boxed)
{
    set_box_status_on_mfd_key(sms_key(id), boxed ? 1 : 0);
    place(id);
}

// The gun rate the LO and HI keys show and change: the air-to-air one in AIR master mode.
static int32_t* gun_rate_selected()
{
    // Returns the address, so the key handler can write through the same choice that the draw
    // reads.
    return get_aircraft_master_mode() == 2 ? &temporary_aa_hi_gun_fire_rate_selected
                                           : &temporary_ag_hi_gun_fire_rate_selected;
}

void handle_mfd_sms_button_press(mfd_key* key)
{
    if (!key)
        return;
    switch (key->id) {
    case sms_key_menu: select_mfd_menu_screen(mfd_sms_button_set.display); break;
    // The key shows the rate in force and a press changes to the other: LO is displayed while the
    // value is 0, so pressing it selects high.
    case sms_key_lo: *gun_rate_selected() = 1; break;
    case sms_key_hi: *gun_rate_selected() = 0; break;
    case sms_key_dstb:
        temporary_aa_disturbed_gun_mode_selected = !temporary_aa_disturbed_gun_mode_selected;
        // The box follows at once here; the other option keys get theirs on the next draw through
        // place_boxed.
        set_box_status_on_mfd_key(key, temporary_aa_disturbed_gun_mode_selected);
        break;
    case sms_key_harm_ovrd: temporary_harm_override_selected = !temporary_harm_override_selected; break;
    case sms_key_ufc: set_ufc_data_to_current_prog_data(); break;
    case sms_key_prog:
        // The programme may not change while a programmed release is being followed.
        if (following_one_of_these_stupid_pre_programmed_drop_shite_thingies)
            break;
        last_frame_program_number = current_program_number;
        // Wraps from the last programme to 0; the test with >= also brings back a number that is
        // too large.
        current_program_number = current_program_number >= sms_packages - 1 ? 0 : current_program_number + 1;
        break;
    case sms_key_mode_lock: switch_mfd_sms_mode_lock(!mfd_sms_mode_lock); break;
    case sms_key_gun_ccip: temporary_ag_gun_delivery_mode = 1; break;
    case sms_key_rkt_ccip: temporary_rkt_delivery_mode = 1; break;
    case sms_key_sgl: temporary_rkt_salvo_mode = 0; break;
    case sms_key_sal: temporary_rkt_salvo_mode = 1; break;
    case sms_key_con_ccip: temporary_con_delivery_mode = 1; break;
    case sms_key_auto: temporary_con_delivery_mode = 0; break;
    default: break;
    }
}

void switch_mfd_sms_mode_lock(int32_t on)
{
    mfd_sms_mode_lock = on ? 1 : 0;
    // The draw places this key without setting its box, so this function must be the way the lock
    // is changed if the box is to match it.
    set_box_status_on_mfd_key(sms_key(sms_key_mode_lock), mfd_sms_mode_lock);
}

// ---- Hardpoint contents -----------------------------------------------------------------------------

static int32_t scaled(double v)
{
    // Adding 0.5 before the cut rounds to nearest for the positive sizes used here; 18 at a
    // multiplier of 2 gives 36.
    return static_cast<int32_t>(v * static_cast<double>(cockpit_multiplier) + 0.5);
}

static bool valid_hardpoint(int32_t h)
{
    return h >= 0 && h < sms_hardpoints;
}

static int32_t store_places(int32_t h)
{
    // The hardpoint must already be valid. The count is held between 0 and vek_store_positions, so
    // loops over the stores stay within the table.
    const int32_t places = vek_weapons.hardpoint[h].store_places;
    return places < 0 ? 0 : places > vek_store_positions ? vek_store_positions : places;
}

// The rounds left over the hardpoint's stores.
static int32_t rounds_on_hardpoint(int32_t h)
{
    int32_t n = 0;
    for (int32_t s = 0; s < store_places(h); s++) {
        const int32_t rounds = vek_rounds_left(h, s);
        // Empty or negative stores are skipped and the sum stops at INT32_MAX instead of
        // overflowing.
        if (rounds > 0)
            n = rounds > INT32_MAX - n ? INT32_MAX : n + rounds;
    }
    return n;
}

// Combines the planned payload, which gives the kind and type, with the live weapon and pod state,
// which tells whether the load is still there. Early returns leave the cleared result with just
// the hardpoint number set, and that draws as an empty hardpoint.
void what_is_on_this_pylon(int32_t hardpoint, pylon_contents* out)
{
    if (!out)
        return;
    *out = {};
    out->hardpoint = hardpoint;
    if (!valid_hardpoint(hardpoint))
        return;
    int32_t code = GetPayloadWeapon(hardpoint);
    // This is the planned quantity. The wing texts count the rounds left separately through
    // rounds_on_hardpoint.
    int32_t quantity = GetPayloadQuantity(hardpoint);
    // The planned payload leaves the internal gun out: it is always fitted.
    if (hardpoint == 0 && code == 0 && vek_weapons.hardpoint[0].weapon_type == gun_weapon_type) {
        code = gun_weapon_type;
        quantity = 1;
    }
    if (code <= 0)
        return;
    if (IsSensor(code)) {
        // Pod stations start at hardpoint 4, so hardpoint 5 reads station 1. Where no station
        // matches, the planned pod is reported without a check.
        const int32_t station = hardpoint - 4;
        if (station >= 0 && station < vek_pod_stations && vek_sensors.station[station].type == 0)
            return;     // the pod has gone
        out->kind = pylon_sensor;
        // Turns the payload code into an index for pod_labels: code 51 becomes 1, TINS.
        out->type = code - 50;
        out->quantity = quantity;
        return;
    }
    // A weapon hardpoint that has fired everything reads as empty from here on, so its text and
    // keys go too.
    if (rounds_on_hardpoint(hardpoint) <= 0)
        return;
    out->kind = pylon_weapon;
    out->type = code;
    out->quantity = quantity;
    // Types 23 and 24 are the air-to-air missiles, the same pair that selects AIR master mode when
    // armed.
    out->air_to_air = code == 23 || code == 24 ? 1 : 0;
}

// The selected release programme; a number out of range reads programme 0.
static sms_package& current_package()
{
    const int32_t n = current_program_number;
    // Falling back to 0 keeps the array access in range; PROG text still prints the number as it
    // stands.
    return the_sms_packages[n >= 0 && n < sms_packages ? n : 0];
}

// ---- Texts --------------------------------------------------------------------------------------------

struct weapon_label {
    int32_t type;
    // A printf format that takes one int, the round count.
    const char* text;
};

// Type 23 has no row because its text depends on the hardpoint; generate_wingform_text_for_pylon
// deals with it first.
static const weapon_label wingform_labels[] = {
    {24, "%d 120"},  {25, "%d M151"}, {26, "%d M247"}, {27, "%d LMAV"}, {28, "%d IMAV"},  {29, "%d DUR"},
    {30, "%d 82"},   {31, "%d 82R"},  {32, "%d 82LG"}, {33, "%d 83"},   {34, "%d 83R"},   {35, "%d 83LG"},
    {36, "%d 83J"},  {37, "%d 84"},   {38, "%d 84LG"}, {39, "%d 84J"},  {40, "%d 87B"},   {41, "%d 89B"},
    {42, "%d HARM"}, {44, "%d HP"},   {45, "%d SLAM"}, {46, "%d 154A"}, {47, "%d 154B"},  {49, "%d 97B"},
    {50, "%d SU97B"},
};

// Index 0 is a filler, since pod types run from 1 to 7.
static const char* const pod_labels[8] = {"", "TINS", "NH", "LDT", "D/L", "RCN", "FUEL", "FUEL"};

// Every type that is_a_weapon_which_could_have_a_program accepts needs a row here, or drawing its
// programme ends in the fatal log call. The trailing blanks keep READY clear of the name.
static const weapon_label program_labels[] = {
    {25, "%2d M151  "}, {26, "%2d M247  "}, {27, "%2d LMAV   "}, {28, "%2d IMAV   "}, {29, "%2d DUR   "},
    {30, "%2d 82    "}, {31, "%2d 82R   "}, {32, "%2d 82LG  "}, {33, "%2d 83    "},  {34, "%2d 83R   "},
    {35, "%2d 83LG  "}, {36, "%2d 83J   "}, {37, "%2d 84    "}, {38, "%2d 84LG  "},  {39, "%2d 84J   "},
    {40, "%2d 87B   "}, {41, "%2d 89B   "}, {42, "%2d HARM  "}, {49, "%2d 97B   "},
};

template <size_t N>
static const char* label_of(const weapon_label (&labels)[N], int32_t type)
{
    // The first row with the type wins; a type without a row gives null, which both callers test.
    for (const weapon_label& l : labels)
        if (l.type == type)
            return l.text;
    return nullptr;
}

// Appends to a bounded text; the text stays terminated whatever is cut.
static void append(char* out, int32_t size, const char* format, int32_t value)
{
    const size_t used = std::strlen(out);
    // Stops when just the terminator's byte is left, which also keeps the size passed below from
    // being zero.
    if (used + 1 >= static_cast<size_t>(size))
        return;
    std::snprintf(out + used, static_cast<size_t>(size) - used, format, value);
}

void generate_wingform_text_for_pylon(const pylon_contents& contents, int32_t hardpoint, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (hardpoint == 0) {
        // Hardpoint 0 shows the gun's total and ignores the contents, so an empty gun still reads
        // XXX although what_is_on_this_pylon reports nothing there.
        const int32_t rounds = vek_weapons.round_count[gun_weapon_type];
        if (rounds == 0)
            std::snprintf(out, static_cast<size_t>(size), "XXX");
        else
            std::snprintf(out, static_cast<size_t>(size), "%3d", rounds);
        return;
    }
    if (contents.kind == pylon_sensor) {
        const int32_t t = contents.type;
        // Sensor types outside 1 to 7 give an empty text, which draw_pylon does not print.
        std::snprintf(out, static_cast<size_t>(size), "%s", t >= 1 && t <= 7 ? pod_labels[t] : "");
        return;
    }
    if (contents.kind != pylon_weapon)
        return;
    const int32_t n = valid_hardpoint(hardpoint) ? rounds_on_hardpoint(hardpoint) : 0;
    if (contents.type == 23) {
        // Hardpoints 1 and 11, the outermost pair, show the name without a count.
        if (hardpoint == 1 || hardpoint == 11)
            std::snprintf(out, static_cast<size_t>(size), "9M");
        else
            std::snprintf(out, static_cast<size_t>(size), "%d 9M", n);
        return;
    }
    const char* format = label_of(wingform_labels, contents.type);
    // An unknown weapon type still shows its count, followed by question marks, so the load is not
    // hidden.
    std::snprintf(out, static_cast<size_t>(size), format ? format : "%d ???", n);
}

void generate_program_text(const pylon_contents& contents, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    const char* format = label_of(program_labels, contents.type);
    // The text stays empty on this path, since out was terminated above.
    if (!format) {
        debug_log_fatal_long("Unknown or non-programmable weapon type %d in generate_program_text()",
                             stores_page_path, __LINE__, contents.type);
        return;
    }
    append(out, size, "PROG%d   ", current_program_number);
    const sms_package& p = current_package();
    const int64_t wanted = int64_t{p.quantity} * p.multiple;
    const int32_t rounds = vek_weapons.round_count[contents.type];
    // The release cannot exceed what is left: quantity 4 times multiple 2 asks for 8, and with 6
    // rounds aboard the text shows 6. The product is taken in 64 bits so large values cannot
    // overflow.
    const int64_t count = wanted < rounds ? wanted : rounds;
    append(out, size, format, static_cast<int32_t>(count));
    if (is_the_current_weapon_and_program_ok_for_program_release(current_weapon))
        std::strncat(out, "READY", static_cast<size_t>(size) - 1 - std::strlen(out));
}

int32_t weapon_on_pylon_has_multiple_programs(const pylon_contents& contents)
{
    return contents.kind == pylon_weapon && is_a_weapon_which_could_have_a_program(contents.type) ? 1 : 0;
}

// ---- Programming details ------------------------------------------------------------------------

void display_programming_data_slot(int32_t slot, const char* name, const char* value, int32_t editable,
                                   int32_t minimum, int32_t maximum, int32_t* pointer)
{
    if (slot < 0 || slot > 9)
        return;
    // Slots 0 to 4 fill the left column and 5 to 9 the right, five rows each: slot 6 is the second
    // row on the right, at y -7.314.
    const bool right = slot >= 5;
    const int32_t y = mfd_units(-5.714 - 1.6 * (slot % 5));
    print_mfd_text(right ? mfd_units(3.2) : mfd_units(-10.971), y, name ? name : "");
    print_mfd_text(right ? mfd_units(7.771) : mfd_units(-6.4), y, value ? value : "");
    // A left-hand slot is display only, even when marked editable, because sms_ufc_data has
    // entries for the right column alone.
    if (!editable || !right)
        return;
    data_slot_information& entry = sms_ufc_data[slot - 5];
    entry = {};
    // Labels are cut to four characters. The label must not be empty, since
    // set_ufc_data_to_current_prog_data skips entries without one.
    std::snprintf(entry.label, sizeof entry.label, "%.4s", name ? name : "");
    entry.minimum = minimum;
    entry.maximum = maximum;
    // Keeps the address and not a copy, so the variable must outlive the draw; the programme
    // fields qualify because the_sms_packages is global.
    entry.value = pointer;
    // The UFC key appears as soon as one slot can be edited; several such slots place the same key
    // again.
    place(sms_key_ufc);
}

static bool is_gun(int32_t type)
{
    return type == 21 || type == 22;
}

static bool is_rocket(int32_t type)
{
    return type == 25 || type == 26;
}

static void place_gun_rate_key()
{
    place(*gun_rate_selected() ? sms_key_hi : sms_key_lo);
}

static void bomb_details()
{
    place(sms_key_prog);
    place_boxed(sms_key_auto, temporary_con_delivery_mode == 0);
    place_boxed(sms_key_con_ccip, temporary_con_delivery_mode == 1);
    static const char* const modes[3] = {"AUTO", "CCIP", "MAN"};
    const int32_t m = temporary_con_delivery_mode;
    display_programming_data_slot(0, "MODE", m >= 0 && m <= 2 ? modes[m] : "", 0, 0, 0, nullptr);
    // Taken by reference, because the addresses of its fields go into the UFC entries below.
    sms_package& p = current_package();
    char text[16];
    std::snprintf(text, sizeof text, "%d", p.quantity);
    // The limits go to the UFC with the value: 1 to 10 here, 1 or 2 for MULT, 150 to 20,000 feet
    // for INT.
    display_programming_data_slot(5, "QTY", text, 1, 1, 10, &p.quantity);
    std::snprintf(text, sizeof text, "%d", p.multiple);
    display_programming_data_slot(6, "MULT", text, 1, 1, 2, &p.multiple);
    std::snprintf(text, sizeof text, "%dFT", p.interval);
    display_programming_data_slot(7, "INT", text, 1, 150, 20000, &p.interval);
    // A new programme on a keypad page hands its values over again.
    if (current_program_number != last_frame_program_number && current_ufc_page > 10)
        set_ufc_data_to_current_prog_data();
    // Brought level after the test above, so one press of PROG hands the values over once and not
    // on every draw.
    last_frame_program_number = current_program_number;
    // Blinks by the low bit of the scaled clock: with a factor of 0.02 it changes every 50 clock
    // units, hidden from 0 to 49, shown from 50 to 99.
    if (following_one_of_these_stupid_pre_programmed_drop_shite_thingies &&
        (static_cast<int64_t>(game_clock_time * 0.005 * 4) & 1)) {
        set_text_colour(COL_MFD_Y15);
        print_mfd_text(mfd_units(-8.229), mfd_units(-11.429), "FOLLOWING PROGRAM");
        set_text_colour(COL_MFD_G15);
    }
}

void generate_sms_programming_details_and_buttons(const pylon_contents& contents)
{
    // Emptied before the early return, so the UFC key can never hand over values left by an
    // earlier weapon.
    for (data_slot_information& entry : sms_ufc_data)
        entry = {};
    if (contents.kind != pylon_weapon)
        return;
    set_text_colour(COL_MFD_G15);
    const int32_t type = contents.type;
    // In AIR master mode the gun options are offered whatever weapon is selected.
    if (get_aircraft_master_mode() == 2) {
        place_gun_rate_key();
        place_boxed(sms_key_dstb, temporary_aa_disturbed_gun_mode_selected != 0);
    }
    if (is_gun(type)) {
        place_gun_rate_key();
        place_boxed(sms_key_gun_ccip, temporary_ag_gun_delivery_mode == 1);
    } else if (is_rocket(type)) {
        place_boxed(sms_key_rkt_ccip, temporary_rkt_delivery_mode == 1);
        place_boxed(sms_key_sgl, temporary_rkt_salvo_mode == 0);
        place_boxed(sms_key_sal, temporary_rkt_salvo_mode == 1);
    } else if (is_a_weapon_which_could_have_a_program(type)) {
        bomb_details();
    }
}

void set_ufc_data_to_current_prog_data()
{
    // Clears the UFC first, so slots without a label here do not keep old contents. For a bomb
    // QTY, MULT and INT go to UFC slots 0, 1 and 2.
    clear_ufc_data_entry_slots();
    for (int32_t i = 0; i < sms_ufc_entries; i++)
        if (sms_ufc_data[i].label[0])
            add_ufc_data_entry_slot(i, &sms_ufc_data[i]);
}

// ---- Drawing ------------------------------------------------------------------------------------

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    draw_2d_rgb_line(x1, y1, x2, y2, colour);
}

uint16_t pylon_colour(const pylon_contents& contents, int32_t selected)
{
    // Three levels: G15 for the selected hardpoint, G8 for others that suit the present modes, G4
    // for the rest.
    const uint16_t lit = selected ? COL_MFD_G15 : COL_MFD_G8;
    if (contents.kind == pylon_weapon && contents.type == gun_weapon_type)
        return lit;
    const bool air_modes = current_radar_mode < 7;
    // Air-to-air weapons suit radar modes below 7, everything else, pods included, the others. In
    // mode 3 with a HUD mode set, an unselected type 24 gets G8 and a bomb G4; with hud_mode 0
    // both get G4.
    const bool suits = contents.kind == pylon_weapon && contents.air_to_air ? air_modes : !air_modes;
    return hud_mode != 0 && suits ? lit : COL_MFD_G4;
}

// A missile drawn beside an air-to-air store's text.
static void draw_missile_symbol(int32_t e, int32_t c, uint16_t colour)
{
    const int32_t q = mfd_pixel;
    // Two lines meeting at a point 9 pixels up, with a side line just inside each; the symbol is 4
    // pixels wide, and draw_pylon relies on that width.
    line(e, c, e + 2 * q, c + 9 * q, colour);
    line(e + 2 * q, c + 9 * q, e + 4 * q, c, colour);
    line(e + q, c + q, e + q, c + 8 * q, colour);
    line(e + 3 * q, c + q, e + 3 * q, c + 8 * q, colour);
}

void draw_pylon(const pylon_contents& contents, int32_t selected, int32_t hardpoint)
{
    if (!valid_hardpoint(hardpoint))
        return;
    char text[24];
    generate_wingform_text_for_pylon(contents, hardpoint, text, sizeof text);
    const uint16_t colour = pylon_colour(contents, selected);
    const pylon_location& at = pylon_locations[hardpoint];
    const int64_t characters = static_cast<int64_t>(std::strlen(text));
    // A character takes 4 pixels, less 2 at the end, at 70 pixels to 2^20 window units: 4
    // characters are 14 pixels, or 209,715 units. The width is needed to centre a text or end it
    // at x.
    const int32_t w = static_cast<int32_t>(((4 * characters - 2) << 20) / 70);
    int32_t x = at.x;
    if (at.alignment == align_centre)
        x = at.x - w / 2;
    else if (at.alignment == align_right)
        x = at.x - w;
    const int32_t y = at.y;
    if (contents.kind == pylon_weapon && contents.air_to_air) {
        const int32_t q = mfd_pixel;
        if (at.alignment == align_left)
            draw_missile_symbol(x, y + 2 * q, colour);
        else if (at.alignment == align_right)
            draw_missile_symbol(x - 4 * q, y + 2 * q, colour);
        else
            draw_missile_symbol(x, y, colour);
    }
    if (!text[0])
        return;
    set_text_colour(colour);
    print_mfd_text(x, y, text);
}

void draw_wingform_outline()
{
    const uint16_t colour = COL_MFD_G9;
    const int32_t q = mfd_pixel;
    int32_t a = mfd_units(5.486), b = mfd_units(6.629);
    // Four short strokes down the right wing. The 9-pixel step equals the spacing of the wing
    // hardpoints in x, so the strokes fall between their texts; the loop below mirrors them on the
    // left.
    for (int32_t i = 0; i < 4; i++, a -= 9 * q, b += 9 * q)
        line(b - 2 * q, a + 2 * q, b, a, colour);
    int32_t c = mfd_units(-6.629);
    for (int32_t i = 0; i < 4; i++, c -= 9 * q)
        line(c + 2 * q, c + mfd_units(12.571), c, c + mfd_units(12.114), colour);
    // A frame open at the bottom round hardpoints 0 and 6, whose texts lie at 11.886 and 8.914.
    const int32_t left = mfd_units(-3.886), right = mfd_units(3.886);
    const int32_t bottom = mfd_units(8.0), top = mfd_units(12.343);
    line(left, bottom, left, top, colour);
    line(left, top, right, top, colour);
    line(right, top, right, bottom, colour);
}

void draw_master_arm_status()
{
    set_text_font(&rgb_5x9);
    set_text_colour(COL_MFD_G12);
    // ARM needs the master arm on and the ground check clear; on the ground the page shows SAFE
    // even when armed is set.
    if (armed && !model_ground_check)
        print_mfd_text(mfd_units(-2.057), mfd_units(2.286), "ARM");
    else
        print_mfd_text(mfd_units(-2.743), mfd_units(2.286), "SAFE");
    // The page sets its small font once at the start, so it has to be put back for the texts and
    // keys that follow.
    set_text_font(&rgb_3x5);
}

int32_t which_is_the_currently_selected_pylon()
{
    if (current_weapon <= 0 || current_weapon >= vek_weapon_type_count)
        return -1;
    // The index is range checked first. A current weapon without a valid hardpoint gives -1, and
    // the page then shows no weapon options.
    const int32_t h = vek_weapons.first_hardpoint[current_weapon];
    return valid_hardpoint(h) ? h : -1;
}

void mfd_stores_management_system(const mfd_viewport& viewport, int32_t side)
{
    // 1. The frame.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);
    set_text_font(&rgb_3x5);
    // 2. The hardpoints.
    const int32_t selected = which_is_the_currently_selected_pylon();
    // Kept for the whole draw, so the options in step 5 describe the same load that was drawn on
    // the wing.
    pylon_contents contents[sms_hardpoints];
    for (int32_t h = 0; h < sms_hardpoints; h++) {
        what_is_on_this_pylon(h, &contents[h]);
        draw_pylon(contents[h], h == selected, h);
    }
    // 3.
    draw_wingform_outline();
    draw_master_arm_status();
    // 4. The keys every load shows.
    mfd_key_set* set = &mfd_sms_button_set;
    // Emptying the set on each draw removes the keys of the weapon or mode shown before.
    clear_mfd_button_set(set);
    place(sms_key_menu);
    place(sms_key_mode_lock);
    if (temporary_harms_loaded == 1)
        place_boxed(sms_key_harm_ovrd, temporary_harm_override_selected != 0);
    // 5. The selected hardpoint's options and programme.
    if (selected >= 0) {
        const pylon_contents& c = contents[selected];
        // Must run before the key set is drawn in step 7, since it adds the weapon's keys to it.
        generate_sms_programming_details_and_buttons(c);
        if (weapon_on_pylon_has_multiple_programs(c)) {
            char text[48];
            generate_program_text(c, text, sizeof text);
            set_text_colour(COL_MFD_G15);
            print_mfd_text(mfd_units(-10.057), mfd_units(-3.429), text);
            line(mfd_units(-10.057), mfd_units(-4.8), mfd_units(9.829), mfd_units(-4.8), COL_MFD_G15);
        }
    }
    // 6.
    if (found_a_sp_harm_threat)
        display_harm_status();
    // 7.
    set_text_colour(COL_MFD_Y13);
    draw_mfd_display(side, set);
}

// ---- Pointing and selection ---------------------------------------------------------------------------

void sms_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    (void)buttons;
    if (MFD_WIDTH <= 0 || MFD_HEIGHT <= 0)
        return;
    // Moves the origin from the top left corner to the centre with y upwards. MFD_WIDTH and
    // MFD_HEIGHT therefore serve as half sizes: with a width of 70, x 100 becomes 30.
    const int64_t px = int64_t{x} - MFD_WIDTH;
    const int64_t py = int64_t{MFD_HEIGHT} - y;
    const int32_t unit_x = (1 << 20) / MFD_WIDTH, unit_y = (1 << 20) / MFD_HEIGHT;
    // A size above 2^20 pixels would make the unit zero and the divisions below fail.
    if (unit_x <= 0 || unit_y <= 0)
        return;
    for (int32_t i = 0; i < sms_hardpoints; i++) {
        int64_t ax = pylon_locations[i].x / unit_x;
        const int64_t ay = pylon_locations[i].y / unit_y;
        // The area follows the text's alignment: centred on x for the middle hardpoints, ending at
        // x on the right, starting at x on the left. It hangs down from y by
        // MOUSE_AREA_CHECK_HEIGHT.
        if (ax == 0)
            ax -= HALF_MOUSE_AREA_CHECK_WIDTH;
        else if (ax > 0)
            ax -= MOUSE_AREA_CHECK_WIDTH;
        if (ax <= px && px <= ax + MOUSE_AREA_CHECK_WIDTH && ay - MOUSE_AREA_CHECK_HEIGHT <= py && py <= ay)
            sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(i);
    }
}

// Arms a hardpoint picked on the page. All checks, including the search for a store with rounds,
// come before the first change, so a refused pick leaves the selection as it was. Types 23 and 24
// bring AIR master mode, the gun keeps the present mode, and other weapons set mode 3.
void sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(int32_t hardpoint)
{
    // 1.
    if (!valid_hardpoint(hardpoint))
        return;
    const hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
    const int32_t type = h.weapon_type;
    // A pick of the hardpoint already armed is ignored, so repeated mouse calls over it do not
    // select it again.
    if (type <= 0 || type >= vek_weapon_type_count || hardpoint == currently_armed_pod)
        return;
    if (rounds_on_hardpoint(hardpoint) <= 0)
        return;
    // 2. The highest store with rounds left.
    int32_t places = h.pylon_type >= 0 && h.pylon_type < pylon_types ? pylons_data[h.pylon_type].stores : 0;
    // The smaller of the pylon type's store count and the hardpoint's own places; an unknown pylon
    // type counts as 0, which ends in the return below.
    if (places > store_places(hardpoint))
        places = store_places(hardpoint);
    int32_t s = places - 1;
    // Searches downwards: with 3 places holding 1, 1 and 0 rounds it stops at s = 1.
    while (s >= 0 && vek_rounds_left(hardpoint, s) <= 0)
        s--;
    if (s < 0)
        return;
    // 3.
    if (type == 23 || type == 24)
        set_master_mode(2);
    else if (type != gun_weapon_type)
        set_master_mode(3);
    // 4.
    if (auto_master_arm)
        armed = 1;
    // 5.
    currently_armed_pod = hardpoint;
    // Stored counting from 1, so store index 1 is written as 2.
    vek_weapons.hardpoint[hardpoint].selected_store = s + 1;
    current_weapon = type;
    // Comes last, so whatever it runs sees the pod, store and weapon already changed together.
    notify_new_weapon_selected();
}

// ---- Flight start ---------------------------------------------------------------------------------------

void initialise_stores_management_system_mfd()
{
    // Puts the options back to their starting values. The key set is left alone, since every draw
    // rebuilds it.
    temporary_aa_hi_gun_fire_rate_selected = 1;
    temporary_ag_hi_gun_fire_rate_selected = 1;
    temporary_aa_disturbed_gun_mode_selected = 0;
    temporary_ag_gun_delivery_mode = 1;
    temporary_rkt_delivery_mode = 1;
    temporary_rkt_salvo_mode = 0;
    temporary_con_delivery_mode = 1;
    temporary_aa_gun_rtcl = temporary_rkt_rtcl = 0;
    temporary_harm_override_selected = 0;
    current_program_number = 0;
    last_frame_program_number = 0;
    // Rescaled here from the fixed base sizes, not from the current values, so repeated flights do
    // not enlarge them.
    MOUSE_AREA_CHECK_WIDTH = scaled(18);
    HALF_MOUSE_AREA_CHECK_WIDTH = scaled(9);
    MOUSE_AREA_CHECK_HEIGHT = scaled(5);
    temporary_harms_loaded = 0;
    // Reads the loaded hardpoints, so the weapons must be in place before this runs; one hardpoint
    // with type 42 is enough.
    for (const hardpoint_stores& h : vek_weapons.hardpoint)
        if (h.weapon_type == 42)
            temporary_harms_loaded = 1;
    harm_mode = temporary_harms_loaded ? 2 : 3;
    for (sms_package& p : the_sms_packages)
        p = {};
    // No programme value is on offer to the UFC until the page has been drawn with a bomb
    // selected.
    for (data_slot_information& entry : sms_ufc_data)
        entry = {};
    add_mouse_handler_to_mfd(&mfd_sms_button_set, sms_mouse_handler);
    set_box_status_on_mfd_key(sms_key(sms_key_dstb), 0);
}

} // namespace skarn
