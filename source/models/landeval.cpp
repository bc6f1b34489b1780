// source/models/landeval.cpp
#include "source/models/landeval.h"

namespace skarn {

crash_evaluation_record crash_evaluation;

// A pending crash is applied once the landing evaluation is built.
void check_if_time_to_die() {}

} // namespace skarn
