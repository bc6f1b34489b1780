// library/ui/picture_part.cpp
// The simple object types beside the picture, and the UI sprites over the menu screen.
#include <algorithm>

#include "library/direct3d/colour.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprite.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"

namespace skarn {

// Handles clicks and drawing for the area, block, graphic and sprite types, and keeps the table of
// UI sprites shown over the menu screen. An area captures the pointer on a press and turns a
// release over itself into an activated event, while a sprite needs only the release. UI sprites
// are logged into consecutive slots, switched on separately, and drawn by DrawUISprites after a
// repaint. Their slot number is the handle for the later calls.
bool pointer_over(const ui_object* object, const event_record* event)
{
    return get_object_at(event->x, event->y) == object;
}

void notify_with(ui_object* object, int32_t type, int32_t z, const event_record* from)
{
    // A new event leaves the caller's one unchanged for whoever handles it next. It lives only for
    // this call, so a handler must not keep its address.
    event_record e = {type, z, from->x, from->y, from->time};
    notify(object, &e);
}

void draw_object_screen(const screen_record* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t first_row)
{
    if (!s || first_row < 0 || first_row >= s->height)
        return;
    x2 = std::min(x2, x1 + s->width - 1);
    // Only the rows from first_row on are left to draw: y1 100, height 200 and first row 50 end at
    // 249 at the latest.
    y2 = std::min(y2, y1 + s->height - first_row - 1);
    if (x2 < x1 || y2 < y1)
        return;
    int32_t stride = s->width + s->modulo;
    // The last argument is what to skip after each drawn row: a stride of 640 with 100 pixels
    // drawn skips 540.
    set_clipped_block(x1, y1, x2, y2, s->pixels + static_cast<size_t>(first_row) * stride, stride - (x2 - x1 + 1));
}

// ---- Area: a click target ----

void notify_area(ui_object* object, event_record* event)
{
    if (event->type != ui_event_mouse_button)
        return;
    if (captured_object != object) {
        if (event->z != 1)
            return;
        // Set before the nested notify, which can run this handler again with the same press. That
        // second run finds the capture, sees z is not 0 and returns; without it the calls would
        // not end.
        captured_object = object;
        if (pointer_over(object, event))
            notify(object, event);
        return;
    }
    if (event->z != 0)
        return;
    // The capture ends wherever the button is released, and before the activation, so the user
    // function runs with the pointer free. A release outside gives no activation.
    captured_object = nullptr;
    if (pointer_over(object, event))
        notify_with(object, ui_event_activated, 0, event);
}

void draw_ui_area(ui_object* object)
{
    if (!(object->flags & ui_clear))
        fill_clipped_block(object->x1, object->y1, object->x2, object->y2, 0);
}

// ---- Block: an outline along the top and the left ----

void notify_block(ui_object*, event_record*) {}

void draw_ui_block(ui_object* object)
{
    draw_clipped_hline(object->x1, object->x2, object->y1 + 1);
    draw_clipped_vline(object->x1, object->y1 + 1, object->y2 - 1, GetRGBColour(0, 0, 0));
}

// ---- Graphic: the caller's screen ----

void notify_graphic(ui_object*, event_record*) {}

void draw_ui_graphic(ui_object* object)
{
    if (!object->own_screen) {
        // Unlike a picture, a graphic has no file to load, so it stays filled with colour 0 until
        // a screen is given.
        fill_clipped_block(object->x1, object->y1, object->x2, object->y2, 0);
        return;
    }
    draw_object_screen(object->own_screen, object->x1, object->y1, object->x2, object->y2, 0);
}

// ---- Sprite ----

void notify_sprite(ui_object* object, event_record* event)
{
    if (event->type == ui_event_mouse_button && event->z == 0 && pointer_over(object, event))
        notify_with(object, ui_event_activated, 0, event);
}

void draw_ui_sprite(ui_object* object)
{
    const sprite_record* s = object->sprite;
    if (!s)
        return;
    // Both routines take the hot spot off the position themselves.
    if (object->flags & ui_translucent_sprite)
        draw_sprite_trans(s, object->x1, object->y1);
    else
        draw_sprite_16(s, object->x1, object->y1);
}

// ---- UI sprites ----

logged_sprite loggedSprites[max_ui_sprites];
int32_t numLoggedSprites;
int32_t payload_window_offset;
int32_t newSpriteRequiresDrawing;

static bool sprite_number(int32_t n)
{
    // Checks against the table size, not the logged count, so slots not yet logged are accepted
    // too.
    return n >= 0 && n < max_ui_sprites;
}

int32_t LogUISprites(const sprite_record* sprite, int32_t x, int32_t y)
{
    if (numLoggedSprites >= max_ui_sprites)
        return 0;
    // The result tells only success; the slot number is the count before the call, so the first
    // sprite is 0. It starts undrawn until UISpriteDrawMe switches it on.
    loggedSprites[numLoggedSprites++] = {sprite, x + payload_window_offset, y + payload_window_offset, 0};
    return 1;
}

void UISpriteDrawMe(int32_t n, int32_t on)
{
    if (!sprite_number(n))
        return;
    logged_sprite& s = loggedSprites[n];
    if (s.draw == on)
        return;
    s.draw = on;
    newSpriteRequiresDrawing = 1;
    // Switching off must repaint the menu over the sprite's pixels; switching on needs no erasing.
    if (!on && s.sprite)
        repaint_area(s.x, s.y, s.x + s.sprite->width, s.y + s.sprite->height, 1);
}

void SetUISprite(int32_t n, const sprite_record* sprite)
{
    if (sprite_number(n) && sprite)
        loggedSprites[n].sprite = sprite;
}

void SetUISpritePosition(int32_t n, int32_t x, int32_t y)
{
    if (!sprite_number(n))
        return;
    // Each coordinate is checked by itself, before the offset: (-1, 50) keeps the old x and
    // changes y.
    if (x >= 0 && x <= video_screen_width)
        loggedSprites[n].x = x + payload_window_offset;
    if (y >= 0 && y <= video_screen_height)
        loggedSprites[n].y = y + payload_window_offset;
}

void SetPayloadWindowOffset(int32_t offset)
{
    // Slots already stored keep the offset they were given.
    payload_window_offset = offset;
}

void UnRegisterUISprites()
{
    numLoggedSprites = 0;
    // Only the table is cleared; the sprites themselves are not freed here.
    std::fill(std::begin(loggedSprites), std::end(loggedSprites), logged_sprite{});
}

void DrawUISprites()
{
    for (int32_t i = 0; i < numLoggedSprites; i++)
        if (loggedSprites[i].draw && loggedSprites[i].sprite)
            draw_sprite_16(loggedSprites[i].sprite, loggedSprites[i].x, loggedSprites[i].y);
}

} // namespace skarn
