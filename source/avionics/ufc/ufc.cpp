// source/avionics/ufc/ufc.cpp
#include "source/avionics/ufc/ufc.h"

#include "source/calllog.h"

namespace skarn {

int32_t ufc_ddi_state;
int32_t current_ufc_page;

int32_t ufc_channel;

void set_ufc_channel(int32_t channel) { ufc_channel = channel; }

} // namespace skarn
