// The media items of the "Clip" element: "movie" (the media's file name,
// relative to the project base when it lies below it) and "media" (the
// media's own settings).
//
// Names from files are read as kvn_stored_media_name.h says. A name that
// opens nothing is kept as stored: a live source ("NDI:...") is retried
// every frame, any other name (a missing file, an unmounted drive, a "C:\"
// path, a climbing name) is only kept, and both are written back unchanged.
#include <tinyxml.h>

#include <memory>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_stored_media_name.h"
#include "foundation/files/kvn_path_below_root.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "media/cache/kvn_cached_media.h"
#include "media/kvn_live_source_names.h"

void kvn_clip::store_media_xml(TiXmlElement* element) const {
    if (!element) throw std::invalid_argument("kvn_clip::store_media_xml: no element");
    if (media) {
        // Only a name below the project base is stored relative: a climbing
        // one would not be opened again.
        const wxString full = media->get_filename().GetFullPath();
        const wxString relative = services.project_relative_path(full);
        const wxString movie =
            stored_media_name_is_absolute(relative) || path_stays_below_root(relative) ? relative : full;
        xml_put_string(element, {"movie", &movie});
        auto settings = std::make_unique<TiXmlElement>("media");
        media->write_settings_xml(settings.get());
        element->LinkEndChild(settings.release());
        return;
    }
    if (pending_name.empty()) return;
    xml_put_string(element, {"movie", &pending_name});
    if (pending_element) {
        if (const TiXmlElement* settings = pending_element->FirstChildElement("media"))
            element->InsertEndChild(*settings);
    }
}

void kvn_clip::load_media_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    if (!element) throw std::invalid_argument("kvn_clip::load_media_xml: no element");
    wxString stored;
    auto* readable = const_cast<TiXmlElement*>(element);  // the reader only reads
    xml_get_string(readable, {"movie", &stored});
    if (stored.empty()) {
        set_media(nullptr, true);
        return;
    }
    const std::optional<wxString> path = stored_media_path(stored, services);
    if (!path) {
        KVN_INFO("ME009: File does not exist\n" + stored);
        set_pending_media(stored, element, false);
        return;
    }
    load_media_file(*path, true);
    if (media) {
        if (const TiXmlElement* settings = element->FirstChildElement("media"))
            media->read_settings_xml(const_cast<TiXmlElement*>(settings));
        return;
    }
    set_pending_media(stored, element, is_live_source_name(stored));
}
