// library/ui/screen_stack.cpp
#include "library/ui/screen_stack.h"

#include "library/system/thread.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"
#include "platform/process.h"

namespace skarn {

ui_object* screen_stack[max_screen_stack];
int32_t screen_stack_pointer;

// A screen pushed onto a full stack is shown without a record; going back from it returns to
// the top entry.
static bool shown_unrecorded;
// The screen shown last, recorded or not.
static ui_object* on_top;

// Keys typed for the old screen must not reach the new one.
static void drop_keyboard()
{
    keyboard_object = nullptr;
    update_keyboard_cursor(nullptr);
}

// Every other child of the root is hidden first, each told so with event 19.
static void show_only(ui_object* screen)
{
    if (root_object) {
        for (ui_object* c = root_object->first_child; c; c = c->next_sibling)
            if (c != screen)
                set_object_displayable(c, 0);
    }
    if (screen)
        set_object_displayable(screen, 1);
    on_top = screen;
}

static void change_to(ui_object* screen)
{
    drop_keyboard();
    for (int32_t n = screen_stack_pointer - 1; n >= 0; n--) {
        if (screen_stack[n] == screen) {
            screen_stack_pointer = n;
            break;
        }
    }
    shown_unrecorded = screen_stack_pointer == max_screen_stack;
    if (!shown_unrecorded)
        screen_stack[screen_stack_pointer++] = screen;
    show_only(screen);
}

static void repaint_whole_display()
{
    repaint_area(0, 0, video_screen_width, video_screen_height, 1);
}

// The screen now shown, for people and scripts following the menus.
static void trace_top_screen()
{
    // Only a screen that still exists: the objects may have gone since it was shown.
    for (ui_object* c = root_object ? root_object->first_child : nullptr; c; c = c->next_sibling) {
        if (c == on_top) {
            platform::trace("screen: %s", c->name);
            return;
        }
    }
}

void push_screen(ui_object* screen)
{
    change_to(screen);
    repaint_whole_display();
    has_been_idle = 0;
    sleep_on_idle();
    trace_top_screen();
}

void push_screen_dark(ui_object* screen)
{
    forbid();
    change_to(screen);
    permit();
    repaint_whole_display();
    trace_top_screen();
}

// 1 when there was a screen to go back to.
static bool back_one()
{
    drop_keyboard();
    if (shown_unrecorded && screen_stack_pointer > 0) {
        shown_unrecorded = false;
        show_only(screen_stack[screen_stack_pointer - 1]);
        return true;
    }
    if (screen_stack_pointer <= 1)
        return false;
    screen_stack_pointer--;
    show_only(screen_stack[screen_stack_pointer - 1]);
    return true;
}

void pop_screen()
{
    if (!back_one()) {
        trace_top_screen();
        return;
    }
    repaint_whole_display();
    has_been_idle = 0;
    trace_top_screen();
}

void pop_screen_dark()
{
    forbid();
    back_one();
    permit();
    trace_top_screen();
}

void fade_in() {}
void fade_out() {}

} // namespace skarn
