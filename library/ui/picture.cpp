// library/ui/picture.cpp
// The least of the pictures that texts, boxes and menus need until the picture types exist:
// no picture loads its bitmap and there is no background texture.
#include "library/ui/picture.h"

#include <algorithm>

#include "library/direct3d/colour.h"
#include "library/graphics/screen.h"
#include "library/graphics/screenbmp.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"

namespace skarn {

uint16_t* ui_texture_data;
int32_t ui_texture_width, ui_texture_height;

bool pointer_over(const ui_object* object, const event_record* event)
{
    return get_object_at(event->x, event->y) == object;
}

void notify_with(ui_object* object, int32_t type, int32_t z, const event_record* from)
{
    event_record e = {type, z, from->x, from->y, from->time};
    notify(object, &e);
}

void draw_object_screen(const screen_record* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t first_row)
{
    if (!s || first_row < 0 || first_row >= s->height)
        return;
    x2 = std::min(x2, x1 + s->width - 1);
    y2 = std::min(y2, y1 + s->height - first_row - 1);
    if (x2 < x1 || y2 < y1)
        return;
    int32_t stride = s->width + s->modulo;
    set_clipped_block(x1, y1, x2, y2, s->pixels + static_cast<size_t>(first_row) * stride, stride - (x2 - x1 + 1));
}

void load_object_picture_file(ui_object* object)
{
    if (!object->own_screen)
        create_screen_for_object(object);
}

void garbage_collect_picture_memory() {}
void release_ui_textures() {}

void draw_ui_textured_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    fill_clipped_rgb_block(x1, y1, x2, y2, GetRGBColour(160, 160, 160));
}

} // namespace skarn
