// library/ui/picture.cpp
#include "library/ui/picture.h"

namespace skarn {

// No picture loads its bitmap, nor the background its texture, yet.
void garbage_collect_picture_memory() {}
void release_ui_textures() {}

} // namespace skarn
