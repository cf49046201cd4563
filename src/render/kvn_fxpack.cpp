/*
 * Turns an effect pack into a compiled program. load unpacks the whole archive into memory, writes
 * its pictures to the texture folder, then decodes each stage and parses its uniforms into a local
 * stage set that is compiled at the end. A refusal or a grammar error stops this chain at once,
 * while a picture that cannot be written does not. The loaded flag is set only by a successful
 * compile and cleared by set_file.
 */
#include "render/kvn_fxpack.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/glsl/kvn_shader_stage_set.h"
#include "foundation/report/kvn_report.h"
#include "platform/kvn_private_file.h"
#include "render/kvn_effect_stage_text.h"
#include "render/kvn_fxpack_archive.h"

namespace {

// Both constants index the arrays file_pattern and source of shader_stage_set and must follow
// their order.
constexpr std::size_t fxpack_tessellation_evaluation_stage = 3;
constexpr std::size_t fxpack_geometry_stage = 4;

// Writes bytes into a new file private to the user; the error text of the
// first failure, empty on success.
std::string fxpack_write_private(const wxString& path, const std::string& bytes) {
    const kvn_private_file file(path.utf8_string().c_str());
    if (!file.is_open()) return std::strerror(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than offered. If the first call takes 4096 of 10000, the next
        // one starts at offset 4096 and offers 5904.
        const ssize_t count = ::write(file.descriptor(), bytes.data() + written, bytes.size() - written);
        // A signal interrupted the call before it wrote a byte, so the same range is offered
        // again.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return std::strerror(errno);
        written += static_cast<std::size_t>(count);
    }
    return {};
}

// The bytes of the regular files directly in folder; what cannot be read
// counts nothing.
std::uintmax_t fxpack_folder_bytes(const wxString& folder) {
    std::uintmax_t total = 0;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the sum so far is returned, 0 if the folder could not be opened.
    for (std::filesystem::directory_iterator it(folder.utf8_string(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code size_error;
        if (it->is_regular_file(size_error)) {
            const std::uintmax_t size = it->file_size(size_error);
            if (!size_error) total += size;
        }
    }
    return total;
}

}  // namespace

kvn_fxpack::kvn_fxpack(const wxString& name, wxString texture_folder, kvn_effect_environment* environment)
    : kvn_effectbase(name, std::move(texture_folder), environment) {}

kvn_fxpack::~kvn_fxpack() = default;

// Clearing loaded makes the next load read the archive again, even when the path is the same.
void kvn_fxpack::set_file(const wxString& path) {
    pack_file = path;
    loaded = false;
}

bool kvn_fxpack::load() {
    if (loaded) return true;
    clear_records();
    has_tessellation_evaluation = false;
    const kvn_fxpack_archive archive(pack_file);
    if (!archive.refusal().empty()) {
        refuse(archive.refusal());
        return false;
    }
    if (!unpack_pictures(archive)) return false;
    // Stages are parsed in index order, and the first failure returns before anything is compiled.
    // The pictures are already on disk by then.
    shader_stage_set stages;
    for (std::size_t stage = 0; stage < shader_stage_count; ++stage)
        if (!read_stage(archive, stage, stages)) return false;
    loaded = compileProgram(effect_name, stages);
    return loaded;
}

void kvn_fxpack::refuse(const std::string& why) const {
    KVN_INFO("FX005: Effect pack refused: " + pack_file + ": " + wxString::FromUTF8(why));
}

bool kvn_fxpack::unpack_pictures(const kvn_fxpack_archive& archive) const {
    std::uintmax_t adding = 0;
    for (const kvn_fxpack_archive::entry& picture : archive.pictures()) adding += picture.bytes.size();
    // Checked before the first write, so a refused pack leaves no pictures behind. With 1000 MiB
    // in the folder, a pack adding 30 MiB passes the 1024 MiB limit and is refused; a pack without
    // pictures skips the check.
    if (adding > 0 && fxpack_folder_bytes(effect_texture_folder) + adding > max_texture_folder_bytes) {
        refuse("its pictures would take the effect texture folder past " + std::to_string(max_texture_folder_bytes) +
               " bytes");
        return false;
    }
    for (const kvn_fxpack_archive::entry& picture : archive.pictures()) {
        // Plain joining: folder "/fx/", effect "Glow" and picture "noise.png" give
        // "/fx/Glownoise.png". The effect name keeps equally named pictures of different packs
        // apart.
        const wxString path = effect_texture_folder + effect_name + picture.name;
        const std::string error = fxpack_write_private(path, picture.bytes);
        if (!error.empty()) KVN_INFO("Cannot unpack the effect picture " + path + " (" + error + ") from " + pack_file);
    }
    return true;
}

bool kvn_fxpack::read_stage(const kvn_fxpack_archive& archive, std::size_t stage, shader_stage_set& stages) {
    const std::optional<std::string> bytes = archive.first_stage(wxString::FromUTF8(stages.file_pattern[stage]));
    // A pack need not have every stage: a missing one leaves its source untouched and is no error.
    if (!bytes) return true;
    const std::string text = decode_effect_stage_text(*bytes);
    wxString error;
    if (!parse_uniforms(text, error)) {
        if (!error.empty()) KVN_INFO(error + pack_file);
        return false;
    }
    // An evaluation file that decodes to empty text does not count here, so draws_patches stays
    // false for it.
    if (stage == fxpack_tessellation_evaluation_stage && !text.empty()) has_tessellation_evaluation = true;
    if (stage == fxpack_tessellation_evaluation_stage || stage == fxpack_geometry_stage) uses_patches = true;
    stages.source[stage] = text;
    return true;
}
