#include "render/kvn_virtual_camera_size.h"

#include <wx/config.h>

#include "platform/kvn_registry_config.h"

// A missing value reads as its default and is not written back.
std::pair<int, int> kvn_read_virtual_camera_size() {
    kvn_registry_config config;
    long width = 320;
    long height = 240;
    if (wxConfigBase* store = config.store()) {
        store->Read("/media/virtual/width", &width, 320L);
        store->Read("/media/virtual/height", &height, 240L);
    }
    const auto clamp = [](long value) {
        return static_cast<int>(value < -1000000 ? -1000000 : value > 1000000 ? 1000000 : value);
    };
    return {clamp(width), clamp(height)};
}
