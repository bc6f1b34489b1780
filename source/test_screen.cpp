// source/test_screen.cpp
#include "source/test_screen.h"

#include "library/direct3d/colour.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/setattr.h"

namespace skarn {

// Builds a fixed tree of coloured areas and paints each one when its redraw event arrives.
// build_test_screen creates the tree through make, which stores the kind as the object's item and
// the fill as its colour. draw_test_object later reads both back, so a new kind needs a value here
// and a case in its switch.
enum test_kind : int32_t {
    kind_field = 0,      // a flat fill
    kind_raised = 1,
    kind_sunken = 2,
    kind_strip = 3,
    kind_box = 4,        // raised, with a sunken inner panel
};

static void draw_test_object(ui_object* o, event_record* e)
{
    if (e->type != ui_event_redraw)
        return;
    // The fill comes first because the bevels and the strip are drawn over it.
    fill_clipped_rgb_block(o->x1, o->y1, o->x2, o->y2, static_cast<uint16_t>(o->colour));
    switch (o->item) {
    case kind_raised:
        draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
        break;
    case kind_sunken:
        draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
        break;
    case kind_strip:
        // Both ends are inclusive: the strip from 180 to 219 gets 40 rows, each running between
        // the same two colours.
        for (int32_t y = o->y1; y <= o->y2; y++)
            draw_ghline(o->x1, o->x2, y, {255, 220, 40}, {20, 40, 160});
        break;
    case kind_box:
        draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
        draw_clipped_surround(o->x1 + 8, o->y1 + 24, o->x2 - 8, o->y2 - 8);
        break;
    default:
        break;
    }
}

static ui_object* make(ui_object* parent, const char* name, test_kind kind, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, uint16_t colour)
{
    // The trailing 0 ends the tag list.
    return create_object(ui_type_area, parent, name,
                         {tag_position, x1, y1, x2, y2, tag_notify, draw_test_object, tag_notify_when_redraw, 1,
                          tag_colour, static_cast<int32_t>(colour), tag_item, static_cast<int32_t>(kind), 0});
}

ui_object* build_test_screen()
{
    ui_object* root = make(nullptr, "Test Root", kind_field, 0, 0, 799, 599, GetRGBColour(40, 48, 64));
    ui_object* screen = make(root, "Test Screen", kind_field, 0, 0, 799, 599, GetRGBColour(60, 72, 96));
    make(screen, "Raised", kind_raised, 40, 40, 239, 139, GetRGBColour(160, 160, 160));
    make(screen, "Sunken", kind_sunken, 280, 40, 479, 139, GetRGBColour(120, 120, 120));
    make(screen, "Strip", kind_strip, 40, 180, 479, 219, 0);
    // The right edge at 999 lies 200 pixels beyond the root's 799, which exercises the clipped
    // drawing calls.
    ui_object* box = make(screen, "Box", kind_box, 600, 260, 999, 459, GetRGBColour(150, 140, 120));
    make(box, "Inside", kind_raised, 40, 60, 140, 100, GetRGBColour(200, 60, 60));
    return root;
}

} // namespace skarn
