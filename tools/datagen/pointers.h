// tools/datagen/pointers.h
#pragma once
#include <string>

namespace datagen {

// The nine mouse pointer bitmaps under menuscrn\: 16-bit pictures on white, which the pointer
// code leaves out when it draws them.
bool write_pointer_bitmaps(const std::string& folder);

} // namespace datagen
