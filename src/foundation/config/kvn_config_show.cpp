// The configuration packed into a show file, read for comparison with the
// running configuration. The archive entry is read in memory, at most
// max_show_configuration_bytes of it: no copy of it is ever written to a
// shared temporary folder.
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_precheck.h"

namespace {

enum class archive_entry { missing, read, broken, too_large };

// The bytes of the root entry "config.xml" of a zip archive. Missing when
// the file does not exist, is no zip archive or has no such entry; broken
// when the entry cannot be inflated or fails its checksum; too large when it
// declares or inflates to more than the store accepts (reading stops there).
archive_entry read_archive_config(const std::filesystem::path& show_file, std::string& bytes) {
    wxLogNull quiet;  // a file that is no archive is an answer, not an error
    wxFFileInputStream file(wxString::FromUTF8(show_file.string()));
    if (!file.IsOk()) return archive_entry::missing;
    wxZipInputStream zip(file);
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->GetName(wxPATH_UNIX) != "config.xml") continue;
        constexpr std::size_t limit = kvn_config::max_show_configuration_bytes;
        if (entry->GetSize() > static_cast<wxFileOffset>(limit)) return archive_entry::too_large;
        bytes.clear();
        char buffer[65536];
        for (;;) {
            zip.Read(buffer, sizeof buffer);
            if (zip.LastRead() == 0) break;
            if (zip.LastRead() > limit - bytes.size()) return archive_entry::too_large;
            bytes.append(buffer, zip.LastRead());
        }
        const wxStreamError state = zip.GetLastError();
        return state == wxSTREAM_NO_ERROR || state == wxSTREAM_EOF ? archive_entry::read : archive_entry::broken;
    }
    return archive_entry::missing;
}

}  // namespace

bool kvn_config::load_show_configuration(const std::filesystem::path& show_file) {
    std::unique_lock guard(lock_);
    show_document_.Clear();
    show_document_.ClearError();
    show_section_ = nullptr;

    std::string bytes;
    switch (read_archive_config(show_file, bytes)) {
        case archive_entry::missing: return true;
        case archive_entry::broken: return false;
        case archive_entry::too_large:
            guard.unlock();  // the reporter takes the store itself
            KVN_ERROR("C005: Cannot read the configuration of the show " + show_file.string() +
                      " (config.xml is larger than " + std::to_string(max_show_configuration_bytes) + " bytes)");
            return false;
        case archive_entry::read: break;
    }
    // The parser must never see text that would exhaust the stack.
    if (const std::string refusal = kvn_xml_precheck::refusal(bytes, max_show_configuration_bytes); !refusal.empty()) {
        guard.unlock();  // the reporter takes the store itself
        KVN_ERROR("C005: Cannot read the configuration of the show " + show_file.string() + " (config.xml: " + refusal +
                  ")");
        return false;
    }

    show_document_.Parse(bytes.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (show_document_.Error() || !show_document_.FirstChild() || escape_unreadable_names(show_document_)) {
        show_document_.Clear();
        show_document_.ClearError();
        return false;
    }
    if (TiXmlElement* root = show_document_.FirstChildElement("KovantaConfiguration20"))
        show_section_ = root->FirstChildElement("Configuration0");
    return true;
}

bool kvn_config::has_show_configuration() const { return show_section_ != nullptr; }

template <typename T, typename Get>
bool kvn_config::compare_with_show(T& system, T& show, Get get) {
    std::lock_guard guard(lock_);
    if (!show_section_) return false;
    struct select_main_afterwards {
        kvn_config* self;
        ~select_main_afterwards() { self->selected_section_ = self->main_section_; }
    } restore{this};
    selected_section_ = main_section_;
    system = get();
    int_cache_.clear();
    selected_section_ = show_section_;
    show = get();
    int_cache_.clear();
    return true;
}

bool kvn_config::compare_int_with_show(std::string_view path, std::string_view key, int fallback, int& system,
                                       int& show) {
    return compare_with_show(system, show, [&] { return get_int(path, key, fallback); });
}

bool kvn_config::compare_double_with_show(std::string_view path, std::string_view key, double fallback, double& system,
                                          double& show) {
    return compare_with_show(system, show, [&] { return get_double(path, key, fallback); });
}

bool kvn_config::compare_string_with_show(std::string_view path, std::string_view key, std::string_view fallback,
                                          std::string& system, std::string& show) {
    return compare_with_show(system, show, [&] { return get_string(path, key, fallback); });
}
