// source/avionics/mfd/cai.h
#pragma once

namespace skarn {

// The caution and advisory list over the left DDI's page; nothing until the list is built.
void display_cai();

} // namespace skarn
