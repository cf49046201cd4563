// The set in the application: the editor makes the one set as the content
// of its Set tab (kvn_make_editor_set from its constructor) and destroys it
// when it goes; the set fills the show file's set part, empties itself when
// a show loads, reaches the show name and its modified mark through the
// application, and writes and reads the master output's element inside
// the set file's "Render" element.
//
// GUI thread only.
#pragma once

class kvn_editor;
class kvn_set;

// Makes the set (a registered widget), hands it to the editor's Set tab and
// to the show parts. Called by the editor's constructor.
void kvn_make_editor_set(kvn_editor& editor);
// Takes the set out of the editor and the show parts and destroys it.
void kvn_destroy_editor_set(kvn_editor& editor);

// The set while it exists, else null.
kvn_set* engine_set();
