/*
 * Cuts a value string into tokens at its commas and reads them two by two, either as "type,value"
 * entries for editing or as arguments written to an OSC stream. Both uses go through the same
 * tokenizer, so they agree on empty and missing tokens. Joining is the way back from edited
 * entries to the stored string.
 */
#include "playlist/cells/kvn_osc_value_pairs.h"

#include <cstdio>
#include <string>
#include <utility>

#include <osc/OscOutboundPacketStream.h>

namespace {

double read_double(const wxString& text) {
    double value = 0.0;
    // sscanf stops at the first character that does not fit, so "2.5x" gives 2.5, and only text
    // without a leading number gives 0.
    if (std::sscanf(text.mb_str().data(), "%lf", &value) != 1) return 0.0;
    return value;
}

int read_int(const wxString& text) {
    int value = 0;
    if (std::sscanf(text.mb_str().data(), "%d", &value) != 1) return 0;
    return value;
}

}  // namespace

wxArrayString osc_value_tokens(const wxString& values) {
    wxArrayString tokens;
    std::size_t start = 0;
    // "f,,i" gives "f", "" and "i". After a final comma start equals the length and the loop ends,
    // so "f," gives only "f".
    while (start < values.length()) {
        const std::size_t comma = values.find(',', start);
        if (comma == wxString::npos) {
            tokens.Add(values.Mid(start));
            break;
        }
        tokens.Add(values.Mid(start, comma - start));
        start = comma + 1;
    }
    return tokens;
}

wxArrayString split_value_pairs(const wxString& values) {
    const wxArrayString tokens = osc_value_tokens(values);
    wxArrayString entries;
    for (std::size_t at = 0; at < tokens.size(); at += 2) {
        // With an odd number of tokens the last type has no partner: "f,1,i" gives the entries
        // "f,1" and "i,".
        const wxString value = at + 1 < tokens.size() ? tokens[at + 1] : wxString();
        entries.Add(tokens[at] + "," + value);
    }
    return entries;
}

std::pair<wxString, wxString> split_value_entry(const wxString& entry) {
    // Only the first comma cuts, so "s,a,b" gives the type "s" and the value "a,b".
    const int comma = entry.Find(',');
    if (comma == wxNOT_FOUND) return {entry, wxString()};
    return {entry.Left(static_cast<std::size_t>(comma)), entry.Mid(static_cast<std::size_t>(comma) + 1)};
}

wxString join_value_pairs(const wxArrayString& entries) {
    wxString joined;
    for (const wxString& entry : entries) {
        const auto [type, value] = split_value_entry(entry);
        // An entry without a type is dropped together with its value: ",5" and "i,2" join to
        // "i,2".
        if (type.empty()) continue;
        if (!joined.empty()) joined += ",";
        joined += type + "," + value;
    }
    return joined;
}

void append_osc_arguments(osc::OutboundPacketStream& stream, const wxString& values) {
    const wxArrayString tokens = osc_value_tokens(values);
    for (std::size_t at = 0; at < tokens.size(); at += 2) {
        const wxString& type = tokens[at];
        const wxString value = at + 1 < tokens.size() ? tokens[at + 1] : wxString();
        if (type.empty()) continue;
        // The rest of the type token is ignored, so "int" acts like "i". The empty check above
        // must come first, since there would be no character to read.
        const wxUniChar first = type[0];
        if (first == 'f') {
            stream << static_cast<float>(read_double(value));
        } else if (first == 'i') {
            stream << static_cast<osc::int32>(read_int(value));
        } else if (first == 's') {
            stream << std::string(value.mb_str().data()).c_str();
        }
    }
}
