// source/avionics/loadcg.h
#pragma once
#include <cstdint>

namespace skarn {

constexpr int32_t cockpit_resolution_rows = 5;
// Stand-ins until the cockpit graphics are built: each notes its call (source/calllog.h).
// The cockpit screen's size, from the cockpit mode's row.
extern int32_t cockpit_screen_w, cockpit_screen_h;
constexpr int32_t cockpit_screen_sizes[cockpit_resolution_rows][2] = {
    {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}};

// The day and night cockpit pictures (24-bit) and their mix.
extern uint8_t* day_cockpit;
extern uint8_t* night_cockpit;
extern uint8_t* composite_cockpit;
// The pictures' size, 0 until the cockpit pictures are loaded.
extern int32_t cockpit_bitmap_w, cockpit_bitmap_h;
void SetupComposite(uint8_t* day, uint8_t* night, uint8_t* composite, float day_share, int32_t width, int32_t height);
void NextCompositeScan();
void FinishComposite();
int32_t CompositeDone();
void CreateLightsComposite();

// A line centred across the cockpit screen a quarter of the way down, in the current font.
void do_info_text(const char* text, int32_t colour);
// The line over the whole cockpit screen of the back buffer in the 5 x 9 RGB font; 0 when the
// back buffer cannot be locked.
int32_t draw_info_text_on_back_buffer(const char* text, int32_t colour);
// The end-mission question on the back buffer.
void display_quit_yn_graphics();

} // namespace skarn
