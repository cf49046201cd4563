// The device registration of the program's virtual camera filter for the
// current user, in the video input device category, so that capture
// applications list the camera while the program's virtual output is on.
//
// This system has no filter registry: the entry is kept in the per-user
// registry configuration (kvn_registry_config) under the path the entry has
// in the classes tree of the user,
//   /Classes/CLSID/<video input device category>/Instance/<instance name>
// with the filter's friendly name, class identifier, merit and its one
// output pin's name and media types. The filter itself reads the same store.
//
// Threads: GUI thread (the media cache registers while it is built and
// unregisters while it is destroyed; callers ignore the result).
#pragma once
#include <string_view>

#include "platform/kvn_com_result.h"

namespace kvn_camera_filter {
// The filter's class identifier; the frame memory shared with the filter is
// named after it too.
inline constexpr std::string_view class_id = "{82307015-D903-4C42-8DD9-82E4C4C66A77}";
// Friendly name and instance name alike.
inline constexpr std::string_view name = "Kovanta_01";
inline constexpr std::string_view video_input_device_category = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}";
// Automatic graph building does not consider the filter.
inline constexpr long merit = 0x200000;
inline constexpr std::string_view pin_name = "Output";
inline constexpr std::string_view media_type_video = "{73646976-0000-0010-8000-00AA00389B71}";
inline constexpr std::string_view media_subtype_any = "{00000000-0000-0000-0000-000000000000}";

// The store path of the entry (a group of the registry configuration).
std::string_view entry_path();
}  // namespace kvn_camera_filter

// true: writes the entry (replacing an older one); false: removes it.
// S_OK when done; E_FAIL when the store cannot be read (reported as a coded
// error) or written; when unregistering with no entry of this filter, the
// not-found result (kvn_result_not_found) and nothing changes.
HRESULT register_camera_filter(bool register_filter);
