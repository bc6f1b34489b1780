// source/avionics/mfd/aaradar_page.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

// The air-to-air radar page: its keys and the state the air radar reads and clears.
// Least form until the page is built: the key table holds the two mode keys' labels, the
// automatic acquisition switch toggles, and the identification request notes its call
// (source/calllog.h).
constexpr int32_t aa_radar_page_keys = 19;
constexpr int32_t aa_manual_mode_key = 15;      // labelled with the manual mode's name
constexpr int32_t aa_auto_mode_key = 16;        // labelled with the automatic mode's name
constexpr int32_t aa_aacq_key = 17;
extern mfd_key mfd_aa_button_data[aa_radar_page_keys];

extern int32_t aacq_enabled;    // automatic acquisition on
extern int32_t nctr_mode;
extern int32_t iff_enabled;    // the IFF read-out is on       // 0 idle, 1 acquiring, 2 identified, 3 failed

// Flips aacq_enabled; the AACQ key is boxed while it is on.
void toggle_aacq_mode();
void process_nctr_button_press();

} // namespace skarn
