// library/ui/box.cpp
#include "library/ui/box.h"

#include <algorithm>
#include <cstring>

#include "library/direct3d/colour.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/ui/clip.h"
#include "library/ui/menu.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"

namespace skarn {

// Turns pointer events into dragging, hiding, restacking and resizing of boxes, and draws the
// boxes with their two corner objects. A left press sets captured_object and saves the pointer
// shape; the handlers then treat what follows as part of that press until a release, z 0, ends it
// and gives the shape back. The grab offsets and saved shapes are file-wide, so they serve one
// press at a time. The corner objects act on their parent, while the menu callbacks find their
// target through the menu's item.
int32_t moving_box;
int32_t moving_box_x, moving_box_y;
int32_t resize_dx, resize_dy;

// The pointer shapes to give back when a drag, close or resize press ends.
static mouse_pointer* box_old_mp;
static mouse_pointer* close_old_mp;
static mouse_pointer* resize_old_mp;

static const char* const close_picture = "uidata\\b_close.bmp";

// Box menu choices.
enum : int32_t {
    box_to_top = 1,
    box_to_back = 2,
    box_close = 3,
};

static bool pressed(const event_record* e, int32_t z)
{
    return e->type == ui_event_mouse_button && e->z == z;
}

static int32_t parent_x1(const ui_object* o) { return o->parent ? o->parent->x1 : 0; }
static int32_t parent_y1(const ui_object* o) { return o->parent ? o->parent->y1 : 0; }

// ---- Building ----

void add_close_box_to(ui_object* box)
{
    // notify_box reads this flag to decide whether its menu offers Close.
    box->flags |= ui_has_close_box;
    create_object(ui_type_close_box, box, "CloseBox",
                  {tag_move, 0, 0, tag_size, corner_box_size, corner_box_size, tag_foreground, 1,
                   tag_picture_file, close_picture, 0});
}

void add_resize_box_to(ui_object* box)
{
    // The position comes from the box's present size, so the size has to be set before this call:
    // a box of 200 x 100 gets its resize box at 185, 85.
    box->flags |= ui_has_resize_box;
    create_object(ui_type_resize_box, box, "ResizeBox",
                  {tag_move, get_object_width(box) - corner_box_size, get_object_height(box) - corner_box_size,
                   tag_size, corner_box_size, corner_box_size, tag_foreground, 1, 0});
}

// ---- Box ----

static void start_drag(ui_object* box, event_record* e)
{
    // Together with ui_translucent_move this flag selects the translucent look, for the box and
    // for those children that ask for it.
    box->flags |= ui_moving;
    moving_box = 1;
    // The grab point inside the box stays under the pointer for the whole drag. A press at 130, 75
    // on a box whose corner is at 100, 50 stores 30, 25.
    moving_box_x = e->x - box->x1;
    moving_box_y = e->y - box->y1;
    captured_object = box;
    // Confining the pointer to the parent, or to the screen for a box without one, keeps the
    // grabbed point inside that area, though the box's edges may pass it.
    if (const ui_object* p = box->parent)
        set_mouse_area(p->x1, p->y1, p->x2, p->y2);
    else
        set_mouse_area(video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max);
    box_old_mp = get_mouse_pointer();
    set_mouse_pointer(mp_move);
    // Clearing the type keeps code that looks at this event afterwards from taking it for a press
    // again.
    e->type = 0;
    repaint_object(box, 1);
}

// The dragged box's corner for the pointer, relative to its parent.
static void move_with_pointer(ui_object* box, const event_record* e)
{
    // Pointer and x1, y1 are screen coordinates, but move_object takes a place relative to the
    // parent. With the pointer at x 180, a grab offset of 30 and a parent at 40, the box goes to
    // 110.
    move_object(box, e->x - moving_box_x - parent_x1(box), e->y - moving_box_y - parent_y1(box));
}

static void drag(ui_object* box, event_record* e)
{
    if (e->type == ui_event_mouse_move) {
        if (ui_continuous_move) {
            remove_rubber_box();
            move_with_pointer(box, e);
        } else {
            // The rubber box is drawn in screen coordinates, so the parent's corner is not
            // subtracted here as it is in move_with_pointer.
            int32_t x = e->x - moving_box_x, y = e->y - moving_box_y;
            display_rubber_box(x, y, x + get_object_width(box), y + get_object_height(box));
        }
        return;
    }
    if (!pressed(e, 0))
        return;
    // The release places the box in both modes: with the rubber box this is its one real move, and
    // with continuous moving it catches up with the last pointer position.
    move_with_pointer(box, e);
    moving_box = 0;
    captured_object = nullptr;
    // The flag has to go before the repaint below, or the box would be drawn once more in its
    // moving look.
    box->flags &= ~ui_moving;
    remove_rubber_box();
    reset_mouse_area();
    set_mouse_pointer(box_old_mp ? box_old_mp : mp_arrow);
    repaint_object(box, 1);
}

void notify_box(ui_object* box, event_record* event)
{
    // During a drag everything sent to the box goes to drag, so a right press opens no menu until
    // the button is released.
    if (moving_box && captured_object == box) {
        drag(box, event);
        return;
    }
    if (pressed(event, 2) && (box->flags & ui_default_menu)) {
        if (box->flags & ui_has_close_box)
            create_menu(box, event->x, event->y,
                        {tag_menu_text, box_to_top, "To Top", tag_menu_text, box_to_back, "To Back", tag_menu_line,
                         tag_menu_text, box_close, "Close", tag_notify, notify_box_menu, 0});
        else
            create_menu(box, event->x, event->y,
                        {tag_menu_text, box_to_top, "To Top", tag_menu_text, box_to_back, "To Back",
                         tag_notify, notify_box_menu, 0});
        event->type = 0;
        return;
    }
    if (pressed(event, 1) && (box->flags & ui_moveable))
        start_drag(box, event);
}

void notify_box_menu(ui_object* menu, event_record* event)
{
    ui_object* box = get_object_item_object(menu);
    // The box may have been destroyed while its menu was open.
    if (!object_alive(box))
        return;
    if (event->z == box_to_top)
        object_top(box);
    else if (event->z == box_to_back)
        object_back(box);
    else if (event->z == box_close)
        set_object_displayable(box, 0);
}

// ---- Close box ----

static void close_parent(ui_object* close_box)
{
    // Closing hides the box and leaves the object in existence, so it can be made displayable
    // again.
    if (ui_object* box = close_box->parent) {
        set_object_displayable(box, 0);
        set_object_low_priority(box);
    }
}

void notify_close_box(ui_object* close_box, event_record* event)
{
    // The decision falls at the release: over the close box it closes the parent, elsewhere it
    // cancels. In both cases the picture state and the pointer shape are put back.
    if (captured_object == close_box) {
        if (!pressed(event, 0))
            return;
        captured_object = nullptr;
        if (pointer_over(close_box, event))
            close_parent(close_box);
        set_object_on(close_box, 0);
        set_mouse_pointer(close_old_mp ? close_old_mp : mp_arrow);
        return;
    }
    if (pressed(event, 1)) {
        captured_object = close_box;
        set_object_on(close_box, 1);
        close_old_mp = get_mouse_pointer();
        set_mouse_pointer(mp_close);
    } else if (pressed(event, 2) && (close_box->flags & ui_default_menu)) {
        create_menu(close_box, event->x, event->y, {tag_menu_text, 1, "Close", tag_notify, notify_close_box_menu, 0});
    }
}

void notify_close_box_menu(ui_object* menu, event_record*)
{
    ui_object* close_box = get_object_item_object(menu);
    if (!object_alive(close_box))
        return;
    // A menu choice passes through the same on and off states as a press with the pointer, and
    // ends off.
    set_object_on(close_box, 1);
    set_object_on(close_box, 0);
    close_parent(close_box);
}

// ---- Resize box ----

// The offsets grow so that the box keeps at least the smallest size.
static void keep_smallest(const ui_object* box, const event_record* e)
{
    // The new width is pointer + resize_dx - x1, so this is the least offset that gives 64. With
    // x1 at 100, the pointer at 120 and an offset of 5 the width would be 25; the offset becomes
    // 44 and the width 64. It is not reduced again during the same resize, so the corner then
    // stays 44 ahead of the pointer.
    resize_dx = std::max(resize_dx, smallest_box - e->x + box->x1);
    resize_dy = std::max(resize_dy, smallest_box - e->y + box->y1);
}

static void resize_with_pointer(ui_object* box, const event_record* e)
{
    resize_object(box, e->x + resize_dx - box->x1, e->y + resize_dy - box->y1);
}

void notify_resize_box(ui_object* resize_box, event_record* event)
{
    ui_object* box = resize_box->parent;
    if (!box)
        return;
    if (captured_object == resize_box) {
        if (event->type == ui_event_mouse_move) {
            keep_smallest(box, event);
            if (ui_continuous_move) {
                remove_rubber_box();
                resize_with_pointer(box, event);
            } else {
                // The top-left corner stays fixed, and the box itself keeps its old size until the
                // release.
                display_rubber_box(box->x1, box->y1, event->x + resize_dx, event->y + resize_dy);
            }
            return;
        }
        if (!pressed(event, 0))
            return;
        captured_object = nullptr;
        remove_rubber_box();
        // The release can come at a point that no move event reported, so the smallest size is
        // enforced again before the final resize.
        keep_smallest(box, event);
        resize_with_pointer(box, event);
        // The box is told its new size, width and then height, once per resize and not for the
        // steps in between.
        notify_event(box, ui_event_resized, 0, get_object_width(box), get_object_height(box));
        // Handling the resized event may have destroyed this object, so it is checked before being
        // touched again.
        if (object_alive(resize_box)) {
            set_object_on(resize_box, 0);
            set_mouse_pointer(resize_old_mp ? resize_old_mp : mp_arrow);
        }
        return;
    }
    if (pressed(event, 1)) {
        captured_object = resize_box;
        set_object_on(resize_box, 1);
        // The resize box sits in the box's bottom-right corner, so its own corner stands for that
        // of the box. With x2 at 300 a press at 293 stores 7, and the edge does not jump to the
        // pointer.
        resize_dx = resize_box->x2 - event->x;
        resize_dy = resize_box->y2 - event->y;
        resize_old_mp = get_mouse_pointer();
        set_mouse_pointer(mp_resize);
    } else if (pressed(event, 2) && (resize_box->flags & ui_default_menu)) {
        create_menu(resize_box, event->x, event->y, {tag_menu_text, 1, "Resize", 0});
    }
}

void notify_resize_box_menu(ui_object*, event_record*) {}

// ---- Drawing ----

bool parent_moves_translucently(const ui_object* object)
{
    // Looks at the direct parent alone: a moving box further up does not change the object's look.
    return (object->flags & ui_translucent_move) && object->parent && (object->parent->flags & ui_moving);
}

void draw_translucent_move(const ui_object* o)
{
    fill_translucent_clipped_block(o->x1, o->y1, o->x2, o->y2);
    draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
}

static void draw_bevel(const ui_object* o)
{
    if (o->on)
        draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
    else
        draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
}

void draw_ui_box(ui_object* box)
{
    if (box->flags & ui_clear)
        return;
    constexpr uint32_t moving_look = ui_translucent_move | ui_moving;
    // Both bits must be set, hence the comparison with the mask; a plain test for nonzero would
    // also accept a box that has just one of them.
    if ((box->flags & moving_look) == moving_look)
        fill_translucent_clipped_block(box->x1, box->y1, box->x2, box->y2);
    else
        draw_ui_textured_block(box->x1, box->y1, box->x2, box->y2);
    draw_bevel(box);
}

void draw_ui_close_box(ui_object* close_box)
{
    // The close box keeps its fixed picture: a missing or different name is replaced before
    // anything is loaded.
    if (!close_box->picture_file_name || std::strcmp(close_box->picture_file_name, close_picture) != 0)
        set_object_picture_file(close_box, close_picture);
    if (parent_moves_translucently(close_box)) {
        draw_translucent_move(close_box);
        // A small inner frame, 4 in from the sides and 6 from top and bottom, stands in for the
        // picture during the move.
        draw_clipped_surround(close_box->x1 + 4, close_box->y1 + 6, close_box->x2 - 4, close_box->y2 - 6);
        return;
    }
    load_object_picture_file(close_box);
    draw_object_screen(close_box->own_screen, close_box->x1, close_box->y1, close_box->x2, close_box->y2, 0);
}

void draw_ui_resize_box(ui_object* resize_box)
{
    const ui_object* o = resize_box;
    if (parent_moves_translucently(o)) {
        fill_translucent_clipped_block(o->x1, o->y1, o->x2, o->y2);
    } else {
        int32_t grey = o->on ? 50 : 100;
        fill_clipped_rgb_block(o->x1, o->y1, o->x2, o->y2, GetRGBColour(grey, grey, grey));
    }
    draw_bevel(o);
    uint16_t light = GetHLSColour(190, 0.7f, 0.3f);
    uint16_t dark = GetHLSColour(190, 0.3f, 0.3f);
    // Three diagonal grooves, at k = 2, 6 and 10, run from the bottom edge up to the right edge,
    // shorter towards the corner. Each is a light line with a dark one a pixel further right and
    // down.
    for (int32_t k = 2; k <= 10; k += 4) {
        draw_clipped_rgb_line(o->x1 + k, o->y2 - 2, o->x2 - 2, o->y1 + k, light);
        draw_clipped_rgb_line(o->x1 + k + 1, o->y2 - 2, o->x2 - 2, o->y1 + k + 1, dark);
    }
}

} // namespace skarn
