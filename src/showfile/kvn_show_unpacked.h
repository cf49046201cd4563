// kvn_show_unpacked: the part files of one show file, unpacked into a
// private temporary folder after the whole archive proved sound. Every
// entry of the archive is read to its end once, so a damaged entry (wrong
// checksum or length), a truncated file or no zip archive at all is found
// before any part of the running show changes.
//
// The files keep their entry names ("kvn_saved" + the part's extension),
// so a part loaded from one forgets the file's name afterwards. They go
// with the object.
//
// GUI thread (the show loads there); one object per load.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class kvn_filesaveable;
class kvn_private_temp_folder;

class kvn_show_unpacked {
public:
    // Every part's entry name begins with it.
    static constexpr const char* part_entry_stem = "kvn_saved";
    // The most bytes the entries of one show may inflate to.
    static constexpr std::uint64_t max_unpacked_bytes = std::uint64_t{2} << 30;

    kvn_show_unpacked();
    ~kvn_show_unpacked();
    kvn_show_unpacked(const kvn_show_unpacked&) = delete;
    kvn_show_unpacked& operator=(const kvn_show_unpacked&) = delete;

    // Reads the whole archive and unpacks the entries of the named parts.
    // False, with "LS009: ..." naming the show reported, when the file is
    // no readable zip archive, holds no "kvn_saved" entry, has a damaged
    // entry or inflates beyond max_unpacked_bytes. The sizes the archive's
    // directory declares are checked against max_unpacked_bytes and the
    // temporary folder's free space before anything is unpacked, and an
    // entry that inflates past its declared size is refused at that point.
    bool unpack(const wxFileName& show, const std::set<wxString>& entry_names);

    // Whether the archive held the entry, and where its file lies.
    bool has(const wxString& entry_name) const;
    wxString file(const wxString& entry_name) const;

private:
    std::unique_ptr<kvn_private_temp_folder> folder_;
    std::set<wxString> unpacked_;
};
