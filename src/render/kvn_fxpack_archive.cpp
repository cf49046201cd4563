/*
 * Reads a zip archive once, front to back, in the constructor and keeps the wanted entries in
 * memory for later queries. Each entry is sorted by its folder before it is unpacked, so unwanted
 * ones cost no memory. A bad entry is skipped alone, while passing a limit of the whole pack
 * empties both lists and sets the refusal text.
 */
#include "render/kvn_fxpack_archive.h"

#include <memory>
#include <string>
#include <utility>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

namespace {

constexpr const char* fxpack_stage_folder = "effects/";
constexpr const char* fxpack_picture_folder = "textures/";

// The name of an entry directly in folder, without the folder; empty for
// an entry elsewhere.
wxString fxpack_name_in(const wxString& path, const wxString& folder) {
    wxString rest;
    // "effects/a.kvf" gives "a.kvf"; "effects/old/a.kvf" and the bare "effects/" give an empty
    // name.
    if (!path.StartsWith(folder, &rest) || rest.empty() || rest.Contains("/")) return {};
    return rest;
}

// The entry's bytes; nothing when it is damaged or passes the limit.
std::optional<std::string> fxpack_read_entry(wxZipInputStream& zip) {
    std::string bytes;
    char chunk[16384];
    for (;;) {
        zip.Read(chunk, sizeof chunk);
        const std::size_t count = zip.LastRead();
        if (count == 0) break;
        // Counts the bytes really unpacked, not a size the archive states, and checks before
        // appending so that bytes never grows past the limit.
        if (bytes.size() + count > kvn_fxpack_archive::max_entry_bytes) return std::nullopt;
        bytes.append(chunk, count);
    }
    // A read of 0 bytes ends the loop both at the end of the entry and at an error; only the
    // stream's state tells them apart.
    if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR) return std::nullopt;
    return bytes;
}

}  // namespace

kvn_fxpack_archive::kvn_fxpack_archive(const wxString& pack_file) { read(pack_file); }

void kvn_fxpack_archive::read(const wxString& pack_file) {
    wxLogNull quiet;  // a missing or damaged pack is the caller's to report
    wxFFileInputStream file(pack_file);
    if (!file.IsOk()) return;
    wxZipInputStream zip(file);
    std::size_t entries = 0;
    std::size_t kept_bytes = 0;
    while (std::unique_ptr<wxZipEntry> zipped{zip.GetNextEntry()}) {
        // Folder entries and unwanted files count too: 1024 entries pass, the 1025th refuses the
        // pack.
        if (++entries > max_entries) {
            refuse("it holds more than " + std::to_string(max_entries) + " entries");
            return;
        }
        if (zipped->IsDir()) continue;
        const wxString path = zipped->GetName(wxPATH_UNIX);
        const wxString stage = fxpack_name_in(path, fxpack_stage_folder);
        const wxString picture = fxpack_name_in(path, fxpack_picture_folder);
        const bool is_picture = !picture.empty() && picture.Contains(".");
        if (stage.empty() && !is_picture) continue;
        std::optional<std::string> bytes = fxpack_read_entry(zip);
        // A damaged or oversized entry is dropped without counting towards kept_bytes, and the
        // rest of the pack is still read.
        if (!bytes) continue;
        kept_bytes += bytes->size();
        // Entries of 60 MiB each reach 240 MiB after four; the fifth makes 300 and passes the
        // limit of 256.
        if (kept_bytes > max_pack_bytes) {
            refuse("its entries unpack to more than " + std::to_string(max_pack_bytes) + " bytes");
            return;
        }
        if (!stage.empty())
            stages_.push_back({stage, std::move(*bytes)});
        else
            pictures_.push_back({picture, std::move(*bytes)});
    }
}

// Entries kept before the limit was passed are dropped as well, so a refused pack never yields
// half an effect.
void kvn_fxpack_archive::refuse(std::string why) {
    stages_.clear();
    pictures_.clear();
    refusal_ = std::move(why);
}

std::optional<std::string> kvn_fxpack_archive::first_stage(const wxString& wildcard) const {
    for (const entry& stage : stages_)
        if (wxMatchWild(wildcard, stage.name, false)) return stage.bytes;
    return std::nullopt;
}
