// source/test_screen.h
#pragma once

namespace skarn {

struct ui_object;

// A screen of objects that draw themselves on the redraw event: raised and sunken bevels, a
// shaded strip, a block and a box reaching past the right edge of the display. It serves the
// display tests and the start-up with SKARN_TEST_SCREEN set, until the front end's screens
// exist. Returns the root.
ui_object* build_test_screen();

} // namespace skarn
