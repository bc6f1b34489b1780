// source/drone/formation.cpp
#include "source/drone/formation.h"

namespace skarn {

const formation_record* formations[formation_numbers];

} // namespace skarn
