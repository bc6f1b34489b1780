// source/avionics/mfd/aaradar_page.cpp
#include "source/avionics/mfd/aaradar_page.h"

#include "source/calllog.h"

namespace skarn {

mfd_key mfd_aa_button_data[aa_radar_page_keys] = {
    {0, 0, 0, 0, "", 0, nullptr, 0},       {1, 0, 0, 0, "", 0, nullptr, 0},
    {2, 2, 0, 0, "ERASE", 0, nullptr, 0},  {3, 4, 0, 0, "", 0, nullptr, 0},
    {4, 5, 0, 0, "@u", 0, nullptr, 0},     {5, 6, 0, 0, "@d", 0, nullptr, 0},
    {6, 7, 0, 0, "AUTO", 0, nullptr, 0},   {7, 8, 0, 0, "RST", 0, nullptr, 0},
    {8, 9, 0, 0, "NCTR", 0, nullptr, 0},   {9, 11, 0, 0, "", 0, nullptr, 0},
    {10, 11, 0, 0, "", 0, nullptr, 0},     {11, 12, 0, 0, "MENU", 0, nullptr, 0},
    {12, 14, 0, 0, "DCLTR", 0, nullptr, 0}, {13, 14, 0, 0, "DCLTR1", 1, nullptr, 0},
    {14, 14, 0, 0, "DCLTR2", 1, nullptr, 0}, {15, 15, 0, 0, "RWS", 0, nullptr, 0},
    {16, 16, 0, 0, "BST", 0, nullptr, 0},  {17, 18, 0, 0, "AACQ", 0, nullptr, 0},
    {18, 19, 0, 0, "SURF", 0, nullptr, 0},
};

int32_t aacq_enabled;
int32_t nctr_mode;
int32_t iff_enabled;

void toggle_aacq_mode()
{
    aacq_enabled = !aacq_enabled;
    set_box_status_on_mfd_key(&mfd_aa_button_data[aa_aacq_key], aacq_enabled);
}

void process_nctr_button_press() { note_call("process_nctr_button_press"); }

} // namespace skarn
