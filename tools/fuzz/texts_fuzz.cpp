// tools/fuzz/texts_fuzz.cpp
// The menus' text and picture files and the time-of-day colour tables, of any content: a text
// section is found and broken into lines, a table is read whole or left as it was, a picture
// fills its object's screen or leaves it blank. The first byte picks the file, the rest is its
// content: 0 an indexed text file, 1 a JASC colour table, 2 a BMP picture, 3 an IFF picture.
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/graphics/convtab.h"
#include "library/ltrunks/metfx.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/utext.h"
#include "library/ui/uoaccess.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

static void texts(ui_object* text, const std::string& path)
{
    // The first section, one the generated texts have, and one no file is likely to hold.
    for (const char* index : {"#", "#2", "#not there"}) {
        set_text_from_file_with_index(text, path.c_str(), index);
        for (int32_t line = 0; get_object_text_for_line(text, line); line++)
            ;
        set_object_text_start_character(text, 40);
    }
    set_text_from_file(text, path.c_str());
    for (int32_t line = 0; get_object_text_for_line(text, line); line++)
        ;
    set_object_text(text, nullptr);
}

static void read_colour_table(const std::string& path)
{
    static uint8_t before[sizeof jasc_colour_table];
    std::memcpy(before, jasc_colour_table, sizeof before);
    if (!load_jasc_colour_table(path.c_str()) && std::memcmp(before, jasc_colour_table, sizeof before) != 0)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ui_object* root = nullptr;
    static ui_object* text = nullptr;
    if (!root) {
        fuzz_data_folder();
        fuzz_set_up_display();
        create_conv_table();
        root = create_object(ui_type_area, nullptr, "Root", {tag_position, 0, 0, 639, 479, 0});
        // Wrapped at 120 pixels: long lines break.
        text = create_object(ui_type_text, root, "Text", {tag_position, 10, 10, 130, 400, tag_justify, 1, 0});
    }
    if (!size)
        return 0;
    const std::string& root_folder = fuzz_data_folder();
    switch (data[0] % 4) {
    case 0:
        fuzz_write_file(root_folder + "TEXTS.TXT", data + 1, size - 1);
        texts(text, "texts.txt");
        break;
    case 1:
        fuzz_write_file(root_folder + "COLSKY.PAL", data + 1, size - 1);
        read_colour_table("colsky.pal");
        break;
    default: {
        const char* name = data[0] % 4 == 2 ? "PICTURE.BMP" : "PICTURE.LBM";
        fuzz_write_file(root_folder + name, data + 1, size - 1);
        ui_object* picture =
            create_object(ui_type_picture, root, "Picture", {tag_position, 10, 10, 73, 41, tag_picture_file, name, 0});
        load_object_picture_file(picture);
        free_picture_memory(picture);
        destroy_object(picture);
        break;
    }
    }
    return 0;
}
