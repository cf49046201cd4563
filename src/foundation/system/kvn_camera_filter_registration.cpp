/*
 * Writes or removes the camera filter's group of values in the registry configuration, then saves
 * the store. Both directions work on the same group path, and removal first compares the recorded
 * class identifier with this filter's own.
 */
#include "foundation/system/kvn_camera_filter_registration.h"

#include <string>

#include <wx/config.h>

#include "foundation/report/kvn_report.h"
#include "platform/kvn_registry_config.h"

namespace {

// The length is passed along because a string_view need not end in a zero byte.
wxString text(std::string_view value) { return wxString::FromUTF8(value.data(), value.size()); }

wxString key(std::string_view name) { return text(kvn_camera_filter::entry_path()) + "/" + text(name); }

void write_entry(wxConfigBase& store) {
    using namespace kvn_camera_filter;
    // Clearing the group first keeps values of an older entry that are not rewritten below from
    // surviving.
    store.DeleteGroup(text(entry_path()));
    store.Write(key("FriendlyName"), text(name));
    store.Write(key("CLSID"), text(class_id));
    store.Write(key("Merit"), merit);
    store.Write(key("Pin"), text(pin_name));
    store.Write(key("MajorType"), text(media_type_video));
    store.Write(key("SubType"), text(media_subtype_any));
}

// Only this filter's entry goes: an entry of that instance name that names
// another class stays.
bool remove_entry(wxConfigBase& store) {
    wxString recorded;
    // An entry without a CLSID value counts as not this filter's and stays too.
    if (!store.Read(key("CLSID"), &recorded) || recorded != text(kvn_camera_filter::class_id)) return false;
    return store.DeleteGroup(text(kvn_camera_filter::entry_path()));
}

}  // namespace

std::string_view kvn_camera_filter::entry_path() {
    // Static because the returned view points into this string, which must outlive the call.
    static const std::string path =
        "/Classes/CLSID/" + std::string(video_input_device_category) + "/Instance/" + std::string(name);
    return path;
}

HRESULT register_camera_filter(bool register_filter) {
    kvn_registry_config config;
    wxConfigBase* store = config.store();
    if (!store) {
        // A damaged file is left as it is for the user to look at.
        KVN_ERROR(config.problem());
        return E_FAIL;
    }
    if (register_filter) {
        write_entry(*store);
    } else if (!remove_entry(*store)) {
        // Leaves before save(), as nothing was changed.
        return kvn_result_not_found;
    }
    return config.save() ? S_OK : E_FAIL;
}
