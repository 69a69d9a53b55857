#pragma once

// The app-wide colour palette. Each colour is made once, on first use.

#include "kit/ui/look.h"

namespace vantrel::brand {

// Colours of the app's own asset set (light and dark values chosen here, once).
const DynamicColor& accentColor();
const DynamicColor& accentText();
const DynamicColor& blue();
const DynamicColor& deepBlue();
const DynamicColor& success();
const DynamicColor& danger();
// The system colours.
const DynamicColor& warning(); // system orange
const DynamicColor& info();    // system blue
// Fixed sRGB colours.
const DynamicColor& graphite();
const DynamicColor& mist();
const DynamicColor& violet();
const DynamicColor& rose();

// Other system colours the views use.
const DynamicColor& systemYellow();

} // namespace vantrel::brand
