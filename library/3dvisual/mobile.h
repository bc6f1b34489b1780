// library/3dvisual/mobile.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dobjbuf.h"

namespace skarn {

// The object buffer's draw routine of a mobile object (type 2): its instance is drawn at the
// entry's range.
void draw_mobile_object(object_buffer_entry* entry);

} // namespace skarn
