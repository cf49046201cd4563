// kvn_app_context: the one process-wide object of the program. It holds the
// widget framework's parts that widgets made from a file (a skin or a show
// part) need and have no owner to ask for: the widget registry, the undo
// history, the skin atlas, and the widget framework's own interfaces to the
// program above it: the media opener (skin pictures), the overlay text
// renderer of the labels, the main layout host, the Shift and Alt keys, the
// modal dialogs that widgets ask the user with, and the makers of what
// stored routes need (the route maker, the ImGui drawer of route handles,
// the audio analyzer's channels) and the settings store that widgets made
// from a file read their settings from. It also holds the state
// that such widgets share: the transform sets' linking (sliders) and the
// pivot selection with the kind selections of the selectable pivots. It
// holds nothing above the widget framework.
//
// Each part has one slot. The slots are empty until their owners fill them:
// the widget registry enters its slot for its own lifetime (there is one at
// a time), the main canvas's engine objects install the skin atlas and label
// renderer, and the composition the media cache as the media opener, the
// main layout host, the settings store and the undo history, and each
// empties its slot again before its part goes. Code with an owner gets these
// parts from its owner instead. The Shift and Alt key slots stay empty in the program
// (the toolkit's key state is read then); so does the modal dialogs slot (the
// toolkit's dialogs are shown then); the route slots stay empty until
// the panels that make routes exist. Tests put fakes into a slot with
// kvn_scoped_install (tests/support). The shared state is no slot: it exists
// for the context's life, and tests reset it through the context.
//
// Threads: GUI thread only; no lock.
#pragma once
#include "foundation/desktop/kvn_modal_dialogs_slot.h"
#include "widgets/pivots/kvn_pivot_selection.h"
#include "widgets/pivots/kvn_transform_linking.h"

class kvn_widgetregistry;
class kvn_undo_history;
class kvn_skin_atlas;
class kvn_media_opener;
class gltext_renderer;
class kvn_main_layout_host;
class kvn_shift_key_reader;
class kvn_alt_key_reader;
class kvn_route_maker;
class kvn_wire_handle_drawer;
class kvn_audioanalyzer_channels;
class kvn_config;

class kvn_app_context {
public:
    // The process's context.
    static kvn_app_context& current();

    kvn_app_context(const kvn_app_context&) = delete;
    kvn_app_context& operator=(const kvn_app_context&) = delete;

    // The widget registry; null before the main canvas's OpenGL starts and
    // after it shuts down.
    kvn_widgetregistry* registry() const { return registry_; }
    // The undo history; throws std::logic_error "no undo history installed"
    // when the slot is empty.
    kvn_undo_history& undo_history() const;
    bool has_undo_history() const { return undo_history_ != nullptr; }
    // The skin atlas; null outside the main canvas's OpenGL lifetime.
    kvn_skin_atlas* skin() const { return skin_; }
    // The media opener (the process's media cache), or null.
    kvn_media_opener* media_opener() const { return media_opener_; }
    // The overlay text renderer of widget labels; throws std::logic_error
    // "widget labels: no overlay text renderer registered" when the slot is
    // empty.
    gltext_renderer& label_text_renderer() const;
    // The main canvas's panes, or null while they do not exist.
    kvn_main_layout_host* main_layout_host() const { return main_layout_host_; }
    // The Shift key's reader, or null (the toolkit's key state).
    kvn_shift_key_reader* shift_key_reader() const { return shift_key_reader_; }
    // The Alt key's reader, or null (the toolkit's key state).
    kvn_alt_key_reader* alt_key_reader() const { return alt_key_reader_; }
    // The maker of the routes that widgets store and load; throws
    // std::logic_error "no route maker installed" when the slot is empty.
    kvn_route_maker& route_maker() const;
    bool has_route_maker() const { return route_maker_ != nullptr; }
    // The ImGui drawer of route handles, or null (handles are then
    // hit-tested but not drawn).
    kvn_wire_handle_drawer* wire_handle_drawer() const { return wire_handle_drawer_; }
    // The audio analyzer's channels that saved routes come from, or null
    // (such routes are then skipped).
    kvn_audioanalyzer_channels* audio_channels() const { return audio_channels_; }
    // The settings store of widgets made from a file; throws std::logic_error
    // "no settings store installed" when the slot is empty. Code with an
    // owner gets the store from its owner instead.
    kvn_config& config() const;
    bool has_config() const { return config_ != nullptr; }
    // The modal dialogs: the installed ones, else the toolkit's. The same
    // object for the process's life, asking the slot at every call.
    kvn_modal_dialogs& modal_dialogs() { return modal_dialogs_; }
    // The linking state of the transform sets (kvn_widget_transformset_member).
    kvn_transform_linking& transform_linking() { return transform_linking_; }
    // The pivot selection and the kind selections of the selectable pivots.
    kvn_pivot_selection& pivot_selection() { return pivot_selection_; }

    // Put a part into its slot (null empties it) and give back the part
    // that was there, so that the caller can put it back.
    kvn_widgetregistry* install(kvn_widgetregistry* part);
    kvn_undo_history* install(kvn_undo_history* part);
    kvn_skin_atlas* install(kvn_skin_atlas* part);
    kvn_media_opener* install(kvn_media_opener* part);
    gltext_renderer* install(gltext_renderer* part);
    kvn_main_layout_host* install(kvn_main_layout_host* part);
    kvn_shift_key_reader* install(kvn_shift_key_reader* part);
    kvn_alt_key_reader* install(kvn_alt_key_reader* part);
    kvn_modal_dialogs* install(kvn_modal_dialogs* part);
    kvn_route_maker* install(kvn_route_maker* part);
    kvn_wire_handle_drawer* install(kvn_wire_handle_drawer* part);
    kvn_audioanalyzer_channels* install(kvn_audioanalyzer_channels* part);
    kvn_config* install(kvn_config* part);

private:
    kvn_app_context() = default;

    kvn_widgetregistry* registry_ = nullptr;
    kvn_undo_history* undo_history_ = nullptr;
    kvn_skin_atlas* skin_ = nullptr;
    kvn_media_opener* media_opener_ = nullptr;
    gltext_renderer* label_text_renderer_ = nullptr;
    kvn_main_layout_host* main_layout_host_ = nullptr;
    kvn_shift_key_reader* shift_key_reader_ = nullptr;
    kvn_alt_key_reader* alt_key_reader_ = nullptr;
    kvn_route_maker* route_maker_ = nullptr;
    kvn_wire_handle_drawer* wire_handle_drawer_ = nullptr;
    kvn_audioanalyzer_channels* audio_channels_ = nullptr;
    kvn_config* config_ = nullptr;
    kvn_modal_dialogs_slot modal_dialogs_;
    kvn_transform_linking transform_linking_;
    kvn_pivot_selection pivot_selection_;
};
