// launcher/dvd_launcher_dlg.h
// The launcher's one dialog: the title picture and three flag buttons, each of which starts the
// installer of its language and closes the launcher.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace launcher {

// ---- Layout -------------------------------------------------------------------------------
// The dialog is laid out in dialog units of its 8-point "MS Sans Serif": a horizontal unit is
// 1.5 pixels and a vertical one 1.625, rounded to the nearest pixel.
struct dialog_rect {
    int32_t x, y, width, height;
};
dialog_rect dialog_units_to_pixels(dialog_rect units);

constexpr dialog_rect dialog_units = {0, 0, 215, 166};
constexpr int32_t title_width = 305;    // a picture control takes its bitmap's size
constexpr int32_t title_height = 180;

// The flag buttons in their tab order.
enum flag_button { button_english, button_french, button_german, button_count };

struct flag_button_entry {
    const char* text;
    dialog_rect units;
    const char* installer;      // under the installer root
};
extern const flag_button_entry flag_buttons[button_count];

dialog_rect dialog_client_rect();       // before any failure line is shown
dialog_rect title_rect();               // the picture inside its sunken edge
dialog_rect button_rect(int button);

// ---- Starting an installer ------------------------------------------------------------------
// root/installer of the button.
std::string installer_path(const std::string& root, int button);

// Starts the button's installer without a shell and without waiting for it: its path is argv[0]
// and the root its working directory. Returns 0 and the child's id, or the system's error number.
int start_installer(const std::string& root, int button, pid_t* child);

// "Cannot start French/Setup.exe: No such file or directory".
std::string start_failure_text(int button, int error);

// ---- Text -----------------------------------------------------------------------------------
// The dialog's own small font: 5 x 8 glyphs of printable ASCII in cells of 6 x 10 pixels.
constexpr int32_t glyph_advance = 6;
constexpr int32_t line_height = 10;

// Breaks a text at spaces into lines of at most width pixels; a word wider than a line is cut.
std::vector<std::string> wrap_text(const std::string& text, int32_t width);

// ---- Running ---------------------------------------------------------------------------------
// Loads a bitmap of the program's resources; nullptr with SDL's error when it cannot.
SDL_Surface* load_resource_bitmap(int id);

// Shows the dialog until a button has started its installer (0), or until it is closed: 0, or
// 1 when a start failed before. SDL's video must be up.
int do_modal(const std::string& root);

} // namespace launcher
