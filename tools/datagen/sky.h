// tools/datagen/sky.h
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// The cloud layer's definition file and its five grey cloud-noise pictures, and a star map in
// every war zone.
constexpr int32_t cloud_picture_size = 128;
constexpr int32_t cloud_picture_count = 5;
constexpr int32_t star_map_stars = 300;     // every class, all above the horizon

// The alpha thresholds clouds.dta gives cloud picture n.
constexpr int32_t cloud_threshold1(int32_t n) { return 40 + 20 * n; }
constexpr int32_t cloud_threshold2(int32_t n) { return 200 - 10 * n; }

bool write_sky(const std::string& folder);

} // namespace datagen
