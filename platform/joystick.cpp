// platform/joystick.cpp
#include "platform/joystick.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/window.h"

namespace platform {

// Keeps the first SDL joystick open and turns its raw axes, hat and buttons into a joystick_state.
// open_joystick starts the SDL subsystem once and then opens device 0; a device-added event opens
// it too. read_joystick polls the open device and maps its axes with whatever ranges and dead zone
// were last set. The handle, the ranges and the dead zone are shared under joystick_lock, which
// attached and open_first expect their caller to hold already.
static std::mutex joystick_lock;
static SDL_Joystick* joystick;
static int32_t range_min[4] = {-1000, -1000, 0, -1000};
static int32_t range_max[4] = {1000, 1000, 1000, 1000};
static int32_t dead_zone;

static bool attached()
{
    return joystick && SDL_JoystickGetAttached(joystick);
}

// Opens the first attached joystick; the lock is held.
static int open_first()
{
    if (attached())
        return 1;
    // A handle whose device was unplugged is still non-null here and has to be closed before the
    // pointer is replaced.
    if (joystick)
        SDL_JoystickClose(joystick);
    joystick = nullptr;
    if (SDL_NumJoysticks() > 0)
        joystick = SDL_JoystickOpen(0);
    return joystick ? 1 : 0;
}

// 0 until the subsystem was asked for, then 1 when it runs and -1 when it could not start.
static std::atomic<int> subsystem;

int open_joystick()
{
    // A failed start is stored as -1, so later calls return 0 without trying again.
    if (subsystem.load() == 0)
        subsystem.store(start_sdl_subsystem(SDL_INIT_JOYSTICK) ? 1 : -1);
    if (subsystem.load() < 0)
        return 0;
    std::lock_guard<std::mutex> hold(joystick_lock);
    return open_first();
}

void close_joystick()
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    if (joystick)
        SDL_JoystickClose(joystick);
    joystick = nullptr;
}

int joystick_axis_count()
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    return attached() ? SDL_JoystickNumAxes(joystick) : 0;
}

int joystick_button_count()
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    return attached() ? SDL_JoystickNumButtons(joystick) : 0;
}

int joystick_hat_count()
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    return attached() ? SDL_JoystickNumHats(joystick) : 0;
}

void set_joystick_axis_range(int axis, int32_t minimum, int32_t maximum)
{
    if (axis < 0 || axis > 3)
        return;
    std::lock_guard<std::mutex> hold(joystick_lock);
    range_min[axis] = minimum;
    range_max[axis] = maximum;
}

void set_joystick_dead_zone(int32_t zone)
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    dead_zone = zone < 0 ? 0 : zone > 10000 ? 10000 : zone;
}

// Negative values divide by 32768 and the others by 32767, so both raw extremes reach exactly -1
// and 1, the ends of the range. With zone 1000 and range -1000..1000, raw 16384 gives (0.5 - 0.1)
// / 0.9 = 0.444, hence 444. A minimum above the maximum makes half negative and reverses the axis.
int32_t map_joystick_axis(int32_t raw, int32_t zone, int32_t minimum, int32_t maximum)
{
    // The dead zone is a share of the travel from the centre: inside it the axis reads its
    // centre, outside it the rest of the travel stretches over the whole range.
    double v = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    double d = zone / 10000.0;
    double magnitude = std::fabs(v);
    // The d >= 1.0 test keeps a zone of 10000 from dividing by zero; the axis then stays at its
    // centre.
    double out = magnitude <= d || d >= 1.0 ? 0.0 : (magnitude - d) / (1.0 - d);
    if (v < 0)
        out = -out;
    double centre = (minimum + maximum) / 2.0;
    double half = (maximum - minimum) / 2.0;
    return static_cast<int32_t>(std::lround(centre + out * half));
}

uint32_t hat_to_pov(uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

int read_joystick(joystick_state* state)
{
    std::lock_guard<std::mutex> hold(joystick_lock);
    if (!attached())
        return 0;
    SDL_JoystickUpdate();
    // Cleared only once a device is known to be attached: on a return of 0 the caller's state is
    // untouched. Buttons the device lacks stay 0.
    std::memset(state, 0, sizeof *state);
    int axes = SDL_JoystickNumAxes(joystick);
    for (int a = 0; a < 4; a++) {
        // An axis the device lacks reads as raw 0, the middle of its range: 500 for axis 2 with
        // the default 0..1000.
        int32_t raw = a < axes ? SDL_JoystickGetAxis(joystick, a) : 0;
        state->axis[a] = map_joystick_axis(raw, dead_zone, range_min[a], range_max[a]);
    }
    state->pov = SDL_JoystickNumHats(joystick) > 0 ? hat_to_pov(SDL_JoystickGetHat(joystick, 0))
                                                   : 0xFFFFFFFFu;
    int buttons = SDL_JoystickNumButtons(joystick);
    for (int b = 0; b < 32 && b < buttons; b++)
        state->buttons[b] = SDL_JoystickGetButton(joystick, b) ? 0x80 : 0;
    return 1;
}

bool translate_joystick_event(const SDL_Event& e)
{
    if (e.type == SDL_JOYDEVICEADDED) {
        std::lock_guard<std::mutex> hold(joystick_lock);
        open_first();
        return true;
    }
    if (e.type == SDL_JOYDEVICEREMOVED)
        return true;        // the next read finds it gone and tries again
    // Relies on SDL numbering its joystick motion, ball, hat and button events consecutively. They
    // are only consumed, since read_joystick polls the values.
    return e.type >= SDL_JOYAXISMOTION && e.type <= SDL_JOYBUTTONUP;
}

} // namespace platform
