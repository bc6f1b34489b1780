// library/graphics/ddraw.cpp
#include "library/graphics/ddraw.h"

namespace skarn {

// No display device is set up yet: the display layer keeps the legacy 640 x 480 extent.
void EnumDirectDrawObjects() {}
void FreeDDObjects() {}
int DDrawInstalled() { return 0; }
void RestoreSurfaces() {}
void DisplayModeCallBack() {}
int32_t DDGet_Width() { return 640; }
int32_t DDGet_Height() { return 480; }

} // namespace skarn
