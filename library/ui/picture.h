// library/ui/picture.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct screen_record;
struct sprite_record;
struct ui_object;

// ---- Shared by the clickable types ----

// The object is the one found under the event's pointer position.
bool pointer_over(const ui_object* object, const event_record* event);
// Sends the object an event of the type with the pointer position and time of another.
void notify_with(ui_object* object, int32_t type, int32_t z, const event_record* from);
// The screen's rows from the first row on copied to (x1, y1), no further than x2, y2 nor past
// the screen's own size.
void draw_object_screen(const screen_record* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t first_row);

// ---- Pictures: a file shown in the object's own screen, loaded when first drawn or shown ----

// Drops the loaded picture and keeps a copy of the path; the picture loads at the next draw.
void set_object_picture_file(ui_object* object, const char* path);
// Nothing when the object has its screen. Otherwise gives it a screen of its size and loads the
// file into it: a bitmap file, or an IFF "PBM " picture (a file that starts with "FORM") in the
// colours of its palette. A smaller picture fills the top-left corner and leaves the rest
// black, a larger one is cut; a missing file leaves the screen black.
void load_object_picture_file(ui_object* object);
// The loaded picture, file data and palette of a picture, the file name kept.
void free_picture_memory(ui_object* object);
// Frees the loaded pictures of every picture object that is not displayed (after every destroy).
void garbage_collect_picture_memory();
// Ties the scroll bar to the picture: slider at the picture's start line, size 13.
void scroll_picture_object(ui_object* picture, ui_object* scroll_bar);
// A range of the picture's palette, chosen by its part palette word, to the palette routine
// (which changes nothing on 16-bit screens).
void set_picture_palette(ui_object* object);

void draw_ui_picture(ui_object* object);
void notify_picture(ui_object* object, event_record* event);

// ---- The simple types: area (a click target), block (an outline), graphic (the caller's
//      screen) and sprite ----

void notify_area(ui_object* object, event_record* event);
void draw_ui_area(ui_object* object);
void notify_block(ui_object* object, event_record* event);
void draw_ui_block(ui_object* object);
void notify_graphic(ui_object* object, event_record* event);
void draw_ui_graphic(ui_object* object);
void notify_sprite(ui_object* object, event_record* event);
void draw_ui_sprite(ui_object* object);

// ---- UI sprites: up to 24 sprites drawn over the menu screen after each repaint ----

constexpr int32_t max_ui_sprites = 24;

struct logged_sprite {
    const sprite_record* sprite;
    int32_t x, y;
    int32_t draw;               // 1 while drawn
};
extern logged_sprite loggedSprites[max_ui_sprites];
extern int32_t numLoggedSprites;
extern int32_t payload_window_offset;   // added to both coordinates of logged and moved sprites
extern int32_t newSpriteRequiresDrawing;

int32_t LogUISprites(const sprite_record* sprite, int32_t x, int32_t y);   // 0 when all are in use
void UISpriteDrawMe(int32_t n, int32_t on);
void SetUISprite(int32_t n, const sprite_record* sprite);
void SetUISpritePosition(int32_t n, int32_t x, int32_t y);
void SetPayloadWindowOffset(int32_t offset);
void UnRegisterUISprites();
void DrawUISprites();

// ---- The background texture of boxes and menus ----

extern uint16_t* ui_texture_data;
extern int32_t ui_texture_width, ui_texture_height;

void install_ui_textures();
void release_ui_textures();
// Tiles the texture from (x1, y1) until the rectangle is covered, the clip rectangle trimming
// the last tiles; without a texture the rectangle is filled with grey (160, 160, 160).
void draw_ui_textured_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

} // namespace skarn
