// source/avionics/mfd/mfd.h
#pragma once
#include <cstddef>
#include <cstdint>

namespace skarn {

// The multi-function display pages.
// The page keys and the letter keys of the push buttons.
void register_mfd_keys();
void deinitialise_mfds();
// The page each DDI shows; a page set on one side that the other shows swaps the two, except
// MENU and spin recovery, which may show on both.
extern int32_t pilot_lhs_mfd_mode, pilot_rhs_mfd_mode;
int32_t get_pilot_lhs_mfd_mode();
int32_t get_pilot_rhs_mfd_mode();
void set_pilot_lhs_mfd_mode(int32_t page);
void set_pilot_rhs_mfd_mode(int32_t page);

// The pages a DDI shows, by number.
enum : int32_t {
    mfd_page_off = 0,
    mfd_page_damaged = 1,
    mfd_page_radar = 2,
    mfd_page_maverick = 3,
    mfd_page_harm = 4,
    mfd_page_engine = 5,
    mfd_page_fuel = 6,
    mfd_page_stores = 7,
    mfd_page_menu = 8,
    mfd_page_checklist = 9,
    mfd_page_spin_recovery = 10,
    mfd_page_flir = 11,
    mfd_page_slam = 12,
    mfd_page_slam_seeker = 13,
    mfd_page_ead = 14,
    mfd_page_count = 15,
};
// A page draws into its display's viewport (screen pixels) in the window -16.0 .. +16.0 on both
// axes (16.16 fixed point, y up), for side 0 the left DDI, 1 the right, 4 the up-front control.
struct mfd_viewport {
    int32_t x, y, width, height;
};
using mfd_page_function = void (*)(const mfd_viewport& viewport, int32_t side);
extern const mfd_page_function mfd_functions[mfd_page_count];
constexpr int32_t mfd_window = 16 << 16;
// The pages' width and height, [70 x cockpit_multiplier] each.
extern int32_t MFD_WIDTH, MFD_HEIGHT;
extern mfd_viewport pilot_lhs_mfd_viewport, pilot_rhs_mfd_viewport;

// The shared page colours of the display being drawn (calculate_mfd_colours): sixteen levels,
// 1 darkest, of red, green, yellow and a strong red (the T colours).
extern uint16_t COL_MFD_R1, COL_MFD_R2, COL_MFD_R3, COL_MFD_R4, COL_MFD_R5, COL_MFD_R6, COL_MFD_R7,
    COL_MFD_R8, COL_MFD_R9, COL_MFD_R10, COL_MFD_R11, COL_MFD_R12, COL_MFD_R13, COL_MFD_R14,
    COL_MFD_R15, COL_MFD_R16;
extern uint16_t COL_MFD_G1, COL_MFD_G2, COL_MFD_G3, COL_MFD_G4, COL_MFD_G5, COL_MFD_G6, COL_MFD_G7,
    COL_MFD_G8, COL_MFD_G9, COL_MFD_G10, COL_MFD_G11, COL_MFD_G12, COL_MFD_G13, COL_MFD_G14,
    COL_MFD_G15, COL_MFD_G16;
extern uint16_t COL_MFD_Y1, COL_MFD_Y2, COL_MFD_Y3, COL_MFD_Y4, COL_MFD_Y5, COL_MFD_Y6, COL_MFD_Y7,
    COL_MFD_Y8, COL_MFD_Y9, COL_MFD_Y10, COL_MFD_Y11, COL_MFD_Y12, COL_MFD_Y13, COL_MFD_Y14,
    COL_MFD_Y15, COL_MFD_Y16;
extern uint16_t COL_MFD_Y1T, COL_MFD_Y2T, COL_MFD_Y3T, COL_MFD_Y4T, COL_MFD_Y5T, COL_MFD_Y6T,
    COL_MFD_Y7T, COL_MFD_Y8T, COL_MFD_Y9T, COL_MFD_Y10T, COL_MFD_Y11T, COL_MFD_Y12T, COL_MFD_Y13T,
    COL_MFD_Y14T, COL_MFD_Y15T, COL_MFD_Y16T;
// The same colours by level 1-16, in the order R, G, Y, YT.
extern uint16_t* const mfd_colour_levels[4][16];
// Display 0 the left DDI, 1 the right, 2 the up-front control's display.
void calculate_mfd_colours(int32_t display);
// A FLIR pod is fitted and its sensor powered: the FLIR page may be chosen.
int32_t flir_page_available();

// The DDIs' power modes: 0 off, 1 night (dimmed), 2 day.
extern int32_t left_mfd_display_mode, right_mfd_display_mode;
// The moving map's range, world units; 0x1000000 at flight start.
extern int32_t moving_map_range;
// Flight start: day mode, the start pages (checklist and engine on the ground or deck, stores
// and radar in the air), the pages' initialisers, the viewports and the knobs.
void initialise_mfds();
// Both DDIs, once per drawn frame: into the cockpit picture in view 0, into textures 240 and 241
// in the virtual cockpit.
void draw_pilot_mfds();

// Page state.
extern int32_t mfd_forwards;                // the last cycle key went forwards
extern int32_t current_useful_mfd_combo;    // 0-7
extern int32_t current_cursor_mfd;          // the radar cursor's DDI: 1 left, 2 right
extern int32_t old_lhs_mfd, old_rhs_mfd, original_lhs_mfd, original_rhs_mfd;
extern int32_t lhs_flicker_timer, rhs_flicker_timer;
extern uint32_t timer_seed;
// The flicker generator's next value, 0-32767.
int32_t mfd_flicker_random();
// The electrical failure's flicker and the failed DDIs' page 1, at the start of each drawing.
void update_mfd_failures();
// The cycle keys ([, Ctrl+[, ], Ctrl+]) and the combination keys (Shift+], Ctrl+Shift+]).
int32_t change_lhs_display(int32_t key_code);
int32_t change_rhs_display(int32_t key_code);
int32_t select_next_useful_mfd_combo(int32_t key_code);
int32_t select_previous_useful_mfd_combo(int32_t key_code);
void select_useful_mfd_combo(int32_t step);
// The page the cycle steps to from page, with mfd_forwards giving the direction.
int32_t next_mfd_cycle_mode(int32_t page);
void update_current_cursor_mfd();

// The eight displays' rectangles in panorama pixels: 0 left DDI, 1 right DDI, 2 MPCD, 3 IFEI,
// 4 up-front control, 5 standby horizon, 6 RWR scope, 7 standby compass.
struct moveable_display {
    int32_t x, y, width, height;
    int32_t enabled;    // always 1
};
constexpr int32_t moveable_display_count = 8;
extern moveable_display moveable_displays[moveable_display_count];
// The layout from cockpit\displays.dta (640 x 480 units scaled by cockpit_multiplier), each
// record the file does not give whole at its default, every rectangle held inside the cockpit
// picture and at least [40 m] wide and high. With moveable_avionics the layout is written back at
// exit (save_avionics_display_positions) into the user folder.
void load_avionics_display_positions();
void save_avionics_display_positions();
void default_avionics_display_positions();
// Reads the layout text into the records; false when nothing was given.
bool parse_avionics_display_positions(const char* text, size_t size);
// The layout text as it is saved (8 lines of "%d %d %d %d %d").
size_t format_avionics_display_positions(char* out, size_t size);
constexpr int32_t minimum_display_size = 40;
void limit_moveable_display(moveable_display& d);
// The floating DDIs over the outside views (Ctrl+F3).
extern int32_t show_mfds_on_outside_view;
void draw_mfd_only();
int32_t toggle_extern_mfd_visibility(int32_t key_code);
extern mfd_viewport left_mfd, right_mfd;
extern int32_t X_LEFT_EXTERN_MFD, X_RIGHT_EXTERN_MFD, Y_LEFT_EXTERN_MFD, Y_RIGHT_EXTERN_MFD,
    EXTERN_MFD_WIDTH, EXTERN_MFD_HEIGHT;
void generate_extern_mfd_resoltion_variables();
// The DDIs' brightness and contrast knobs (0..1, start 0.5 and 0.9), their power-mode knobs
// (request 1 steps down, 2 up, 0 sets night) and the pointer's drag of the movable displays
// (left button held: the bottom-right 20-pixel corner resizes, elsewhere inside moves).
extern float mfd_left_brightness, mfd_right_brightness, mfd_left_contrast, mfd_right_contrast;
void toggle_left_mfd_display_mode(int32_t request);
void toggle_right_mfd_display_mode(int32_t request);
void move_avionics_display(int32_t dx, int32_t dy, int32_t buttons);
// Loading the virtual cockpit: the checklist page has nothing to set up (checklst.cpp).
void initialise_mfd_check();

} // namespace skarn

// The stores page (7): its mode lock, delivery modes and release programmes.
#include "source/avionics/mfd/stores_page.h"
// The Maverick (3), HARM (4) and SLAM (12, 13) pages: the seeker, the HARM target and the
// notices the weapons send them.
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/maverick.h"
#include "source/avionics/mfd/slam.h"
