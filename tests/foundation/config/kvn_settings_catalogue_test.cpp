// The settings catalogue: its entries are unique, every default reads back
// from a fresh store as written, and the built section paths and keys come
// out as the readers expect.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// "/windows//misc/" and "windows/misc" address the same section.
std::string normalised_section(std::string_view path) {
    // Both spellings come out as "/windows/misc": each non-empty part is written with one slash
    // before it. A path of slashes alone, or an empty one, gives an empty text.
    std::string out;
    size_t start = 0;
    // Start may equal the size after a trailing slash; that pass finds an empty part and adds
    // nothing. After the last part start is size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) out.append("/").append(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// What the store gives back for a double default: six significant digits.
double six_digits(double value) {
    char text[64];
    // Printing and reading back repeats the rounding, so 0.123456789 becomes the double nearest to
    // 0.123457. Both calls use the same C locale and so agree on the decimal point.
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtod(text, nullptr);
}

std::vector<int> int_list_from_stored(std::string_view stored) {
    std::vector<int> values;
    size_t start = 0;
    // A closing ";" adds no number, because start then equals the size: "1;1;2;2;3;3;4;4;" gives
    // eight numbers. An empty field between two semicolons would give 0.
    while (start < stored.size()) {
        size_t end = stored.find(';', start);
        if (end == std::string_view::npos) end = stored.size();
        // The copy into a string is needed because atoi reads up to a null character, which a part
        // of a string_view does not have.
        values.push_back(std::atoi(std::string(stored.substr(start, end - start)).c_str()));
        start = end + 1;
    }
    return values;
}

std::string colour_token(double r, double g, double b) {
    char text[64];
    // Six decimals for each part and a fixed alpha of 1: 26 / 255 gives 0.101961. The parts are
    // fractions from 0 to 1, not 255ths.
    std::snprintf(text, sizeof text, "%f %f %f %f", r, g, b, 1.0);
    return text;
}

const kvn_setting_info* find_entry(std::string_view name) {
    // Taken by reference, since the address of the entry is returned; the address of a loop copy
    // would dangle.
    for (const auto& entry : kvn_settings::catalogue())
        if (entry.name == name) return &entry;
    return nullptr;
}

bool has_own_default(const kvn_setting_info& entry) {
    // KVN_DEFAULT_VARIES is not in the mask, so such entries count as having a default and are
    // read back like plain ones.
    return (entry.flags & (KVN_WRITTEN_ONLY | KVN_RUNTIME_DEFAULT)) == 0;
}

// Raw attribute texts of every catalogue setting as the store holds them.
std::map<std::string, std::string> stored_texts(kvn_config& cfg) {
    std::map<std::string, std::string> texts;
    for (const auto& entry : kvn_settings::catalogue()) {
        // String lists get no entry in the map, so the reload test does not compare them.
        if (entry.kind == kvn_setting_kind::string_list) continue;
        auto section = cfg.get_section_copy(entry.section);
        // The key is a string_view and needs a terminated copy for the call. The value is copied
        // into the map in the same pass, while section still exists.
        const char* value = section ? section->Attribute(std::string(entry.key).c_str()) : nullptr;
        // The mark keeps an absent setting apart from one stored as an empty text, so a setting
        // lost on reload shows up as a difference.
        texts[std::string(entry.name)] = value ? value : "<missing>";
    }
    return texts;
}

TEST(SettingsCatalogue, EntriesAreUniqueAndWellFormed) {
    std::set<std::string_view> names;
    // Keyed by the normalised section, so two entries that spell one section differently are still
    // found to be the same setting. Keys are compared exactly, case included.
    std::set<std::pair<std::string, std::string_view>> settings;
    for (const auto& entry : kvn_settings::catalogue()) {
        SCOPED_TRACE(std::string(entry.name));
        // insert() reports false for a name already in the set. EXPECT lets the loop go on, so one
        // run lists every faulty entry.
        EXPECT_TRUE(names.insert(entry.name).second) << "duplicate name";
        EXPECT_TRUE(settings.emplace(normalised_section(entry.section), entry.key).second)
            << "duplicate setting " << entry.section << " " << entry.key;
        EXPECT_FALSE(entry.key.empty());
        EXPECT_FALSE(normalised_section(entry.section).empty());
        EXPECT_FALSE(entry.readers.empty());
        // Entries without a default of their own say in the note what readers do.
        if (entry.flags & (KVN_WRITTEN_ONLY | KVN_RUNTIME_DEFAULT | KVN_DEFAULT_VARIES)) {
            EXPECT_FALSE(entry.note.empty());
        }
        if (entry.kind == kvn_setting_kind::bool_value) {
            // A bool default is kept in int_default. The tests below turn it into a bool with !=
            // 0, which would hide a value such as 2.
            EXPECT_TRUE(entry.int_default == 0 || entry.int_default == 1);
        }
    }
}

TEST(SettingsCatalogue, EveryDefaultReadsBackFromAFreshStore) {
    // Shared by all entries of the loop. Reading a missing setting stores its default, so two
    // entries for one setting would make the second read the first one's default.
    kvn_test::scratch_config cfg;
    for (const auto& entry : kvn_settings::catalogue()) {
        if (!has_own_default(entry)) continue;
        SCOPED_TRACE(std::string(entry.name));
        // The kind decides which typed setting is built from the entry, and so which default field
        // counts: int_default, double_default or text_default.
        switch (entry.kind) {
            case kvn_setting_kind::int_value:
                EXPECT_EQ(cfg->get(kvn_int_setting{entry.section, entry.key, entry.int_default}), entry.int_default);
                break;
            case kvn_setting_kind::bool_value:
                EXPECT_EQ(cfg->get(kvn_bool_setting{entry.section, entry.key, entry.int_default != 0}),
                          entry.int_default != 0);
                break;
            case kvn_setting_kind::double_value:
                // The store keeps a double as text with six significant digits, so the expected
                // value has to go through the same rounding.
                EXPECT_EQ(cfg->get(kvn_double_setting{entry.section, entry.key, entry.double_default}),
                          six_digits(entry.double_default));
                break;
            case kvn_setting_kind::string_value:
                EXPECT_EQ(cfg->get(kvn_string_setting{entry.section, entry.key, entry.text_default}),
                          entry.text_default);
                break;
            case kvn_setting_kind::string_list:
                // A string list setting carries no default, so a fresh store has to give an empty
                // list.
                EXPECT_TRUE(cfg->get(kvn_string_list_setting{entry.section, entry.key}).empty());
                break;
            case kvn_setting_kind::int_list:
                // The default of a number list is kept in its stored form, a text with semicolons,
                // and is split here by the test's own reader.
                EXPECT_EQ(cfg->get(kvn_int_list_setting{entry.section, entry.key, entry.text_default}),
                          int_list_from_stored(entry.text_default));
                break;
        }
    }
}

// A config.xml written with every default is read back to the same texts,
// the multi-line layer positions and the colour tokens included.
TEST(SettingsCatalogue, DefaultsSurviveSaveAndReload) {
    kvn_test::scratch_config cfg;
    std::map<std::string, std::string> before;
    {
        // The results of get() are dropped on purpose: reading a missing setting writes its
        // default into the store, and that is what fills the file.
        for (const auto& entry : kvn_settings::catalogue()) {
            if (entry.kind == kvn_setting_kind::string_value && has_own_default(entry))
                cfg->get(kvn_string_setting{entry.section, entry.key, entry.text_default});
            else if (entry.kind == kvn_setting_kind::int_value && has_own_default(entry))
                cfg->get(kvn_int_setting{entry.section, entry.key, entry.int_default});
            else if (entry.kind == kvn_setting_kind::double_value && has_own_default(entry))
                cfg->get(kvn_double_setting{entry.section, entry.key, entry.double_default});
            else if (entry.kind == kvn_setting_kind::int_list)
                cfg->get(kvn_int_list_setting{entry.section, entry.key, entry.text_default});
        }
        // Taken before save(), so the comparison covers both the writing and the reading of the
        // file.
        before = stored_texts(*cfg);
        ASSERT_TRUE(cfg->save());
    }
    // A second store on the same file has to get its values from disk and cannot see what cfg
    // holds in memory.
    kvn_config reread{cfg.file()};
    EXPECT_EQ(stored_texts(reread), before);
    // The line breaks are the delicate part, since an XML reader may turn raw ones in an attribute
    // into blanks. With the maps equal, this one check holds for the reread text too. at() throws
    // if the name is not in the catalogue.
    EXPECT_EQ(before.at("windows_misc_layer_default_layerpos"),
              "0, 0, 1920, 1080 / FHD 1\n1920, 0, 1920, 1080 / FHD 2\n0, 0, 3840, 1080 / 2x FHD");
}

TEST(SettingsCatalogue, SpotChecksOfEntries) {
    using namespace kvn_settings;
    EXPECT_EQ(io_dmx_sacn_sacn_universe_mapping.section, "/io/dmx/sacn/");
    EXPECT_EQ(io_dmx_sacn_sacn_universe_mapping.key, "sacn_universe_mapping");
    EXPECT_EQ(io_dmx_sacn_sacn_universe_mapping.fallback, "1;1;2;2;3;3;4;4;");
    EXPECT_EQ(windows_misc_defaultclip.section, "/windows/misc/");
    EXPECT_EQ(windows_misc_defaultclip.fallback, "./footage/22_WalkingMan_Outline_Loop_.avi");
    EXPECT_EQ(performance_framerate.fallback, 30);
    // Sections keep their spelling: this one has no closing slash, "/windows/misc/" has one, and
    // "shader" has none at all. Code that compares sections as text depends on that.
    EXPECT_EQ(media_live_virtual_width.section, "/media/live");
    EXPECT_EQ(io_tuio_max_tap_count.section, "/io/tuio");
    EXPECT_EQ(shader_shader_download_sources.section, "shader");
    EXPECT_EQ(media_swf_aslimit.key, "ASlimit");
    // Compared exactly, which works because the constant is read directly and does not pass
    // through the store's six digits.
    EXPECT_EQ(keystone_horizontal_splitter_position.fallback, 0.35);
    EXPECT_EQ(windows_misc_playlistgrid_plitemcolor_playlistitemnone.fallback, "0.450000 0.450000 0.450000 1.000000");

    struct flag_case {
        std::string_view name;
        unsigned flags;
    };
    for (auto [name, flags] : {
             flag_case{"performance_framerate", KVN_BOUND},
             flag_case{"performance_prevent_queue_flood", KVN_BOUND},
             flag_case{"osc_broadcast_timesync", KVN_BOUND},
             flag_case{"generators_showtimeloop", KVN_BOUND},
             flag_case{"io_tcpgeneric_tcpgeneric_log_input", KVN_BOUND},
             flag_case{"stability_allerrcount", KVN_WRITTEN_ONLY},
             flag_case{"windows_misc_set_width", KVN_WRITTEN_ONLY},
             flag_case{"media_hap_mt_decode_threadcount", KVN_RUNTIME_DEFAULT},
             flag_case{"windows_misc_scalemode", KVN_RUNTIME_DEFAULT},
             flag_case{"keystone_crosshair_comment", KVN_DEFAULT_VARIES},
             flag_case{"windows_misc_usetranslation", KVN_PLAIN},
         }) {
        const kvn_setting_info* entry = find_entry(name);
        // Stops the test on an unknown name, as the next line dereferences the entry.
        ASSERT_NE(entry, nullptr) << name;
        // Compares the whole value and not a single bit, so an additional flag on an entry fails
        // too.
        EXPECT_EQ(entry->flags, flags) << name;
    }
}

// Every colour of the playlist items, from its 255ths.
TEST(SettingsCatalogue, PlaylistItemColoursAreTokensOfTheirRgb) {
    struct colour_case {
        std::string_view key;
        int r, g, b;
    };
    const colour_case cases[] = {
        {"PlaylistItemAdvance", 26, 188, 156},    {"PlaylistItemClear", 22, 160, 133},
        {"PlaylistItemCondData", 142, 68, 173},   {"PlaylistItemCondTime", 155, 89, 182},
        {"PlaylistItemFade", 39, 174, 96},        {"PlaylistItemFrameStep", 26, 188, 156},
        {"PlaylistItemGotoStart", 45, 166, 97},   {"PlaylistItemIo", 52, 152, 219},
        {"PlaylistItemJavaScript", 255, 180, 0},  {"PlaylistItemKeystone", 41, 128, 185},
        {"PlaylistItemLoadShow", 255, 146, 0},    {"PlaylistItemPJLINKCommand", 6, 64, 155},
        {"PlaylistItemPTZCam", 200, 180, 0},      {"PlaylistItemResetCounter", 116, 27, 0},
        {"PlaylistItemSendDmx", 52, 73, 94},      {"PlaylistItemSendMIDI", 44, 62, 80},
        {"PlaylistItemSendOSC", 51, 68, 94},      {"PlaylistItemShutdown", 124, 0, 0},
        {"PlaylistItemSysCommand", 44, 93, 187},  {"PlaylistItemTimeline", 0, 64, 128},
        {"PlaylistItemTimelineStop", 0, 64, 168}, {"PlaylistItemTrigger", 34, 145, 66},
    };
    // Filled from entries whose section is spelled exactly like the literal below. An entry with
    // another spelling is left out and then missed by the count.
    std::map<std::string_view, std::string_view> tokens;
    for (const auto& entry : kvn_settings::catalogue())
        if (entry.section == "/windows/misc/playlistgrid/plitemcolor") tokens[entry.key] = entry.text_default;
    // The 22 cases and PlaylistItemNone make 23, so a colour added to the catalogue has to be
    // added to the cases as well.
    EXPECT_EQ(tokens.size(), std::size(cases) + 1);  // and PlaylistItemNone
    // A key missing from the catalogue gives an empty token through operator[], which fails the
    // comparison under the key's name.
    for (const auto& c : cases) EXPECT_EQ(tokens[c.key], colour_token(c.r / 255.0, c.g / 255.0, c.b / 255.0)) << c.key;
    // Written out by hand, so a mistake in colour_token cannot hide: 45 / 255 is 0.176471, 166 /
    // 255 is 0.650980 and 97 / 255 is 0.380392.
    EXPECT_EQ(tokens["PlaylistItemGotoStart"], "0.176471 0.650980 0.380392 1.000000");
    // This grey is set as a fraction: 0.45 of 255 is 114.75, so no whole 255th gives it and it
    // stands apart from the cases.
    EXPECT_EQ(tokens["PlaylistItemNone"], colour_token(0.45, 0.45, 0.45));
    EXPECT_EQ(kvn_settings::stored_colour_default, colour_token(0.45, 0.45, 0.45));
}

TEST(SettingsPaths, BuildsSectionsAndKeys) {
    using namespace kvn_settings;
    // The built side is an owning string, so results returned by value outlive the call; the
    // expected side views literals. Names of files, devices and areas come out in lower case with
    // blanks, dots and "+" as underscores, while dialog names such as About keep their case.
    const std::pair<std::string, std::string_view> cases[] = {
        {dialog_position_section("About"), "/dialogAbout/"},
        {dialog_position_section("Filecache"), "/dialogFilecache/"},
        {main_window_last_key("posX"), "lastposX"},
        {filedialog_key("keystone", filedialog_posx_suffix), "keystoneposx"},
        {filesaving_lastfile_section("playlist"), "/filesaving/lastfile/playlist"},
        {filesaving_lastfile_section(folder_wizard_name), "/filesaving/lastfile/wxfolderwizard"},
        {mru_showfile_key(0), "mru_showfile0"},
        {mru_showfile_key(9), "mru_showfile9"},
        {abspath_key(), "abspath_x64"},
        {media_file_settings_section("My Clip.mov"), "/media/mediafilesettings/my_clip_mov"},
        {live_device_section("USB Capture HDMI+"), "/media/live/usb_capture_hdmi_"},
        {text_colour_section(text_colour_background), "/media/text/textBG"},
        {text_colour_section(text_colour_outline), "/media/text/textOutline"},
        {audiocontrol_section(3), "/render/audiocontrol_3"},
        {divider_section("preview"), "/dividers/preview"},
        {navigable_area_section("Keystone Area"), "/windows/misc/draggeablearea_navigatable/keystone_area"},
        {bitmask_tool_section(2), "/keystone/bitmask/tool_2/"},
        {ptz_preset_section(17), "/windows/misc/playlistgrid/plitemdefault/ptz_preset_17/"},
        {stored_colour_key(11), "stored_color_11"},
        {receiver_mapping_section("dmx"), "/dmxmappings/"},
        {receiver_config_section("midi", 2), "/midimappings/config2"},
        {receiver_io_map_section("tuio"), "/io/tuio"},
    };
    for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);

    EXPECT_EQ(dialog_posx.fallback, 50);
    // The key is derived from the main window's own by putting "last" before it, as posX becomes
    // lastposX above, so renaming one without the other fails here.
    EXPECT_EQ(main_window_lastsizey.key, main_window_last_key(windows_mainv7_sizey.key));
    // Both settings have to start from the same height, so a changed default must be changed in
    // both.
    EXPECT_EQ(main_window_lastsizey.fallback, windows_mainv7_sizey.fallback);
    // Stored colours share the section of the playlist item colours. Catalogue entries for them
    // there would raise the count that the colour test checks.
    EXPECT_EQ(stored_colour_section, windows_misc_playlistgrid_plitemcolor_playlistitemnone.section);
}

}  // namespace
