// The set file "*.kvs", the set's undo state and the making of new patches.
#include <tinyxml.h>

#include <exception>
#include <memory>
#include <string>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_document_reader.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"
#include "preload/kvn_set_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {

// Saving, loading and undo states all use this name for the root element; after a change
// read_set_file refuses the files written before it.
const char* const set_root_name = "KovantaSet_V2_0";

void set_file_report(const wxString& why) { KVN_ERROR(wxString("Cannot load set: ") + why); }

}  // namespace

// ---- saving -------------------------------------------------------------------

void kvn_set::build_set_document(TiXmlDocument& document) {
    // TinyXML's InsertEndChild inserts a copy, so each element has to be filled before it goes
    // into its parent: tracks and render into the environment, that into the root, the root into
    // the document.
    TiXmlElement environment("Environment");
    TiXmlElement tracks("Tracks");
    if (kvn_trackmanager* manager = services.track_manager()) {
        for (int i = 0; i < manager->track_count(); ++i) {
            if (const kvn_wptr<kvn_track> track = manager->get_track(static_cast<unsigned>(i)))
                track->store_xml(&tracks);
        }
    }
    environment.InsertEndChild(tracks);
    TiXmlElement render("Render");
    services.store_render(render);
    environment.InsertEndChild(render);
    TiXmlElement root(set_root_name);
    root.InsertEndChild(environment);
    document.InsertEndChild(root);
    // The patches are handed the document itself, so the root has to be in place first; load_file
    // later looks for them below that root.
    for (const kvn_wptr<kvn_patch>& patch : patches) {
        if (patch) patch->store_xml(&document);
    }
}

bool kvn_set::save_file(wxFileName file) {
    try {
        TiXmlDocument document(std::string(file.GetFullPath().utf8_str()));
        build_set_document(document);
        // SaveFile reports failure by its return value; throwing sends it to the handler below,
        // and the show's name and modified mark stay as they were.
        if (!document.SaveFile()) throw std::runtime_error("cannot write the set file");
        const wxFileName& target = saving_target().IsOk() ? saving_target() : file;
        services.set_show_name(target.GetFullPath());
        services.mark_show_modified(false);
        return true;
    } catch (const std::exception&) {
        KVN_ERROR("Cannot save set");
        return false;
    }
}

// ---- loading ------------------------------------------------------------------

bool kvn_set::read_set_file(const wxFileName& file, TiXmlDocument& document) {
    // The parser never sees text that would exhaust the stack or memory.
    const std::string why =
        kvn_xml_document_reader::load_file(file.GetFullPath().utf8_string(), max_file_bytes, document);
    if (!why.empty()) {
        set_file_report(wxString::FromUTF8(why));
        return false;
    }
    if (!document.FirstChildElement(set_root_name)) {
        KVN_ERROR(wxString("Version should be ") + set_root_name + " element not found" +
                  "\nCannot load set, maybe wrong version?");
        return false;
    }
    return true;
}

bool kvn_set::check_file(const wxFileName& file) {
    TiXmlDocument document;
    return read_set_file(file, document);
}

bool kvn_set::load_file(wxFileName file) {
    TiXmlDocument document;
    // Nothing in the set has been touched yet, so a refused file changes nothing. Past this check
    // the root element is known to exist.
    if (!read_set_file(file, document)) return false;
    const TiXmlElement* root = document.FirstChildElement(set_root_name);
    // Adds to the patches already in the set; a caller that wants to replace them empties the set
    // first, as load_from_path does.
    for (const TiXmlElement* child = root->FirstChildElement("KovantaPatch_V2_0"); child;
         child = child->NextSiblingElement("KovantaPatch_V2_0")) {
        auto* patch = new kvn_patch(*this);
        append_patch(patch);
        patch->load_xml(child, 0);
    }
    load_environment(*root);
    renumber();
    services.set_show_name(file.GetFullPath());
    return true;
}

void kvn_set::load_environment(const TiXmlElement& root) {
    const TiXmlElement* environment = root.FirstChildElement("Environment");
    if (!environment) return;
    // One reading of the time serves the tracks and the output, so they are all given the same
    // moment.
    const auto now = static_cast<std::int32_t>(kvn_shell::engine_time_ms());
    const TiXmlElement* tracks = environment->FirstChildElement("Tracks");
    kvn_trackmanager* manager = services.track_manager();
    if (tracks && manager) {
        // Elements are matched to tracks by position, the first one to track 0. With five elements
        // and three tracks the last two are ignored; with fewer elements the remaining tracks are
        // not loaded.
        int i = 0;
        for (const TiXmlElement* child = tracks->FirstChildElement("Track"); child && i < manager->track_count();
             child = child->NextSiblingElement(), ++i) {
            if (const kvn_wptr<kvn_track> track = manager->get_track(static_cast<unsigned>(i)))
                track->load_xml(child, now);
        }
    }
    const TiXmlElement* render = environment->FirstChildElement("Render");
    // The output's element is taken whatever its name; an empty Render element leaves the output
    // alone.
    const TiXmlElement* output = render ? render->FirstChildElement() : nullptr;
    if (output) services.load_render(*output, now);
}

bool kvn_set::load_from_path(const wxString& path) {
    // A file that does not load leaves the set as it was.
    TiXmlDocument before = get_undo_state();
    // The snapshot above has to come before this. It holds the patches only, without the tracks or
    // the render output.
    delete_all_patches();
    if (load_from(path)) {
        services.set_show_name(path);
        return true;
    }
    set_undo_state(before);
    return false;
}

bool kvn_set::open_replacing() {
    // The content before, whatever the undo history holds: a cancelled or
    // failed open brings it back.
    TiXmlDocument before = get_undo_state();
    clear();
    if (open_with_dialog(false)) return true;
    set_undo_state(before);
    record_undo_step();
    return false;
}

// The same dialog call as in open_replacing, but nothing is cleared beforehand and no earlier
// state is kept to go back to.
bool kvn_set::open_appending() { return open_with_dialog(false); }

// ---- undo -------------------------------------------------------------------------

void kvn_set::show_load_finished() { keep_only_shown_state(); }

TiXmlDocument kvn_set::get_undo_state() {
    TiXmlDocument document;
    document.InsertEndChild(TiXmlElement(set_root_name));
    for (const kvn_wptr<kvn_patch>& patch : patches) {
        if (patch) patch->store_xml(&document);
    }
    return document;
}

void kvn_set::set_undo_state(TiXmlDocument state) {
    const TiXmlElement* root = state.FirstChildElement(set_root_name);
    // A state without the root is refused before anything is deleted.
    if (!root) return;
    delete_all_patches();
    // Every child counts as a patch here, with no check of its name: get_undo_state writes no
    // Environment element, unlike build_set_document.
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        auto* patch = new kvn_patch(*this);
        append_patch(patch);
        patch->load_xml(child, 0);
    }
    renumber();
}

// ---- new patches ------------------------------------------------------------------

void kvn_set::request_create() {
    const bool ctrl = kvn_is_ctrl_down();
    const bool shift = kvn_is_shift_down();
    // Shift with Ctrl asks for 3, Shift alone for 2, Ctrl alone for 0 and neither for 1.
    request_create_with(shift ? (ctrl ? 3 : 2) : (ctrl ? 0 : 1));
}

// Makes nothing itself: draw_create_dialog picks up the flag and passes the count on when the user
// confirms.
void kvn_set::request_create_with(int track_count) {
    create_requested = true;
    create_track_count = track_count;
}

// The patch returned is not in the list yet; create_new appends it, create_replacing inserts it.
kvn_patch* kvn_set::create_patch(int n) {
    auto* patch = new kvn_patch(*this);
    if (!template_name.empty()) patch->set_title(template_name);
    if (!template_fade_mode.empty()) {
        patch->set_fade_mode(template_fade_mode);
        patch->set_fade_in_time(template_fade_in_time);
        patch->set_sequel(template_sequel);
    }
    if (n > 0) patch->set_force_fade_mode(false);
    if (kvn_trackmanager* manager = services.track_manager())
        manager->store_tracks_into_patch(kvn_wptr<kvn_track_patch>(static_cast<kvn_track_patch*>(patch)), n);
    return patch;
}

void kvn_set::create_new(int n, const wxString& name) {
    if (name.empty()) return;
    kvn_patch* patch = create_patch(n);
    patch->set_title(name);
    patch->protect_numeric_title();
    // Read back from the patch, so the template holds the title as it stands after
    // protect_numeric_title.
    template_name = patch->get_title();
    append_patch(patch);
    renumber();
    record_undo_step();
}

void kvn_set::create_replacing(int n, int position) {
    kvn_patch* old = patch_at(position - 1);
    if (!old) return;
    kvn_patch* patch = create_patch(n);
    patch->copy_settings_from(*old);
    // The new patch goes in ahead of the old one. For position 3 it takes index 2 and pushes the
    // old patch to index 3, which is why the erase below uses position without the minus one.
    patches.insert(patches.begin() + (position - 1), kvn_wptr<kvn_patch>(patch));
    renumber();
    record_undo_step();
    if (auto* registry = services.registry())
        registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(old)));
    patches.erase(patches.begin() + position);
    set_current_patch(patch);
    renumber();
    record_undo_step();
}
