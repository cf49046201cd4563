/*
 * Fills, empties and reads the slots of the one process-wide context. Apart from the modal
 * dialogs' slot these are plain pointers without ownership, so whoever installs a part empties the
 * slot before destroying it. Four accessors return references and throw on an empty slot, which
 * turns a missing part into an exception instead of a null dereference.
 */
#include "widgets/kvn_app_context.h"

#include <stdexcept>
#include <utility>

// Built on the first call with its pointer slots null; later calls return the same object.
kvn_app_context& kvn_app_context::current() {
    static kvn_app_context context;
    return context;
}

// The const covers the slot, not the part, so a const context still gives out a mutable history.
kvn_undo_history& kvn_app_context::undo_history() const {
    if (!undo_history_) throw std::logic_error("no undo history installed");
    return *undo_history_;
}

gltext_renderer& kvn_app_context::label_text_renderer() const {
    if (!label_text_renderer_) throw std::logic_error("widget labels: no overlay text renderer registered");
    return *label_text_renderer_;
}

kvn_route_maker& kvn_app_context::route_maker() const {
    if (!route_maker_) throw std::logic_error("no route maker installed");
    return *route_maker_;
}

kvn_config& kvn_app_context::config() const {
    if (!config_) throw std::logic_error("no settings store installed");
    return *config_;
}

// Installing B over A returns A, so nested installs must be undone in reverse order. The pointer
// type picks the overload, so emptying a slot needs a typed null pointer.
kvn_widgetregistry* kvn_app_context::install(kvn_widgetregistry* part) { return std::exchange(registry_, part); }

kvn_undo_history* kvn_app_context::install(kvn_undo_history* part) { return std::exchange(undo_history_, part); }

kvn_skin_atlas* kvn_app_context::install(kvn_skin_atlas* part) { return std::exchange(skin_, part); }

kvn_media_opener* kvn_app_context::install(kvn_media_opener* part) { return std::exchange(media_opener_, part); }

gltext_renderer* kvn_app_context::install(gltext_renderer* part) { return std::exchange(label_text_renderer_, part); }

kvn_main_layout_host* kvn_app_context::install(kvn_main_layout_host* part) {
    return std::exchange(main_layout_host_, part);
}

kvn_shift_key_reader* kvn_app_context::install(kvn_shift_key_reader* part) {
    return std::exchange(shift_key_reader_, part);
}

kvn_alt_key_reader* kvn_app_context::install(kvn_alt_key_reader* part) { return std::exchange(alt_key_reader_, part); }

// This slot is an object of its own, because modal_dialogs() gives out a reference that must
// outlast a change of the installed dialogs.
kvn_modal_dialogs* kvn_app_context::install(kvn_modal_dialogs* part) { return modal_dialogs_.install(part); }

kvn_route_maker* kvn_app_context::install(kvn_route_maker* part) { return std::exchange(route_maker_, part); }

kvn_wire_handle_drawer* kvn_app_context::install(kvn_wire_handle_drawer* part) {
    return std::exchange(wire_handle_drawer_, part);
}

kvn_audioanalyzer_channels* kvn_app_context::install(kvn_audioanalyzer_channels* part) {
    return std::exchange(audio_channels_, part);
}

kvn_config* kvn_app_context::install(kvn_config* part) { return std::exchange(config_, part); }
