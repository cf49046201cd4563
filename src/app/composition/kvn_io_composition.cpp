#include "app/composition/kvn_io_composition.h"

#include "clips/kvn_clip.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iobase.h"
#include "preload/kvn_patch.h"

void kvn_io_composition::distribute_io_event(const std::string& /*receiver_name*/, const std::string& /*key_text*/,
                                             const kvn_io_event& /*event*/) {}

void kvn_io_composition::print_to_script_console(const std::string& text) { KVN_INFO("Script: " + text); }

std::uint32_t kvn_io_composition::clip_preview_texture(kvn_widget& widget) {
    // A clip without a rendered preview shows none (not the shared black).
    auto* clip = dynamic_cast<kvn_clip*>(&widget);
    return clip && clip->has_preview_texture() ? clip->get_preview_texture() : 0;
}

std::uint32_t kvn_io_composition::patch_preview_texture(kvn_widget& widget) {
    auto* patch = dynamic_cast<kvn_patch*>(&widget);
    return patch ? patch->get_patch_preview_texture() : 0;
}

void kvn_io_composition::send_feedback(const std::string& address, float value) {
    if (kvn_iobase* midi = receivers_.find("midi")) midi->send_to_address(address, value);
}
