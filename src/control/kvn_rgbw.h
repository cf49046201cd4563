// t_rgbw: a colour as red, green, blue and white levels 0..255, the white
// level taken from red, green and blue. Pixel grabbers that drive
// four-channel lights (DMX, Art-Net) send it.
//
// Any thread: plain values.
#pragma once

struct t_rgbw {
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    unsigned white = 0;

    // The colour of red, green and blue (each 0..255) with its white level.
    static t_rgbw from_rgb(unsigned red, unsigned green, unsigned blue);

    // The white level of a colour: its saturation S in whole percent,
    // (max - min) / max * 100 in single precision (0 for black), scales the
    // average of the three levels by (255 - S) / 255 in whole numbers, so a
    // grey gives its average and every other colour 0.
    static unsigned white_value(unsigned red, unsigned green, unsigned blue);
};
