// tools/datagen/ui_texts.h
// The indexed text file of the menu toolkit: sections headed "#n", lines ended by CR LF.
#pragma once
#include <string>

namespace datagen {

inline constexpr const char* ui_texts_file = "uidata/uitexts.txt";

bool write_ui_texts(const std::string& folder);

} // namespace datagen
