// source/avionics/loadcg.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Resolutions -------------------------------------------------------------------------------
// The cockpit runs at one of five screen sizes, each with a panorama picture drawn for it and
// a folder of pictures. The whole cockpit geometry is given at 640 x 480 and multiplied by the
// row's multiplier.
struct cockpit_resolution {
    int32_t screen_w, screen_h;     // the cockpit screen
    int32_t bitmap_w, bitmap_h;     // the panorama
    float multiplier;               // against 640 x 480
};
constexpr int32_t cockpit_resolution_rows = 5;
extern const cockpit_resolution cockpit_resolutions[cockpit_resolution_rows];
extern const char* const cockpit_folders[cockpit_resolution_rows];
constexpr int32_t cockpit_screen_sizes[cockpit_resolution_rows][2] = {
    {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}};

// Set from the chosen row (set_cockpit_mode, source/avionics/cockpit.h).
extern int32_t cockpit_screen_w, cockpit_screen_h;
extern int32_t half_cockpit_screen_w, half_cockpit_screen_h, double_cockpit_screen_w, double_cockpit_screen_h;
extern int32_t cockpit_bitmap_w, cockpit_bitmap_h;
extern int32_t half_cockpit_bitmap_w, half_cockpit_bitmap_h, double_cockpit_bitmap_w, double_cockpit_bitmap_h;
extern float cockpit_multiplier;
constexpr uint8_t cockpit_bitmap_depth = 3;         // bytes a stored pixel: red, green, blue
extern int32_t cockpit_bitmap_size;                 // one 24-bit panorama
extern int32_t cockpit_graphics_mem_buffer_size;    // each image set
constexpr int32_t cockpit_name_size = 80;
extern char cockpit_path[cockpit_name_size];
extern char cockpit_filename[cockpit_name_size];

// A 640 x 480 value at the current mode: truncate(v x multiplier + 0.5).
int32_t cockpit_scaled(int32_t v);

// Fills the globals above from row mode (any other value is row 0) and returns the row in
// force. Once the pictures are built for a row, another row changes nothing until the next
// start: every buffer, bezel piece and position was made for the first (the log says so once).
int32_t choose_cockpit_resolution(int32_t mode);

// "%s\%s" of cockpit_path and the name, in cockpit_filename; an empty text when the two do not
// fit its 80 characters.
const char* get_cockpit_filename(const char* name);

// ---- Pictures ----------------------------------------------------------------------------------
// The day and night panoramas as 24-bit rows from the top; their blend in display pixels.
extern uint8_t* day_cockpit;
extern uint8_t* night_cockpit;
extern uint16_t* composite_cockpit;

// One cockpit image: its pixels lie in its set's buffer, right after those of the image before.
struct cockpit_image {
    int32_t width;
    int32_t height;
    uint8_t* pixels;
};
// 0-323 from the image lists, 324-337 the dials and digit strips, 338-352 cut from the panorama.
constexpr int32_t cockpit_image_count = 353;
constexpr int32_t cockpit_listed_images = 324;
constexpr int32_t first_bezel_image = 338;
extern cockpit_image day_graphics_header[cockpit_image_count];
extern cockpit_image night_graphics_header[cockpit_image_count];
extern cockpit_image graphics_header[cockpit_image_count];     // the blended set every drawing uses
extern uint8_t* day_graphics_bitmap;
extern uint8_t* night_graphics_bitmap;
extern uint8_t* graphics_bitmap;

// Once at start-up, after the moveable display rectangles are loaded: the buffers, both
// panoramas and image sets, the bezel pieces, the blended set at night and the geometry. A
// missing or malformed picture is fatal. A second call does nothing.
void initialise_cockpit_graphics();
// Frees the buffers; the next initialise_cockpit_graphics builds them again, for the mode then
// in force.
void deinitialise_cockpit_graphics();
// The two panoramas, once (a second call does nothing).
void LoadCockpits();
// Scales the bezel geometry and cuts images 338-352 of both sets out of the panoramas.
void capture_cockpit_bezel_graphics();

// ---- Blending day and night --------------------------------------------------------------------
// coltable[d * 256 + n] is the blend of day byte d and night byte n at the level.
extern uint8_t coltable[256 * 256];
extern float cperc;
// 0 by day up to 50 at night: the tint of the dials, compass and horizon.
extern int32_t green_level_bias;

void MakeConvTable(float level);     // level 0-100, the day's percentage
void StartComposite();
// Prepares a row-by-row blend of two 24-bit pictures into a 16-bit one of the same size.
void SetupComposite(uint8_t* day, uint8_t* night, uint16_t* dest, float level, int32_t width, int32_t height);
void NextCompositeScan();       // one row; nothing once every row is done
void FinishComposite();
int32_t CompositeDone();
// Blends the whole image set into graphics_bitmap; a pure blue day pixel stays pure blue.
void CreateLightsComposite();

// ---- Geometry ----------------------------------------------------------------------------------
// Panorama positions of the switches (with their width _H and height _V, from their first image),
// the lights and the dials, for the current mode.
void generate_switch_and_light_positions();
extern int32_t COCKPIT_MFDleft_X, COCKPIT_MFDleft_Y, COCKPIT_MFDleft_H, COCKPIT_MFDleft_V, COCKPIT_MFDright_X,
    COCKPIT_MFDright_Y, COCKPIT_MFDright_H, COCKPIT_MFDright_V, COCKPIT_UFCD_Vol1_X, COCKPIT_UFCD_Vol1_Y,
    COCKPIT_UFCD_Vol1_H, COCKPIT_UFCD_Vol1_V, COCKPIT_UFCD_Vol2_X, COCKPIT_UFCD_Vol2_Y, COCKPIT_UFCD_Vol2_H,
    COCKPIT_UFCD_Vol2_V, COCKPIT_UFCD_Ch1_X, COCKPIT_UFCD_Ch1_Y, COCKPIT_UFCD_Ch1_H, COCKPIT_UFCD_Ch1_V,
    COCKPIT_UFCD_Ch2_X, COCKPIT_UFCD_Ch2_Y, COCKPIT_UFCD_Ch2_H, COCKPIT_UFCD_Ch2_V, COCKPIT_UFCD_Sm1BRT_X,
    COCKPIT_UFCD_Sm1BRT_Y, COCKPIT_UFCD_Sm1BRT_H, COCKPIT_UFCD_Sm1BRT_V, COCKPIT_UFCD_Sm1CONT_X,
    COCKPIT_UFCD_Sm1CONT_Y, COCKPIT_UFCD_Sm1CONT_H, COCKPIT_UFCD_Sm1CONT_V, COCKPIT_UFCD_Sm1SYM_X,
    COCKPIT_UFCD_Sm1SYM_Y, COCKPIT_UFCD_Sm1SYM_H, COCKPIT_UFCD_Sm1SYM_V, COCKPIT_UFCD_Bright_X,
    COCKPIT_UFCD_Bright_Y, COCKPIT_UFCD_Bright_H, COCKPIT_UFCD_Bright_V, COCKPIT_UFCD_Hue_X, COCKPIT_UFCD_Hue_Y,
    COCKPIT_UFCD_Hue_H, COCKPIT_UFCD_Hue_V, COCKPIT_UFCD_AoA_X, COCKPIT_UFCD_AoA_Y, COCKPIT_UFCD_AoA_H,
    COCKPIT_UFCD_AoA_V, COCKPIT_UFCD_REJ_X, COCKPIT_UFCD_REJ_Y, COCKPIT_UFCD_REJ_H, COCKPIT_UFCD_REJ_V,
    COCKPIT_UFCD_DayNight_X, COCKPIT_UFCD_DayNight_Y, COCKPIT_UFCD_DayNight_H, COCKPIT_UFCD_DayNight_V,
    COCKPIT_UFCD_ALT_X, COCKPIT_UFCD_ALT_Y, COCKPIT_UFCD_ALT_H, COCKPIT_UFCD_ALT_V, COCKPIT_FireExtng_X,
    COCKPIT_FireExtng_Y, COCKPIT_FireExtng_H, COCKPIT_FireExtng_V, COCKPIT_MastArm_X, COCKPIT_MastArm_Y,
    COCKPIT_MastArm_H, COCKPIT_MastArm_V, COCKPIT_EmrgJett_X, COCKPIT_EmrgJett_Y, COCKPIT_EmrgJett_H,
    COCKPIT_EmrgJett_V, COCKPIT_EmCon_X, COCKPIT_EmCon_Y, COCKPIT_EmCon_H, COCKPIT_EmCon_V, COCKPIT_IFEI_Bingo_X,
    COCKPIT_IFEI_Bingo_Y, COCKPIT_IFEI_Bingo_H, COCKPIT_IFEI_Bingo_V, COCKPIT_IFEI_Reset_X, COCKPIT_IFEI_Reset_Y,
    COCKPIT_IFEI_Reset_H, COCKPIT_IFEI_Reset_V, COCKPIT_IFEI_BRT_X, COCKPIT_IFEI_BRT_Y, COCKPIT_IFEI_BRT_H,
    COCKPIT_IFEI_BRT_V, COCKPIT_IFEI_APU_X, COCKPIT_IFEI_APU_Y, COCKPIT_IFEI_APU_H, COCKPIT_IFEI_APU_V,
    COCKPIT_IFEI_EngL_X, COCKPIT_IFEI_EngL_Y, COCKPIT_IFEI_EngL_H, COCKPIT_IFEI_EngL_V, COCKPIT_IFEI_EngR_X,
    COCKPIT_IFEI_EngR_Y, COCKPIT_IFEI_EngR_H, COCKPIT_IFEI_EngR_V, COCKPIT_IFEI_HDG_X, COCKPIT_IFEI_HDG_Y,
    COCKPIT_IFEI_HDG_H, COCKPIT_IFEI_HDG_V, COCKPIT_IFEI_CRS_X, COCKPIT_IFEI_CRS_Y, COCKPIT_IFEI_CRS_H,
    COCKPIT_IFEI_CRS_V, COCKPIT_MPCD_DNO_X, COCKPIT_MPCD_DNO_Y, COCKPIT_MPCD_DNO_H, COCKPIT_MPCD_DNO_V,
    COCKPIT_MPCD_SYM_X, COCKPIT_MPCD_SYM_Y, COCKPIT_MPCD_SYM_H, COCKPIT_MPCD_SYM_V, COCKPIT_MPCD_BRT_X,
    COCKPIT_MPCD_BRT_Y, COCKPIT_MPCD_BRT_H, COCKPIT_MPCD_BRT_V, COCKPIT_MPCD_CONT_X, COCKPIT_MPCD_CONT_Y,
    COCKPIT_MPCD_CONT_H, COCKPIT_MPCD_CONT_V, COCKPIT_LDG_GEAR_X, COCKPIT_LDG_GEAR_Y, COCKPIT_LDG_GEAR_H,
    COCKPIT_LDG_GEAR_V, COCKPIT_LAUNCH_BAR_X, COCKPIT_LAUNCH_BAR_Y, COCKPIT_LAUNCH_BAR_H, COCKPIT_LAUNCH_BAR_V,
    COCKPIT_FLAP_X, COCKPIT_FLAP_Y, COCKPIT_FLAP_H, COCKPIT_FLAP_V, COCKPIT_JETT_X, COCKPIT_JETT_Y,
    COCKPIT_JETT_H, COCKPIT_JETT_V, COCKPIT_HOOK_BAR_X, COCKPIT_HOOK_BAR_Y, COCKPIT_HOOK_BAR_H,
    COCKPIT_HOOK_BAR_V, COCKPIT_RADAR_X, COCKPIT_RADAR_Y, COCKPIT_RADAR_H, COCKPIT_RADAR_V, COCKPIT_FLIR_X,
    COCKPIT_FLIR_Y, COCKPIT_FLIR_H, COCKPIT_FLIR_V, COCKPIT_LDT_X, COCKPIT_LDT_Y, COCKPIT_LDT_H, COCKPIT_LDT_V,
    COCKPIT_A_A_X, COCKPIT_A_A_Y, COCKPIT_A_A_H, COCKPIT_A_A_V, COCKPIT_A_G_X, COCKPIT_A_G_Y, COCKPIT_A_G_H,
    COCKPIT_A_G_V, COCKPIT_CTR_X, COCKPIT_CTR_Y, COCKPIT_CTR_H, COCKPIT_CTR_V, COCKPIT_LI_X, COCKPIT_LI_Y,
    COCKPIT_LI_H, COCKPIT_LI_V, COCKPIT_LW_X, COCKPIT_LW_Y, COCKPIT_LW_H, COCKPIT_LW_V, COCKPIT_LO_X,
    COCKPIT_LO_Y, COCKPIT_LO_H, COCKPIT_LO_V, COCKPIT_RI_X, COCKPIT_RI_Y, COCKPIT_RI_H, COCKPIT_RI_V,
    COCKPIT_RW_X, COCKPIT_RW_Y, COCKPIT_RW_H, COCKPIT_RW_V, COCKPIT_RO_X, COCKPIT_RO_Y, COCKPIT_RO_H,
    COCKPIT_RO_V;
extern int32_t COCKPIT_LOCK_X, COCKPIT_LOCK_Y, COCKPIT_SHOOT_X, COCKPIT_SHOOT_Y, COCKPIT_AOA_Grn_X,
    COCKPIT_AOA_Grn_Y, COCKPIT_AOA_Org_X, COCKPIT_AOA_Org_Y, COCKPIT_AOA_Red_X, COCKPIT_AOA_Red_Y,
    COCKPIT_FIRE_L_X, COCKPIT_FIRE_L_Y, COCKPIT_MAST_CAUT_X, COCKPIT_MAST_CAUT_Y, COCKPIT_HOOK1_X,
    COCKPIT_HOOK1_Y, COCKPIT_L_BLEED_X, COCKPIT_L_BLEED_Y, COCKPIT_SPD_BRK_X, COCKPIT_SPD_BRK_Y, COCKPIT_L_BAR1_X,
    COCKPIT_L_BAR1_Y, COCKPIT_L_BAR2_X, COCKPIT_L_BAR2_Y, COCKPIT_GEAR_X, COCKPIT_GEAR_Y, COCKPIT_R_BLEED_X,
    COCKPIT_R_BLEED_Y, COCKPIT_WL_BRK_X, COCKPIT_WL_BRK_Y, COCKPIT_REC_X, COCKPIT_REC_Y, COCKPIT_XMIT_X,
    COCKPIT_XMIT_Y, COCKPIT_ASPJ_ON_X, COCKPIT_ASPJ_ON_Y, COCKPIT_GO_X, COCKPIT_GO_Y, COCKPIT_DECOY_X,
    COCKPIT_DECOY_Y, COCKPIT_DPLY_X, COCKPIT_DPLY_Y, COCKPIT_CHAFF_X, COCKPIT_CHAFF_Y, COCKPIT_IR_X, COCKPIT_IR_Y,
    COCKPIT_AI_X, COCKPIT_AI_Y, COCKPIT_CW_X, COCKPIT_CW_Y, COCKPIT_DISP_X, COCKPIT_DISP_Y, COCKPIT_DCOY_ON_X,
    COCKPIT_DCOY_ON_Y, COCKPIT_FLARE_X, COCKPIT_FLARE_Y, COCKPIT_SAM_X, COCKPIT_SAM_Y, COCKPIT_AAA_X,
    COCKPIT_AAA_Y, COCKPIT_APU_FIRE_X, COCKPIT_APU_FIRE_Y, COCKPIT_FIRE_R_X, COCKPIT_FIRE_R_Y, COCKPIT_NOSE_X,
    COCKPIT_NOSE_Y, COCKPIT_LEFT_X, COCKPIT_LEFT_Y, COCKPIT_RIGHT_X, COCKPIT_RIGHT_Y, COCKPIT_FLAPS_X,
    COCKPIT_FLAPS_Y, COCKPIT_HALF_X, COCKPIT_HALF_Y, COCKPIT_FULL_X, COCKPIT_FULL_Y, COCKPIT_HOOK2_X,
    COCKPIT_HOOK2_Y;
extern int32_t COCKPIT_ALTIMETER_DIAL_X, COCKPIT_ALTIMETER_DIAL_Y, COCKPIT_ALTIMETER_DIAL_WIDTH,
    COCKPIT_ALTIMETER_DIAL_HEIGHT, COCKPIT_AIRSPEED_DIAL_X, COCKPIT_AIRSPEED_DIAL_Y, COCKPIT_AIRSPEED_DIAL_WIDTH,
    COCKPIT_AIRSPEED_DIAL_HEIGHT, COCKPIT_CLIMBER_DIAL_X, COCKPIT_CLIMBER_DIAL_Y, COCKPIT_CLIMBER_DIAL_WIDTH,
    COCKPIT_CLIMBER_DIAL_HEIGHT, COCKPIT_ALTIMETER_DIGITS_X, COCKPIT_ALTIMETER_DIGITS_Y;
// The dial faces' side at each mode.
constexpr int32_t cockpit_dial_sides[cockpit_resolution_rows] = {50, 63, 78, 90, 100};

// The bezel pieces: start values at 640 x 480, scaled once by capture_cockpit_bezel_graphics.
extern int32_t COCKPIT_MFD_BEZEL_WIDTH, COCKPIT_MFD_BEZEL_HEIGHT;
extern int32_t COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X, COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y,
    COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_X, COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_Y, COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_X,
    COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_Y, COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_X,
    COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_Y;
extern int32_t COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_X, COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_Y,
    COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_X, COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_Y, COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_X,
    COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_Y, COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_X,
    COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_Y;
extern int32_t COCKPIT_MPCD_BEZEL_WIDTH, COCKPIT_MPCD_BEZEL_HEIGHT;
extern int32_t COCKPIT_MPCD_TOP_LEFT_BEZEL_X, COCKPIT_MPCD_TOP_LEFT_BEZEL_Y, COCKPIT_MPCD_TOP_RIGHT_BEZEL_X,
    COCKPIT_MPCD_TOP_RIGHT_BEZEL_Y, COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_X, COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_Y,
    COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_Y;
extern int32_t COCKPIT_ART_HORIZON_BEZEL_X, COCKPIT_ART_HORIZON_BEZEL_Y, COCKPIT_ART_HORIZON_BEZEL_WIDTH,
    COCKPIT_ART_HORIZON_BEZEL_HEIGHT;
extern int32_t COCKPIT_RWR_POS_X, COCKPIT_RWR_POS_Y, COCKPIT_RWR_WIDTH, COCKPIT_RWR_HEIGHT;
extern int32_t COCKPIT_COMPASS_POS_X, COCKPIT_COMPASS_POS_Y, COCKPIT_COMPASS_WIDTH, COCKPIT_COMPASS_HEIGHT;

// ---- Texts -------------------------------------------------------------------------------------
// A line centred across the cockpit screen a quarter of the way down, in the current font.
void do_info_text(const char* text, int32_t colour);
// The line over the whole cockpit screen of the back buffer in the 5 x 9 RGB font; 0 when the
// back buffer cannot be locked.
int32_t draw_info_text_on_back_buffer(const char* text, int32_t colour);
// The end-mission question in yellow on the back buffer.
void display_quit_yn_graphics();

} // namespace skarn
