// source/menus/debugkeys.cpp
#include "source/menus/debugkeys.h"

#include "library/system/keyboard.h"
#include "library/ui/repaint.h"

namespace skarn {

constexpr int32_t backspace_key = 14;

void register_debug_keys()
{
    register_key(KEY_ALT | backspace_key, do_screen_shot);
}

} // namespace skarn
