// kvn_kioskmode_file: the kiosk entries of "kioskmode.xml" in the working
// folder (the program's folder), written by hand, never by the program.
// Every child element of the root, whatever its name, is one entry in file
// order; its attributes EntryTitle, EntryCommand and EntryDescription (each
// optional, empty when missing) are read as UTF-8 whatever the locale.
//
// A missing file, or one that is no XML, lists nothing without a word. A
// file that users other than its owner may write lists nothing and is
// reported (C007): its commands would run as the program's own events.
//
// Any thread: no state.
#pragma once
#include <filesystem>
#include <vector>

#include "dialogs/t_kvn_kioskmode_entry.h"

class kvn_kioskmode_file {
public:
    static constexpr const char* file_name = "kioskmode.xml";
    // A larger file is no kiosk file.
    static constexpr std::size_t max_file_bytes = 1024 * 1024;

    static std::vector<t_kvn_kioskmode_entry> read(const std::filesystem::path& file = file_name);
};
