// HSV <-> RGB conversion of the colour picker. Hue in degrees (0..360),
// saturation, value and the colour channels in 0..1.
#pragma once

// A hue of 360 counts as 0. For a hue outside 0..360 the outputs are left
// unchanged.
void hsv_to_rgb(double hue, double saturation, double value, double& red, double& green, double& blue);

// Sets hue (0 for a grey), saturation and value; returns the saturation.
double rgb_to_hsv(double red, double green, double blue, double& hue, double& saturation, double& value);
