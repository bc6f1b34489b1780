// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

namespace skarn {

int32_t smoke_density = 3;
int32_t smoke_lifetime = 600;
int32_t auto_master_arm;
int32_t infinite_weapons;
int32_t invulnerable;

} // namespace skarn
