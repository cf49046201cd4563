// The kind numbers of the widgets (kvn_widget::get_type_id): the class
// family a widget belongs to. Code all over the program compares them, and
// shows and peers hold them, so every number stays as it is. Kinds from
// first_dragged_object on are objects dragged about the canvas (pivots and
// the like).
#pragma once

namespace kvn_widget_kind {
inline constexpr int button = 1;
inline constexpr int slider = 2;
inline constexpr int status_field = 3;
// A clip's audio channel routing.
inline constexpr int clip_audio_channels = 5;
inline constexpr int layer = 7;
inline constexpr int patch = 9;
inline constexpr int editor = 11;
inline constexpr int choice = 13;
inline constexpr int preload_clip = 15;
// The button of an empty preload place.
inline constexpr int preload_button = 16;
inline constexpr int layer_preview_button = 17;
inline constexpr int map_facet = 20;
inline constexpr int combo = 22;
inline constexpr int scrollbar = 23;
inline constexpr int panel = 24;
// Another family that is dragged away from a press, as buttons are.
inline constexpr int press_dragged_item = 26;
inline constexpr int playlist_cell = 28;
inline constexpr int integer_control = 29;
inline constexpr int compression_progress = 30;
inline constexpr int io_receiver = 38;
inline constexpr int navigator = 39;
inline constexpr int zoom_pan_control = 46;
inline constexpr int beat_circle = 54;
// Shows its drag preview whenever it holds the mouse.
inline constexpr int drag_previewed = 56;
inline constexpr int draggeable_area = 58;
// kvn_widget_imgui_dummy: stands for an ImGui item under the pointer.
inline constexpr int imgui_placeholder = 59;
inline constexpr int first_dragged_object = 60;
// Pivots and the kinds built on them (panel resizers, selectable pivots).
inline constexpr int pivot = 61;
inline constexpr int route = 62;
inline constexpr int clip = 63;
}  // namespace kvn_widget_kind
