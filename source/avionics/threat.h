// source/avionics/threat.h
#pragma once
#include <cstdint>

namespace skarn {

// The threat-warning panel's lamps, one bit each: 1 ECM, 2 surface radar lit, 3 infrared
// missile, 4 radar-guided missile, 5 airborne radar lit.
// Least form until the threat warning is built: the lamps are only kept.
enum : uint8_t {
    threat_lamp_ecm = 1 << 1,
};
extern uint8_t thrt_warn_lights;

} // namespace skarn
