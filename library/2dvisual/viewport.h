// library/2dvisual/viewport.h
#pragma once
#include <cstdint>

namespace skarn {

// Flat drawings are made in a window of the caller's own units, mapped (optionally rotated
// about the window origin) onto a viewport rectangle of the active screen. Window y points up.
extern int32_t viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d, viewport_y_max_2d;
extern int32_t window_x_org_2d, window_y_org_2d;
extern int32_t window_x_min_2d, window_y_min_2d, window_x_max_2d, window_y_max_2d;
extern int32_t object_x_org_2d, object_y_org_2d;
extern int32_t xt1_2d, yt1_2d;      // object origin - window origin
extern int32_t xt2_2d, yt2_2d;      // window origin - window minimum
extern int32_t scale_x_2d, scale_y_2d;  // Q31, window units to pixels; y negative
extern uint32_t theta_2d;           // binary angle
extern int32_t sin_theta_2d, cos_theta_2d;

// The whole transform, in the order of the variables above.
struct visual_2d_state {
    int32_t viewport_x_min, viewport_y_min, viewport_x_max, viewport_y_max;
    int32_t window_x_org, window_y_org;
    int32_t window_x_min, window_y_min, window_x_max, window_y_max;
    int32_t object_x_org, object_y_org;
    int32_t xt1, yt1, xt2, yt2;
    int32_t scale_x, scale_y;
    int32_t theta;
    int32_t sin_theta, cos_theta;
};
static_assert(sizeof(visual_2d_state) == 21 * 4);

// A window whose span is zero, or whose scale against the viewport would not fit a Q31
// fraction, is refused: the setter leaves everything as it was.
void set_2d_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Whether a rectangle of the active screen lies wholly on it: drawing clips to the viewport,
// not to the screen, so a viewport hanging over the edge must not be drawn into.
int32_t viewport_lies_on_active_screen(int32_t x, int32_t y, int32_t width, int32_t height);
void set_2d_window(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
void set_2d_viewport_and_window(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
void set_2d_object_origin(int32_t x, int32_t y);
void set_2d_object_tadges_origin();
void set_2d_object_fennicks_origin(int32_t x, int32_t y);
void set_2d_rotation(uint32_t angle);
void get_2d_viewport_stats(int32_t* viewport_width, int32_t* viewport_height,
                           int32_t* window_width, int32_t* window_height);
void get_2d_world_coords(int32_t screen_x, int32_t screen_y, int32_t* x, int32_t* y);
void store_2d_visual(visual_2d_state* state);
void restore_2d_visual(const visual_2d_state* state);
void clear_2d_viewport(uint8_t colour);
void clear_2d_rgb_viewport(uint16_t colour);
int get_2d_visibility(const int32_t* x, const int32_t* y, int32_t count);   // 0 out, 1 partly, 2 in

// The forward mapping of a caller point: to window units (rotated about the window origin),
// then to screen pixels.
void transform_2d_to_window(int32_t x, int32_t y, int32_t* window_x, int32_t* window_y);
void window_2d_to_screen(int32_t window_x, int32_t window_y, int32_t* screen_x, int32_t* screen_y);
void transform_2d_point(int32_t x, int32_t y, int32_t* screen_x, int32_t* screen_y);
// 8 above the window, 4 below, 2 right, 1 left; a point on an edge is inside.
int32_t get_2d_outcode(int32_t window_x, int32_t window_y);

} // namespace skarn
