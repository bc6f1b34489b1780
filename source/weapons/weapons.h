// source/weapons/weapons.h
#pragma once
#include <cstdint>

namespace skarn {

extern int32_t smoke_density;       // 1 minimum, 2 medium, 3 maximum
extern int32_t smoke_lifetime;      // 400 or 600
extern int32_t auto_master_arm;
// The flight's cheat switches of training and quick start.
extern int32_t infinite_weapons;
extern int32_t invulnerable;

} // namespace skarn
