// The fields of a text between separators, each one kept: "a::b:" split at
// ':' gives "a", "", "b" and ""; an empty text gives one empty field. The
// fields view the text, which must outlive them.
//
// Any thread.
#pragma once
#include <string_view>
#include <vector>

std::vector<std::string_view> kvn_split_fields(std::string_view text, char separator);
