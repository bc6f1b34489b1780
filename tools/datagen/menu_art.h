// tools/datagen/menu_art.h
// The presentable form of the front end's pictures: a look for each family of screens, the
// bevelled buttons with their icons, the word plates, the loading and start-up pictures and
// the turning globe. Sizes, places and names are those of menu_screens.h.
#pragma once
#include <cstdint>

#include "tools/datagen/menu_screens.h"
#include "tools/datagen/picture.h"

namespace datagen {

// The screen's backdrop with its captions and painted buttons.
picture menu_screen_art(const menu_screen_picture& s);
picture menu_button_art(const menu_button_picture& b);
picture loading_picture_art();
picture loading_dot_art(int32_t dot);
picture start_up_picture_art();
picture globe_picture_art(int32_t frame);

// The colour menu pictures keep for see-through: pure blue.
constexpr uint32_t menu_picture_key = 0x0000FF;

} // namespace datagen
