// Number pools: a text such as "1,2,3,3x4,2-4,5x7-9" names candidate
// numbers, and one of them is drawn at random. Items are separated by ",";
// an item is a number ("3"), a range of whole numbers ("2-4", ends in
// either order) or either of them behind a count ("3x4", "5x7-9"). A range
// stands for count candidates, each a random number of the range. Every
// candidate of the whole text is equally likely. Items that do not read
// are skipped; a text without candidates gives 0.
//
// Pools come from playlists and the integer control's settings dialog, so
// counts may be huge: the candidates are never built, one is drawn by the
// weights of the items, in memory independent of the counts.
//
// Any thread; no state is kept between calls.
#pragma once
#include <random>

#include <wx/string.h>

// Draws with a generator newly seeded from the system's random source.
int parse_number_list(const wxString& text);

// Draws with the given generator (tests seed it to repeat a draw).
int parse_number_list(const wxString& text, std::mt19937& random);
