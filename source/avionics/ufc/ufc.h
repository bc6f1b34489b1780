// source/avionics/ufc/ufc.h
#pragma once
#include <cstdint>

namespace skarn {

// The up-front control.
// The up-front control's display option state and the page being edited.
extern int32_t ufc_ddi_state;
extern int32_t current_ufc_page;

// The up-front control: radio 1 or 2 selected; until the display is built only the choice is
// kept.
void set_ufc_channel(int32_t channel);
extern int32_t ufc_channel;

} // namespace skarn
