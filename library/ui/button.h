// library/ui/button.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct ui_object;

// ---- Buttons (type 3) toggle on a click, push buttons (type 9) are on while held, radio
//      buttons (type 10) switch themselves on and their sibling radio buttons off. A release
//      over the object sends event 13: z the new state (a push button 0, a radio button 1).
//      Each shows its text centred, on a bevelled block or a picture file; a picture of a
//      known family ("uidata\button11.bmp" off, "uidata\button12.bmp" on ...) follows the
//      state. With ui_default_menu the right button offers the state in a pop-up menu. ----

// The on state before the press in progress, one per type.
extern int32_t last_on_button, last_on_radio_button;
// Whether the picture of the object being drawn shows always (1) or only while on (0).
extern int32_t skip_this_flag, skip_this_flag_now;

void notify_button(ui_object* button, event_record* event);
void notify_push_button(ui_object* push_button, event_record* event);
void notify_radio_button(ui_object* radio_button, event_record* event);
void notify_button_menu(ui_object* menu, event_record* event);
void notify_push_button_menu(ui_object* menu, event_record* event);
void notify_radio_button_menu(ui_object* menu, event_record* event);
// Among the children of the radio button's parent: the radio button on, every other radio
// button off, the other types left alone.
void do_radio_button_push(ui_object* radio_button);

// The family member of the object's picture for its state (the name ending in 1 off, in 2 on);
// a name of no family of the type stays.
void handle_the_Upicture(ui_object* button);
void handle_push_button_picture(ui_object* push_button);
void handle_the_picture(ui_object* radio_button);

void draw_ui_button(ui_object* button);
void draw_ui_push_button(ui_object* push_button);
void draw_ui_radio_button(ui_object* radio_button);

} // namespace skarn
