// kvn_fxpack_archive: the entries of one effect pack, a zip archive read
// with the toolkit's zip stream (so any character of the path, '#'
// included, is taken as it is). Of the folder effects/ it keeps the entries
// directly in it, of textures/ those directly in it whose names hold a dot;
// both by their names without the folder, in archive order. Entries in
// deeper folders, folder entries and entries past the size limit are left
// out. A file that cannot be read or is no zip archive gives no entries; an
// archive with more entries than max_entries, or whose kept entries unpack
// to more than max_pack_bytes, gives none either and says why (refusal).
//
// Any thread; one object per read.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

class kvn_fxpack_archive {
public:
    // The most bytes one entry may unpack to.
    static constexpr std::size_t max_entry_bytes = 64u * 1024u * 1024u;
    // The most entries one pack may hold, and the most bytes its kept
    // entries may unpack to together.
    static constexpr std::size_t max_entries = 1024;
    static constexpr std::size_t max_pack_bytes = 256u * 1024u * 1024u;

    struct entry {
        wxString name;  // without the folder
        std::string bytes;
    };

    explicit kvn_fxpack_archive(const wxString& pack_file);

    // The first entry of effects/ whose name matches the wildcard (for
    // example "*.kvf"); nothing when none does.
    std::optional<std::string> first_stage(const wxString& wildcard) const;
    const std::vector<entry>& stage_entries() const { return stages_; }
    const std::vector<entry>& pictures() const { return pictures_; }
    // Why the archive was refused whole; empty when it was not.
    const std::string& refusal() const { return refusal_; }

private:
    void read(const wxString& pack_file);
    void refuse(std::string why);

    std::vector<entry> stages_;
    std::vector<entry> pictures_;
    std::string refusal_;
};
