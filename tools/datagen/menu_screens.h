// tools/datagen/menu_screens.h
// The front end's pictures: a flat 640 x 480 picture per screen with its file name and, beside
// each menu button, the caption its hotspot covers; the button pictures (dark normal, light
// highlighted) at the size of the largest object that shows them plus 1; and the menu font's
// glyph picture. The tests check the screens against these tables.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// A caption painted on a screen, left edge at (x, y) of its hotspot's row.
struct menu_caption {
    const char* text;
    int32_t x, y;
};

constexpr int32_t menu_picture_width = 640;
constexpr int32_t menu_picture_height = 480;
constexpr int32_t max_menu_captions = 6;

// A button picture painted into a screen where its button lies: the menus show a push button's
// own picture only while the pointer is on it.
struct menu_painted_button {
    const char* picture;
    int32_t x, y;
};
constexpr menu_painted_button back_and_main[] = {{"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {}, {}, {}, {}};
constexpr menu_painted_button main_quit[] = {{"Exit_IN.bmp", 585, 436}, {}, {}, {}, {}, {}};
constexpr menu_painted_button exit_buttons[] = {{"Tick_IN.bmp", 535, 436}, {"Cross_IN.bmp", 585, 436}, {}, {}, {}, {}};
constexpr menu_painted_button situation_buttons[] = {
    {"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {"backbaca.bmp", 438, 441}, {}, {}, {}};
constexpr menu_painted_button award_back[] = {{"ButL_IN.bmp", 535, 436}, {}, {}, {}, {}, {}};
constexpr menu_painted_button development_back[] = {{"devback.bbm", 471, 445}, {}, {}, {}, {}, {}};
constexpr menu_painted_button no_buttons[] = {{}, {}, {}, {}, {}, {}};
constexpr int32_t max_painted_buttons = 6;
// The training screens: Back, Main, and the two toggles with their words.
constexpr menu_painted_button training_air_to_air_buttons[] = {
    {"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {"Butt_IN.bmp", 0, 100}, {"TRataInv.bmp", 66, 104},
    {"Butt_IN.bmp", 0, 150}, {"TRataInf.bmp", 66, 154}};
constexpr menu_painted_button training_air_to_ground_buttons[] = {
    {"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {"Butt_IN.bmp", 0, 100}, {"TRatgInv.bmp", 66, 104},
    {"Butt_IN.bmp", 0, 150}, {"TRatgInf.bmp", 66, 154}};
constexpr menu_painted_button training_handling_buttons[] = {
    {"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {"Butt_IN.bmp", 0, 100}, {"TRhanInv.bmp", 66, 104},
    {"Butt_IN.bmp", 0, 150}, {"TRhanInf.bmp", 66, 154}};
constexpr menu_painted_button training_special_buttons[] = {
    {"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {"Butt_IN.bmp", 0, 100}, {"TRspeInv.bmp", 66, 104},
    {"Butt_IN.bmp", 0, 150}, {"TRspeInf.bmp", 66, 154}};

// The Quick Start Screen: Back, Main and the invincible toggle with its word.
constexpr menu_painted_button quick_start_buttons[] = {
    {"ButL_IN.bmp", 535, 436}, {"ButH_IN.bmp", 585, 436}, {"Butt_IN.bmp", 0, 200}, {"QSinv.bmp", 66, 204}, {}, {}};

// Names as the front end spells them under menuscrn; ".bmp" pictures are 8-bit run-length
// bitmaps, ".lbm" ones IFF pictures. The menu button (Butt_IN) of each caption that starts at
// caption_x is painted at (0, y).
struct menu_screen_picture {
    const char* name;
    uint32_t colour;                        // 0x00RRGGBB of the field
    menu_caption captions[max_menu_captions];
    const menu_painted_button* buttons = no_buttons;
};

constexpr uint32_t menu_caption_colour = 0xF0E8C0;     // the captions and the file name
constexpr uint32_t main_screen_colour = 0x1E3C5A;

// Captions start 10 pixels into the hotspot and 16 below its top.
constexpr int32_t caption_x = 60;
constexpr int32_t caption_dy = 16;

inline constexpr menu_screen_picture menu_screen_pictures[] = {
    {"main.bmp", main_screen_colour,
     {{"Quickstart", caption_x, 100}, {"Training", caption_x, 150}, {"Combat", caption_x, 200},
      {"Log", caption_x, 250}, {"Prefs", caption_x, 300}}, main_quit},
    {"exit.bmp", 0x3A1E1E, {{"Quit Skarn?", 10, 200}}, exit_buttons},
    {"qstart2.bmp", 0x1E4A2E,
     {{"Air to air", caption_x, 50}, {"Air to ground", caption_x, 100}, {"Setup", caption_x, 350}},
     quick_start_buttons},
    {"qs2_air.bmp", 0x24462E,
     {{"Barents Sea", caption_x, 150}, {"Indian Ocean", caption_x, 200}, {"Albania", caption_x, 250}}, back_and_main},
    {"qs2_gnd.bmp", 0x3A442A,
     {{"Barents Sea", caption_x, 150}, {"Indian Ocean", caption_x, 200}, {"Albania", caption_x, 250}}, back_and_main},
    {"qssetup.bmp", 0x2A3A4A, {{"Type of weather", caption_x, 100}, {"Time of day", caption_x, 300}}, back_and_main},
    {"warzone2.bmp", 0x283850,
     {{"Barents Sea", caption_x, 50}, {"Indian Ocean", caption_x, 200}, {"Albania", caption_x, 350}}, back_and_main},
    {"combat.bmp", 0x4A2A1E, {{"Single Missions", caption_x, 100}, {"Multi Player", caption_x, 250}}, back_and_main},
    {"mission.bmp", 0x40301E,
     {{"Air to air", caption_x, 50}, {"Air to ground", caption_x, 100}, {"Anti shipping", caption_x, 150},
      {"Recon", caption_x, 200}, {"Strategic", caption_x, 250}, {"Air defence", caption_x, 300}}, back_and_main},
    {"training.bmp", 0x2A2A4A,
     {{"Handling", caption_x, 100}, {"Air to air", caption_x, 150}, {"Air to ground", caption_x, 200},
      {"Special", caption_x, 250}}, back_and_main},
    {"TRatoa.bmp", 0x30304E, {{"Load Mission", caption_x, 350}}, training_air_to_air_buttons},
    {"TRatog.bmp", 0x32403A, {{"Load Mission", caption_x, 350}}, training_air_to_ground_buttons},
    {"TRhand.bmp", 0x403A30, {{"Load Mission", caption_x, 350}}, training_handling_buttons},
    {"TRspec.bmp", 0x3A3040, {{"Load Mission", caption_x, 350}}, training_special_buttons},
    {"CAMPbar.bmp", 0x2E3E2E,
     {{"New Mission", caption_x, 50}, {"Resume Mission", caption_x, 100}, {"Mission Level", caption_x, 250},
      {"Commit", caption_x, 350}}, situation_buttons},
    {"command.bmp", 0x3E2E2E,
     {{"New Mission", caption_x, 50}, {"Resume Mission", caption_x, 100}, {"Mission Level", caption_x, 250},
      {"Commit", caption_x, 350}}, back_and_main},
    {"tutorial.bmp", 0x2E2E3E, {}},
    {"promo001.bmp", 0x403820, {}, award_back},
    {"medal_1.bmp", 0x382840, {}, award_back},
    {"medal_2.bmp", 0x384028, {}, award_back},
    {"medal_3.bmp", 0x283840, {}, award_back},
    {"medal_4.bmp", 0x402838, {}, award_back},
    {"medal_5.bmp", 0x404028, {}, award_back},
    {"medal_6.bmp", 0x284040, {}, award_back},
    {"MISatoa.bmp", 0x1E3A3A, {}},
    {"MISatog.bmp", 0x2E3A1E, {}},
    {"MISanti.bmp", 0x1E2E3E, {}},
    {"MISadef.bmp", 0x3A2E1E, {}},
    {"MISstrat.bmp", 0x3A1E2E, {}},
    {"MISrecon.bmp", 0x2E2E2E, {}},
    {"topten.lbm", 0x2A1E40, {}},
    {"dev.lbm", 0x303030, {}, development_back},
    {"cyprus.lbm", 0x1E402A, {}},
};

struct menu_button_picture {
    const char* name;
    int32_t width, height;
    uint32_t colour;
};

constexpr uint32_t menu_button_in_colour = 0x6A2A20;    // Butt_IN: the menu buttons at rest
constexpr uint32_t menu_button_over_colour = 0xF0A070;  // Butt_OVR

inline constexpr menu_button_picture menu_button_pictures[] = {
    {"Butt_IN.bmp", 50, 50, menu_button_in_colour},
    {"Butt_OVR.bmp", 50, 50, menu_button_over_colour},
    {"ButL_IN.bmp", 50, 44, 0x20406A}, {"ButL_OVR.bmp", 50, 44, 0x80B0F0},
    {"ButH_IN.bmp", 50, 44, 0x206A40}, {"ButH_OVR.bmp", 50, 44, 0x80F0B0},
    {"Tick_IN.bmp", 50, 44, 0x306A20}, {"Tick_OVR.bmp", 50, 44, 0xA0F080},
    {"Exit_IN.bmp", 50, 44, 0x6A2050}, {"Exit_OVR.bmp", 50, 44, 0xF080C8},
    {"Cross_IN.bmp", 50, 44, 0x6A4020}, {"Cross_OV.bmp", 50, 44, 0xF0B880},
    {"SbutU.bmp", 20, 21, 0x505A20}, {"SbutUlit.bmp", 20, 21, 0xE0F070},
    {"SbutD.bmp", 20, 21, 0x505A20}, {"SbutDlit.bmp", 20, 21, 0xE0F070},
    {"TRataInv.bmp", 250, 38, 0x2A3460}, {"TRataInf.bmp", 250, 38, 0x2A3460},
    {"TRatgInv.bmp", 250, 38, 0x2A4A3A}, {"TRatgInf.bmp", 250, 38, 0x2A4A3A},
    {"TRhanInv.bmp", 250, 38, 0x4A3A2A}, {"TRhanInf.bmp", 250, 38, 0x4A3A2A},
    {"TRspeInv.bmp", 250, 38, 0x3A2A4A}, {"TRspeInf.bmp", 250, 38, 0x3A2A4A},
    {"QSinv.bmp", 250, 38, 0x2A4A34},
    // The quick-start weather, 0 to 8, and time of day, 0 to 3.
    {"Clear.bmp", 229, 44, 0x4080A0}, {"Light.bmp", 229, 44, 0x5088A0}, {"Patchy.bmp", 229, 44, 0x607890},
    {"Broken.bmp", 229, 44, 0x586878}, {"Rain.bmp", 229, 44, 0x405868}, {"Snow.bmp", 229, 44, 0x8890A0},
    {"Heavy.bmp", 229, 44, 0x404850}, {"Blizrd.bmp", 229, 44, 0x707888}, {"Storm.bmp", 229, 44, 0x303040},
    {"Dawn.bmp", 108, 44, 0xA07050}, {"Day.bmp", 108, 44, 0xA09040}, {"Dusk.bmp", 108, 44, 0x805060},
    {"Night.bmp", 108, 44, 0x202848},
    {"backbaca.bmp", 55, 34, 0x20406A},
    {"retemp.bmp", 133, 75, 0x404060},
    {"devback.bbm", 47, 26, 0x20406A},
    {"atoaRand.bmp", 250, 38, 0x2A4A4A}, {"atogRand.bmp", 250, 38, 0x3A4A2A},
    {"antiRand.bmp", 250, 38, 0x2A3A4A}, {"adefRand.bmp", 250, 38, 0x4A3A2A},
    {"straRand.bmp", 250, 38, 0x4A2A3A}, {"recoRand.bmp", 250, 38, 0x3A3A3A},
};

// The glyph picture of the menu fonts: glyph c in the 16 x 16 square at column 17 x (c mod 32),
// row 17 x (c div 32). Ink is value 2, its shadow one pixel down and right value 1.
constexpr const char* menu_font_file = "fonts/11x15.lbm";
constexpr uint8_t font_ink_value = 2;
constexpr uint8_t font_shadow_value = 1;

// The flight's loading picture and the six dots of its animation, drawn at (380, 49) of it.
constexpr int32_t loading_picture_width = 640, loading_picture_height = 480;
constexpr uint32_t loading_picture_colour = 0x202838;
constexpr int32_t loading_dot_width = 43, loading_dot_height = 8;
inline constexpr uint32_t loading_dot_colours[6] = {0xE04040, 0xE0A040, 0xE0E040, 0x40E040, 0x40A0E0, 0xA040E0};

// The start-up's loading picture "menuscrn/ql.bmp" and the turning globe over it:
// "menuscrn/globe/00.bmp" (the backdrop, a dark disc) to "19.bmp" (the frames, land turning),
// 24-bit, pure blue (0x0000FF) where the picture is transparent, each with its number drawn.
constexpr int32_t start_up_picture_width = 640, start_up_picture_height = 480;
constexpr uint32_t start_up_picture_colour = 0x101830;
constexpr int32_t globe_picture_width = 51, globe_picture_height = 52;
constexpr uint32_t globe_transparent = 0x0000FF;
constexpr uint32_t globe_sea_colour = 0x103060, globe_land_colour = 0x40A040;

bool write_menu_screens(const std::string& folder);

struct picture;
// Text in the built-in 5 x 9 letters, each cell scale pixels square, advancing 6 cells; its
// width in pixels.
void draw_text(picture& p, const char* text, int32_t x, int32_t y, int32_t scale, uint32_t colour);
int32_t text_width(const char* text, int32_t scale);

} // namespace datagen
