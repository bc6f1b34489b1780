// source/avionics/ufc/ufc.h
#pragma once
#include <cstdint>

namespace skarn {

// The up-front control.
// The up-front control's display option state and the page being edited.
extern int32_t ufc_ddi_state;
extern int32_t current_ufc_page;

} // namespace skarn
