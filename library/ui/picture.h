// library/ui/picture.h
#pragma once

namespace skarn {

// Frees the loaded bitmaps of the pictures that are not displayed (run after every destroy).
void garbage_collect_picture_memory();
// Frees the tiled background texture of boxes and menus.
void release_ui_textures();

} // namespace skarn
