// tools/datagen/colour_tables.h
// The thirteen time-of-day colour tables of each war zone, alike in each of the weathers'
// light-table sets 0 to 2, and the zone's met file.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace datagen {

constexpr int32_t colour_table_count = 13;
constexpr int32_t light_table_sets = 3;

// In the order the game loads them.
inline constexpr const char* colour_table_names[colour_table_count] = {
    "COLOBDIR.PAL", "COLOBAMB.PAL", "COLOBDI2.PAL", "COLOBAM2.PAL", "COLTRDIR.PAL", "COLTRAMB.PAL", "COLFEDIR.PAL",
    "COLSKY.PAL",   "COLHOR.PAL",   "COLCLDTP.PAL", "COLCLDBT.PAL", "COLCLDHR.PAL", "COLCLTHR.PAL",
};

// Blue-black night, dusk and day of each table, levels 0 to 255.
struct time_of_day_colours {
    double night[3], dusk[3], day[3];
};
inline constexpr time_of_day_colours colour_table_times[colour_table_count] = {
    {{20, 20, 40}, {200, 120, 70}, {255, 245, 230}},    // direct light on objects
    {{10, 10, 30}, {90, 70, 80}, {120, 120, 130}},      // ambient light on objects
    {{30, 30, 50}, {230, 150, 90}, {255, 255, 245}},    // the same above the clouds
    {{15, 15, 35}, {110, 90, 100}, {140, 140, 150}},
    {{20, 20, 40}, {190, 120, 70}, {240, 235, 220}},    // direct light on terrain
    {{10, 10, 25}, {80, 60, 70}, {110, 110, 115}},      // ambient light on terrain
    {{20, 20, 40}, {200, 130, 80}, {250, 245, 230}},    // features
    {{5, 5, 25}, {60, 60, 130}, {80, 140, 230}},        // sky overhead
    {{15, 15, 40}, {230, 140, 90}, {190, 210, 235}},    // horizon, and the fog
    {{30, 30, 50}, {240, 200, 170}, {255, 255, 255}},   // cloud top
    {{15, 15, 30}, {130, 100, 100}, {200, 200, 210}},   // cloud underside
    {{20, 20, 40}, {220, 150, 110}, {220, 225, 235}},   // clouds at the horizon
    {{25, 25, 45}, {235, 180, 140}, {240, 240, 245}},   // cloud tops at the horizon
};

// Row r of a table's colours as 0xRRGGBB: row 0 night, through dusk at row 11.5, to full day
// at row 23; row 24 repeats row 23. Eased, the night holds longer and the day comes sooner.
inline uint32_t time_of_day_colour(const time_of_day_colours& c, int32_t row, bool eased = false)
{
    double s = (row > 23 ? 23 : row) / 23.0;
    const double* from = s < 0.5 ? c.night : c.dusk;
    const double* to = s < 0.5 ? c.dusk : c.day;
    double f = s < 0.5 ? s * 2.0 : (s - 0.5) * 2.0;
    if (eased)
        f = s < 0.5 ? f * f : std::sqrt(f);
    uint32_t out = 0;
    for (int i = 0; i < 3; i++)
        out = out << 8 | static_cast<uint32_t>(from[i] + (to[i] - from[i]) * f + 0.5);
    return out;
}

// Row r of table t; every row after 24 is black.
inline uint32_t colour_table_colour(int32_t table, int32_t row)
{
    if (table < 0 || table >= colour_table_count || row < 0 || row > 24)
        return 0;
    return time_of_day_colour(colour_table_times[table], row);
}

bool write_colour_tables(const std::string& folder);

} // namespace datagen
