// source/startup.h
#pragma once

namespace skarn {

// The game's start-up, run on the application thread once the sound device is up; it hands
// its logical thread over for good at the end and never returns.
[[noreturn]] void application_main();

} // namespace skarn
