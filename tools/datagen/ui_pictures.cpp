// tools/datagen/ui_pictures.cpp
#include "tools/datagen/ui_pictures.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/datagen/art.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/picture.h"

namespace datagen {

static uint32_t scale(uint32_t colour, int32_t percent)
{
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        int32_t c = static_cast<int32_t>((colour >> shift) & 0xFF) * percent / 100;
        out |= static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
    }
    return out;
}

static void fill(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c)
{
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                p.set(x, y, c);
}

// A face with a two-pixel bevel: raised (light top and left) for the off picture, pressed
// (dark top and left) for the on picture.
static void bevelled(picture& p, uint32_t face, bool pressed, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    uint32_t light = scale(face, 160), dark = scale(face, 50);
    uint32_t top_left = pressed ? dark : light, bottom_right = pressed ? light : dark;
    fill(p, x0, y0, x1, y1, face);
    for (int32_t k = 0; k < 2; k++) {
        fill(p, x0 + k, y0 + k, x1 - k, y0 + k, top_left);
        fill(p, x0 + k, y0 + k, x0 + k, y1 - k, top_left);
        fill(p, x0 + k, y1 - k, x1 - k, y1 - k, bottom_right);
        fill(p, x1 - k, y0 + k, x1 - k, y1 - k, bottom_right);
    }
}

static picture button_picture(const ui_picture& u)
{
    picture p(u.width, u.height);
    if (presentable_art()) {
        // A slate face tinted by the family, lit from above, the on picture warm and lit.
        uint32_t face = mix(u.hue, 0x4E5864, 0.65);
        if (ui_picture_is_on(u))
            face = mix(face, 0xF0C070, 0.45);
        for (int32_t y = 0; y < u.height; y++)
            for (int32_t x = 0; x < u.width; x++)
                p.set(x, y, scaled(face, 1.2 - 0.45 * y / u.height));
        bevel(p, 0, 0, u.width, u.height, 2, face, ui_picture_is_on(u));
        return p;
    }
    bevelled(p, ui_picture_face(u), ui_picture_is_on(u), 0, 0, u.width - 1, u.height - 1);
    return p;
}

// A triangle pointing up (or down) in the middle of a zone of the given rows.
static void arrow(picture& p, int32_t top, int32_t rows, bool up, uint32_t c)
{
    int32_t middle = p.width / 2;
    for (int32_t r = 0; r < 4; r++) {
        int32_t y = up ? top + rows / 2 - 2 + r : top + rows / 2 + 1 - r;
        fill(p, middle - r, y, middle + r - 1, y, c);
    }
}

// The number field. A collapsed digit shows the first 14 rows, an expanded one the first 13
// rows again above and below its digit: so those rows are the dark field the white digit is
// printed on. Below them, the up and down arrows of a field drawn whole.
static picture number_picture(const ui_picture& u)
{
    picture p(u.width, u.height);
    uint32_t zone = scale(u.hue, 120), field = scale(u.hue, 45);
    bevelled(p, field, true, 0, 0, u.width - 1, 13);
    bevelled(p, zone, false, 0, 14, u.width - 1, 25);
    arrow(p, 14, 12, true, 0xF0F0F0);
    bevelled(p, zone, false, 0, 26, u.width - 1, u.height - 1);
    arrow(p, 26, 12, false, 0xF0F0F0);
    return p;
}

static picture close_picture(const ui_picture& u)
{
    picture p(u.width, u.height);
    bevelled(p, scale(u.hue, 80), false, 0, 0, u.width - 1, u.height - 1);
    for (int32_t i = 4; i < u.width - 4; i++) {
        fill(p, i, i, i + 1, i, 0xFFFFFF);
        fill(p, u.width - 2 - i, i, u.width - 1 - i, i, 0xFFFFFF);
    }
    return p;
}

// Brushed metal that repeats every 64 pixels both ways: every term has a whole number of
// periods across the tile, so opposite edges meet without a seam.
static picture background_picture(const ui_picture& u)
{
    picture p(u.width, u.height);
    for (int32_t y = 0; y < u.height; y++) {
        for (int32_t x = 0; x < u.width; x++) {
            int32_t grain = ((x * 7 + y * 3) % 16) - 8 + ((x * 5 + y * 13) % 8) - 4;
            int32_t rivet = (x % 32 == 4 && y % 32 == 4) ? 40 : (x % 32 == 5 && y % 32 == 5) ? -30 : 0;
            p.set(x, y, scale(u.hue, 100 + grain + rivet));
        }
    }
    return p;
}

bool write_ui_pictures(const std::string& folder)
{
    bmp_layout layout;          // 24-bit, bottom-up
    bool ok = true;
    for (const ui_picture& u : ui_pictures) {
        std::string name = u.name;
        picture p;
        if (name.find("smllest") != std::string::npos)
            p = number_picture(u);
        else if (name.find("b_close") != std::string::npos)
            p = close_picture(u);
        else if (name.find("uiback") != std::string::npos)
            p = background_picture(u);
        else
            p = button_picture(u);
        for (char& c : name)
            if (c == '\\')
                c = '/';
        ok = save_file(folder, name, write_bmp(p, layout)) && ok;
    }
    return ok;
}

} // namespace datagen
