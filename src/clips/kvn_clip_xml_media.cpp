// The media items of the "Clip" element: "movie" (the media's file name,
// relative to the project base when it lies below it) and "media" (the
// media's own settings).
//
// Names from files follow the rules of shows made on any machine: '\'
// separates folders as '/' does; "$VAR", "%VAR%" and "~" are plain text; a
// relative name goes through the project's resolver and must not climb
// out of the folder it is resolved against ("ME009: File does not exist");
// an absolute name is opened as stored. A name that opens nothing is kept
// as stored: a live source ("NDI:...") is retried every frame, any other
// name (a missing file, an unmounted drive, a "C:\" path) is only kept, and
// both are written back unchanged.
#include <tinyxml.h>

#include <memory>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "foundation/files/kvn_path_below_root.h"
#include "foundation/files/kvn_project_path_hook.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "media/kvn_cached_media.h"
#include "media/kvn_live_source_names.h"

namespace {

// "/x", "//server/x" and drive names ("C:/x", "C:x") are absolute.
bool clip_media_name_is_absolute(const wxString& name) {
    if (name.StartsWith("/")) return true;
    return name.length() >= 2 && name[1] == ':' && wxIsalpha(name[0]);
}

}  // namespace

void kvn_clip::store_media_xml(TiXmlElement* element) const {
    if (!element) throw std::invalid_argument("kvn_clip::store_media_xml: no element");
    if (media) {
        // Only a name below the project base is stored relative: a climbing
        // one would not be opened again.
        const wxString full = media->get_filename().GetFullPath();
        const wxString relative = project_relative_path(full);
        const wxString movie =
            clip_media_name_is_absolute(relative) || path_stays_below_root(relative) ? relative : full;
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
    wxString name = stored;
    name.Replace("\\", "/");
    if (!clip_media_name_is_absolute(name) && !path_stays_below_root(name)) {
        KVN_INFO("ME009: File does not exist\n" + stored);
        set_pending_media(stored, element, false);
        return;
    }
    load_media_file(clip_media_name_is_absolute(name) ? name : project_resolved_path(name), true);
    if (media) {
        if (const TiXmlElement* settings = element->FirstChildElement("media"))
            media->read_settings_xml(const_cast<TiXmlElement*>(settings));
        return;
    }
    set_pending_media(stored, element, is_live_source_name(stored));
}
