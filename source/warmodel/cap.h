// source/warmodel/cap.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// Combat air patrols. Until the patrols are fed by radar a patrol aircraft takes only what it
// finds itself.
void initialise_CAP_system();
void cap_drone_aquire_target(drone_record* drone);

} // namespace skarn
