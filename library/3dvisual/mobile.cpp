// library/3dvisual/mobile.cpp
#include "library/3dvisual/mobile.h"

namespace skarn {

void draw_mobile_object(object_buffer_entry*) {}

} // namespace skarn
