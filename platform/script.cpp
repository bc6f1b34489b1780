// platform/script.cpp
#include "platform/script.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/window.h"

namespace platform {

namespace {

// The verbs a script line can use. parse_step maps each word to one kind and play acts on it, so a
// new kind needs a branch in both.
enum class step_kind { wait, click, key, down, up, frames, png };

struct script_step {
    step_kind kind;
    // Counted from 1 over all lines of the file, blank and comment lines included, so that a step
    // failing while it plays can still name its place.
    int32_t line;
    std::string text;               // wait: the text looked for; png: the file name
    int32_t x = 0, y = 0;           // click; frames: x is the count
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    std::vector<SDL_Scancode> modifiers;    // pressed in this order before the key
};

// A trace line as the script saw it, with the flips done when it was written.
struct seen_line {
    std::string text;
    uint32_t flips;
};

constexpr int32_t screen_width = 640;
constexpr int32_t screen_height = 480;
constexpr int32_t most_frames = 100000;
constexpr auto event_gap = std::chrono::milliseconds(50);
// A step that waits long while the flight traces a lot keeps only this many lines.
constexpr size_t most_lines_kept = 20000;

std::string script_name;
// Filled by load_script and then read by the playing thread without a lock, so loading has to be
// over before start_script is called.
std::vector<script_step> steps;

// Guards seen, which listen fills on whatever thread writes a trace line and play empties on the
// script's own thread.
std::mutex seen_lock;
std::condition_variable seen_changed;
std::deque<seen_line> seen;     // written since the previous step ended

// Takes the flip count at once, before it may have to wait for the lock, so that the count fits
// the moment of the line. When the queue is full the oldest line goes, and a wait can no longer
// match it.
void listen(const char* line)
{
    seen_line s{line, flips_done()};
    std::lock_guard<std::mutex> hold(seen_lock);
    if (seen.size() == most_lines_kept)
        seen.pop_front();
    seen.push_back(std::move(s));
    seen_changed.notify_all();
}

// Takes digits only, so a sign or a blank is refused and a result is never negative. Nine digits
// at most keep the value at or below 999999999, which fits int32_t without an overflow check.
// value is left alone on failure.
bool decimal(const std::string& word, int32_t& value)
{
    if (word.empty() || word.size() > 9)
        return false;
    int32_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// 60 s; SKARN_SCRIPT_TIMEOUT (seconds) shortens it for tests of the failure.
std::chrono::seconds step_limit()
{
    const char* v = std::getenv("SKARN_SCRIPT_TIMEOUT");
    int32_t seconds = 0;
    // Zero, an empty value or anything not decimal falls back to 60 s: "5" gives 5 s, "0" and "5s"
    // give 60 s.
    if (v && decimal(v, seconds) && seconds > 0)
        return std::chrono::seconds(seconds);
    return std::chrono::seconds(60);
}

// "ctrl+shift+q": the modifiers in the order written, then the key.
bool key_name(std::string name, script_step& step, std::string& error)
{
    static const struct {
        const char* prefix;
        SDL_Scancode scan;
    } modifier_names[] = {
        {"ctrl+", SDL_SCANCODE_LCTRL}, {"shift+", SDL_SCANCODE_LSHIFT}, {"alt+", SDL_SCANCODE_LALT},
    };
    // Goes round until a whole pass strips nothing, so the prefixes may come in any order.
    // "shift+ctrl+a" loses "shift+" in the first pass and "ctrl+" in the second, leaving "a" with
    // the modifiers left shift, left ctrl.
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : modifier_names) {
            size_t n = std::strlen(m.prefix);
            if (name.size() > n && SDL_strncasecmp(name.c_str(), m.prefix, n) == 0) {
                step.modifiers.push_back(m.scan);
                name.erase(0, n);
                found = true;
            }
        }
    }
    // The scan code names are SDL's key names, looked up without regard to case.
    step.key = SDL_GetScancodeFromName(name.c_str());
    if (step.key == SDL_SCANCODE_UNKNOWN) {
        error = "unknown key " + name;
        return false;
    }
    return true;
}

bool plain_file_name(const std::string& name)
{
    // Without a separator and not "." or "..", the name appended to the user folder in play names
    // an entry directly in that folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// One line into a step; false with the reason.
bool parse_step(const std::string& line, script_step& step, std::string& error)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    // Sets error itself, so callers just return false. It has to pass before words[0] or words[1]
    // is read.
    auto count_is = [&](size_t n) {
        if (words.size() == n)
            return true;
        error = verb + (words.size() < n ? ": an argument is missing" : ": too many arguments");
        return false;
    };
    if (verb == "wait") {
        step.kind = step_kind::wait;
        // The text is cut from the line rather than joined from words, so blanks inside it stay as
        // written. In "wait  Level  2" the search starts at 4, finds the L at 6 and keeps "Level
        // 2".
        size_t start = line.find_first_not_of(" \t", line.find("wait") + 4);
        if (start == std::string::npos) {
            error = "wait: no text to wait for";
            return false;
        }
        step.text = line.substr(start);
        return true;
    }
    if (verb == "click") {
        step.kind = step_kind::click;
        if (!count_is(2))
            return false;
        // Only the upper bounds need a test, as decimal yields nothing below 0: X runs from 0 to
        // 639 and Y from 0 to 479.
        if (!decimal(words[0], step.x) || !decimal(words[1], step.y) || step.x >= screen_width ||
            step.y >= screen_height) {
            error = "click: X and Y must be decimal numbers inside 640 x 480";
            return false;
        }
        return true;
    }
    if (verb == "key" || verb == "down" || verb == "up") {
        step.kind = verb == "key" ? step_kind::key : verb == "down" ? step_kind::down : step_kind::up;
        return count_is(1) && key_name(words[0], step, error);
    }
    if (verb == "frames") {
        step.kind = step_kind::frames;
        if (!count_is(1))
            return false;
        if (!decimal(words[0], step.x) || step.x < 1 || step.x > most_frames) {
            error = "frames: N must be a decimal number from 1 to 100000";
            return false;
        }
        return true;
    }
    if (verb == "png") {
        step.kind = step_kind::png;
        if (!count_is(1))
            return false;
        if (!plain_file_name(words[0])) {
            error = "png: FILE must be a plain file name";
            return false;
        }
        step.text = words[0];
        return true;
    }
    error = "unknown step " + verb;
    return false;
}

std::string where(int32_t line)
{
    return "script " + script_name + ":" + std::to_string(line) + ": ";
}

// Ends the whole program from the script's thread, so callers need no path for carrying on after
// it.
[[noreturn]] void fail(const script_step& step, const std::string& text)
{
    warn("%s%s", where(step.line).c_str(), text.c_str());
    exit_process(3);
}

// The pause comes after each event, so the next one, even from the following step, is at least
// event_gap later.
void send(SDL_Event& e)
{
    inject_event(e);
    std::this_thread::sleep_for(event_gap);
}

void send_motion(int32_t dx, int32_t dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    send(e);
}

void send_button(bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    send(e);
}

// Gives 0 for an ordinary key, so send_key can pass any key through it without changing the held
// modifiers.
uint16_t modifier_bit(SDL_Scancode scan)
{
    switch (scan) {
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    default: return 0;
    }
}

// As a keyboard sends them: a modifier's own bit is set in its press and clear in its release.
uint16_t held_modifiers;

void send_key(SDL_Scancode scan, bool down)
{
    if (down)
        held_modifiers |= modifier_bit(scan);
    else
        held_modifiers &= static_cast<uint16_t>(~modifier_bit(scan));
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scan;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scan);
    e.key.keysym.mod = held_modifiers;
    send(e);
}

// Releases in the reverse order of the presses, as a hand would. "key ctrl+shift+q" sends ctrl,
// shift, q down, then q, shift, ctrl up: six events, so about 300 ms with the gaps.
void play_keys(const script_step& step)
{
    bool press = step.kind != step_kind::up;
    bool release = step.kind != step_kind::down;
    if (press) {
        for (SDL_Scancode m : step.modifiers)
            send_key(m, true);
        send_key(step.key, true);
    }
    if (release) {
        send_key(step.key, false);
        for (auto m = step.modifiers.rbegin(); m != step.modifiers.rend(); ++m)
            send_key(*m, false);
    }
}

// Runs one step; returns the flips done at its end.
uint32_t play(const script_step& step, uint32_t flips_at_start)
{
    // Each step gets its full limit afresh; time used by earlier steps does not count.
    auto deadline = std::chrono::steady_clock::now() + step_limit();
    if (step.kind != step_kind::wait) {
        // What this step sets off is for the next wait: a screen may be pushed before its
        // last event has had its gap.
        std::lock_guard<std::mutex> hold(seen_lock);
        // A wait does not clear the queue, so a wait straight after another goes on with the lines
        // behind the one that matched.
        seen.clear();
    }
    switch (step.kind) {
    case step_kind::wait: {
        std::unique_lock<std::mutex> hold(seen_lock);
        for (;;) {
            // Lines that do not match are dropped for good, so consecutive waits have to name
            // their texts in the order they are traced.
            while (!seen.empty()) {
                seen_line s = std::move(seen.front());
                seen.pop_front();
                // Lines after this one belong to the next step.
                if (s.text.find(step.text) != std::string::npos)
                    return s.flips;
            }
            // The lock is given up while waiting, which lets listen add lines. A line that arrives
            // just as the time runs out is still looked at, because a timeout fails the step only
            // with an empty queue.
            if (seen_changed.wait_until(hold, deadline) == std::cv_status::timeout && seen.empty()) {
                // fail does not return, so hold would never be destroyed; without this the lock
                // would stay taken while the program ends, and a thread tracing a line would block
                // in listen.
                hold.unlock();
                fail(step, "not met in time: wait " + step.text);
            }
        }
    }
    case step_kind::frames:
        // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFE to 1 is 3
        // flips. Flips made since the previous step ended count too, so the step may be met at
        // once.
        while (flips_done() - flips_at_start < static_cast<uint32_t>(step.x)) {
            if (std::chrono::steady_clock::now() > deadline)
                fail(step, "not met in time: frames " + std::to_string(step.x));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        break;
    case step_kind::click:
        // Far past the corner: the pointer's area holds it there.
        send_motion(-4 * screen_width, -4 * screen_height);
        // Motion is relative, so X and Y are a position only because the move before it, by -2560
        // and -1920, has put the pointer at the corner.
        send_motion(step.x, step.y);
        send_button(true);
        send_button(false);
        break;
    case step_kind::key:
    case step_kind::down:
    case step_kind::up:
        play_keys(step);
        break;
    case step_kind::png: {
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        std::string path = std::string(user_folder()) + step.text;
        // The pixels are 16 bits each, so a row is w * 2 bytes.
        if (!kept_frame(0, pixels, w, h) || !write_png_565(path.c_str(), pixels.data(), w * 2, w, h))
            fail(step, "no picture written to " + path);
        break;
    }
    }
    return flips_done();
}

void play_script()
{
    // Each step's returned count is the next one's starting point; a "frames" as the first step
    // counts from here.
    uint32_t flips = flips_done();
    for (const script_step& step : steps)
        flips = play(step, flips);
}

} // namespace

bool load_script(const char* path, std::string& error)
{
    // Set before anything can fail, as where puts this name into every message.
    script_name = path;
    steps.clear();
    std::ifstream in(path);
    if (!in) {
        error = where(0) + "cannot be read: " + std::strerror(errno);
        return false;
    }
    // Steps gather here and move to steps only once the whole file has parsed, so a bad line near
    // the end leaves no half script to play.
    std::vector<script_step> read;
    std::string line;
    for (int32_t number = 1; std::getline(in, line); number++) {
        // Drops the carriage return of a CRLF file and trailing blanks, which would otherwise
        // become part of a wait's text and keep it from matching.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        script_step step{};
        step.line = number;
        std::string why;
        if (!parse_step(line.substr(first), step, why)) {
            error = where(number) + why;
            return false;
        }
        read.push_back(std::move(step));
    }
    // getline ends the loop on a read error just as at the end of the file; this tells the two
    // apart, so a script cut short is not taken as whole.
    if (in.bad()) {
        error = where(0) + "cannot be read";
        return false;
    }
    steps = std::move(read);
    return true;
}

void start_script()
{
    // Listening begins before the thread exists, so lines traced while it starts up are already
    // queued for a first step that is a wait.
    set_trace_listener(listen);
    std::thread(play_script).detach();
}

} // namespace platform
