/*
 * Saves a show by letting each part write its own file into a temporary folder and copying these
 * files, then the configuration file, into one zip archive. Loads one by unpacking and checking
 * the whole archive first, then setting the base path, clearing the running show and handing each
 * part its file. While saving, failures travel as exceptions up to save, which logs them and
 * answers false; while loading, a part's failure is caught at that part.
 */
#include "showfile/kvn_show_archive.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_filesaveable.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/files/kvn_private_temp_folder.h"
#include "foundation/report/kvn_report.h"
#include "showfile/kvn_project_paths.h"
#include "showfile/kvn_show_model.h"
#include "showfile/kvn_show_unpacked.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

// The name lacks the stem of the part entries, so loading checks this entry but unpacks no file
// for it; load hands the show's own path to the configuration store instead.
constexpr const char* archive_configuration_entry = "config.xml";
constexpr const char* archive_begin_loading_line =
    "----------- BEGIN LOADING --------------------------------------------------------";
constexpr std::size_t archive_copy_buffer_bytes = 256 * 1024;

// Why a save cannot complete.
class archive_save_failure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The zip archive being written; entries in the order they are added.
class archive_zip_writer {
public:
    explicit archive_zip_writer(const wxFileName& file) : out_(file.GetFullPath(), "wb") {
        if (!out_.IsOk())
            throw archive_save_failure("cannot open " + file.GetFullPath().utf8_string() + " for writing");
        zip_ = std::make_unique<wxZipOutputStream>(out_, -1);  // zlib's default level
    }

    // An entry holding the bytes of the file at path (none: empty).
    void add(const wxString& name, const wxString& path) {
        // PutNextEntry takes ownership of the entry, so nothing here deletes it.
        auto* entry = new wxZipEntry(name, wxDateTime::Now());
        entry->SetMethod(wxZIP_METHOD_DEFLATE);
        if (!zip_->PutNextEntry(entry)) throw write_failure();
        if (path.empty()) return;
        wxFFile in(path, "rb");
        if (!in.IsOpened()) throw archive_save_failure("cannot read " + path.utf8_string());
        std::vector<char> buffer(archive_copy_buffer_bytes);
        // Blocks hold at most 262144 bytes: a file of 600000 bytes takes two full reads and one of
        // 75712, then a read of 0 ends the loop. A failed read can give 0 as well, so Error is
        // asked before the count; otherwise a file cut short would pass as complete.
        for (;;) {
            const std::size_t count = in.Read(buffer.data(), buffer.size());
            if (in.Error()) throw archive_save_failure("cannot read " + path.utf8_string());
            if (count == 0) break;
            if (!zip_->Write(buffer.data(), count).IsOk()) throw write_failure();
        }
    }

    // Writes the central directory and closes the file.
    void finish() {
        // The zip stream closes first, because its directory still has to pass through the file
        // stream. Closing the file can fail too, when buffered bytes no longer fit, so the save
        // counts as done only after both.
        if (!zip_->Close() || !out_.Close()) throw write_failure();
    }

private:
    static archive_save_failure write_failure() { return archive_save_failure("writing failed (disk full?)"); }

    // Declared before zip_, which writes through a reference to it: members are destroyed in
    // reverse order, so the zip stream goes first.
    wxFFileOutputStream out_;
    std::unique_ptr<wxZipOutputStream> zip_;
};

// The configuration store written to its file, which the archive copies.
wxString archive_saved_configuration(kvn_config& config, const wxFileName& target) {
    const bool saved = config.save();
    const std::filesystem::path path = config.file_path();
    if (!saved)
        KVN_ERROR("LS008: The configuration could not be written; the show file " + target.GetFullPath() +
                  " holds the configuration file as it was");
    std::error_code error;
    // The empty path makes add write an empty config.xml entry, so the archive has that entry
    // either way. With the error_code overload a failed check does not throw but counts as no
    // file.
    if (!std::filesystem::exists(path, error)) return wxString();
    return wxString(path.c_str(), *wxConvFileName);
}

void archive_write(const wxFileName& file, const wxFileName& target, const std::vector<kvn_filesaveable*>& parts,
                   kvn_config& config) {
    archive_zip_writer zip(file);
    const kvn_private_temp_folder folder("kvn_show_save_");
    for (kvn_filesaveable* part : parts) {
        if (!part) continue;
        const wxString name = kvn_show_archive::entry_name(*part);
        const wxString path = folder.file(name);
        if (!part->save_to_path(path)) throw archive_save_failure("the part " + name.utf8_string() + " did not save");
        if (!wxFileName::FileExists(path))
            throw archive_save_failure("the part " + name.utf8_string() + " wrote no file");
        zip.add(name, path);
    }
    zip.add(archive_configuration_entry, archive_saved_configuration(config, target));
    zip.finish();
}

void archive_enter_base_path(const wxFileName& show, const kvn_show_archive::base_path_setter& set_base_path) {
    const wxFileName folder = kvn_project_folder_of(show);
    KVN_INFO("Project base path set to " + folder.GetPath(wxPATH_GET_VOLUME));
    if (set_base_path) set_base_path(folder);
}

// Error pop-ups stay suppressed while a part loads, also when it throws.
class archive_popups_suppressed {
public:
    archive_popups_suppressed() { suppress_error_popups(); }
    ~archive_popups_suppressed() { allow_error_popups(); }
    archive_popups_suppressed(const archive_popups_suppressed&) = delete;
    archive_popups_suppressed& operator=(const archive_popups_suppressed&) = delete;
};

void archive_load_part(kvn_filesaveable& part, const wxString& name, const kvn_show_unpacked& unpacked,
                       const wxFileName& show) {
    const wxString where = "LS009: The show part " + name + " of " + show.GetFullPath();
    try {
        // Ends with the try block: a part that answers false is logged while pop-ups are still
        // suppressed, one that throws only after they are allowed again.
        const archive_popups_suppressed quiet;
        if (!part.load_from(unpacked.file(name))) KVN_ERROR(where + " did not load");
    } catch (const std::exception& error) {
        KVN_ERROR(where + " did not load: " + wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR(where + " did not load: unknown exception");
    }
}

}  // namespace

// Saving and loading both take the name from here, so the extension alone ties an entry to its
// part. Two parts with the same extension would share one entry, and a changed extension no longer
// matches the entry in shows saved before.
wxString kvn_show_archive::entry_name(const kvn_filesaveable& part) {
    return kvn_show_unpacked::part_entry_stem + part.wildcard_extension();
}

bool kvn_show_archive::save(const wxFileName& file, const wxFileName& target,
                            const std::vector<kvn_filesaveable*>& parts, const base_path_setter& set_base_path,
                            kvn_config& config) {
    // Folders count too: /shows/#1/a.kvn is refused although its file name holds no '#'.
    if (target.GetFullPath().Contains("#")) {
        KVN_ERROR("V004: Filename / filepath contains '#', cannot store to this location.");
        return false;
    }
    archive_enter_base_path(target, set_base_path);
    try {
        archive_write(file, target, parts, config);
        return true;
    } catch (const std::exception& error) {
        KVN_ERROR("LS008: Cannot save the show file " + target.GetFullPath() + ": " + wxString::FromUTF8(error.what()));
        return false;
    }
}

bool kvn_show_archive::load(const wxFileName& show, const std::vector<kvn_filesaveable*>& parts,
                            const base_path_setter& set_base_path, kvn_show_model* model, kvn_config& config,
                            kvn_undo_history& history) {
    KVN_INFO(archive_begin_loading_line);
    std::set<wxString> names;
    for (const kvn_filesaveable* part : parts)
        if (part) names.insert(entry_name(*part));
    // Lives until load returns, so the folder of the unpacked files outlasts every load_from call
    // below.
    kvn_show_unpacked unpacked;
    if (!unpacked.unpack(show, names)) return false;

    archive_enter_base_path(show, set_base_path);
    // Comes before the configuration is read, so that an error in it still counts among this
    // load's issues.
    if (model) model->clear_last_error_text();
    // A configuration entry that cannot be used reports itself; the show
    // loads without it.
    config.load_show_configuration(kvn_native_path(show));
    if (model) {
        model->clear_set();
        model->clear_tracks_and_live_clips();
        model->flag_composition_shader();
    }
    for (kvn_filesaveable* part : parts) {
        if (!part) continue;
        const wxString name = entry_name(*part);
        if (unpacked.has(name)) archive_load_part(*part, name, unpacked, show);
    }
    // Cleared after the parts have loaded, so that steps recorded meanwhile go as well as those of
    // the previous show.
    history.clear_all();
    // A loop of its own, so that no part is told before all have had their turn. Parts that the
    // archive lacks or that failed to load are told too, and load still answers true.
    for (kvn_filesaveable* part : parts)
        if (part) part->show_load_finished();
    return true;
}
