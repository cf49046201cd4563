// The word lists of the action script editor: its two keyword sets and the
// completion list offered for a word typed at the caret.
//
// Constant; any thread.
#pragma once
#include <string>
#include <vector>

// Keyword set 0: the JavaScript words, blank-separated in alphabetical
// order.
extern const char* const kvn_script_javascript_words;
// Keyword set 1: the script interface's names, as the editor has always
// listed them (repeated words and the closing blank included).
extern const char* const kvn_script_interface_words;

// The projector address the "pjl" completion writes, a placeholder for the
// operator to replace.
extern const char* const kvn_script_pjlink_placeholder_host;

// The completion list for word: every entry of the completion table whose
// prefix the word starts with, in table order ("med": one media call per
// live input of live_inputs, their full file names); the JavaScript words
// when none applies. Blanks separate the list's items.
std::string kvn_script_completion_list(const std::string& word, const std::vector<std::string>& live_inputs);
