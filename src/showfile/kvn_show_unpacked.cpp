/*
 * Checks a show archive and unpacks its wanted part entries into a temporary folder. A first pass
 * adds up the sizes the entries declare and compares them with the cap and the free space; a
 * second pass inflates every entry, also those not wanted, so that damage anywhere refuses the
 * show. Helpers throw their reason, and unpack turns it into one logged message and drops what it
 * had unpacked. has and file then serve the result.
 */
#include "showfile/kvn_show_unpacked.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "foundation/files/kvn_private_temp_folder.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr std::size_t unpacked_buffer_bytes = 256 * 1024;

// Why a show cannot be loaded; the message of the refusal.
class unpacked_refusal : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the current entry to its end into out (null: only to check it);
// the stream checks the entry's checksum and length at its end, but an
// entry that inflates past the size it declares is refused at once.
void unpacked_read_entry(wxZipInputStream& zip, const wxString& name, std::uint64_t declared, wxFFile* out,
                         std::uint64_t& total, std::vector<char>& buffer) {
    std::uint64_t entry_total = 0;
    for (;;) {
        zip.Read(buffer.data(), buffer.size());
        const std::size_t count = zip.LastRead();
        if (count == 0) break;
        entry_total += count;
        // Checked before the block is written: with 300000 bytes declared, a first block of 262144
        // passes, and a second of 40000 makes 302144 and is refused without reaching the disk.
        if (entry_total > declared)
            throw unpacked_refusal("the entry " + name.utf8_string() + " holds more than the " +
                                   std::to_string(declared) + " bytes it declares");
        // Runs on across all entries, so that many small ones cannot pass the cap together.
        total += count;
        if (total > kvn_show_unpacked::max_unpacked_bytes)
            throw unpacked_refusal("its entries hold more than " +
                                   std::to_string(kvn_show_unpacked::max_unpacked_bytes) + " bytes");
        if (out && out->Write(buffer.data(), count) != count) throw unpacked_refusal("cannot unpack (disk full?)");
    }
    // A count of 0 ends the loop for a finished entry and a damaged one alike; only the stream's
    // last error tells them apart.
    if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR)
        throw unpacked_refusal("the entry " + name.utf8_string() + " is damaged");
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (out && !out->Close()) throw unpacked_refusal("cannot unpack (disk full?)");
}

// A part entry is a plain name, because it is joined to the temporary folder: with a "/" in it, as
// in kvn_saved/../x, the file could land elsewhere.
bool unpacked_is_part_entry(const wxZipEntry& entry, const wxString& name) {
    return !entry.IsDir() && name.StartsWith(kvn_show_unpacked::part_entry_stem) && !name.Contains("/");
}

// The bytes the archive's directory declares: for all its entries and for
// those that are unpacked into files. Nothing is inflated.
struct unpacked_declared_sizes {
    // Compared with the cap. Entries that are not written out count too, since the second pass
    // inflates them as well.
    std::uint64_t all = 0;
    // Compared with the free space, as only these bytes reach the disk.
    std::uint64_t unpacked = 0;
};

unpacked_declared_sizes unpacked_read_declared_sizes(const wxString& path, const std::set<wxString>& entry_names) {
    wxFFileInputStream file(path);
    if (!file.IsOk()) throw unpacked_refusal("the file cannot be opened");
    wxZipInputStream zip(file);
    unpacked_declared_sizes sizes;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        const wxString name = entry->GetName(wxPATH_UNIX);
        const wxFileOffset size = entry->GetSize();
        // Must come before the cast, which would turn -1 into 18446744073709551615.
        if (size < 0) throw unpacked_refusal("the entry " + name.utf8_string() + " declares no size");
        sizes.all += static_cast<std::uint64_t>(size);
        if (unpacked_is_part_entry(*entry, name) && entry_names.count(name) > 0)
            sizes.unpacked += static_cast<std::uint64_t>(size);
    }
    return sizes;
}

// Refuses before anything is written when the declared sizes pass the cap
// or the free space of the folder the parts are unpacked into.
void unpacked_check_declared_sizes(const unpacked_declared_sizes& sizes, const std::filesystem::path& folder) {
    if (sizes.all > kvn_show_unpacked::max_unpacked_bytes)
        throw unpacked_refusal("its entries declare " + std::to_string(sizes.all) + " bytes, more than " +
                               std::to_string(kvn_show_unpacked::max_unpacked_bytes));
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) throw unpacked_refusal("the free space of " + folder.string() + " cannot be read");
    if (sizes.unpacked > space.available)
        throw unpacked_refusal("its parts need " + std::to_string(sizes.unpacked) + " bytes, " + folder.string() +
                               " has " + std::to_string(space.available) + " free");
}

}  // namespace

kvn_show_unpacked::kvn_show_unpacked() = default;
kvn_show_unpacked::~kvn_show_unpacked() = default;

bool kvn_show_unpacked::unpack(const wxFileName& show, const std::set<wxString>& entry_names) {
    unpacked_.clear();
    folder_.reset();
    try {
        wxLogNull quiet;  // the stream's own complaints become the refusal below
        // Runs before the folder is made, so a file that cannot be opened creates none; the free
        // space can be asked only once the folder has a path.
        const unpacked_declared_sizes declared = unpacked_read_declared_sizes(show.GetFullPath(), entry_names);
        folder_ = std::make_unique<kvn_private_temp_folder>("kvn_show_load_");
        unpacked_check_declared_sizes(declared, folder_->path());
        wxFFileInputStream file(show.GetFullPath());
        if (!file.IsOk()) throw unpacked_refusal("the file cannot be opened");
        wxZipInputStream zip(file);
        std::vector<char> buffer(unpacked_buffer_bytes);
        std::uint64_t total = 0;
        bool has_part_entry = false;
        while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
            const wxString name = entry->GetName(wxPATH_UNIX);
            const bool part = unpacked_is_part_entry(*entry, name);
            // Counts part entries whether or not the caller asked for them, so a show whose parts
            // are all unknown to the caller is still accepted.
            has_part_entry = has_part_entry || part;
            std::unique_ptr<wxFFile> out;
            if (part && entry_names.count(name) > 0) {
                out = std::make_unique<wxFFile>(folder_->file(name), "wb");
                if (!out->IsOpened()) throw unpacked_refusal("cannot unpack into " + folder_->file(name).utf8_string());
            }
            const wxFileOffset size = entry->GetSize();
            if (size < 0) throw unpacked_refusal("the entry " + name.utf8_string() + " declares no size");
            unpacked_read_entry(zip, name, static_cast<std::uint64_t>(size), out.get(), total, buffer);
            // Listed only once the entry is read to its end and its file closed. If a name occurs
            // twice, the later entry overwrites the earlier file.
            if (out) unpacked_.insert(name);
        }
        // GetNextEntry gives null at the end of the archive and on an error alike; only
        // wxSTREAM_EOF means that the end was reached.
        if (zip.GetLastError() != wxSTREAM_EOF) throw unpacked_refusal("it is no readable zip archive");
        if (!has_part_entry) throw unpacked_refusal("it holds no show part");
        return true;
    } catch (const std::exception& error) {
        // Unwinding has already closed the output file, so the folder goes with no file of this
        // unpack still open.
        unpacked_.clear();
        folder_.reset();
        KVN_ERROR("LS009: Cannot load the show file " + show.GetFullPath() + ": " + wxString::FromUTF8(error.what()));
        return false;
    }
}

bool kvn_show_unpacked::has(const wxString& entry_name) const { return unpacked_.count(entry_name) > 0; }

// Does not check that the entry was unpacked, so has must be asked first. Without a successful
// unpack the answer is empty.
wxString kvn_show_unpacked::file(const wxString& entry_name) const {
    return folder_ ? folder_->file(entry_name) : wxString();
}
