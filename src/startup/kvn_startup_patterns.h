// Regular expressions compiled once per process (extended syntax).
//
// wxRegEx keeps the results of its last match inside the object: use these
// on the GUI thread only.
#pragma once
#include <wx/regex.h>

// "\/[0-9]\/": a path element of one decimal digit between two slashes. The
// layer replaces such elements in its address for motor-fader feedback.
wxRegEx& layer_digit_element_pattern();

// ".{0,}(uniform)[ \t](.*)[ \t](.*)(;)" with tab characters: a uniform
// declaration in a line of an effect shader. Groups: 1 the keyword, 2 the
// type, 3 the name, 4 the semicolon.
wxRegEx& effect_uniform_pattern();
