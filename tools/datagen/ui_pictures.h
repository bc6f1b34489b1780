// tools/datagen/ui_pictures.h
// The pictures of the UI toolkit under uidata\: the button families (the name ending in 1 the
// off picture, dark; the one ending in 2 the on picture, light; one hue per family), the
// number field's arrows, the close box and the background texture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace datagen {

struct ui_picture {
    const char* name;       // the game's name of the file
    int32_t width, height;
    uint32_t hue;           // 0x00RRGGBB of the family at full strength
};

constexpr uint32_t ui_back_colour = 0x5A6470;   // the mean of the background texture

inline constexpr ui_picture ui_pictures[] = {
    {"uidata\\button11.bmp", 43, 19, 0x3C8CDC},  {"uidata\\button12.bmp", 43, 19, 0x3C8CDC},
    {"uidata\\button21.bmp", 72, 19, 0x909090},
    {"uidata\\button31.bmp", 91, 19, 0x3CB45A},  {"uidata\\button32.bmp", 91, 19, 0x3CB45A},
    {"uidata\\button41.bmp", 64, 19, 0xC8503C},  {"uidata\\button42.bmp", 64, 19, 0xC8503C},
    {"uidata\\button51.bmp", 99, 19, 0xD2A028},  {"uidata\\button52.bmp", 99, 19, 0xD2A028},
    {"uidata\\button61.bmp", 71, 26, 0x8C50C8},  {"uidata\\button62.bmp", 71, 26, 0x8C50C8},
    {"uidata\\button71.bmp", 56, 26, 0x28B4B4},  {"uidata\\button72.bmp", 56, 26, 0x28B4B4},
    {"uidata\\button81.bmp", 87, 19, 0xDC6EA0},  {"uidata\\button82.bmp", 87, 19, 0xDC6EA0},
    {"uidata\\button91.bmp", 64, 19, 0x7890B4},  {"uidata\\button92.bmp", 64, 19, 0x7890B4},
    {"uidata\\butto101.bmp", 64, 19, 0xA0C83C},  {"uidata\\butto102.bmp", 64, 19, 0xA0C83C},
    {"uidata\\butto111.bmp", 64, 19, 0xE68232},  {"uidata\\butto112.bmp", 64, 19, 0xE68232},
    {"uidata\\butto121.bmp", 64, 19, 0x5064DC},  {"uidata\\butto122.bmp", 64, 19, 0x5064DC},
    {"uidata\\butto131.bmp", 64, 19, 0xB48C64},  {"uidata\\butto132.bmp", 64, 19, 0xB48C64},
    {"uidata\\butto141.bmp", 64, 19, 0x64C8A0},  {"uidata\\butto142.bmp", 64, 19, 0x64C8A0},
    {"uidata\\b_info1.bmp", 39, 19, 0x46A0F0},   {"uidata\\b_info2.bmp", 39, 19, 0x46A0F0},
    {"uidata\\b_small1.bmp", 19, 19, 0xF0D250},  {"uidata\\b_small2.bmp", 19, 19, 0xF0D250},
    {"uidata\\smllest1.bmp", 12, 38, 0x6478A0},
    {"uidata\\b_close.bmp", 16, 16, 0xC83228},
    {"uidata\\uiback.bmp", 64, 64, ui_back_colour},
};

constexpr bool ui_picture_is_on(const ui_picture& p)
{
    const char* n = p.name;
    size_t length = 0;
    while (n[length])
        length++;
    return length > 5 && n[length - 5] == '2';
}

// The colour of the middle of a button picture: the off picture's (name ending in 1) is the
// hue darkened, the on picture's (ending in 2) the hue lightened.
constexpr uint32_t ui_picture_face(const ui_picture& p)
{
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        uint32_t c = (p.hue >> shift) & 0xFF;
        c = ui_picture_is_on(p) ? c + (255 - c) * 45 / 100 : c * 45 / 100;
        out |= c << shift;
    }
    return out;
}

bool write_ui_pictures(const std::string& folder);

} // namespace datagen
