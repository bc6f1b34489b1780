// library/graphics/ddraw.h
#pragma once
#include <cstdint>

namespace skarn {

// The display layer's entry points used by the window thread.
void EnumDirectDrawObjects();
void FreeDDObjects();
int DDrawInstalled();
void RestoreSurfaces();
void DisplayModeCallBack();
int32_t DDGet_Width();
int32_t DDGet_Height();

} // namespace skarn
