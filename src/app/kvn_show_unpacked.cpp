/*
 * Extracts the wanted parts of a zipped show into a private temporary folder and tells which are
 * there and under what path. unpack walks the archive once and reads each entry it reaches to the
 * end, so damage in an entry nobody asked for still refuses the show. Refusals are thrown and end
 * in one catch, which empties the state, reports and returns false.
 */
#include "app/kvn_show_unpacked.h"

#include <memory>
#include <stdexcept>
#include <string>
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
// the stream checks the entry's checksum and length at its end.
void unpacked_read_entry(wxZipInputStream& zip, const wxString& name, wxFFile* out, std::uint64_t& total,
                std::vector<char>& buffer) {
    for (;;) {
        zip.Read(buffer.data(), buffer.size());
        const std::size_t count = zip.LastRead();
        if (count == 0) break;
        total += count;
        // The total runs over the whole archive, entries that are not written included, so many
        // small entries reach the limit just as one large one does. Checked before the write, so
        // the block that crosses the limit is not written.
        if (total > kvn_show_unpacked::max_unpacked_bytes)
            throw unpacked_refusal("its entries hold more than " + std::to_string(kvn_show_unpacked::max_unpacked_bytes) +
                               " bytes");
        if (out && out->Write(buffer.data(), count) != count) throw unpacked_refusal("cannot unpack (disk full?)");
    }
    // A count of zero ends the loop at the entry's end and on a read error alike; only the
    // stream's state tells them apart.
    if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR)
        throw unpacked_refusal("the entry " + name.utf8_string() + " is damaged");
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (out && !out->Close()) throw unpacked_refusal("cannot unpack (disk full?)");
}

bool unpacked_is_part_entry(const wxZipEntry& entry, const wxString& name) {
    return !entry.IsDir() && name.StartsWith(kvn_show_unpacked::part_entry_stem) && !name.Contains("/");
}

}  // namespace

kvn_show_unpacked::kvn_show_unpacked() = default;
kvn_show_unpacked::~kvn_show_unpacked() = default;

bool kvn_show_unpacked::unpack(const wxFileName& show, const std::set<wxString>& entry_names) {
    unpacked_.clear();
    folder_.reset();
    try {
        wxLogNull quiet;  // the stream's own complaints become the refusal below
        wxFFileInputStream file(show.GetFullPath());
        if (!file.IsOk()) throw unpacked_refusal("the file cannot be opened");
        wxZipInputStream zip(file);
        folder_ = std::make_unique<kvn_private_temp_folder>("kvn_show_load_");
        std::vector<char> buffer(unpacked_buffer_bytes);
        std::uint64_t total = 0;
        bool has_part_entry = false;
        while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
            // The Unix form has "/" as separator, which the part test looks for.
            const wxString name = entry->GetName(wxPATH_UNIX);
            const bool part = unpacked_is_part_entry(*entry, name);
            has_part_entry = has_part_entry || part;
            std::unique_ptr<wxFFile> out;
            if (part && entry_names.count(name) > 0) {
                out = std::make_unique<wxFFile>(folder_->file(name), "wb");
                if (!out->IsOpened()) throw unpacked_refusal("cannot unpack into " + folder_->file(name).utf8_string());
            }
            unpacked_read_entry(zip, name, out.get(), total, buffer);
            // Entered only after the entry was read and its file closed, so a name in the set
            // stands for a complete file.
            if (out) unpacked_.insert(name);
        }
        // GetNextEntry gives null at the regular end and on failure; only the regular end leaves
        // wxSTREAM_EOF.
        if (zip.GetLastError() != wxSTREAM_EOF) throw unpacked_refusal("it is no readable zip archive");
        if (!has_part_entry) throw unpacked_refusal("it holds no show part");
        return true;
    } catch (const std::exception& error) {
        unpacked_.clear();
        folder_.reset();
        KVN_ERROR("LS009: Cannot load the show file " + show.GetFullPath() + ": " + wxString::FromUTF8(error.what()));
        return false;
    }
}

bool kvn_show_unpacked::has(const wxString& entry_name) const { return unpacked_.count(entry_name) > 0; }

wxString kvn_show_unpacked::file(const wxString& entry_name) const {
    // Empty while no show is unpacked. Otherwise the path is formed without asking whether the
    // entry was unpacked; has answers that.
    return folder_ ? folder_->file(entry_name) : wxString();
}
