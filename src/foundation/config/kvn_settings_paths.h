// Settings whose section path or key is made at run time from a name or an
// index (a dialog, a file, a device, a receiver ...). The builders give the
// texts that kvn_config takes; the keys and the fixed defaults of each group
// are constants next to them. Names called "sanitised" below go through
// sanitize_config_key first.
//
//     auto section = kvn_settings::dialog_position_section("About");
//     int x = cfg->get_int(section, kvn_settings::dialog_posx.key,
//                          kvn_settings::dialog_posx.fallback);
#pragma once
#include <string>
#include <string_view>

namespace kvn_settings {

// A key of a built section with the default its readers pass.
template <typename T>
struct setting_key {
    std::string_view key;
    T fallback;
};

// Dialog positions: "/dialog" + dialog name + "/" (About, Filecache, IO,
// Media, Stability, Windows); the program's own message box uses
// dialog_message_section.
std::string dialog_position_section(std::string_view dialog_name);
inline constexpr std::string_view dialog_message_section = "/dialog_message/";
inline constexpr setting_key<int> dialog_posx{"posx", 50};
inline constexpr setting_key<int> dialog_posy{"posy", 50};

// Main window geometry: the keys posX, posY, sizeX and sizeY of
// /windows/mainV7/ (in the catalogue) also exist with the prefix "last".
std::string main_window_last_key(std::string_view key);  // "posX" -> "lastposX"
inline constexpr std::string_view main_window_section = "/windows/mainV7/";
inline constexpr setting_key<int> main_window_lastposx{"lastposX", 10};
inline constexpr setting_key<int> main_window_lastposy{"lastposY", 10};
inline constexpr setting_key<int> main_window_lastsizex{"lastsizeX", 1100};
inline constexpr setting_key<int> main_window_lastsizey{"lastsizeY", 700};

// File dialogs of file-saveable objects: the key is the object's file-saving
// name followed by filedialog_posx_suffix or filedialog_posy_suffix.
std::string filedialog_key(std::string_view file_saving_name, std::string_view suffix);
inline constexpr std::string_view filedialog_section = "filedialogproperties";
inline constexpr std::string_view filedialog_posx_suffix = "posx";
inline constexpr std::string_view filedialog_posy_suffix = "posy";
inline constexpr int filedialog_position_default = 10;

// Last file and folder of a file-saveable object:
// "/filesaving/lastfile/" + file-saving name. The folder page of the wizard
// uses the name folder_wizard_name, with the program's folder as the default
// of lastdirname.
std::string filesaving_lastfile_section(std::string_view file_saving_name);
inline constexpr std::string_view filesaving_lastfile_root = "/filesaving/lastfile/";
inline constexpr setting_key<std::string_view> filesaving_lastfilename{"lastfilename", ""};
inline constexpr setting_key<std::string_view> filesaving_lastdirname{"lastdirname", ""};
inline constexpr std::string_view folder_wizard_name = "wxfolderwizard";

// Recently used show files: keys "mru_showfile" + 0..9 in
// filesaving_lastfile_root, string, default "".
std::string mru_showfile_key(int index);
inline constexpr int mru_showfile_count = 10;
inline constexpr std::string_view mru_showfile_default = "";

// Absolute cache folder: "abspath" + "_x64" in /filecache/; readers pass
// the default cache folder.
std::string abspath_key();
inline constexpr std::string_view abspath_section = "/filecache/";

// Per media file: "/media/mediafilesettings/" + sanitised file name.
std::string media_file_settings_section(std::string_view file_name);
inline constexpr std::string_view media_file_settings_root = "/media/mediafilesettings/";
inline constexpr std::string_view media_file_filename_key = "filename";  // written on first open
inline constexpr setting_key<std::string_view> media_file_codec{"internal_externalcodec", "unknown"};
inline constexpr std::string_view media_file_codec_internal = "internal";
inline constexpr std::string_view media_file_codec_external = "external";

// Per live input device: "/media/live/" + sanitised device name. The size
// and rate defaults depend on the reader: an opened device passes its
// current format (the rate at least 25), the device list of the media
// settings dialog 1280 x 720 at 30 and its device editor 320 x 240 at 25.
std::string live_device_section(std::string_view device_name);
inline constexpr std::string_view live_device_root = "/media/live/";
inline constexpr std::string_view live_device_friendly_name_key = "friendly_name";
inline constexpr setting_key<bool> live_device_use_ocr{"use_ocr", false};
inline constexpr setting_key<bool> live_device_use_deinterlace{"use_deinterlace", false};
inline constexpr std::string_view live_device_size_w_key = "size_w";
inline constexpr std::string_view live_device_size_h_key = "size_h";
inline constexpr std::string_view live_device_fps_key = "fps";
inline constexpr setting_key<std::string_view> live_device_opening_state{"opening_state", "unknown"};
inline constexpr std::string_view live_device_opening_state_known = "known";

struct live_device_format_default {
    int size_w, size_h, fps;
};
inline constexpr live_device_format_default live_device_list_default{1280, 720, 30};
inline constexpr live_device_format_default live_device_editor_default{320, 240, 25};
inline constexpr int live_device_min_default_fps = 25;

// Text media colours: "/media/text/" + text_colour_background,
// text_colour_foreground or text_colour_outline; keys col_r, col_g, col_b
// (int, 0..255).
std::string text_colour_section(std::string_view colour_name);
inline constexpr std::string_view text_colour_background = "textBG";
inline constexpr std::string_view text_colour_foreground = "textFG";
inline constexpr std::string_view text_colour_outline = "textOutline";
inline constexpr std::string_view text_colour_red_key = "col_r";
inline constexpr std::string_view text_colour_green_key = "col_g";
inline constexpr std::string_view text_colour_blue_key = "col_b";
inline constexpr int text_colour_background_default = 0;    // black
inline constexpr int text_colour_foreground_default = 192;  // light grey
inline constexpr int text_colour_outline_default = 0;       // black

// Audio control volumes of the master output: "/render/audiocontrol_" +
// channel index.
std::string audiocontrol_section(int channel);
inline constexpr setting_key<double> audiocontrol_volume{"Volume", 1.0};

// Splitters of the ImGui panels: "/dividers/" + splitter name.
std::string divider_section(std::string_view splitter_name);
inline constexpr setting_key<double> divider_delta{"delta", 0.0};

// Navigable areas: "/windows/misc/draggeablearea_navigatable/" + sanitised
// area name.
std::string navigable_area_section(std::string_view area_name);
inline constexpr setting_key<bool> navigable_area_show_navigator{"show_navigator", true};
inline constexpr setting_key<bool> navigable_area_hide_dialog{"hide_dialog", false};
inline constexpr setting_key<bool> navigable_area_enable_undo{"enable_navigator_undo", false};

// Bitmask painter tools of the keystone editor:
// "/keystone/bitmask/tool_" + tool index + "/".
std::string bitmask_tool_section(int tool_index);
inline constexpr setting_key<int> bitmask_tool_penweight{"penweight", 100};
inline constexpr setting_key<int> bitmask_tool_pencilsize{"pencilsize", 150};
inline constexpr setting_key<int> bitmask_tool_pensharpness{"pensharpness", 10};
inline constexpr setting_key<int> bitmask_tool_penbrightness{"penbrightness", 0};
inline constexpr setting_key<int> bitmask_tool_blurbox_size{"blurbox_size", 4};

// PTZ camera presets (0..99): "/windows/misc/playlistgrid/plitemdefault" +
// "/ptz_preset_" + index + "/"; doubles whose default is the cell's current
// value. Used only while store_and_load_ptz_preset_values_via_config is set.
std::string ptz_preset_section(int preset_index);
inline constexpr int ptz_preset_count = 100;
inline constexpr std::string_view ptz_preset_pan_key = "pan_value";
inline constexpr std::string_view ptz_preset_tilt_key = "tilt_value";
inline constexpr std::string_view ptz_preset_zoom_key = "zoom_value";
inline constexpr std::string_view ptz_preset_focus_key = "focus_value";

// Stored colours of the playlist colour picker: keys "stored_color_" +
// 0..11 in the plitemcolor section, colour tokens.
std::string stored_colour_key(int index);
inline constexpr std::string_view stored_colour_section = "/windows/misc/playlistgrid/plitemcolor";
inline constexpr int stored_colour_count = 12;
inline constexpr std::string_view stored_colour_default = "0.450000 0.450000 0.450000 1.000000";

// Control-input receivers (dmx, keyboard, midi, timer, tuio, wii):
// "/" + name + "mappings/" holds the current configuration number; the
// mapping lines of configuration n are XML elements in "config" + n below
// it. The IO map text is io_map in "/io/" + name; its default is the
// receiver's built-in map.
std::string receiver_mapping_section(std::string_view receiver_name);
std::string receiver_config_section(std::string_view receiver_name, int config_number);
std::string receiver_io_map_section(std::string_view receiver_name);
inline constexpr setting_key<int> receiver_currentconfig{"currentconfig", 0};
inline constexpr std::string_view receiver_io_map_key = "io_map";

// Sections that hold whole XML sub-trees, stored and fetched as elements.
inline constexpr std::string_view analyzer_presets_section = "/analyzer/";
inline constexpr std::string_view route_favourites_section = "/routeediting/";
inline constexpr std::string_view output_window_setup_section = "/windows/tessarowindowsetup2";

}  // namespace kvn_settings
