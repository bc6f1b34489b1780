// library/2dvisual/draw2d.h
#pragma once
#include <cstdint>

#include "library/graphics/screen.h"
#include "platform/device3d.h"

namespace skarn {

// ---- Locked surfaces as temporary screens -------------------------------------------------------

// The locked back or front buffer, and the texture or caller surface, as screen records; the
// screens active before each bracket; the surface held by the texture bracket.
extern screen_record fake_screen;
extern screen_record tex_screen;
extern screen_record* st_screen;
extern screen_record* ot_screen;
extern platform::texture_id tex;

// Brackets around a batch of drawing: FakeOldScreen ... EndFakeOldScreen on the back buffer,
// FakeOldScreenFrontBuffer ... EndFakeOldScreenFrontBuffer on the visible one. 0 when the
// buffer cannot be locked, with nothing changed. An end call without its own successful lock
// leaves the active screen as it is and returns 0.
int FakeOldScreen();
int FakeOldScreenFrontBuffer();
int EndFakeOldScreen();
int EndFakeOldScreenFrontBuffer();

// The surface of an entry of the object texture table, installed by the table's loader; while
// it is null, or gives 0, no texture can be locked or posed as a screen.
extern platform::texture_id (*object_texture_surface)(int32_t texture_number);

// The texture's 16-bit memory and its pitch in bytes; null for a texture without a surface. A
// surface that cannot be locked or unlocked is fatal.
void* LockTexture(int32_t texture_number, int32_t* pitch);
// The same lock described whole (memory, pitch, width, height and pixel format), for writers that
// must keep inside the texture; null, with the description cleared, for a texture without a surface.
void* LockTextureDescribed(int32_t texture_number, platform::texture_lock* lock);
int UnlockTexture(int32_t texture_number);
// The texture bracket, which may sit inside a buffer bracket: 1 when the surface became the
// active screen; 0, with nothing changed, for a texture without a surface or a surface not of
// 16-bit pixels. EndTextureScreen restores the screen active before and does nothing without
// an open bracket.
int SetTextureSurfaceAsScreen(int32_t texture_number);
int SetSurfaceAsScreen(platform::texture_id surface);
void EndTextureScreen();

void UseSoftware2d();
void UseD3D2d();

// ---- Window-coordinate wrappers -------------------------------------------------------------------

// Points are written only inside the viewport (not the clip extent). Palette colours write 0.
void set_2d_point(int32_t x, int32_t y, uint8_t colour);
void set_2d_rgb_point(int32_t x, int32_t y, uint16_t colour);

// Text and sprites anchored at a mapped point: a glyph cell's top-left corner, the pen, a
// sprite's hot spot.
void print_2d_3x5_character(int32_t code, int32_t x, int32_t y, int32_t colour);
void print_2d_5x9_character(int32_t code, int32_t x, int32_t y, int32_t colour);
void set_2d_text_position(int32_t x, int32_t y);
struct sprite_record;
void draw_2d_sprite(const sprite_record* sprite, int32_t x, int32_t y);
void draw_2d_recoloured_sprite(const sprite_record* sprite, int32_t x, int32_t y, const uint8_t* table);
// Toggles the point on the visible surface, locking it around the write.
void xor_2d_video_point(int32_t x, int32_t y);

// Circles about a mapped centre; the radius scales by the x scale only.
void draw_2d_circle(int32_t x, int32_t y, int32_t radius, uint8_t colour);
void draw_2d_rgb_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour);
void fill_2d_circle(int32_t x, int32_t y, int32_t radius, uint32_t colour);
void fill_2d_rgb_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour);
void fill_2d_fine_meshed_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour);
void fill_2d_coarse_meshed_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour);
void fill_2d_translucent_circle(int32_t x, int32_t y, int32_t radius, const uint8_t* table);
void fill_2d_z_buffered_translucent_circle(uint8_t* coverage, int32_t x, int32_t y, int32_t radius, uint16_t colour);

// The rectangle from (x, y) of width x height window units as the shared list quad, rotated
// and clipped like any polygon.
void fill_2d_block(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour);
void fill_2d_rgb_block(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);

} // namespace skarn
