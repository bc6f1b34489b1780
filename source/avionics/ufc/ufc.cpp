// source/avionics/ufc/ufc.cpp
#include "source/avionics/ufc/ufc.h"

#include "source/calllog.h"

namespace skarn {

int32_t ufc_ddi_state;
int32_t current_ufc_page;

void toggle_next_ground_target() {}

int32_t ufc_channel;

void set_ufc_channel(int32_t channel) { ufc_channel = channel; }

const char* ufc_ap_hdg_mode_legend;
void auto_switch_ufc_ap_hdg_mode(const char* legend) { ufc_ap_hdg_mode_legend = legend; }

int32_t aspj_status, decoy_status;
int32_t get_aspj_status() { return aspj_status; }
int32_t get_decoy_status() { return decoy_status; }

} // namespace skarn
