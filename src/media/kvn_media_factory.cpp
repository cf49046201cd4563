/*
 * Decides a file's media kind and makes media through constructors registered by kind number.
 * kind_for_file tries the rules that need only the name before the probes, which may have to read
 * the file; make then looks the number up.
 */
#include "media/kvn_media_factory.h"

#include <filesystem>
#include <system_error>

#include "foundation/files/kvn_freeimage.h"
#include "media/cache/kvn_cached_media.h"

namespace {

// A name that exists but is no regular file: reading it as media could
// block (a FIFO) or makes no sense (a folder, a device).
bool exists_as_no_regular_file(const wxFileName& file) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(file.GetFullPath().utf8_string()), error);
    // A missing name passes, because text media can have names that are no files, such as those
    // starting with "(kvn_text)".
    if (error || !std::filesystem::exists(status)) return false;
    return !std::filesystem::is_regular_file(status);
}

bool picture_format_known_by_name(const wxFileName& file) {
    return FreeImage_GetFIFFromFilename(file.GetFullPath().utf8_str()) != FIF_UNKNOWN;
}

// A probe that was not registered counts as a no.
bool probe_says_yes(const kvn_media_factory::file_probe& probe, const wxFileName& file) { return probe && probe(file); }

}  // namespace

// Registering a kind again replaces its earlier constructor.
void kvn_media_factory::register_constructor(int kind, constructor make) { constructors[kind] = std::move(make); }

std::unique_ptr<kvn_cached_media> kvn_media_factory::make(int kind) const {
    const auto found = constructors.find(kind);
    if (found == constructors.end() || !found->second) return nullptr;
    return found->second();
}

bool kvn_media_factory::makes(int kind) const {
    const auto found = constructors.find(kind);
    return found != constructors.end() && found->second;
}

int kvn_media_factory::kind_for_file(const wxFileName& file) const {
    if (file.GetFullPath().empty()) return kvn_media_kind::not_a_media;
    if (exists_as_no_regular_file(file)) return kvn_media_kind::not_a_media;
    if (picture_format_known_by_name(file)) return kvn_media_kind::picture;
    const wxString extension = file.GetExt();
    const wxString name = file.GetName();
    // Extensions match in any case, while the bracketed name marks below must be written exactly
    // so.
    if (extension.IsSameAs("kvntext", false)) return kvn_media_kind::text;
    if (name.StartsWith("(kvn_text)")) return kvn_media_kind::text;
    if (extension.IsSameAs("kvnrichtext", false)) return kvn_media_kind::richtext;
    if (name.StartsWith("(kvn_richtext)")) return kvn_media_kind::richtext;
    if (extension.IsSameAs("swf", false)) return kvn_media_kind::flash;
    if (extension.IsSameAs("pdf", false)) return kvn_media_kind::pdf;
    // Asked before FFmpeg, so a file that both probes accept becomes a HAP media.
    if (probe_says_yes(hap_probe, file)) return kvn_media_kind::hap;
    if (probe_says_yes(ffmpeg_can_open, file)) return kvn_media_kind::movie;
    return kvn_media_kind::not_a_media;
}
