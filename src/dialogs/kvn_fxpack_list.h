// kvn_fxpack_list: the text lists of the effect-pack repository. A list is
// read as UTF-8 and split at every run of blanks, tabs, carriage returns
// and line feeds into tokens (no empty token, no comments, no quoting).
// In "sources.txt" every token is a source; in "fxpack.txt" every token
// ending with ".fxpack" (with case) names a pack by its path relative to
// the source. A pack token is taken only when it is a safe relative path:
// folders and a file name of letters, digits, '_', '.' and '-' joined by
// single '/', no part "." or "..", no leading '/'. Tokens that end with
// ".fxpack" but are not safe are answered apart so that they can be
// reported.
//
// Any thread; the functions keep no state.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class kvn_fxpack_list {
public:
    struct packs {
        std::vector<std::string> accepted;  // in list order
        std::vector<std::string> refused;   // ending with ".fxpack", unsafe
    };

    static std::vector<std::string> tokens(std::string_view text);
    static packs pack_tokens(std::string_view text);
    static bool is_pack_name(std::string_view token);
    static bool is_safe_pack_path(std::string_view token);
};
