// source/drone/flols.h
#pragma once

namespace skarn {

struct carrier_deck_record;
struct drone_record;

// The landing-aid lights during a carrier landing and their release when it ends; they show
// nothing until the lights are built.
void update_flols(carrier_deck_record* deck, drone_record* landing_aircraft);
void deinitialise_flols();

} // namespace skarn
