/*
 * Reads the camera's three values through one configuration object. Each key that is missing
 * raises a shared flag, so the store is saved at most once, after the last read, and not at all
 * when all three were found.
 */
#include "kvn_virtual_camera_settings.h"

#include <wx/config.h>

#include "platform/kvn_registry_config.h"

namespace {

int settings_read_recorded(wxConfigBase& store, const char* key, int fallback, bool& recorded) {
    long value = fallback;
    if (!store.Read(key, &value)) {
        // The default reaches disk only through the caller's save().
        store.Write(key, static_cast<long>(fallback));
        recorded = true;
        return fallback;
    }
    return static_cast<int>(value);
}

}  // namespace

kvn_virtual_camera_settings ReadVirtualCameraSettings() {
    kvn_virtual_camera_settings settings;
    kvn_registry_config config;
    wxConfigBase* store = config.store();
    // An unreadable store gives the defaults and is left as it is.
    if (!store) return settings;
    bool recorded = false;
    settings.width = settings_read_recorded(*store, "/media/virtual/width", 320, recorded);
    settings.height = settings_read_recorded(*store, "/media/virtual/height", 240, recorded);
    settings.fps = settings_read_recorded(*store, "/media/virtual/fps", 30, recorded);
    if (recorded) config.save();
    return settings;
}
