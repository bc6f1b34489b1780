// source/avionics/mfd/agradar_page.cpp
#include "source/avionics/mfd/agradar_page.h"

#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/calllog.h"

namespace skarn {

mfd_key_set mfd_ag_button_set;

// The ground page's MENU key, on button 12 as on every page.
static mfd_key ag_menu_key = {0, 12, mfd_units(-1.829), mfd_units(-14.400), "MENU", 0,
                              [](mfd_key*) { select_mfd_menu_screen(mfd_ag_button_set.display); }, 0};

void initialise_ag_radar_mfd()
{
    clear_mfd_button_set(&mfd_ag_button_set);
    place_key_on_mfd(&mfd_ag_button_set, &ag_menu_key);
}

void draw_ag_radar_key_set(int32_t side)
{
    draw_mfd_display(side, &mfd_ag_button_set);
}

void draw_ag_radar_text()
{
    draw_mfd_radar_heading();
    display_current_weapon_type();
}

void draw_ag_radar_symbology(const mfd_viewport& area)
{
    (void)area;
    draw_mfd_radar_horizon(0);
}

void clear_gmapping_radar_buffer() { note_call("clear_gmapping_radar_buffer"); }

} // namespace skarn
