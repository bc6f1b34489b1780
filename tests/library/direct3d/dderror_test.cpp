// tests/library/direct3d/dderror_test.cpp
#include "library/direct3d/dderror.h"

#include <gtest/gtest.h>

#include "platform/display.h"

using namespace skarn;

// The codes come from two places, the dderr_ constants and the platform's own display errors, and
// both go through the same lookup.
TEST(DDErrorString, names_the_whole_table)
{
    // Compared whole, so the trailing space after DDERR_HWNDSUBCLASSED and the bare prefix for
    // dderr_implicitly_created must stay. The last code gives plain "Unknown" with no prefix.
    struct { int32_t code; const char* text; } cases[] = {
        {0, "DDraw Ok"},
        {dderr_unsupported, "DDraw Error : DDERR_UNSUPPORTED"},
        {platform::display_error_no_surfaces, "DDraw Error : DDERR_INVALIDOBJECT"},
        {dderr_no_blt_hw, "DDraw Error : DDERR_NOBLTHW"},
        {dderr_no_mip_map_hw, "DDraw Error : DDERR_NOMIPMAPHW"},
        {dderr_hwnd_subclassed, "DDraw Error : DDERR_HWNDSUBCLASSED "},
        {dderr_implicitly_created, "DDraw Error : "},
        {platform::display_error_not_locked, "Unknown"},
    };
    for (auto c : cases)
        EXPECT_STREQ(DDErrorString(c.code), c.text) << c.code;
}

TEST(DDError, a_wrong_mode_and_an_implicit_surface_are_not_fatal)
{
    // These two codes come back to the caller unchanged.
    EXPECT_EQ(DDError(dderr_wrong_mode), dderr_wrong_mode);
    EXPECT_EQ(DDError(dderr_implicitly_created), dderr_implicitly_created);
    // EXPECT_EXIT runs the call in a child process and searches its stderr for the text.
    EXPECT_EXIT(DDError(dderr_hwnd_subclassed), testing::ExitedWithCode(255), "DDraw Error : DDERR_HWNDSUBCLASSED");
    EXPECT_EXIT(DDError(dderr_no_blt_hw), testing::ExitedWithCode(255), "DDraw Error : DDERR_NOBLTHW");
}
