// tools/datagen/movement_files.cpp
#include "tools/datagen/movement_files.h"

#include "source/drone/movement_files.h"
#include "tools/datagen/bytes.h"

namespace datagen {

// Builds the text of each movement file from its sequence number alone, then saves it. The layout
// sets frame count, type and cycle length, and the text function writes a header and one line per
// frame from it. The writer runs through the sequences and takes each file name from a table by
// the same number.
movement_layout get_movement_layout(int32_t s)
{
    movement_layout l{3, 'I', movement_cycle_length};
    if (s <= 22)
        l = {12, 'L', movement_cycle_length};
    else if ((s >= 50 && s <= 52) || (s >= 78 && s <= 80))
        l = {4, 'L', movement_cycle_length};
    // These numbers fall outside both ranges above, so they keep 3 frames and type 'I' and only
    // the cycle length changes.
    if (s == 32 || s == 35 || s == 38 || s == 41 || s == 44)
        l.cycle_length = aim_cycle_length;
    return l;
}

std::string movement_file_text(int32_t sequence)
{
    const movement_layout l = get_movement_layout(sequence);
    std::string text = std::string("G") + l.type + "\n";
    text += std::to_string(l.frames) + " " + std::to_string(l.cycle_length) + " " + std::to_string(movement_stride) + "\n3\n";
    for (int32_t f = 0; f < l.frames; f++) {
        // Frame 2 starts with "20 0", then come 24 values, the two channels of joint 0 first.
        text += std::to_string(10 * f) + " 0";
        for (int32_t j = 0; j < 12; j++)
            for (int32_t c = 0; c < 2; c++)
                text += " " + std::to_string(movement_joint_value(f, j, c));
        text += "\n";
    }
    return text;
}

bool write_movement_files(const std::string& folder)
{
    bool ok = true;
    for (int32_t s = 0; s < skarn::movement_file_count; s++) {
        byte_writer w;
        w.text(movement_file_text(s));
        // The save stands before && ok, so one failure does not keep the later files from being
        // written.
        ok = save_file(folder, std::string("3ddata/") + skarn::manipulator_filenames[s] + ".ROT", w.data) && ok;
    }
    return ok;
}

} // namespace datagen
