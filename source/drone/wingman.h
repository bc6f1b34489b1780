// source/drone/wingman.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct object_3d_instance;
struct target_handle;

// ---- Formation and break state read by the drone movement ---------------------------------------

// Formation offsets of the seven wingmen (x right, y forward, z up, world units along the
// wingman's own axes).
constexpr int32_t wingmen = 7;
using wingman_offsets = int32_t[wingmen][3];
extern const wingman_offsets follow_me_formation_data;     // close combat
extern const wingman_offsets spread_formation_data;
extern const wingman_offsets box_formation_data;
extern const wingman_offsets ladder_formation_data;
extern const wingman_offsets break_left_formation_data;
extern const wingman_offsets break_right_formation_data;
extern const wingman_offsets break_high_formation_data;
extern const wingman_offsets break_low_formation_data;

// A break lasts while the clock is below its stop time; directions 0 left, 1 right, 2 high,
// 3 low, 4 none. Indexed by the wingman's number in its task - 1 (addressed number - 2).
extern int32_t wingman_stop_breaking_time[wingmen];
extern int32_t wingman_breaking_direction[wingmen];
extern target_handle* wingman_break_target[wingmen];
extern const wingman_offsets* current_formation_ptr;

// ---- The command menu ---------------------------------------------------------------------------
// Wingmen are the drones after user_drone in its task's list, addressed as 2 (the first) to 8.
// A command takes the addressed number, or 0 for the whole flight, and gives non-zero when it
// was carried out.

using wingman_command = int32_t (*)(int32_t wingman);

constexpr int32_t wingman_page_rows = 10;
struct wingman_display_page {
    int32_t count;
    const char* texts[wingman_page_rows];
    wingman_command handlers[wingman_page_rows];
};

// Pages of current_wingman_display_mode.
enum : int32_t {
    wingman_page_manoeuvres = 0,
    wingman_page_combat = 1,
    wingman_page_formations = 2,
    wingman_page_status = 3,
    wingman_page_awacs = 4,
    wingman_page_selection = 5,
};
constexpr int32_t wingman_pages = 5;   // records; the selection page has none
extern wingman_display_page wingman_display_mode_data[wingman_pages];

extern int32_t current_wingman_display_mode;
extern int32_t backup_current_wingman_display_mode;     // the page the menu opens on
extern int32_t last_wingman_display_mode;               // the page that led to the selection
extern wingman_command current_wingman_command_fp;      // chosen, waiting for its addressee
extern const char* current_wingman_command_text;        // the selection page's title
extern const char* current_formation_string;
extern int32_t current_commands_available;              // bit 0 is button 1
extern int32_t last_time_sent_message;
extern int32_t last_ufc_ddi_state, last_current_ufc_page;
extern int32_t wingman_menu_step;                       // the Q cycle: 0 closed, 1 wingmen, 2 AWACS
extern drone_record* a_pointer_to_a_allied_awacs;       // set by the TACAN set-up; none
extern int32_t found_more_than_one_bogey_in_area;

// The radio sentence last built, and the last AWACS report as text.
constexpr int32_t wingman_sound_list_size = 24;
extern int32_t wingman_sound_list[wingman_sound_list_size];
extern int32_t wingman_sound_count;
constexpr int32_t my_buf_size = 96;    // holds the longest report either format gives
extern char my_buf[my_buf_size];

// Texts of the menu in the build's product_language: 1, 2 and 7 (and any other) English, 3
// French, 4 German, 5 Spanish, 6 Italian, as Windows-1252 bytes.
enum wingman_text : int32_t {
    text_follow_me, text_resume_mission, text_return_to_base, text_attack_my_target,
    text_break_high, text_break_low, text_break_left, text_break_right,
    text_combat_spread, text_close_combat, text_box, text_ladder,
    text_vector_to_pack, text_vector_to_carrier, text_nearest_threat, text_identity_check,
    text_status_dead, text_status_mission, text_status_returning, text_status_landing,
    text_status_taking_off, text_status_attacking, text_status_following, text_status_taxiing,
    text_status_breaking_left, text_status_breaking_right, text_status_breaking_high,
    text_status_breaking_low,
    wingman_texts
};
const char* get_wingman_text(int32_t text);

// Builds the texts and pages of the build's language and resets the menu and the breaks.
void initialise_wingman_display_message_system();
// The set-up, then Q to the menu and Ctrl+D to the next ground target.
void register_wingman_control_keys();
// Q: open on the last wingman page (up-front control state 3, page 5), then the AWACS page
// (state 4), then close, giving the control back its state and page.
void toggle_wingman_awacs_menu();

// The display's and the throttle's command buttons.
void send_wingman_message(int32_t button);     // 1-10
void wingman_back_arrow_pushed();
void wingman_forward_arrow_pushed();

// Draws the menu page into a rectangle of the active screen (pixels, top-left origin) and works
// out which of its buttons may be pressed.
struct wingman_page_area {
    int32_t x, y, width, height;
};
void draw_current_wingman_page_information(const wingman_page_area& area);
void show_wingman_status_page();
void show_available_wingman_for_command();

// Commands.
int32_t notify_wingman_follow_me(int32_t wingman);
int32_t notify_wingman_resume_waypoint(int32_t wingman);
int32_t notify_wingman_go_home(int32_t wingman);
int32_t notify_wingman_attack_my_target(int32_t wingman);
int32_t break_high(int32_t wingman);
int32_t break_low(int32_t wingman);
int32_t break_left(int32_t wingman);
int32_t break_right(int32_t wingman);
int32_t go_spread(int32_t wingman);
int32_t go_normal(int32_t wingman);
int32_t go_box(int32_t wingman);
int32_t go_ladder(int32_t wingman);
int32_t vector_to_nearest_aa_threat(int32_t wingman);
int32_t target_identity_check(int32_t wingman);
int32_t vector_back_to_pack(int32_t wingman);
int32_t vector_to_carrier(int32_t wingman);

// The wingman addressed as 2-8; none.
drone_record* get_wingman(int32_t wingman);
const char* current_wingman_status(const drone_record* drone);
double current_wingman_distance(const drone_record* drone);    // nautical miles
int32_t is_selectable_wingman(const drone_record* drone);
int32_t set_wingman_break_target(int32_t wingman);
int32_t already_doing_a_break(int32_t wingman);
// The waypoint of the drone's route nearest to it, the last one left out; none without a route.
struct waypoint_record;
waypoint_record* find_nearest_wp(const drone_record* drone);
int32_t is_there_a_awacs_out_there();
// The nearest enemy aircraft above 1,000 ft in the mobile-object map; none.
object_3d_instance* work_out_with_drone_is_the_nearest_aa_threat();

// Kept for the speech that is still to come; nothing calls them.
int32_t can_we_get_useful_info_out_of_out_awacs();
void draw_awacs_last_response_to_screen_cos_we_ant_done_the_speech_yet_and_i_couldnt_call_this_in_gameloop_cos_the_file_was_locked_out_as_usual();

} // namespace skarn
