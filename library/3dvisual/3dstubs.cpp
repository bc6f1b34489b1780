// library/3dvisual/3dstubs.cpp
#include "library/3dvisual/3dstubs.h"

namespace skarn {

void initialise_craters() {}

void update_craters() {}

void scan_craters() {}

void initialise_fragments() {}

void deinitialise_fragments() {}

void update_fragments() {}

void scan_fragments() {}

void scan_wrecks() {}

void initialise_smoke() {}

void deinitialise_smoke() {}

void update_smoke() {}

void scan_smoke() {}

void scan_flames() {}

void initialise_explosions() {}

void deinitialise_explosions() {}

void update_explosions() {}

void scan_explosions() {}

void draw_crater(object_buffer_entry*) {}

void draw_explosion(object_buffer_entry*) {}

void draw_smoke(object_buffer_entry*) {}

void draw_wreck_object(object_buffer_entry*) {}

} // namespace skarn
