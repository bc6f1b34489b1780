// library/ui/button.cpp
#include "library/ui/button.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/ui/box.h"
#include "library/ui/clip.h"
#include "library/ui/menu.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"

namespace skarn {

// Handles and draws three kinds of button: one that toggles, one that springs back, and a radio
// button that switches off its siblings. A left press captures the object and shows it on; the
// release acts if it comes over the object and otherwise restores the earlier state. The state
// before the press is kept in one variable per kind, which relies on a single capture at a time.
// Menu choices reach the same activated notification without a capture. Drawing first matches the
// picture to the on state, then uses the picture or, without one, a plain block.
int32_t last_on_button, last_on_radio_button;
int32_t skip_this_flag, skip_this_flag_now;

// ---- Picture families ----

enum : uint32_t {
    // One bit per object type, so that a family can list the types it serves and be tested with 1u
    // << o->type.
    for_button = 1u << ui_type_button,
    for_push = 1u << ui_type_push_button,
    for_radio = 1u << ui_type_radio_button,
};

// Two pictures of the same button, released and pressed, with the types that swap between them.
struct picture_family {
    const char* off;
    const char* on;
    uint32_t types;
};

static constexpr picture_family picture_families[] = {
    {"uidata\\button11.bmp", "uidata\\button12.bmp", for_button | for_push | for_radio},
    {"uidata\\button31.bmp", "uidata\\button32.bmp", for_button | for_push | for_radio},
    {"uidata\\b_small1.bmp", "uidata\\b_small2.bmp", for_button | for_push | for_radio},
    {"uidata\\b_info1.bmp", "uidata\\b_info2.bmp", for_button | for_push | for_radio},
    {"uidata\\button41.bmp", "uidata\\button42.bmp", for_button | for_radio},
    {"uidata\\button51.bmp", "uidata\\button52.bmp", for_button | for_push | for_radio},
    {"uidata\\button61.bmp", "uidata\\button62.bmp", for_push | for_radio},
    {"uidata\\button71.bmp", "uidata\\button72.bmp", for_push | for_radio},
    {"uidata\\button81.bmp", "uidata\\button82.bmp", for_push},
    {"uidata\\button91.bmp", "uidata\\button92.bmp", for_radio},
    {"uidata\\butto101.bmp", "uidata\\butto102.bmp", for_button | for_push | for_radio},
    {"uidata\\butto111.bmp", "uidata\\butto112.bmp", for_push},
    {"uidata\\butto121.bmp", "uidata\\butto122.bmp", for_button | for_push},
    {"uidata\\butto131.bmp", "uidata\\butto132.bmp", for_button},
    {"uidata\\butto141.bmp", "uidata\\butto142.bmp", for_push},
};

// File names match whatever the letter case, as the file system finds them. At most n
// characters are compared.
static bool same_name(const char* a, const char* b, size_t n = SIZE_MAX)
{
    // The loop ends at the first difference, at the common end of both names, or after n
    // characters. A shorter name differs at its terminating zero, so nothing is read beyond it.
    for (size_t i = 0; i < n; i++) {
        // The casts keep characters above 127 from reaching tolower as negative values, for which
        // it is undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

static void swap_family_picture(ui_object* o)
{
    // Either name of a pair identifies the family, and the on state picks the half. A push button
    // with button31.bmp that is on changes to button32.bmp, and back once it is off. A picture
    // outside the table, or in a family that does not list the type, stays as it is.
    const char* name = o->picture_file_name;
    if (!name)
        return;
    for (const picture_family& f : picture_families) {
        if (!(f.types & (1u << o->type)))
            continue;
        if (!same_name(name, f.off) && !same_name(name, f.on))
            continue;
        const char* wanted = o->on ? f.on : f.off;
        // This runs at every draw, so the name is set only when it has to change.
        if (!same_name(name, wanted))
            set_object_picture_file(o, wanted);
        return;
    }
}

void handle_the_Upicture(ui_object* button) { swap_family_picture(button); }
void handle_push_button_picture(ui_object* push_button) { swap_family_picture(push_button); }
void handle_the_picture(ui_object* radio_button) { swap_family_picture(radio_button); }

// ---- Handlers ----

// What the three types do alike while not captured: the picture follows hiding and showing, the
// caption lights up under the pointer, and the right button opens the menu. True when taken.
static bool common_event(ui_object* o, event_record* e, std::initializer_list<ui_value> menu)
{
    switch (e->type) {
    case ui_event_displayable_changed:
        // Without a picture there is nothing to free or load, but the event still counts as taken.
        if (!o->picture_file_name)
            return true;
        // Hiding gives up the object's picture screen; showing loads it again.
        if (e->z == 0)
            destroy_screen_for_object(o);
        else
            load_object_picture_file(o);
        return true;
    case ui_event_pointer_entered:
        set_object_text_colour(o, GetRGBColour(178, 241, 178));
        return true;
    case ui_event_pointer_left:
        // The caption returns to white, whatever colour it had before the pointer entered.
        set_object_text_colour(o, GetRGBColour(255, 255, 255));
        return true;
    case ui_event_mouse_button:
        // False for other buttons leaves the left press to the calling handler.
        if (e->z != 2 || !(o->flags & ui_default_menu))
            return false;
        create_menu(o, e->x, e->y, menu);
        return true;
    default:
        return false;
    }
}

static bool left_press(const event_record* e)
{
    return e->type == ui_event_mouse_button && e->z == 1;
}

static bool release(const event_record* e)
{
    return e->type == ui_event_mouse_button && e->z == 0;
}

// Still under the pointer, the object tells itself of the press once more, so that its user
// function sees the press from here as well as from the dispatcher.
static void repeat_press(ui_object* o, event_record* e)
{
    // Callers set captured_object first. Should notify lead back into the same handler, the press
    // then meets the captured branch, which reacts to releases alone, and is not repeated
    // endlessly.
    if (pointer_over(o, e))
        notify(o, e);
}

void notify_button(ui_object* button, event_record* event)
{
    if (captured_object != button) {
        if (common_event(button, event, {tag_menu_text, 1, "On", tag_menu_text, 0, "Off", tag_notify, notify_button_menu, 0}))
            return;
        if (!left_press(event))
            return;
        // Saved before the press turns the button on, since the release needs the earlier state
        // both to toggle and to cancel.
        last_on_button = button->on;
        captured_object = button;
        set_object_on(button, 1);
        repeat_press(button, event);
        return;
    }
    if (!release(event))
        return;
    // The capture ends before the notification, so the code that reacts to the activation does not
    // find this button still captured.
    captured_object = nullptr;
    if (pointer_over(button, event)) {
        // A button that was on before the press goes off and reports z 0; one that was off stays
        // on and reports 1. Released elsewhere, it returns to the saved state and reports nothing.
        int32_t state = last_on_button ? 0 : 1;
        set_object_on(button, state);
        notify_with(button, ui_event_activated, state, event);
    } else {
        set_object_on(button, last_on_button);
    }
}

void notify_push_button(ui_object* push_button, event_record* event)
{
    if (captured_object != push_button) {
        if (common_event(push_button, event, {tag_menu_text, 1, "Push Button", tag_notify, notify_push_button_menu, 0}))
            return;
        if (!left_press(event))
            return;
        captured_object = push_button;
        set_object_on(push_button, 1);
        repeat_press(push_button, event);
        return;
    }
    if (!release(event))
        return;
    captured_object = nullptr;
    // The push button is off again before the activation is reported, and wherever the release
    // takes place.
    set_object_on(push_button, 0);
    if (pointer_over(push_button, event))
        notify_with(push_button, ui_event_activated, 0, event);
}

void notify_radio_button(ui_object* radio_button, event_record* event)
{
    if (captured_object != radio_button) {
        if (common_event(radio_button, event, {tag_menu_text, 1, "Push", tag_notify, notify_radio_button_menu, 0}))
            return;
        if (!left_press(event))
            return;
        // The siblings are left alone until the release, so during the press two radio buttons of
        // a group can show as on. Released elsewhere, this one goes back to the saved state and
        // the group is as before.
        last_on_radio_button = radio_button->on;
        captured_object = radio_button;
        set_object_on(radio_button, 1);
        return;
    }
    if (!release(event))
        return;
    captured_object = nullptr;
    if (pointer_over(radio_button, event)) {
        do_radio_button_push(radio_button);
        notify_with(radio_button, ui_event_activated, 1, event);
    } else {
        set_object_on(radio_button, last_on_radio_button);
    }
}

void do_radio_button_push(ui_object* radio_button)
{
    // Without a parent there is no group to search, so the button just turns on.
    if (!radio_button->parent) {
        set_object_on(radio_button, 1);
        return;
    }
    // The group is made up of all radio buttons directly under the same parent; children of other
    // types in between are skipped. Afterwards exactly one of the group is on.
    for (ui_object* c = radio_button->parent->first_child; c; c = c->next_sibling)
        if (c->type == ui_type_radio_button)
            set_object_on(c, c == radio_button ? 1 : 0);
}

// The menus' callbacks: the owner is the menu's item, the choice the event's z.
static ui_object* owner_of(const ui_object* menu, const event_record* e)
{
    // The callback sees other events of the menu too; a null owner tells the caller to ignore
    // them. The same answer covers a button destroyed while its menu was open.
    if (e->type != ui_event_activated)
        return nullptr;
    ui_object* owner = get_object_item_object(menu);
    return object_alive(owner) ? owner : nullptr;
}

void notify_button_menu(ui_object* menu, event_record* event)
{
    ui_object* button = owner_of(menu, event);
    if (!button)
        return;
    // The menu numbers its items 1 for On and 0 for Off, so the choice is the new state itself.
    // Unlike a click this does not toggle: choosing On for a button already on leaves it on and
    // still reports the activation.
    set_object_on(button, event->z);
    notify_with(button, ui_event_activated, event->z, event);
}

void notify_push_button_menu(ui_object* menu, event_record* event)
{
    ui_object* push_button = owner_of(menu, event);
    if (!push_button)
        return;
    // The button passes through its pressed state and ends off, as after a click. The reported z
    // is the menu's 1, where a click reports 0.
    set_object_on(push_button, 1);
    set_object_on(push_button, 0);
    notify_with(push_button, ui_event_activated, event->z, event);
}

void notify_radio_button_menu(ui_object* menu, event_record* event)
{
    ui_object* radio_button = owner_of(menu, event);
    if (!radio_button)
        return;
    do_radio_button_push(radio_button);
    notify_with(radio_button, ui_event_activated, event->z, event);
}

// ---- Drawing ----

// The text centred in the area, y_offset lower than the middle, shift further right and down.
static void draw_caption(const ui_object* o, int32_t y_offset, int32_t shift)
{
    if (!o->text)
        return;
    const text_font* font = text_font_of(o);
    // Half the text width is taken from the middle of the area: between 10 and 110 a text 40 wide
    // starts at 60 - 20 = 40.
    int32_t x = (o->x1 + o->x2) / 2 - get_font_string_width(font, o->text) / 2 + shift;
    // Adding 1 rounds the half height up: a font 15 high starts 8 above the middle, before the
    // offset and shift are added.
    int32_t y = (o->y1 + o->y2) / 2 - (font->height + 1) / 2 + y_offset + shift;
    draw_text_shadowed(font, o->text, x, y, static_cast<uint16_t>(o->second_colour), o->shadowed);
}

static bool menu_screen_picture(const ui_object* o)
{
    // Compares the first eight characters, so any name beginning with menuscrn matches, in either
    // letter case. The name must not be null; both callers test it first.
    return same_name(o->picture_file_name, "menuscrn", 8);
}

// The picture, loaded when needed; shown always or, when always is 0, only while on.
static void draw_picture_button(ui_object* o, int32_t always, int32_t y_offset)
{
    // The picture is loaded even when the button is off and just the caption will be drawn.
    load_object_picture_file(o);
    if (parent_moves_translucently(o))
        draw_translucent_move(o);
    else if (always || o->on)
        draw_object_screen(o->own_screen, o->x1, o->y1, o->x2, o->y2, 0);
    draw_caption(o, y_offset, 0);
}

static uint16_t grey(int32_t level)
{
    return GetRGBColour(level, level, level);
}

// The block look: the fill (unless clear), the bevel (unless no border is allowed and set) and
// the caption, pressed one pixel while on.
static void draw_block_button(const ui_object* o, uint16_t fill, bool border)
{
    // While its parent is dragged the button swaps its solid fill for a translucent one but keeps
    // bevel and caption; a clear button has no fill in either case.
    bool translucent = parent_moves_translucently(o);
    if (!(o->flags & ui_clear)) {
        if (translucent)
            fill_translucent_clipped_block(o->x1, o->y1, o->x2, o->y2);
        else
            fill_clipped_rgb_block(o->x1, o->y1, o->x2, o->y2, fill);
    }
    if (border) {
        if (o->on)
            draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
        else
            draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
    }
    // The caption moves one pixel right and down while on, in step with the inverted bevel.
    draw_caption(o, 1, o->on ? 1 : 0);
}

void draw_ui_button(ui_object* button)
{
    // Has to come before the drawing, which loads whatever picture is named at that moment.
    handle_the_Upicture(button);
    if (button->picture_file_name) {
        // 0 for a menuscrn picture: it appears while the button is on, and off leaves the caption
        // alone on the background. Other pictures show in both states.
        skip_this_flag = menu_screen_picture(button) ? 0 : 1;
        draw_picture_button(button, skip_this_flag, 2);
        return;
    }
    draw_block_button(button, grey(button->on ? 50 : 100), !(button->flags & ui_no_border));
}

// The double arrow of an up/down push button, black, at the right end.
static void draw_up_down_glyph(const ui_object* o)
{
    struct row {
        int32_t dy, half;
    };
    // Each row is a line reaching half to both sides of the middle. Rows 3 to 6 widen from 0 to 3
    // and form the upper arrow, rows 9 to 12 narrow back to 0 and form the lower one. They are
    // measured from the top edge, so the button's height does not move them.
    static constexpr row rows[] = {{3, 0}, {4, 1}, {5, 2}, {6, 3}, {9, 3}, {10, 2}, {11, 1}, {12, 0}};
    int32_t middle = o->x2 - 9;
    for (const row& r : rows)
        draw_clipped_hline(middle - r.half, middle + r.half, o->y1 + r.dy);
}

void draw_ui_push_button(ui_object* push_button)
{
    handle_push_button_picture(push_button);
    if (push_button->picture_file_name) {
        skip_this_flag_now = menu_screen_picture(push_button) ? 0 : 1;
        draw_picture_button(push_button, skip_this_flag_now, 1);
        return;
    }
    uint16_t fill = GetHLSColour(190.0f, push_button->on ? 0.3f : 0.5f, 0.3f);
    draw_block_button(push_button, fill, !(push_button->flags & ui_no_border));
    if (push_button->flags & ui_up_down)
        draw_up_down_glyph(push_button);
}

void draw_ui_radio_button(ui_object* radio_button)
{
    handle_the_picture(radio_button);
    if (radio_button->picture_file_name) {
        // A radio button shows its picture in both states, with no exception for menuscrn names.
        draw_picture_button(radio_button, 1, 1);
        return;
    }
    // The border is fixed here: ui_no_border has no effect on a radio button.
    draw_block_button(radio_button, grey(radio_button->on ? 50 : 100), true);
}

} // namespace skarn
