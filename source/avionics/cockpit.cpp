// source/avionics/cockpit.cpp
#include "source/avionics/cockpit.h"

namespace skarn {

int32_t cockpit_mode;
int32_t disable_pnvs_blinding;
int32_t extended_talkdown;
int32_t vcockpit_hud_on = 1, vcockpit_lddi_on = 1, vcockpit_rddi_on = 1, vcockpit_ufc_on = 1, vcockpit_ifei_on = 1,
        vcockpit_mpcd_on = 1, vcockpit_ahorizon_on = 1, vcockpit_compass_on = 1;
int32_t vcockpit_invert_mouse;

void set_cockpit_mode(int32_t mode) { cockpit_mode = mode; }

} // namespace skarn
