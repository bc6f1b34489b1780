// library/ui/picture.cpp
#include "library/ui/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/screen.h"
#include "library/graphics/screenbmp.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"

namespace skarn {

// Shows picture files through a screen owned by the object, and tiles the background texture of
// boxes and menus. The own screen doubles as the loaded mark: drawing loads the file when there is
// none, and freeing it or setting another path makes the next draw load again. The collector walks
// the object tree and drops pictures that are not displayed. The texture is separate global state,
// filled by its install routine, with a plain grey fill in its place when loading fails.
static const char* const source_path = "\\library\\ui\\picture";

// ---- Loading ----

// An IFF picture starts with its "FORM" chunk; anything else is read as a bitmap file.
static bool is_iff_file(const char* file)
{
    if (!file_exists(file) || get_file_name_size(file) < 4)
        return false;
    file_handle* f = open_file_verbose(file, 1, 2, source_path, 60);    // mode 2: from the start;
    if (!f)
        return false;
    char start[4] = {};
    int32_t got = read_file_verbose(f, start, 4, source_path, 64);
    close_file(f);
    // A file shorter than four bytes never matches, so it goes to the bitmap loader.
    return got == 4 && std::memcmp(start, "FORM", 4) == 0;
}

// The palette picture in its own colours, into the top-left corner of the screen.
static void load_iff_into_screen(screen_record* s, const char* file)
{
    // The buffer has the size of the object's screen, not of the picture, so its rows are s->width
    // apart; the lookup below must step by that and not by w.
    std::vector<uint8_t> indices(static_cast<size_t>(s->width) * s->height);
    uint8_t* buffer = indices.data();
    uint8_t palette[768] = {};
    int32_t w = 0, h = 0;
    if (!load_lbm_graphics(file, &buffer, s->width, s->height, 0, palette, &w, &h))
        return;
    // The reported picture size may exceed the screen, and the copy must stay inside both the
    // buffer and the screen.
    w = std::min(w, s->width);
    h = std::min(h, s->height);
    for (int32_t y = 0; y < h; y++) {
        uint16_t* row = s->pixels + static_cast<size_t>(y) * (s->width + s->modulo);
        for (int32_t x = 0; x < w; x++) {
            // Three palette bytes per index: index 255 reads bytes 765 to 767, the last of the
            // 768.
            const uint8_t* c = palette + indices[static_cast<size_t>(y) * s->width + x] * 3;
            row[x] = GetRGBColour(c[0], c[1], c[2]);
        }
    }
}

void load_object_picture_file(ui_object* object)
{
    if (object->own_screen)
        return;
    // The screen comes before the file, as both loaders work to its size. It also stays after a
    // failed load, so a bad file is not tried again at each draw.
    create_screen_for_object(object);
    screen_record* s = object->own_screen;
    const char* file = object->picture_file_name;
    if (!s || !file)
        return;
    if (is_iff_file(file))
        load_iff_into_screen(s, file);
    else
        load_bitmap_into_screen(s, file);
}

void set_object_picture_file(ui_object* object, const char* path)
{
    free_picture_memory(object);
    std::free(object->picture_file_name);
    object->picture_file_name = path ? strdup(path) : nullptr;
}

void free_picture_memory(ui_object* object)
{
    std::free(object->picture_data);
    std::free(object->palette_data);
    object->picture_data = nullptr;
    object->palette_data = nullptr;
    if (object->own_screen)
        destroy_screen_for_object(object);
}

// Every object of the tree is visited, the children of every sibling as well as of the first.
static void free_hidden_pictures(ui_object* first)
{
    // Recursion goes down one level per child list while siblings are looped over, so stack use
    // follows the depth of the tree.
    for (ui_object* o = first; o; o = o->next_sibling) {
        free_hidden_pictures(o->first_child);
        if (o->type == ui_type_picture && !o->displayed && o->own_screen)
            free_picture_memory(o);
    }
}

void garbage_collect_picture_memory()
{
    free_hidden_pictures(root_object);
}

// ---- Drawing ----

void draw_ui_picture(ui_object* object)
{
    if (!object->own_screen) {
        load_object_picture_file(object);
        // Loading may take long, so other threads get a turn before the drawing.
        yield();
    }
    const screen_record* s = object->own_screen;
    if (!s) {
        fill_clipped_block(object->x1, object->y1, object->x2, object->y2, 0);
        return;
    }
    if (object->picture_transparent) {
        int32_t bottom = object->picture_display_height ? object->y1 + object->picture_display_height : object->y2;
        int32_t line = std::clamp(object->picture_start_line, 0, s->height - 1);
        const uint16_t* from = s->pixels + static_cast<size_t>(line) * (s->width + s->modulo);
        set_transparent_clipped_block(object, object->x1, object->y1, object->x2, bottom, from, s->modulo);
    } else {
        draw_object_screen(s, object->x1, object->y1, object->x2, object->y2, 0);
    }
    yield();
}

void notify_picture(ui_object*, event_record*) {}

void scroll_picture_object(ui_object* picture, ui_object* scroll_bar)
{
    if (scroll_bar)
        set_object_slider(scroll_bar, picture->picture_start_line, 13);
    repaint_object(picture, 0);
}

// The colours each part palette word passes on: first colour and count.
struct palette_part {
    int32_t word, first, count;
};
// No range reaches colour 246, where the UI's own seven colours begin: 168 + 78, 64 + 182 and 112
// + 134 all end at 245. A word without an entry, such as 4, sets nothing.
static constexpr palette_part palette_parts[] = {
    {0, 0, 246}, {1, 168, 78}, {2, 0, 64}, {3, 64, 182}, {5, 0, 192}, {6, 0, 112}, {7, 112, 134},
};

void set_picture_palette(ui_object* object)
{
    if (!object->palette_data)
        return;
    for (const palette_part& p : palette_parts) {
        if (p.word == object->part_palette) {
            const uint8_t* rgb = static_cast<const uint8_t*>(object->palette_data);
            // The source advances with the first colour: word 1 starts at byte 168 * 3 = 504.
            set_palette_colours(p.first, p.count, rgb + p.first * 3);
            return;
        }
    }
}

// ---- The background texture ----

uint16_t* ui_texture_data;
int32_t ui_texture_width, ui_texture_height;

void install_ui_textures()
{
    // Lets a repeated install replace the texture without leaking the old one.
    release_ui_textures();
    char file[32];
    get_file_spec(file, "uidata\\", "uiback.bmp");
    if (!load_and_allocate_16bit_graphics(file, &ui_texture_data, &ui_texture_width, &ui_texture_height)) {
        ui_texture_data = nullptr;
        ui_texture_width = ui_texture_height = 0;
    }
}

void release_ui_textures()
{
    std::free(ui_texture_data);
    ui_texture_data = nullptr;
    ui_texture_width = ui_texture_height = 0;
}

void draw_ui_textured_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Steps of a width of 0 would never reach the far edge.
    if (!ui_texture_data || ui_texture_width < 1 || ui_texture_height < 1) {
        fill_clipped_rgb_block(x1, y1, x2, y2, GetRGBColour(160, 160, 160));
        return;
    }
    // The last tiles stop at the rectangle's edge even where the clip rectangle reaches further.
    for (int32_t y = y1; y <= y2; y += ui_texture_height) {
        int32_t bottom = std::min(y2, y + ui_texture_height - 1);
        for (int32_t x = x1; x <= x2; x += ui_texture_width) {
            int32_t right = std::min(x2, x + ui_texture_width - 1);
            // The last argument skips the unused rest of each texture row. With a 64-wide texture
            // over columns 0 to 99, the second tile covers 64 to 99, 36 pixels, and skips 28.
            set_clipped_block(x, y, right, bottom, ui_texture_data, ui_texture_width - (right - x + 1));
        }
    }
}

} // namespace skarn
