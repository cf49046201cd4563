/*
 * Keeps linked programs in memory by key and mirrors their sources on disk. Loading takes each
 * file through reading, decoding, a key check and linking before it is stored; saving encodes each
 * entry and swaps the file into place. GL program names are not saved, so a restored entry costs a
 * full compile and link. Trouble with a single file skips that file and the rest go on.
 */
#include "foundation/glsl/kvn_shader_program_cache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include <wx/ffile.h>
#include <wx/filefn.h>

#include "foundation/glsl/kvn_shader_cache_file.h"
#include "foundation/glsl/kvn_shader_link.h"
#include "foundation/report/kvn_report.h"
#include "platform/kvn_user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* cache_extension = ".kvn_shadercache";

fs::path cache_folder() { return kvn_user_folders::local_data_folder() / "kvn_shadercache"; }

bool make_cache_folder() {
    if (kvn_user_folders::create_private(cache_folder())) return true;
    // Without the folder, saving and loading do nothing beyond this note; the cache in memory
    // works as before.
    KVN_INFO("Cannot create the shader cache folder " + cache_folder().string());
    return false;
}

// "123.kvn_shadercache" for the first entry of key 123, "123.1..." after it.
fs::path cache_file(std::uint32_t key, std::size_t index) {
    std::string name = std::to_string(key);
    if (index > 0) name += "." + std::to_string(index);
    // The extension is appended as text because replace_extension() would take the ".1" of "123.1"
    // for an extension and drop it.
    return cache_folder() / (name + cache_extension);
}

void write_cache_file(const fs::path& file, const std::string& bytes) {
    const wxString final_name = wxString::FromUTF8(file.string());
    // A leftover temporary file ends in ".tmp", so cached_files() passes over it.
    const wxString temporary = final_name + ".tmp";
    {
        wxFFile out(temporary, "wb");  // the toolkit logs a file it cannot create
        if (!out.IsOpened()) return;
        // Close() is checked too, since buffered bytes may fail to reach the disk only then. The
        // enclosing block ends the file's life before the rename.
        if (!out.Write(bytes.data(), bytes.size()) || !out.Close()) {
            wxRemoveFile(temporary);
            return;
        }
    }
    // The true lets the rename replace the file of an earlier save.
    if (!wxRenameFile(temporary, final_name, true)) wxRemoveFile(temporary);
}

std::vector<fs::path> cached_files() {
    std::vector<fs::path> files;
    std::error_code error;
    // With an error code, a folder that cannot be opened gives an end iterator, and the list stays
    // empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(cache_folder(), error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == cache_extension) {
            files.push_back(entry.path());
        }
    }
    // Sorting makes the restore order independent of the directory's order. By text,
    // "123.1.kvn_shadercache" comes before "123.kvn_shadercache", so entries sharing a key can
    // swap file names at the next save; lookups compare sources and don't depend on the index.
    std::sort(files.begin(), files.end());
    return files;
}

// The whole file, or empty when it cannot be read.
std::optional<std::string> read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

void drop_file(const fs::path& file, const char* why) {
    KVN_INFO("Shader cache: deleted " + file.string() + " (" + why + ")");
    std::error_code error;
    fs::remove(file, error);
}

void restore_file(const fs::path& file) {
    const std::optional<std::string> bytes = read_bytes(file);
    // A file that cannot be read stays on disk, unlike a damaged one.
    if (!bytes) return;
    kvn_shader_cache_file::decoded cached = kvn_shader_cache_file::decode(*bytes);
    switch (cached.status) {
        case kvn_shader_cache_file::decode_status::other_version: return;
        case kvn_shader_cache_file::decode_status::truncated: drop_file(file, "damaged"); return;
        case kvn_shader_cache_file::decode_status::ok: break;
    }
    // Lookups compute the key from the sources, so an entry stored under any other key would never
    // be found. The test also notices most damage inside a text whose length is still right.
    if (shader_program_key(cached.stages) != cached.key) {
        drop_file(file, "its key does not match its sources");
        return;
    }
    const GLuint program = link_shader_program("restored from cache", cached.stages);
    // The failed link has already been reported. The file stays and is tried again at the next
    // load.
    if (program == 0) return;
    store_cached_program(shader_cache_entry{cached.key, program, std::move(cached.stages)});
}

}  // namespace

shader_program_cache_map& shader_program_cache() {
    static shader_program_cache_map cache;
    return cache;
}

// The pointer leads into a vector: storing another entry under the same key may move it, and
// forgetting the programs ends it. Take what is needed from it at once.
const shader_cache_entry* find_cached_program(std::uint32_t key, const shader_stage_set& stages) {
    const auto found = shader_program_cache().find(key);
    if (found == shader_program_cache().end()) return nullptr;
    for (const shader_cache_entry& entry : found->second) {
        if (entry.stages.same_sources(stages)) return &entry;
    }
    return nullptr;
}

void store_cached_program(const shader_cache_entry& entry) {
    // operator[] creates the empty list for a key seen for the first time.
    std::vector<shader_cache_entry>& entries = shader_program_cache()[entry.key];
    for (shader_cache_entry& existing : entries) {
        if (existing.stages.same_sources(entry.stages)) {
            existing = entry;
            return;
        }
    }
    entries.push_back(entry);
}

void forget_cached_programs() { shader_program_cache().clear(); }

wxString get_shader_cache_folder() { return wxString::FromUTF8(cache_folder().string()); }

void save_shader_cache() {
    if (!make_cache_folder()) return;
    for (const auto& [key, entries] : shader_program_cache()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            write_cache_file(cache_file(key, i), kvn_shader_cache_file::encode(key, entries[i].stages));
        }
    }
}

void load_shader_cache() {
    if (!make_cache_folder()) return;
    for (const fs::path& file : cached_files()) restore_file(file);
}
