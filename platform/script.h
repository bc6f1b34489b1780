// platform/script.h
#pragma once
#include <string>

// An input script for a headless run: a file of steps, one a line, played on a thread of its
// own as if a person sat at the keyboard and mouse. Blank lines and lines starting with # are
// skipped. The steps:
//   wait TEXT       until a trace line holding TEXT has been written since the previous step ended
//   click X Y       the pointer to the top-left corner of its area, then X, Y on; left button
//   key NAME        press and release; down NAME, up NAME: press, release. NAME is a key name
//                   (any case), after any of ctrl+, shift+, alt+
//   frames N        N more flips (1 to 100000) since the previous step ended
//   png FILE        the newest flipped frame into the user folder as FILE (a plain name)
// Events go in 50 ms apart. A wait or frames not met within 60 s, or a picture that cannot be
// written, ends the program with code 3.

namespace platform {

// Reads and checks the whole script. False with "script FILE:N: TEXT" in error when the file
// cannot be read or a line is wrong (N 0 for the file itself); nothing of it is kept then.
bool load_script(const char* path, std::string& error);

// Starts the thread that plays the loaded script; it listens to every trace line from now on.
// After the last step the program runs on; the thread ends with the process.
void start_script();

} // namespace platform
