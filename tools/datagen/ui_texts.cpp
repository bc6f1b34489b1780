// tools/datagen/ui_texts.cpp
#include "tools/datagen/ui_texts.h"

#include "tools/datagen/bytes.h"

namespace datagen {

// Section #1 is one long paragraph for word wrap; #2 a list of one entry a line; #20 sits after
// #2 so that a prefix lookup of "#2" finds #2 first.
static const char* const sections[][2] = {
    {"#1", "Every widget of the menu toolkit on one screen: buttons of each picture family, a radio "
           "group, a two-digit field, both scroll bars, this wrapped text, a box with its close and "
           "resize boxes, a picture and sprites."},
    {"#2", "Barents Sea\nIndian Ocean\nAlbania\nHome training zone"},
    {"#20", "Section twenty"},
};

bool write_ui_texts(const std::string& folder)
{
    byte_writer w;
    for (const auto& s : sections) {
        w.text(std::string(s[0]) + "\r\n");
        for (const char* c = s[1]; *c; c++)
            w.text(*c == '\n' ? std::string("\r\n") : std::string(1, *c));
        w.text("\r\n");
    }
    return save_file(folder, ui_texts_file, w.data);
}

} // namespace datagen
