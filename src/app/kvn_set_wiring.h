// The set in the application: the editor makes the one set as the content
// of its Set tab (kvn_make_editor_set from its constructor) and destroys it
// when it goes; the set fills the show file's set part, empties itself when
// a show loads, reaches the show name and its modified mark through the
// application, and writes and reads the master output's "Render" element
// through the render hooks, which the master output's wiring fills.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>

class TiXmlElement;
class kvn_editor;
class kvn_set;

// The master output's part of a set file: store appends the master
// output's own element to the "Render" element; load gives it the first
// child element of "Render" with the engine time in milliseconds. Empty
// functions: no master output (nothing is written or read).
struct kvn_set_render_hooks {
    std::function<void(TiXmlElement& render)> store;
    std::function<void(const TiXmlElement& output, std::int32_t engine_time_ms)> load;
};
kvn_set_render_hooks& set_render_hooks();

// Installs the set's services and the show load's clear_set hook.
void kvn_install_set_wiring();
void kvn_uninstall_set_wiring();

// Makes the set (a registered widget), hands it to the editor's Set tab and
// to the show parts. Called by the editor's constructor.
void kvn_make_editor_set(kvn_editor& editor);
// Takes the set out of the editor and the show parts and destroys it.
void kvn_destroy_editor_set(kvn_editor& editor);

// The set while it exists, else null.
kvn_set* engine_set();
