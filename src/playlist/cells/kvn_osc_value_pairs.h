// The value string of an OSC Command cell: tokens separated by ",", taken
// in pairs of a type token and a value token. The type's first character
// selects the argument: "f" a 32-bit float, "i" a 32-bit integer, "s" a
// string; any other type, or an empty one, adds no argument. An empty
// token between two "," counts; a "," at the very end adds none; a text
// ending after a type token gives an empty value ("i," is the integer 0).
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

namespace osc {
class OutboundPacketStream;
}

// The tokens of the value string.
wxArrayString osc_value_tokens(const wxString& values);
// One "type,value" entry per pair (the value empty when missing).
wxArrayString split_value_pairs(const wxString& values);
// The entries back as one value string: each entry cut at "," into type and
// value; entries with an empty type are left out.
wxString join_value_pairs(const wxArrayString& entries);
// The type and the value of one entry (the value empty without a ",").
std::pair<wxString, wxString> split_value_entry(const wxString& entry);

// Appends one argument per pair of the value string: a value that does not
// read as a number gives 0 ("%lf" for floats, "%d" for integers, so 3.7
// gives 3); strings in the process's narrow encoding.
void append_osc_arguments(osc::OutboundPacketStream& stream, const wxString& values);
