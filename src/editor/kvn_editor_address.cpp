// The editor's remote control: the addresses below "/kvn/preload", the
// preload commands of its "add", "swap" and "flipflop" receivers, the
// reverse address of widgets in a preload's layer settings, and its OSC
// messages ("load_keystonefile").
//
// Remote input never changes the show's shape: preloads are looked up in
// the bank as it stands, so a place past the bank names nothing.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include <wx/filename.h>

#include "clips/addresses/kvn_address_preloadbank.h"
#include "clips/addresses/kvn_layer_address.h"
#include "clips/kvn_clip_services.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_parse_address_index.h"
#include "editor/kvn_editor.h"
#include "foundation/report/kvn_report.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

// Place indexes from here on do not exist.
constexpr double editor_preload_place_limit = 65536.0;
constexpr const char* remote_keystone_load_word = "load_keystonefile";
constexpr const char* remote_keystone_extension = "kvnkeystone2";

// The preload at the place (from 0) of the current bank; empty past the
// bank, for an empty place or while there is no bank.
kvn_wptr<kvn_address_preload> editor_preload_at(const kvn_widgetregistry* registry, std::int32_t place) {
    if (!registry || place < 0) return {};
    const kvn_address_preloadbank* bank = kvn_address_preloadbank::entered_in(*registry);
    if (!bank) return {};
    return bank->find_preload(place);
}

// A command's preload number (from 1, fractions cut after subtracting 1)
// as a place from 0; no_address_index for 0, negative numbers, numbers
// past the last possible place and NaN.
std::int32_t editor_command_place(float preload_number) {
    const double place = std::trunc(static_cast<double>(preload_number) - 1.0);
    if (!(place >= 0.0 && place < editor_preload_place_limit)) return no_address_index;
    return static_cast<std::int32_t>(place);
}

// The control a command receiver presses on the preload; empty for an
// index that is no receiver's.
const char* editor_command_control(std::int32_t receiver_index) {
    switch (receiver_index) {
        case kvn_editor::add_index: return "add";
        case kvn_editor::swap_index: return "swap";
        case kvn_editor::flipflop_index: return "flipflop";
        default: return "";
    }
}

// A remote request may name only an existing regular file of the keystone
// file kind: anything else would end in a file dialog or a foreign file. The
// ending counts letter for letter, as a show file's does.
bool is_remote_keystone_file(const wxString& path) {
    if (path.empty()) return false;
    if (!wxFileName(path).GetExt().IsSameAs(remote_keystone_extension, true)) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path.utf8_string()), error);
}

// The argument as text; empty when it is missing or not a string.
wxString editor_osc_text_argument(const kvn_osc_received_message& message, std::size_t index) {
    if (index >= message.argument_count() || message.type_tag(index) != 's') return {};
    return wxString::FromUTF8(message.string_value(index));
}

void load_keystone_file_by_request(const kvn_show_parts& parts, const wxString& path) {
    if (!is_remote_keystone_file(path)) {
        KVN_ERROR("LS010: Refused to load keystone file by remote request, not a regular ." +
                  wxString(remote_keystone_extension) + " file: " + path);
        return;
    }
    kvn_filesaveable* keystone = parts.get(kvn_show_part::keystone);
    if (!keystone) {
        KVN_ERROR("LS011: Cannot load keystone file by remote request, there is no keystone editor: " + path);
        return;
    }
    KVN_INFO("Loading keystone file by remote request: " + path);
    keystone->load_from(path);
}

}  // namespace

kvn_wptr<kvn_widget> kvn_editor::resolve_address(wxStringTokenizer& tokens, std::size_t) {
    const wxString first = tokens.GetNextToken();
    const wxString second = tokens.GetNextToken();
    const std::int32_t first_place = parse_address_index(first);
    const std::int32_t second_place = parse_address_index(second);
    if (first_place == no_address_index && second_place == no_address_index) return get_child(first);

    // Number and word in either order: "3/trigger" and "trigger/3".
    const bool number_first = first_place != no_address_index;
    const kvn_wptr<kvn_address_preload> preload =
        editor_preload_at(services_.registry(), number_first ? first_place : second_place);
    if (!preload) return {};
    const wxString& word = number_first ? second : first;
    if (word.empty()) return preload;
    if (is_address_keyword(word, "layer")) {
        return kvn_layer_address::resolve_below(preload->get_own_layer(), tokens);
    }
    return preload->get_child(word);
}

wxString kvn_editor::preload_layer_address_of(const kvn_wptr<kvn_widget>& parent,
                                              const kvn_wptr<kvn_widget>& widget) const {
    const kvn_widgetregistry* registry = services_.registry();
    const kvn_address_preloadbank* bank = registry ? kvn_address_preloadbank::entered_in(*registry) : nullptr;
    return bank ? bank->address_below(parent, widget) : wxString();
}

void kvn_editor::run_command(std::int32_t receiver_index, float preload_number) {
    const kvn_wptr<kvn_address_preload> preload =
        editor_preload_at(services_.registry(), editor_command_place(preload_number));
    if (!preload) return;
    const kvn_wptr<kvn_widget> control = preload->get_child(editor_command_control(receiver_index));
    if (!control) {
        KVN_ERROR("Could not resolve command");
        return;
    }
    control->setValue(0.0f);
}

void kvn_editor::load_keystone_file(const wxString& path) { load_keystone_file_by_request(parts, path); }

bool kvn_editor::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // With an identifier string the command follows it.
    const std::size_t command = id.empty() ? 0 : 1;
    if (editor_osc_text_argument(message, command).IsSameAs(remote_keystone_load_word, false)) {
        load_keystone_file(editor_osc_text_argument(message, command + 1));
        return true;
    }
    return kvn_widget::osc_message(message, id);
}
