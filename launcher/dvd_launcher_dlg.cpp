// launcher/dvd_launcher_dlg.cpp
#include "launcher/dvd_launcher_dlg.h"

#include <SDL.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "launcher/resources.h"

// Shows a small window with one flag button per language and starts the matching installer from
// the root folder. The run in do_modal loads the pictures, opens the window, then draws everything
// and waits for one event in turn until handle_event gives a status of 0 or more. Drawing and hit
// testing take their rectangles from the same table of dialog units, so what is seen is what can
// be clicked. Input, drawing and starting share static state (focus, held button, failure lines),
// which do_modal sets up anew for each run. A failed start keeps the dialog open with the reason
// under the buttons, and from then on closing it gives status 1.
extern char** environ;

namespace launcher {

// Indexed by button number, in the same order as flag_resources and as the order Tab walks. Each
// rectangle is in dialog units and each path is relative to the installers' root. text_top relies
// on all the rows having the same y and height.
const flag_button_entry flag_buttons[button_count] = {
    {"GB", {15, 125, 50, 35}, "English/Setup.exe"},
    {"Fr", {81, 125, 50, 35}, "French/Setup.exe"},
    {"De", {147, 125, 50, 35}, "German/Setup.exe"},
};
// The picture of each row of flag_buttons; reordering one table without the other puts a flag over
// the wrong installer.
static const int flag_resources[button_count] = {resource_english_flag, resource_french_flag, resource_german_flag};

constexpr dialog_rect title_units = {5, 5, 0, 0};   // the picture's own size, not units
constexpr int32_t text_margin = 8;                  // left and right of the failure line
constexpr int32_t text_gap = 8;                     // between the buttons' bottom edge and the line

// ---- Layout ---------------------------------------------------------------------------------

// units * numerator / denominator to the nearest pixel, halves up; units are never negative.
static int32_t scale_units(int32_t units, int32_t numerator, int32_t denominator)
{
    // Doubling both sides adds half a pixel without leaving integers: 15 units at 3/2 give (90 +
    // 2) / 4 = 23, where the exact value is 22.5. The division truncates towards zero, so a
    // negative input would round differently.
    return (2 * units * numerator + denominator) / (2 * denominator);
}

// Widths are scaled by 3/2 and heights by 13/8, each field rounded by itself. The English button
// {15, 125, 50, 35} becomes {23, 203, 75, 57} in pixels.
dialog_rect dialog_units_to_pixels(dialog_rect units)
{
    return {scale_units(units.x, 3, 2), scale_units(units.y, 13, 8), scale_units(units.width, 3, 2),
            scale_units(units.height, 13, 8)};
}

// The size of the window without a failure text; press_button keeps this width and replaces only
// the height.
dialog_rect dialog_client_rect()
{
    return dialog_units_to_pixels(dialog_units);
}

// Only the corner is scaled, 5 units giving 8 pixels both across and down; the size stays that of
// the picture, so that it is blitted unstretched.
dialog_rect title_rect()
{
    dialog_rect r = dialog_units_to_pixels(title_units);
    return {r.x, r.y, title_width, title_height};
}

// Worked out afresh on each call and used for drawing as well as hit testing. The button must be a
// valid index into flag_buttons; nothing checks it here.
dialog_rect button_rect(int button)
{
    return dialog_units_to_pixels(flag_buttons[button].units);
}

// The button under a point of the window, or -1 for none. The right and bottom edges are
// exclusive: the English button takes x from 23 to 97 and y from 203 to 259.
static int button_at(int32_t x, int32_t y)
{
    for (int i = 0; i < button_count; i++) {
        dialog_rect r = button_rect(i);
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
            return i;
    }
    return -1;
}

// ---- Starting an installer ------------------------------------------------------------------

std::string installer_path(const std::string& root, int button)
{
    std::string path = root;
    // One slash is put in only where the root lacks it, and an empty root leaves the path relative
    // rather than turning it into one from the filesystem's root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + flag_buttons[button].installer;
}

// The child changes to the root before it starts the installer, so the path must not depend on
// the launcher's own working directory.
static std::string absolute_folder(const std::string& root)
{
    if (!root.empty() && root[0] == '/')
        return root;
    char here[PATH_MAX];
    // Without a current directory there is nothing to put in front, so the relative root goes on
    // unchanged and the start may then fail with an error the user sees.
    if (!getcwd(here, sizeof here))
        return root;
    return root.empty() ? std::string(here) : std::string(here) + "/" + root;
}

// Returns 0 or an error number, and fills in the child's process id on success. Success means only
// that the program was started: nothing here waits for it or learns how it ends.
int start_installer(const std::string& root, int button, pid_t* child)
{
    std::string folder = absolute_folder(root);
    std::string path = installer_path(folder, button);
    posix_spawn_file_actions_t actions;
    // The posix_spawn calls return their error number instead of setting errno, so the result must
    // be kept and passed on. When this first call fails there is nothing to destroy yet.
    int error = posix_spawn_file_actions_init(&actions);
    if (error)
        return error;
    // The directory change takes place in the child only, so the installer runs from the root
    // folder while the launcher stays in its own.
    error = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (!error) {
        // The argument list needs writable characters, hence path.data(); the installer gets its
        // own full path as its only argument and inherits the launcher's environment.
        char* argv[] = {path.data(), nullptr};
        error = posix_spawn(child, path.c_str(), &actions, nullptr, argv, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The error is a number as returned by start_installer. For a missing file the text reads like
// "Cannot start English/Setup.exe: No such file or directory".
std::string start_failure_text(int button, int error)
{
    return std::string("Cannot start ") + flag_buttons[button].installer + ": " + std::strerror(error);
}

// ---- Text -----------------------------------------------------------------------------------

// Eight rows a glyph, the top row first, bit 4 the leftmost pixel; row 7 holds descenders.
static const uint8_t glyphs[95][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // ' '
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04, 0x00}, // '!'
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, // '"'
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A, 0x00}, // '#'
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04, 0x00}, // '$'
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0x00}, // '%'
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D, 0x00}, // '&'
    {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00}, // '''
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02, 0x00}, // '('
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08, 0x00}, // ')'
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00, 0x00}, // '*'
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00, 0x00}, // '+'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, // ','
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00}, // '-'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00}, // '.'
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x00}, // '/'
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E, 0x00}, // '0'
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}, // '1'
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F, 0x00}, // '2'
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E, 0x00}, // '3'
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02, 0x00}, // '4'
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E, 0x00}, // '5'
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E, 0x00}, // '6'
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00}, // '7'
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E, 0x00}, // '8'
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C, 0x00}, // '9'
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00, 0x00}, // ':'
    {0x00, 0x0C, 0x0C, 0x00, 0x00, 0x0C, 0x04, 0x08}, // ';'
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02, 0x00}, // '<'
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00, 0x00}, // '='
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08, 0x00}, // '>'
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04, 0x00}, // '?'
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E, 0x00}, // '@'
    {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00}, // 'A'
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E, 0x00}, // 'B'
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E, 0x00}, // 'C'
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C, 0x00}, // 'D'
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F, 0x00}, // 'E'
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10, 0x00}, // 'F'
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F, 0x00}, // 'G'
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00}, // 'H'
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}, // 'I'
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C, 0x00}, // 'J'
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11, 0x00}, // 'K'
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F, 0x00}, // 'L'
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11, 0x00}, // 'M'
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x00}, // 'N'
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0x00}, // 'O'
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10, 0x00}, // 'P'
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D, 0x00}, // 'Q'
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11, 0x00}, // 'R'
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E, 0x00}, // 'S'
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00}, // 'T'
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0x00}, // 'U'
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04, 0x00}, // 'V'
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A, 0x00}, // 'W'
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11, 0x00}, // 'X'
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x00}, // 'Y'
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F, 0x00}, // 'Z'
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E, 0x00}, // '['
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00, 0x00}, // '\'
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E, 0x00}, // ']'
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00}, // '^'
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x00}, // '_'
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, // '`'
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F, 0x00}, // 'a'
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E, 0x00}, // 'b'
    {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E, 0x00}, // 'c'
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F, 0x00}, // 'd'
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E, 0x00}, // 'e'
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08, 0x00}, // 'f'
    {0x00, 0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}, // 'g'
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00}, // 'h'
    {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E, 0x00}, // 'i'
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x12, 0x0C}, // 'j'
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12, 0x00}, // 'k'
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}, // 'l'
    {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11, 0x00}, // 'm'
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00}, // 'n'
    {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E, 0x00}, // 'o'
    {0x00, 0x00, 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10}, // 'p'
    {0x00, 0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x01}, // 'q'
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10, 0x00}, // 'r'
    {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E, 0x00}, // 's'
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06, 0x00}, // 't'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D, 0x00}, // 'u'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04, 0x00}, // 'v'
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A, 0x00}, // 'w'
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00}, // 'x'
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}, // 'y'
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F, 0x00}, // 'z'
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02, 0x00}, // '{'
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00}, // '|'
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08, 0x00}, // '}'
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00, 0x00}, // '~'
};

// Breaks text at spaces into lines no wider than the given pixels, counting one glyph_advance per
// byte as draw_text_line does. Runs of spaces shrink to one, and empty or blank text gives no
// lines.
std::vector<std::string> wrap_text(const std::string& text, int32_t width)
{
    // At least one character a line, even when the width is too small for one: with room 0 the
    // loop that cuts long words would erase nothing and never end.
    size_t room = width / glyph_advance > 0 ? static_cast<size_t>(width / glyph_advance) : 1;
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        // The last word has no space after it; find then gives npos, which min turns into the end
        // of the text.
        size_t end = std::min(text.find(' ', start), text.size());
        std::string word = text.substr(start, end - start);
        at = end;
        // A word longer than a whole line is cut into full lines, after the line under way is put
        // out to keep the order. With room 10, a word of 23 letters gives two lines of 10 and
        // leaves 3 letters to begin the next line. A word of exactly 10 is not cut.
        while (word.size() > room) {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
            lines.push_back(word.substr(0, room));
            word.erase(0, room);
        }
        if (line.empty()) {
            // The extra 1 in the test below is the joining space: with room 10, "Cannot" and
            // "start" need 6 + 1 + 5 = 12, so "start" begins a new line.
            line = word;
        } else if (line.size() + 1 + word.size() <= room) {
            line += ' ' + word;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// ---- Drawing --------------------------------------------------------------------------------

// The colours of a dialog of the time: its face, the lit and the shaded edges, and the text.
constexpr uint32_t colour_face = 0xC0C0C0;
constexpr uint32_t colour_highlight = 0xFFFFFF;
constexpr uint32_t colour_shadow = 0x808080;
constexpr uint32_t colour_dark = 0x000000;
constexpr uint32_t colour_text = 0x000000;

// Null outside a run of do_modal, which depends on that to tell whether the window was created.
static SDL_Window* window;
static SDL_Surface* flag_pictures[button_count];
static SDL_Surface* title_picture;
// Kept for the length of the run, because press_button is reached through events that carry no
// root.
static std::string dialog_root;
static int focus_button;                // the one the focus mark is on
static int mouse_button = -1;           // pressed with the left button and not yet released
// Means something only while mouse_button is 0 or more, so it needs no reset when the press ends.
static bool mouse_over;                 // the pointer is over mouse_button
static bool space_held;                 // Space is down on the focused button
// Also the record that a start has failed: handle_event takes its exit status from whether this is
// empty, so clearing it during a run would change that status.
static std::vector<std::string> failure_lines;

// Takes the colour as 0xRRGGBB and converts it to the surface's own pixel format. SDL clips the
// rectangle, so parts outside the surface are left out.
static void fill(SDL_Surface* s, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    SDL_Rect r = {x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
}

// A one-pixel edge round r: the top and left in one colour, the bottom and right in the other.
static void edge(SDL_Surface* s, dialog_rect r, uint32_t top_left, uint32_t bottom_right)
{
    fill(s, r.x, r.y, r.width, 1, top_left);
    fill(s, r.x, r.y, 1, r.height, top_left);
    // Drawn after the top and left, so the corners they share, bottom left and top right, end in
    // the second colour.
    fill(s, r.x, r.y + r.height - 1, r.width, 1, bottom_right);
    fill(s, r.x + r.width - 1, r.y, 1, r.height, bottom_right);
}

// Moves all four sides inwards, taking twice the amount off each dimension; a negative amount
// grows the rectangle, as draw_dialog does for the title's frame.
static dialog_rect shrink(dialog_rect r, int32_t by)
{
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

static void draw_text_line(SDL_Surface* s, const std::string& text, int32_t x, int32_t y)
{
    for (size_t i = 0; i < text.size(); i++) {
        // Without the unsigned cast, bytes above 127 could be negative. Anything outside 32 to 126
        // is drawn as a question mark, so a UTF-8 letter of two bytes shows as two of them.
        unsigned char c = static_cast<unsigned char>(text[i]);
        const uint8_t* glyph = glyphs[(c >= 32 && c < 127 ? c : '?') - 32];
        // Column 0 reads bit 4 and column 4 reads bit 0. Unset bits are not painted, so the
        // background shows through.
        for (int32_t row = 0; row < 8; row++)
            for (int32_t col = 0; col < 5; col++)
                if (glyph[row] >> (4 - col) & 1)
                    fill(s, x + static_cast<int32_t>(i) * glyph_advance + col, y + row, 1, 1, colour_text);
    }
}

// A push button with its picture: raised, or sunken while held; the focused one has the dark
// frame of the default button and the dotted focus mark.
static void draw_button(SDL_Surface* s, int button)
{
    dialog_rect whole = button_rect(button);
    bool focused = button == focus_button;
    // While the mouse is held, the button looks pressed only with the pointer over it, which shows
    // that letting go elsewhere will start nothing.
    bool down = (button == mouse_button && mouse_over) || (focused && space_held);
    dialog_rect r = whole;
    if (focused) {
        edge(s, r, colour_dark, colour_dark);
        // The dark frame takes the outermost pixel, and the edges below move in by one to make
        // room for it.
        r = shrink(r, 1);
    }
    if (down) {
        edge(s, r, colour_shadow, colour_shadow);
    } else {
        // Light from the top left makes the button look raised: a bright and dark outer edge, then
        // a face and shadow edge one pixel further in.
        edge(s, r, colour_highlight, colour_dark);
        edge(s, shrink(r, 1), colour_face, colour_shadow);
    }
    SDL_Surface* flag = flag_pictures[button];
    int32_t shift = down ? 1 : 0;      // the picture sinks with the button
    // Centred on the whole button, not on the shrunken rectangle, so the picture does not move
    // when the focus comes or goes.
    SDL_Rect at = {whole.x + (whole.width - flag->w) / 2 + shift, whole.y + (whole.height - flag->h) / 2 + shift,
                   flag->w, flag->h};
    SDL_BlitSurface(flag, nullptr, s, &at);
    if (!focused)
        return;
    // Drawn after the picture so that the dots lie over it. Four pixels in from a button of 75 by
    // 57, the mark is 67 by 49, with every second pixel of its outline set.
    dialog_rect mark = shrink(whole, 4);
    for (int32_t x = mark.x; x < mark.x + mark.width; x += 2) {
        fill(s, x, mark.y, 1, 1, colour_dark);
        fill(s, x, mark.y + mark.height - 1, 1, 1, colour_dark);
    }
    for (int32_t y = mark.y; y < mark.y + mark.height; y += 2) {
        fill(s, mark.x, y, 1, 1, colour_dark);
        fill(s, mark.x + mark.width - 1, y, 1, 1, colour_dark);
    }
}

// The first row of the failure text. The English button stands for all of them: 203 + 57 + 8 gives
// 268.
static int32_t text_top()
{
    dialog_rect b = button_rect(button_english);
    return b.y + b.height + text_gap;
}

static void draw_dialog()
{
    // Fetched anew for each drawing, because resizing the window, as press_button does, makes the
    // earlier surface invalid.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s)
        return;
    fill(s, 0, 0, s->w, s->h, colour_face);
    dialog_rect t = title_rect();
    // One pixel outside the picture, with the shadow at the top left, so the title looks sunken,
    // the opposite of a raised button.
    edge(s, shrink(t, -1), colour_shadow, colour_highlight);
    SDL_Rect at = {t.x, t.y, t.width, t.height};
    SDL_BlitSurface(title_picture, nullptr, s, &at);
    for (int i = 0; i < button_count; i++)
        draw_button(s, i);
    for (size_t i = 0; i < failure_lines.size(); i++)
        draw_text_line(s, failure_lines[i], text_margin, text_top() + static_cast<int32_t>(i) * line_height);
    SDL_UpdateWindowSurface(window);
}

// ---- Running --------------------------------------------------------------------------------

SDL_Surface* load_resource_bitmap(int id)
{
    SDL_RWops* rw = SDL_RWFromConstMem(resources[id].data, static_cast<int>(resources[id].size));
    if (!rw)
        return nullptr;
    // The 1 makes SDL close the stream whether or not the loading succeeds.
    return SDL_LoadBMP_RW(rw, 1);
}

// What a button does: start its installer and end the dialog, or show why it could not.
// Returns 0 when the dialog ends.
static int press_button(int button)
{
    pid_t child = 0;
    int error = start_installer(dialog_root, button, &child);
    if (error == 0)
        return 0;
    std::string text = start_failure_text(button, error);
    std::fprintf(stderr, "%s\n", text.c_str());
    dialog_rect client = dialog_client_rect();
    // Replaces the text of an earlier failure, so only the latest one is shown.
    failure_lines = wrap_text(text, client.width - 2 * text_margin);
    int32_t lines = static_cast<int32_t>(failure_lines.size());
    // The height is computed from the layout, not added to the present one, so repeated failures
    // do not make the window grow each time.
    SDL_SetWindowSize(window, client.width, text_top() + lines * line_height + text_gap);
    return -1;
}

// One event; returns the exit status once the dialog ends, else -1.
static int handle_event(const SDL_Event& e)
{
    // Closing the dialog gives 1 once a start has failed, else 0. A later start that succeeds
    // still ends with 0, through press_button.
    int ended = failure_lines.empty() ? 0 : 1;
    switch (e.type) {
    case SDL_QUIT:
        return ended;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            return ended;
        // The release may go to another window, so a press under way is dropped; otherwise the
        // button would stay down and a later release could start an installer.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            mouse_button = -1;
            space_held = false;
        }
        return -1;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || button_at(e.button.x, e.button.y) < 0)
            return -1;
        // A press takes the focus at once but starts nothing until the release. It also drops a
        // held Space, so that one press at a time is pending.
        mouse_button = focus_button = button_at(e.button.x, e.button.y);
        mouse_over = true;
        space_held = false;
        return -1;
    case SDL_MOUSEMOTION:
        if (mouse_button >= 0)
            mouse_over = button_at(e.motion.x, e.motion.y) == mouse_button;
        return -1;
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || mouse_button < 0)
            return -1;
        int pressed = mouse_button;
        // Cleared before the test, so the press is over wherever the button is let go; only a
        // release over the same button starts its installer.
        mouse_button = -1;
        if (button_at(e.button.x, e.button.y) != pressed)
            return -1;
        return press_button(pressed);
    }
    case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
            return ended;
        case SDLK_TAB:
            // Shift steps back by adding one less than the count, which keeps the sum from going
            // negative: with three buttons, 0 goes to (0 + 2) % 3 = 2. Dropping a held Space keeps
            // its release from starting the newly focused button.
            focus_button = (focus_button + (e.key.keysym.mod & KMOD_SHIFT ? button_count - 1 : 1)) % button_count;
            space_held = false;
            return -1;
        case SDLK_SPACE:
            // Ignored during a mouse press, so that the two ways of pressing do not overlap.
            if (mouse_button < 0)
                space_held = true;
            return -1;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // Enter acts as the key goes down, unlike Space, which waits for its release.
            return press_button(focus_button);
        default:
            return -1;
        }
    case SDL_KEYUP:
        // A release counts only if its press is still pending; a change of focus or a mouse press
        // in between has cancelled it.
        if (e.key.keysym.sym != SDLK_SPACE || !space_held)
            return -1;
        space_held = false;
        return press_button(focus_button);
    default:
        return -1;
    }
}

// Works after a partial load too, since SDL_FreeSurface accepts null. The pointers are cleared so
// that none is left dangling after the run.
static void free_pictures()
{
    for (SDL_Surface*& p : flag_pictures) {
        SDL_FreeSurface(p);
        p = nullptr;
    }
    SDL_FreeSurface(title_picture);
    title_picture = nullptr;
}

// SDL's video part must be running before the call. Returns 0 when an installer was started or the
// dialog was closed without a failure, else 1.
int do_modal(const std::string& root)
{
    dialog_root = root;
    focus_button = button_english;
    mouse_button = -1;
    space_held = false;
    failure_lines.clear();
    bool loaded = true;
    for (int i = 0; i < button_count; i++) {
        flag_pictures[i] = load_resource_bitmap(flag_resources[i]);
        // Loading goes on after a failure, so every pointer holds either a fresh surface or null
        // and can be freed in the same way.
        loaded = loaded && flag_pictures[i];
    }
    title_picture = load_resource_bitmap(resource_title);
    SDL_Surface* icon = load_resource_bitmap(resource_icon_large);
    dialog_rect client = dialog_client_rect();
    // If a picture is missing, no window is made and the null window leads to the same error path
    // as a failed creation. The drawing code can therefore use the pictures without checking them.
    if (loaded && title_picture && icon) {
        window = SDL_CreateWindow("Skarn Super Tarsel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  client.width, client.height, SDL_WINDOW_HIDDEN);
    }
    if (!window) {
        std::fprintf(stderr, "skarn-launcher: cannot show the dialog: %s\n", SDL_GetError());
        SDL_FreeSurface(icon);
        free_pictures();
        return 1;
    }
    // The window is created hidden and shown only once it has its icon. SDL keeps its own copy of
    // the icon, so the surface can be freed straight away.
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    SDL_ShowWindow(window);

    int status = -1;
    while (status < 0) {
        // The whole dialog is redrawn before each wait, so the last event's change is on screen
        // and handle_event need not draw anything itself.
        draw_dialog();
        SDL_Event e;
        // A failed wait would most likely fail again, so the run ends with status 1 instead of
        // looping.
        if (!SDL_WaitEvent(&e)) {
            std::fprintf(stderr, "skarn-launcher: %s\n", SDL_GetError());
            status = 1;
            break;
        }
        status = handle_event(e);
    }
    SDL_DestroyWindow(window);
    // Needed for a further run: a stale pointer here would pass the check for a window that was
    // never created.
    window = nullptr;
    free_pictures();
    return status;
}

} // namespace launcher
