// library/fx/runway.cpp
#include "library/fx/runway.h"

#include "library/debug/debug.h"

namespace skarn {

// Lets approximations 0 and 1 through to the constant return, while any other value first goes to
// debug_log_fatal_long with this path.
static const char source[] = "\\library\\fx\\runway";
static constexpr int32_t bad_approximation_line = 70;

int32_t fx_runway(int32_t, int32_t, int32_t, int32_t approximation)
{
    if (approximation != 0 && approximation != 1)
        debug_log_fatal_long("Bad runway approximation", source, bad_approximation_line);
    return 1;
}

} // namespace skarn
