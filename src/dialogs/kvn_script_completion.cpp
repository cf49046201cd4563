/*
 * Holds the editor's keyword strings and builds the completion list for a typed word. The word is
 * tried against a few three-character prefixes; a match appends that prefix's whole block of text,
 * taken from a table or built on the spot, and the JavaScript words stand in when nothing was
 * appended. Characters after the prefix do not narrow the block, so "pri" and "print_s" get the
 * same list.
 */
#include "dialogs/kvn_script_completion.h"

#include <array>

// A const pointer at namespace scope is local to its file by default; the extern declaration in
// the header gives it external linkage, so that include must stay.
const char* const kvn_script_javascript_words =
    "abstract arguments boolean break byte case catch char const continue debugger default delete do double else "
    "eval false final finally float for function goto if implements in instanceof int interface let long native new "
    "null package private protected public return short static switch synchronized this throw throws transient true "
    "try typeof var void volatile while with yield";

const char* const kvn_script_interface_words =
    "print_console print_statusline on_trigger on_repeat on_always kvn width height outwidth outheight millis "
    "framecounter dmx midi keyboard send_dmx send_midi send_osc makescreenshot makesectionscreenshot widget grabber "
    "isvalid getValue setValue animate getStringValue setStringValue isvalid getGrabSizeX getGrabSizeY getData pjlink "
    "playlist preload preload_media pause play go_pause skiptonext go_next go_prev go_first navigate_index "
    "navigate_string clear_media get_activated set_activated getGrabSizeX getGrabSizeY getData ";

namespace {

struct completion_entry {
    const char* prefix;
    const char* text;
};

// Follows a handler's name to make an empty function; the closing blank separates it from the next
// item.
constexpr const char* handler_body = "(triggervalue)\n{\n} ";

// The fixed entries; "on_" and "med" are built below.
constexpr std::array<completion_entry, 4> fixed_entries{{
    {"pri", "print_console(kvn.javascript_last_error); print_statusline(triggervalue); "},
    {"kvn", "kvn.widget(\"/kvn/render\"); kvn.grabber(\"grabbername\"); "},
    // "10.0.0.1" and "lanterns" are placeholders for the operator to replace.
    {"pjl",
     "pjlink(\"on\",\"10.0.0.1\",\"lanterns\"); pjlink(\"off\",\"10.0.0.1\",\"lanterns\"); "
     "pjlink(\"avmute_on\",\"10.0.0.1\",\"lanterns\"); pjlink(\"avmute_off\",\"10.0.0.1\",\"lanterns\"); "
     "pjlink(\"vmute_on\",\"10.0.0.1\",\"lanterns\"); pjlink(\"vmute_off\",\"10.0.0.1\",\"lanterns\"); "},
    {"ptz",
     "ptz(\"ptz_is_supported\"); ptz(\"ptz_zoom\",1.0); ptz(\"ptz_zoom_speed\",-0.5); "
     "ptz(\"ptz_pan_tilt\",-0.5,+0.5); ptz(\"ptz_pan_tilt_speed\",0.6,0.8); ptz(\"ptz_store_preset\",5); "
     "ptz(\"ptz_recall_preset\",5); ptz(\"ptz_auto_focus\"); ptz(\"ptz_focus\",0.5); ptz(\"ptz_focus_speed\",-0.2); "
     "ptz(\"ptz_white_balance_auto\"); ptz(\"ptz_white_balance_indoor\"); ptz(\"ptz_white_balance_outdoor\"); "
     "ptz(\"ptz_white_balance_oneshot\"); ptz(\"ptz_white_balance_manual\",0.5/*red*/,0.5/*blue*/); "
     "ptz(\"ptz_exposure_auto\"); ptz(\"ptz_exposure_manual\",0.5/*level*/); "
     "ptz(\"ptz_exposure_manual_v2\",0.5/*iris*/,0.5/*gain*/,0.5/*speed*/); "},
}};

// rfind() limited to position 0 can match only at the start. A word shorter than the prefix fails:
// "pr" does not start with "pri".
bool starts_with(const std::string& word, const char* prefix) { return word.rfind(prefix, 0) == 0; }

// prefix picks the table row and word decides whether its text is added. The row is compared as
// std::string so that the characters count, not the pointers; a prefix without a row adds nothing.
void add_fixed(std::string& list, const std::string& word, const char* prefix) {
    for (const completion_entry& entry : fixed_entries) {
        if (std::string(entry.prefix) == prefix && starts_with(word, prefix)) list += entry.text;
    }
}

}  // namespace

// The "pjl" entry above spells out the same address itself, so a change must be made in both
// places.
const char* const kvn_script_pjlink_placeholder_host = "10.0.0.1";

std::string kvn_script_completion_list(const std::string& word, const std::vector<std::string>& live_inputs) {
    std::string list;
    // The prefixes exclude one another, so at most one of the steps below adds text.
    add_fixed(list, word, "pri");
    if (starts_with(word, "on_")) {
        for (const char* handler : {"on_trigger", "on_repeat", "on_always"})
            list += std::string(handler) + handler_body;
    }
    add_fixed(list, word, "kvn");
    add_fixed(list, word, "pjl");
    // Without live inputs this adds nothing, and the word gets the JavaScript words.
    if (starts_with(word, "med")) {
        for (const std::string& name : live_inputs) list += "media(\"" + name + "\");/*live*/ ";
    }
    add_fixed(list, word, "ptz");
    if (list.empty()) list = kvn_script_javascript_words;
    return list;
}
