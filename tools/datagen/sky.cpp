// tools/datagen/sky.cpp
#include "tools/datagen/sky.h"

#include <cmath>
#include <vector>

#include "tools/datagen/art.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/picture.h"
#include "tools/datagen/shape_variants.h"
#include "tools/datagen/war_zones.h"
#include "tools/datagen/world_art.h"

namespace datagen {

// Soft grey billows that tile: every wave has a whole number of periods across the picture, so
// the wrapped layer shows no seam. Picture n is denser than picture n - 1.
static picture cloud_noise(int32_t n)
{
    picture p(cloud_picture_size, cloud_picture_size);
    const double tau = 6.283185307179586 / cloud_picture_size;
    for (int32_t y = 0; y < cloud_picture_size; y++)
        for (int32_t x = 0; x < cloud_picture_size; x++) {
            double v = std::sin(tau * (2 * x + y) + n) + 0.7 * std::sin(tau * (3 * y - x) + 2 * n) +
                       0.5 * std::sin(tau * (5 * x + 4 * y)) + 0.3 * std::sin(tau * (7 * y + 9 * x) + n);
            double g = 128.0 + 40.0 * v + 12.0 * n;
            uint32_t grey = static_cast<uint32_t>(g < 0 ? 0 : g > 255 ? 255 : g);
            p.set(x, y, grey << 16 | grey << 8 | grey);
        }
    return p;
}

// Stars spread evenly over the sky above the horizon (a spiral of equal areas), the classes in
// turn; each offset byte is 32 + the direction in steps of 4,096 units.
static std::vector<uint8_t> star_map()
{
    byte_writer w;
    for (int32_t n = 0; n < star_map_stars; n++) {
        double up = 0.08 + 0.9 * (n + 0.5) / star_map_stars;
        double across = std::sqrt(1.0 - up * up);
        double turn = n * 2.399963229728653;
        int32_t k = 32 + static_cast<int32_t>(std::lround(32.0 * up));
        w.u8(static_cast<uint32_t>(n % 24));
        w.u8(static_cast<uint32_t>(32 + std::lround(31.0 * across * std::cos(turn))));
        w.u8(static_cast<uint32_t>(32 + std::lround(31.0 * across * std::sin(turn))));
        w.u8(static_cast<uint32_t>(k > 32 ? k : 33));
    }
    return w.data;
}

bool write_sky(const std::string& folder)
{
    byte_writer dta;
    bool ok = true;
    for (int32_t n = 0; n < cloud_picture_count; n++) {
        dta.text(std::to_string(cloud_threshold1(n)) + " " + std::to_string(cloud_threshold2(n)) + "\n");
        picture cloud = presentable_art() ? cloud_picture_art(n, cloud_picture_size) : cloud_noise(n);
        ok = save_file(folder, "3ddata/clouds/" + std::to_string(n) + ".bmp", write_bmp(cloud, bmp_layout{})) && ok;
    }
    ok = save_file(folder, "3ddata/clouds/clouds.dta", dta.data) && ok;
    const std::vector<uint8_t> stars = star_map();
    for (const char* zone : {fixture_war_zone, bench_war_zone, variants_folder})
        ok = save_file(folder, std::string(zone) + "/STARMAP.BIN", stars) && ok;
    return ok;
}

} // namespace datagen
