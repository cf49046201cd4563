/*
 * Opens capture devices as media and decides which names mean a live input. At start-up the listed
 * devices get unique names, and those the settings allow are opened; a listed device left closed
 * can still be opened later, when find_or_open_live is asked for it. Map lookups use the sanitised
 * name, while live_device_names keeps the names as listed, so the two must not be mixed. The
 * functions that touch the map or the lists hold cache_lock and may nest, as it is recursive.
 */
#include <exception>
#include <map>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/kvn_live_source_names.h"
#include "platform/capture/kvn_dshow_exception.h"

namespace {

// The program's own virtual camera, always known.
const wxString own_virtual_camera = "Kovanta_01";

}  // namespace

bool kvn_globalmediacache::open_live_media(const wxString& device_name) {
    std::lock_guard lock(cache_lock);
    const std::string key = media_map_key(sanitize_live_device_name(device_name));
    if (media.count(key)) return true;
    try {
        std::shared_ptr<kvn_cached_media> made(factory.make(kvn_media_kind::live));
        if (!made) {
            KVN_ERROR(wxString::Format("not opening %s ", device_name));
            return false;
        }
        // Until it is stored below, made is the only owner, so a failed open destroys the media on
        // return and leaves the map and lists untouched.
        if (!made->openVerifyInit(device_name)) {
            wxString text = wxString::Format("not opening %s ", device_name);
            if (!made->error_text.empty()) text += " / " + made->error_text;
            KVN_ERROR(text);
            return false;
        }
        // The key comes from the file name the media gives itself, not from device_name. Lookups
        // by device name find it only while that equals the sanitised name.
        const wxString stored = made->get_filename().GetFullPath();
        media[media_map_key(stored)] = made;
        media_names.Add(stored);
        live_media_names.Add(stored);
        sort_media_names(live_media_names);
        drop_targets.name_lists_changed();
        return true;
    } catch (const kvn_dshow::Exception&) {
    } catch (const std::exception&) {
    }
    KVN_INFO("ME001:Cannot open live device " + device_name);
    return false;
}

bool kvn_globalmediacache::should_open_live_device(const wxString& device_name) {
    if (config_.get_bool("/media/live/", "ignoreunknown", true)) return get_live_opening_state(device_name);
    return true;
}

bool kvn_globalmediacache::get_live_opening_state(const wxString& device_name) {
    if (device_name == own_virtual_camera) return true;
    // The section of the device's other settings (the same name rule, case
    // kept).
    const std::string section = ("/media/live/" + sanitize_live_device_name(device_name)).utf8_string();
    // A device without the setting reads as unknown and answers false, so under ignoreunknown it
    // is not opened at start-up.
    return config_.get_string(section, "opening_state", "unknown") == "known";
}

void kvn_globalmediacache::open_known_live_devices() {
    std::lock_guard lock(cache_lock);
    if (!factory.list_live_devices) return;
    std::vector<std::string> listed;
    try {
        listed = factory.list_live_devices();
    } catch (const kvn_dshow::Exception& e) {
        KVN_INFO("ME001:Cannot list live devices " + wxString::FromUTF8(e.message()));
        return;
    }
    std::map<wxString, int> seen;
    for (const std::string& entry : listed) {
        wxString name = wxString::FromUTF8(entry);
        // Equal names are told apart by their count: three devices called Cam become Cam, Cam|1
        // and Cam|2. The suffix follows the listing order.
        const int count = ++seen[name];
        if (count > 1) name += wxString::Format("|%d", count - 1);
        // The name is listed before the opening test, so that find_or_open_live accepts a device
        // that start-up skipped.
        live_device_names.Add(name);
        if (should_open_live_device(name)) open_live_media(name);
    }
}

kvn_cached_media* kvn_globalmediacache::find_or_open_live(const wxString& name) {
    std::lock_guard lock(cache_lock);
    const auto found = media.find(media_map_key(sanitize_live_device_name(name)));
    // A media of another kind under this key answers null here, and no device is opened over it.
    if (found != media.end())
        return found->second->get_media_kind() == kvn_media_kind::live ? found->second.get() : nullptr;
    if (live_device_names.Index(name, true) == wxNOT_FOUND || !open_live_media(name)) return nullptr;
    // open_live_media answers only success, so the media is looked up again.
    const auto opened = media.find(media_map_key(sanitize_live_device_name(name)));
    return opened == media.end() ? nullptr : opened->second.get();
}

bool kvn_globalmediacache::names_live_input(const wxString& name) const {
    std::lock_guard lock(cache_lock);
    // A listed device counts even while closed; asking does not open it.
    if (live_device_names.Index(name, true) != wxNOT_FOUND) return true;
    const auto found = media.find(media_map_key(sanitize_live_device_name(name)));
    return found != media.end() && found->second->get_media_kind() == kvn_media_kind::live;
}
