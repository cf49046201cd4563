// The media base's file names: the media's own name, the frame-cache folder
// beside it and the per-file codec preference.
#include <filesystem>
#include <system_error>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/files/kvn_path_below_root.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cached_media.h"

namespace {

// The configured folder of frame caches, relative to a media's folder. A
// value that is absolute or climbs out of the media's folder (a show's
// settings can bring any text) is refused once and the default used.
wxString kvn_cached_media_checked_relpath(kvn_config& cfg, const wxString& media_folder) {
    const auto& setting = kvn_settings::filecache_relpath;
    const wxString relpath = wxString::FromUTF8(cfg.get(setting));
    const wxString root = media_folder.empty() ? wxString(".") : media_folder;
    if (path_stays_below_root(relpath, root)) return relpath;
    const wxString fallback = wxString::FromUTF8(std::string(setting.fallback));
    log_info_once("ME022: Frame cache folder \"" + relpath + "\" of /filecache/ relpath leaves the media's folder; \"" +
                  fallback + "\" is used");
    return fallback;
}

}  // namespace

wxString kvn_cached_media::get_name() const { return filename.GetFullName(); }

wxString kvn_cached_media::get_display_name() const { return get_name(); }

wxFileName kvn_cached_media::copy_media_info() const { return filename; }

wxFileName kvn_cached_media::get_source_filename() const { return cache_folder; }

void kvn_cached_media::set_filename(const wxFileName& name) {
    filename = name;
    const int kind = get_media_kind();
    if (kind >= kvn_media_kind::reserved_frame_cached) return;
    cache_folder = get_cache_folder(config_, name, kind);
    // A folder that cannot be made shows when the cache files are written.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(cache_folder.GetPath().utf8_string()), ignored);
}

wxFileName kvn_cached_media::get_cache_folder(kvn_config& config, const wxFileName& media_file, int /*kind*/) {
    const wxString separator = wxFileName::GetPathSeparator();
    const wxString media_folder = media_file.GetPath(wxPATH_GET_VOLUME);
    const wxString root = media_file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) +
                          kvn_cached_media_checked_relpath(config, media_folder) + separator;
    return wxFileName::DirName(root + media_file.GetName() + media_file.GetExt() + separator);
}

void kvn_cached_media::get_codec_preference(kvn_config& config, const wxFileName& file, wxString& preference,
                                            wxString& key) {
    const std::string long_path = file.GetLongPath().utf8_string();
    key = wxString::FromUTF8(sanitize_config_key(long_path));
    const std::string section = kvn_settings::media_file_settings_section(long_path);
    config.set_string(section, kvn_settings::media_file_filename_key, long_path);
    const auto& codec = kvn_settings::media_file_codec;
    preference = wxString::FromUTF8(config.get_string(section, codec.key, codec.fallback));
}
