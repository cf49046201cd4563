// kvn_rename_template: the new names of a renaming of k entries from one
// typed template. A typed extension is dropped (each entry keeps its own).
// The counter field is the last run of '#' (counting from 0, plain decimal),
// else the last run of digits (counting from its value, zero-padded to its
// length), else, for more than one entry, a counter from 0 appended; a
// single entry without a field takes the template itself.
//
// A name with '/' or NUL, or a name "." or "..", is refused: the results
// stay in the folder shown.
//
// Threads: any thread; a value.
#pragma once
#include <cstdint>
#include <string>

class kvn_rename_template {
public:
    kvn_rename_template(const std::string& typed, std::size_t count);

    // The new name (without extension) of the entry at position index.
    std::string name_at(std::size_t index) const;
    // The new name with the entry's own extension ("" for none).
    std::string file_name_at(std::size_t index, const std::string& extension) const;

private:
    std::string prefix_;
    std::string suffix_;
    bool counted_ = false;
    std::uint64_t start_ = 0;
    std::size_t width_ = 0;
};

// True for a name that stays inside its folder: not empty, no '/', no NUL,
// not "." and not "..".
bool is_plain_file_name(const std::string& name);
