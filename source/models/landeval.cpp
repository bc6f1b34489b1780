// source/models/landeval.cpp
#include "source/models/landeval.h"

namespace skarn {

crash_evaluation_record crash_evaluation;

// A pending crash is applied once the landing evaluation is built.
void check_if_time_to_die() {}


landing_evaluation_note landing_evaluation_notes;

void landing_evaluation(double airspeed, double beta, double descent_rate, double pitch, double roll)
{
    landing_evaluation_note& n = landing_evaluation_notes;
    n.evaluations++;
    n.airspeed = airspeed;
    n.beta = beta;
    n.descent_rate = descent_rate;
    n.pitch = pitch;
    n.roll = roll;
}

int32_t test_if_check_landing_message_needed() { return 0; }

void check_for_end_of_mission() { landing_evaluation_notes.end_of_mission_checks++; }
} // namespace skarn
