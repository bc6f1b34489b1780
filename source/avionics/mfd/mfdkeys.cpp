// source/avionics/mfd/mfdkeys.cpp
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

// Fills and edits the key sets that display pages draw. A set stores pointers into a page's own
// key table, so a later change to a key's label or box shows through the set without placing it
// again.
void clear_mfd_button_set(mfd_key_set* set)
{
    for (mfd_key*& key : set->keys)
        key = nullptr;
}

void clear_button_set(mfd_key_set* set) { clear_mfd_button_set(set); }

void place_key_on_mfd(mfd_key_set* set, mfd_key* key)
{
    // An out-of-range button is ignored, and a second key on the same button replaces the first.
    if (key->position >= 0 && key->position < mfd_buttons)
        set->keys[key->position] = key;
}

void place_blank_key_on_mfd(mfd_key_set* set, int32_t position)
{
    if (position >= 0 && position < mfd_buttons)
        set->keys[position] = nullptr;
}

void add_mouse_handler_to_mfd(mfd_key_set* set, mfd_mouse_handler handler)
{
    set->mouse_handler = handler;
}

void set_box_status_on_mfd_key(mfd_key* key, int32_t value)
{
    key->boxed = value;
}

int32_t get_box_status_on_mfd_key(const mfd_key* key)
{
    return key->boxed;
}

void set_mfd_key_label(mfd_key* key, const char* label)
{
    int32_t i = 0;
    for (; label && label[i] && i < mfd_label_size - 1; i++)
        key->label[i] = label[i];
    // Zeroing the rest clears the tail of a longer old label and turns a null label into an empty
    // one.
    for (; i < mfd_label_size; i++)
        key->label[i] = '\0';
}

} // namespace skarn
