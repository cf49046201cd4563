// The preload bank file "*.kvnpreload": the root "kovanta_preload_file"
// (version 5014, never compared), one "clipdescription" per place with
// media in place order, then "tabs". No XML declaration.
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/files/kvn_file_head.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadbank_services.h"

namespace {

const char* const preloadbank_root_name = "kovanta_preload_file";

void preloadbank_load_failure(const wxString& why) { KVN_ERROR(wxString("Could not load preload: ") + why); }

// A description's place index, or -1 when its "place" is no index of a
// bank (absent reads 0).
std::int32_t preloadbank_description_place(const TiXmlElement& description) {
    const char* text = description.Attribute("place");
    if (!text) return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so a stale ERANGE would refuse a good
    // number.
    errno = 0;
    const long place = std::strtol(text, &end, 10);
    // The whole text must be a number: "12" gives 12, while "", "12x" and a number too large for
    // long give -1. The range test then runs on the long, before it is narrowed: 65535 passes,
    // 65536 and -3 do not.
    if (end == text || *end != '\0' || errno == ERANGE) return -1;
    return place >= 0 && place < kvn_preloadbank::place_limit ? static_cast<std::int32_t>(place) : -1;
}

}  // namespace

// ---- saving ---------------------------------------------------------------------

bool kvn_preloadbank::save_file(wxFileName file) { return write_file(file.GetFullPath()); }

// Builds the whole document in memory and touches the disk only in SaveFile at the end, so a place
// that throws stops the save before the file is opened. Places without media get no element.
bool kvn_preloadbank::write_file(const wxString& path) {
    try {
        TiXmlDocument document(std::string(path.utf8_str()));
        TiXmlElement root(preloadbank_root_name);
        root.SetAttribute("version", file_version);
        const std::int32_t count = services.place_count();
        for (std::int32_t place = 0; place < count; ++place) {
            if (!services.place_has_media(place)) continue;
            TiXmlElement description("clipdescription");
            description.SetAttribute("place", place);
            try {
                services.store_place(place, description);
            } catch (const std::exception& error) {
                // A bank file without this place would lose it at the next load.
                KVN_ERROR(wxString::Format("Could not save preload %d: %s", static_cast<int>(place + 1),
                                           wxString::FromUTF8(error.what())));
                return false;
            }
            // TinyXML inserts a copy, so description must be complete here. The same holds for
            // root, which gets its tabs before it goes into the document.
            root.InsertEndChild(description);
        }
        services.store_tabs(root);
        document.InsertEndChild(root);
        return document.SaveFile();
    } catch (const std::exception&) {
        KVN_ERROR("Could not save preload");
        return false;
    }
}

// ---- loading ------------------------------------------------------------------------

bool kvn_preloadbank::parse_bank_file(const wxString& path, TiXmlDocument& document) const {
    std::string bytes;
    if (!read_file_head(path.utf8_string(), max_file_bytes, bytes)) {
        preloadbank_load_failure(wxString::Format("\"%s\" cannot be read", path));
        return false;
    }
    // The parser must never see text that would exhaust the stack or memory.
    const std::string refusal = kvn_xml_precheck::refusal(bytes, max_file_bytes);
    // An empty refusal means that the text may go on to the parser.
    if (!refusal.empty()) {
        preloadbank_load_failure(wxString::FromUTF8(refusal));
        return false;
    }
    document.Parse(bytes.c_str());
    if (document.Error()) {
        preloadbank_load_failure(wxString::FromUTF8(document.ErrorDesc()));
        return false;
    }
    // read_file dereferences this element without a test of its own, so success has to guarantee
    // that it exists.
    if (!document.FirstChildElement(preloadbank_root_name)) {
        preloadbank_load_failure(wxString("no ") + preloadbank_root_name + " element");
        return false;
    }
    return true;
}

bool kvn_preloadbank::check_file(const wxFileName& file) {
    // The parsed document is thrown away: the check takes the same steps as a load but leaves
    // places and queue alone.
    TiXmlDocument document;
    return parse_bank_file(file.GetFullPath(), document);
}

void kvn_preloadbank::show_load_finished() { services.keep_only_present_undo_states(); }

bool kvn_preloadbank::load_file(wxFileName file) { return read_file(file.GetFullPath()); }

bool kvn_preloadbank::read_file(const wxString& path) {
    services.show_preload_tab();
    try {
        TiXmlDocument document;
        // Parsing comes before the first change to the bank, so a refused file leaves places,
        // queue and file name as they were. The tab has been switched by then.
        if (!parse_bank_file(path, document)) return false;
        const TiXmlElement& root = *document.FirstChildElement(preloadbank_root_name);
        file_name = path;
        // QueryIntAttribute leaves its target alone when the attribute is absent or no number, so
        // the 0 keeps the version of an earlier file from showing through.
        file_version_read = 0;
        root.QueryIntAttribute("version", &file_version_read);
        // Only queues the descriptions; load_next_pending loads them later. Any rebuilding of the
        // places happens here, before the tabs load.
        queue_descriptions(root);
        if (const TiXmlElement* tabs = root.FirstChildElement("tabs")) services.load_tabs(*tabs);
        file_loaded = true;
        return true;
    } catch (const std::exception&) {
        KVN_ERROR("Could not load preload");
        return false;
    }
}

// Works in two passes: the first drops bad indexes and finds the size needed, the second queues.
// Accepted places 0, 3 and 9 need 10 places: a bank of 4 is rebuilt with 10, a bank of 12 keeps
// its 12, emptied.
void kvn_preloadbank::queue_descriptions(const TiXmlElement& root) {
    std::vector<std::pair<std::int32_t, const TiXmlElement*>> accepted;
    std::int32_t needed = 0;
    description_count = 0;
    for (const TiXmlElement* description = root.FirstChildElement("clipdescription"); description;
         description = description->NextSiblingElement("clipdescription")) {
        ++description_count;
        const std::int32_t place = preloadbank_description_place(*description);
        if (place < 0) {
            const char* text = description->Attribute("place");
            KVN_ERROR(wxString::Format("Preload place \"%s\" skipped: places run from 0 to %d",
                                       wxString::FromUTF8(text ? text : ""), static_cast<int>(place_limit - 1)));
            continue;
        }
        accepted.emplace_back(place, description);
        needed = std::max(needed, place + 1);
    }
    // Loads still waiting from before would otherwise fill places that this file leaves empty.
    pending.clear();
    const std::int32_t count = services.place_count();
    for (std::int32_t place = 0; place < count; ++place) services.clear_place(place);
    if (count < needed) rebuild_places(needed);
    for (const auto& [place, description] : accepted) {
        if (place >= services.place_count()) {
            KVN_ERROR(wxString::Format("Preload %d not loaded: the bank has %d places", static_cast<int>(place + 1),
                                       static_cast<int>(services.place_count())));
            continue;
        }
        // Two descriptions for the same place share one entry, and the later one in the file wins.
        t_preload_pending_load& entry = pending[place];
        entry.file.clear();
        // The entry owns a clone, since the parsed document dies when read_file returns, before
        // the load runs.
        entry.description.reset(static_cast<TiXmlElement*>(description->Clone()));
        entry.keep_values = 0;
    }
}
