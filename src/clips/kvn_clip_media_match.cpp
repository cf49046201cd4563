// Whether an XML element names the clip's media file.
#include <tinyxml.h>

#include <filesystem>
#include <system_error>

#include "clips/kvn_clip.h"
#include "media/cache/kvn_cached_media.h"

namespace {

// The path made absolute against the working folder, without "." and
// "..", with symbolic links resolved as far as the path exists. Case stays;
// environment variables and "~" are plain text.
std::filesystem::path clip_normalised_media_path(const std::filesystem::path& path) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    if (failure) return path.lexically_normal();
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, failure);
    if (failure) return absolute.lexically_normal();
    return resolved;
}

}  // namespace

bool kvn_clip::matches_media_xml(const TiXmlElement& element) const {
    const char* movie = element.Attribute("movie");
    if (!media || !movie || !*movie) return false;
    const std::filesystem::path named(wxString::FromUTF8(movie).ToStdString(wxConvUTF8));
    const std::filesystem::path own(media->get_filename().GetFullPath().ToStdString(wxConvUTF8));
    return clip_normalised_media_path(named) == clip_normalised_media_path(own);
}
