// render_text_thumbnail: draws a text card as a record's thumbnail, for
// media without a picture (the CITP media server's "Live / 3" or
// "No\nMedia"): a white card with a black frame, the text in black, 18
// points of a light sans-serif face (DejaVu Sans ExtraLight, else DejaVu
// Sans), centred as a whole, one line per line break. An empty text draws
// "X". Then the application's icon, when one is given and not empty, over
// the card by its alpha, its right and bottom edges 10 pixels inside the
// card's. The record becomes 256 x 256 with the card as its thumbnail
// (blue-green-red, bottom row first).
//
// Drawn in memory with stb_truetype: any thread, also the CITP server's.
// A missing font leaves the card without text (logged once); the result is
// true either way.
#pragma once
#include <string>

class kvn_fileinfo;
class kvn_text_card_icon;

bool render_text_thumbnail(kvn_fileinfo& record, const std::string& text, const kvn_text_card_icon* icon = nullptr);
