// source/avionics/ufc/ufc.cpp
#include "source/avionics/ufc/ufc.h"

#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "source/avionics/comms.h"
#include "source/calllog.h"

namespace skarn {

int32_t ufc_ddi_state;
int32_t current_ufc_page;

data_slot_information data_slot_information_table[ufc_data_slots];

void clear_ufc_data_entry_slots()
{
    for (data_slot_information& slot : data_slot_information_table)
        slot = {};
}

void add_ufc_data_entry_slot(int32_t n, const data_slot_information* slot)
{
    if (n < 0 || n >= ufc_data_slots || !slot)
        return;
    data_slot_information_table[n] = *slot;
    data_slot_information_table[n].label[sizeof slot->label - 1] = 0;
    current_ufc_page = 11;
}

int32_t ufc_channel;

void set_ufc_channel(int32_t channel) { ufc_channel = channel; }

const char* ufc_ap_hdg_mode_legend;
void auto_switch_ufc_ap_hdg_mode(const char* legend) { ufc_ap_hdg_mode_legend = legend; }

static char traced_comms_lines[3][comms_text_size];

void draw_ufc()
{
    set_up_strings();
    const char* lines[3] = {comms_panel_string1, comms_panel_string2, comms_panel_string3};
    for (int32_t i = 0; i < 3; i++) {
        if (std::strcmp(traced_comms_lines[i], lines[i]) == 0)
            continue;
        std::snprintf(traced_comms_lines[i], comms_text_size, "%s", lines[i]);
        char detail[comms_text_size + 4];
        std::snprintf(detail, sizeof detail, "%d %s", i + 1, lines[i]);
        note_call("ufc_comms_line", detail);
        platform::trace("comms line %s", detail);
    }
}

int32_t aspj_status, decoy_status;
int32_t get_aspj_status() { return aspj_status; }
int32_t get_decoy_status() { return decoy_status; }
void set_up_resolution_ufc(int32_t virtual_cockpit) { note_call("set_up_resolution_ufc", virtual_cockpit ? "1" : "0"); }

void initialise_ufc() { note_call("initialise_ufc"); }
void scan_ufc_keys() { note_call("scan_ufc_keys"); }
void scan_ufc_hotas_keys() { note_call("scan_ufc_hotas_keys"); }

int32_t ufc_vol1 = 12, ufc_vol2 = 12;
int32_t UFCD_Brightness = 12, UFCD_Contrast = 12, UFCD_Sym_Brightness;

int32_t get_ufc_channel() { return ufc_channel; }
void adjust_ufc_brightness(int32_t) { note_call("adjust_ufc_brightness"); }
void adjust_ufc_contrast(int32_t) { note_call("adjust_ufc_contrast"); }
void adjust_ufc_symbology_brightness(int32_t) { note_call("adjust_ufc_symbology_brightness"); }

} // namespace skarn
