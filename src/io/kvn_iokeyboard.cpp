/*
 * Translates keyboard events into IO events and key pairs into text and back. The constructor
 * fills one name table, which event_names, keys_to_text and text_to_keys all read, so a key added
 * there becomes known to all three. On the event side, handle_event filters the event, packs Shift
 * and Control into the first key and compares the new state with pressed_. Only a changed state is
 * stored and passed to the base class's post_event.
 */
#include "io/kvn_iokeyboard.h"

#include <utility>

#include <wx/defs.h>

#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_iomapline.h"

namespace {

// Names of the key codes from 300 on, in code order.
const char* const special_key_names[] = {
    "(start)",   "(lbutton)", "(rbutton)",  "(cancel)",  "(mbutton)",   "(clear)",    "(shift)",   "(alt)",
    "(control)", "(menu)",    "(pause)",    "(capital)", "(end)",       "(home)",     "(left)",    "(up)",
    "(right)",   "(down)",    "(select)",   "(print)",   "(execute)",   "(snapshot)", "(insert)",  "(help)",
    "(num0)",    "(num1)",    "(num2)",     "(num3)",    "(num4)",      "(num5)",     "(num6)",    "(num7)",
    "(num8)",    "(num9)",    "(multiply)", "(add)",     "(separator)", "(subtract)", "(decimal)", "(divide)",
};
// The position in special_key_names gives the code: "(start)" is 300, "(lbutton)" 301 and the
// fortieth name, "(divide)", 339. Inserting or removing a name shifts every code behind it and
// runs the table into the function keys at 340.
constexpr std::int32_t first_special_code = 300;
constexpr std::int32_t first_function_code = 340;
constexpr std::int32_t function_key_count = 24;
const char* const late_key_names[] = {
    "(num)",      "(scroll)",       "(pgup)",        "(pgdown)",     "(numspace)",  "(numtab)",
    "(numenter)", "(numf1)",        "(numf2)",       "(numf3)",      "(numf4)",     "(numhome)",
    "(numleft)",  "(numup)",        "(numright)",    "(numdown)",    "(numpgup)",   "(numgdown)",
    "(numend)",   "(numbegin)",     "(numinsert)",   "(numdelete)",  "(numequal)",  "(nummultiply)",
    "(numadd)",   "(numseparator)", "(numsubtract)", "(numdecimal)", "(numdivide)",
};
// Follows directly on the 24 function keys, 340 to 363.
constexpr std::int32_t first_late_code = 364;

}  // namespace

kvn_iokeyboard::kvn_iokeyboard(kvn_io_receivers& receivers, std::function<bool()> is_kiosk_mode)
    : kvn_iobase(receivers, "keyboard", kvn_io_event::source_keyboard), is_kiosk_mode_(std::move(is_kiosk_mode)) {
    fill_key_names();
    add_background_receiver();
}

kvn_iokeyboard::~kvn_iokeyboard() = default;

void kvn_iokeyboard::fill_key_names() {
    key_names_ = {{"(back)", WXK_BACK},  {"(tab)", WXK_TAB},     {"(return)", WXK_RETURN},
                  {"(esc)", WXK_ESCAPE}, {"(space)", WXK_SPACE}, {"(delete)", WXK_DELETE}};
    // Codes are handed out by counting through the arrays, so their order must match the toolkit's
    // key codes.
    std::int32_t code = first_special_code;
    for (const char* name : special_key_names) key_names_[name] = code++;
    // "(f1)" gets 340 and "(f24)" gets 363.
    for (std::int32_t n = 0; n < function_key_count; ++n)
        key_names_["(f" + std::to_string(n + 1) + ")"] = first_function_code + n;
    code = first_late_code;
    for (const char* name : late_key_names) key_names_[name] = code++;
}

std::vector<std::string> kvn_iokeyboard::event_names() const {
    std::vector<std::string> names;
    names.reserve(key_names_.size());
    // The names come out in the map's string order, not in code order.
    for (const auto& [name, code] : key_names_) names.push_back(name);
    return names;
}

std::string kvn_iokeyboard::keys_to_text(std::int32_t keyA, std::int32_t keyB) const {
    if (keyA == kvn_iomapline::no_key && keyB == kvn_iomapline::no_key) return "--/--";
    std::string text;
    if (keyA & shift_bit) text += "(shift+)";
    if (keyA & control_bit) text += "(ctrl+)";
    // The table is keyed by name, so the code is found by walking it. A code without a name is
    // shown as its character: keys 3 and 65 give "(shift+)(ctrl+)A".
    for (const auto& [name, code] : key_names_)
        if (code == keyB) return text + name;
    return text + static_cast<char>(keyB);
}

kvn_iobase::key_pair kvn_iokeyboard::text_to_keys(const std::string& text) const {
    std::int32_t keyA = 0;
    std::string rest = text;
    const auto strip_modifier = [&rest, &keyA](const char* word, std::int32_t bit) {
        if (rest.find(word) == std::string::npos) return;
        keyA |= bit;
        // Cuts through the first ')', so the modifiers have to stand in front, in the order
        // keys_to_text writes them. "(shift+)(f1)" leaves "(f1)" and ends as keys 1 and 340.
        rest = rest.substr(rest.find(')') + 1);
    };
    strip_modifier("(shift+)", shift_bit);
    strip_modifier("(ctrl+)", control_bit);
    const auto named = key_names_.find(rest);
    if (named != key_names_.end()) return {keyA, named->second};
    // Without a table name the first character is the key, and an empty rest gives 0. The cast
    // through unsigned char keeps codes above 127 positive.
    return {keyA, rest.empty() ? 0 : static_cast<std::int32_t>(static_cast<unsigned char>(rest.front()))};
}

// Runs once, at the first key event that passes the filter, so the window stays as configured at
// that moment.
void kvn_iokeyboard::start_repeat_clock(std::int64_t now_ms) {
    repeat_window_ms_ = receivers().config().get_int("/io/keyboard/", "keyboard_successive_press_ignore_ms", 500);
    previous_event_ms_ = now_ms;
    repeat_clock_started_ = true;
}

t_eventreceiver_event_result kvn_iokeyboard::handle_event(kvn_wxkeyevent event) {
    // The main canvas hands letters on in lower case; the keys name them by
    // their upper-case codes, as the toolkit's key events do.
    std::int32_t code = event.GetKeyCode();
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    // Shift and Control reach the keys as modifier bits of other events, so they are dropped as
    // keys of their own. Events dropped here touch neither the clock nor pressed_.
    if (event.key_kind == kvn_wxkeyevent::character || (is_kiosk_mode_ && is_kiosk_mode_()) || code == WXK_SHIFT ||
        code == WXK_CONTROL)
        return t_eventreceiver_event_result::event_not_consumed;
    const std::int32_t modifiers = (event.ShiftDown() ? shift_bit : 0) | (event.ControlDown() ? control_bit : 0);
    const std::int64_t now = kvn_shell::engine_time_ms();
    // Has to precede the gap test: previous_event_ms_ starts at 0, and the first gap would
    // otherwise be the whole engine time.
    if (!repeat_clock_started_) start_repeat_clock(now);
    // The gap runs between any two events that pass the filter, swallowed repeats included. With a
    // window of 500, a key repeating every 30 ms stays suppressed, while a gap of 501 ms clears
    // all states.
    if (now - previous_event_ms_ > repeat_window_ms_) pressed_.clear();
    previous_event_ms_ = now;
    const float value = event.key_kind == kvn_wxkeyevent::key_down ? 1.0f : 0.0f;
    // States are kept per modifier combination, so A and Shift+A do not suppress each other.
    auto& states = pressed_[modifiers];
    const auto known = states.find(code);
    // A key with no stored state always posts, even when its first event is a release.
    if (known != states.end() && float_equals(known->second, value))
        return t_eventreceiver_event_result::event_not_consumed;
    states[code] = value;
    kvn_io_event posted;
    posted.value = value;
    posted.raw_value = value;
    posted.mode = kvn_io_event::mode_fix;
    posted.source = kvn_io_event::source_keyboard;
    post_event(modifiers, code, posted);
    return t_eventreceiver_event_result::event_not_consumed;
}
