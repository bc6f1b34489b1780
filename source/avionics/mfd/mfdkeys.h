// source/avionics/mfd/mfdkeys.h
#pragma once
#include <cstdint>

namespace skarn {

// One push button of a display page. Pages keep their keys in initialised tables; the radar
// boxes and relabels the air radar page's mode keys itself.
// Least form until the push-button system is built: the record and its boxed field only.
struct mfd_key;
using mfd_key_handler = void (*)(mfd_key* key);

struct mfd_key {
    int32_t id;                 // the page's own key number
    int32_t position;           // button 0-19
    int32_t x, y;               // label anchor, 16.16 display-window units
    char label[12];             // NUL-terminated; empty draws nothing
    int32_t boxed;              // 1 draws a box around the label
    mfd_key_handler handler;    // none: the key cannot be pressed
    int32_t value;
};

void set_box_status_on_mfd_key(mfd_key* key, int32_t value);
int32_t get_box_status_on_mfd_key(const mfd_key* key);

} // namespace skarn
