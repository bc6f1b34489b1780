// tests/support/widget_gallery.h
// One 800 x 600 screen holding every object type of the menu toolkit: a button of each picture
// family, a radio group, a two-digit number field, both scroll bars, a wrapped text and a list,
// a box with its close and resize boxes before a second box, a picture, a graphic, an area, a
// block, a translucent sprite and two UI sprites. The pictures and texts come from the
// generated data folder, which must be registered as the read-only path first.
#pragma once
#include <cstdint>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprite.h"
#include "library/ui/object.h"
#include "library/ui/picture.h"
#include "library/ui/setattr.h"

namespace test_support {

struct widget_gallery {
    skarn::ui_object* root;
    skarn::ui_object* screen;           // a fixed box of the background texture
    std::vector<skarn::ui_object*> buttons, push_buttons, radios;
    skarn::ui_object* plain_button;     // no picture: bevelled grey
    skarn::ui_object* arrows_push;      // no picture, the up and down glyph
    skarn::ui_object* tens;             // the two digits of `number`
    skarn::ui_object* units;
    skarn::ui_object* vertical;         // 0 to 99, size 10, 104 high
    skarn::ui_object* horizontal;
    skarn::ui_object* wrapped;          // a paragraph of the indexed text file
    skarn::ui_object* list;             // one entry a line, the second selected
    skarn::ui_object* window;           // the box with close and resize boxes
    skarn::ui_object* close_box;
    skarn::ui_object* resize_box;
    skarn::ui_object* panel;            // the box behind it
    skarn::ui_object* picture;
    skarn::ui_object* graphic;
    skarn::ui_object* area;
    skarn::ui_object* block;
    skarn::ui_object* sprite;           // drawn translucently
};

inline int32_t gallery_number = 47;

// A 12 x 12 diamond in a colour, transparent (0x001F) round it.
inline skarn::sprite_record* make_gallery_sprite(uint16_t colour)
{
    static std::vector<std::vector<uint16_t>> pixels;    // live as long as the sprites
    pixels.emplace_back(12 * 12, uint16_t{0x001F});
    std::vector<uint16_t>& p = pixels.back();
    for (int32_t y = 0; y < 12; y++)
        for (int32_t x = 0; x < 12; x++)
            if ((x < 6 ? 5 - x : x - 6) + (y < 6 ? 5 - y : y - 6) <= 5)
                p[y * 12 + x] = colour;
    return new skarn::sprite_record{12, 12, 0, 0, p.data()};
}

// Child of `parent` at (x, y) relative to it, w x h as the accessors count them.
inline skarn::ui_object* gallery_object(int32_t type, skarn::ui_object* parent, const char* name, int32_t x,
                                        int32_t y, int32_t w, int32_t h, skarn::notify_function log,
                                        std::initializer_list<skarn::ui_value> more = {})
{
    using namespace skarn;
    ui_object* o = create_object(type, parent, name, {tag_position, x, y, x + w, y + h, tag_notify, log, 0});
    set_attr(o, more);
    return o;
}

// Every object gets `log` as its notify function. The number field shows gallery_number.
inline widget_gallery build_widget_gallery(skarn::notify_function log)
{
    using namespace skarn;
    widget_gallery g{};
    g.root = create_object(ui_type_area, nullptr, "Root", {tag_position, 0, 0, 799, 599, tag_clear, 1, 0});
    g.screen = create_object(ui_type_box, g.root, "Gallery",
                             {tag_position, 0, 0, 799, 599, tag_moveable, 0, tag_notify, log, 0});
    const int32_t white = GetRGBColour(255, 255, 255);
    gallery_object(ui_type_text, g.screen, "Title", 20, 8, 300, 12, log,
                   {tag_font, &rgb_5x9, tag_text, "Widget gallery", tag_text_colour, white, tag_shadowed, 1, 0});

    // Buttons, push buttons and radio buttons of every family they take, each at its
    // picture's size less one.
    struct family {
        const char* file;
        int32_t w, h;
    };
    const family button_families[] = {
        {"uidata\\button11.bmp", 42, 18}, {"uidata\\button31.bmp", 90, 18}, {"uidata\\b_small1.bmp", 18, 18},
        {"uidata\\b_info1.bmp", 38, 18},  {"uidata\\button41.bmp", 63, 18}, {"uidata\\button51.bmp", 98, 18},
        {"uidata\\butto101.bmp", 63, 18}, {"uidata\\butto121.bmp", 63, 18}, {"uidata\\butto131.bmp", 63, 18},
    };
    const family push_families[] = {
        {"uidata\\button11.bmp", 42, 18}, {"uidata\\button31.bmp", 90, 18}, {"uidata\\b_small1.bmp", 18, 18},
        {"uidata\\b_info1.bmp", 38, 18},  {"uidata\\button51.bmp", 98, 18}, {"uidata\\button61.bmp", 70, 25},
        {"uidata\\button71.bmp", 55, 25}, {"uidata\\button81.bmp", 86, 18}, {"uidata\\butto101.bmp", 63, 18},
        {"uidata\\butto111.bmp", 63, 18}, {"uidata\\butto121.bmp", 63, 18}, {"uidata\\butto141.bmp", 63, 18},
    };
    const family radio_families[] = {
        {"uidata\\button11.bmp", 42, 18}, {"uidata\\button31.bmp", 90, 18}, {"uidata\\button41.bmp", 63, 18},
        {"uidata\\button61.bmp", 70, 25}, {"uidata\\button71.bmp", 55, 25}, {"uidata\\button91.bmp", 63, 18},
    };
    int32_t x = 20;
    for (const family& f : button_families) {
        g.buttons.push_back(gallery_object(ui_type_button, g.screen, "Button", x, 34, f.w, f.h, log,
                                           {tag_picture_file, f.file, tag_font, &rgb_5x9, tag_text, "On", 0}));
        x += f.w + 8;
    }
    g.plain_button = gallery_object(ui_type_button, g.screen, "Plain", x, 34, 50, 18, log,
                                    {tag_font, &rgb_5x9, tag_text, "Plain", 0});
    x = 20;
    for (const family& f : push_families) {
        if (x + f.w > 780)
            break;
        g.push_buttons.push_back(gallery_object(ui_type_push_button, g.screen, "Push", x, 66, f.w, f.h, log,
                                                {tag_picture_file, f.file, tag_font, &rgb_5x9, tag_text, "Go", 0}));
        x += f.w + 6;
    }
    g.arrows_push = gallery_object(ui_type_push_button, g.screen, "Arrows", 20, 104, 60, 18, log,
                                   {tag_font, &rgb_5x9, tag_text, "Up", tag_up_down, 1, 0});
    ui_object* radio_group = create_object(ui_type_area, g.screen, "Radios",
                                           {tag_position, 100, 100, 780, 130, tag_clear, 1, tag_interaction, 0, 0});
    x = 0;
    for (const family& f : radio_families) {
        g.radios.push_back(gallery_object(ui_type_radio_button, radio_group, "Radio", x, 2, f.w, f.h, log,
                                          {tag_picture_file, f.file, tag_font, &rgb_5x9, tag_text, "R", 0}));
        x += f.w + 8;
    }
    g.radios.push_back(gallery_object(ui_type_radio_button, radio_group, "Radio", x, 2, 40, 18, log,
                                      {tag_font, &rgb_5x9, tag_text, "Bare", 0}));
    // A button among the radios, which a radio click leaves alone.
    gallery_object(ui_type_button, radio_group, "GroupButton", x + 50, 2, 50, 18, log,
                   {tag_font, &rgb_5x9, tag_text, "Own", tag_on, 1, 0});

    // The two-digit field, its scroll bars and texts.
    g.tens = gallery_object(ui_type_number, g.screen, "Tens", 40, 200, 11, 13, log,
                            {tag_units, 10, tag_max_value, 99, tag_value, &gallery_number, tag_min_value, 0, 0});
    g.units = gallery_object(ui_type_number, g.screen, "Units", 52, 200, 11, 13, log,
                             {tag_units, 1, tag_max_value, 99, tag_value, &gallery_number, tag_min_value, 0, 0});
    g.vertical = gallery_object(ui_type_vertical_scroll_bar, g.screen, "Vertical", 100, 160, 15, 104, log,
                                {tag_range, 0, 99, tag_slider, 0, 10, 0});
    g.horizontal = gallery_object(ui_type_horizontal_scroll_bar, g.screen, "Horizontal", 130, 160, 104, 15, log,
                                  {tag_range, 0, 99, tag_slider, 0, 10, 0});
    g.wrapped = gallery_object(ui_type_text, g.screen, "Wrapped", 260, 150, 220, 90, log,
                               {tag_font, &rgb_5x9, tag_justify, 1, tag_text_from_file_with_index,
                                "uidata\\uitexts.txt", "#1", 0});
    g.list = gallery_object(ui_type_text, g.screen, "List", 500, 150, 120, 50, log,
                            {tag_font, &rgb_5x9, tag_move_right, 1, tag_selectable, 1, tag_selected_line, 1,
                             tag_text_from_file_with_index, "uidata\\uitexts.txt", "#2", 0});

    // Two boxes; the front one can be dragged, resized, closed and sent back.
    g.panel = gallery_object(ui_type_box, g.screen, "Panel", 560, 330, 200, 180, log,
                             {tag_default_menu, 1, 0});
    gallery_object(ui_type_text, g.panel, "PanelText", 20, 150, 150, 12, log,
                   {tag_font, &rgb_5x9, tag_text, "The panel behind", 0});
    g.window = gallery_object(ui_type_box, g.screen, "Window", 420, 300, 200, 160, log,
                              {tag_default_menu, 1, tag_translucent_move, tag_close_box, tag_resize_box, 0});
    for (ui_object* c = g.window->first_child; c; c = c->next_sibling) {
        if (c->type == ui_type_close_box)
            g.close_box = c;
        if (c->type == ui_type_resize_box)
            g.resize_box = c;
    }
    gallery_object(ui_type_text, g.window, "WindowText", 24, 4, 170, 60, log,
                   {tag_font, &rgb_5x9, tag_justify, 1, tag_text, "A box: drag it, resize it at the corner, "
                                                                  "close it at the top left.", 0});
    gallery_object(ui_type_push_button, g.window, "WindowPush", 20, 120, 70, 25, log,
                   {tag_picture_file, "uidata\\button61.bmp", tag_font, &rgb_5x9, tag_text, "Inside", 0});

    // The simple types.
    g.picture = gallery_object(ui_type_picture, g.screen, "Picture", 20, 300, 98, 18, log,
                               {tag_picture_file, "uidata\\button52.bmp", 0});
    screen_record* drawn = create_screen(61, 41);
    for (int32_t y = 0; y < 41; y++)
        for (int32_t c = 0; c < 61; c++)
            drawn->pixels[y * (61 + drawn->modulo) + c] = GetRGBColour(c * 4, y * 6, 160);
    g.graphic = gallery_object(ui_type_graphic, g.screen, "Graphic", 20, 340, 60, 40, log, {tag_screen, drawn, 0});
    g.area = gallery_object(ui_type_area, g.screen, "Area", 100, 340, 60, 40, log);
    g.block = gallery_object(ui_type_block, g.screen, "Block", 180, 340, 60, 40, log);
    static skarn::sprite_record* diamond = make_gallery_sprite(GetRGBColour(255, 220, 40));
    g.sprite = gallery_object(ui_type_sprite, g.screen, "Sprite", 260, 350, 11, 11, log,
                              {tag_sprite, diamond, tag_trans_sprite, 0});
    static skarn::sprite_record* red = make_gallery_sprite(GetRGBColour(230, 40, 40));
    static skarn::sprite_record* green = make_gallery_sprite(GetRGBColour(40, 230, 80));
    LogUISprites(red, 100, 400);
    LogUISprites(green, 120, 400);
    UISpriteDrawMe(0, 1);
    UISpriteDrawMe(1, 1);
    return g;
}

} // namespace test_support
