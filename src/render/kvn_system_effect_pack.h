// Reading the stage texts of an effect pack: a zip archive whose folder
// effects/ holds at most one file per stage, found by the stage's wildcard
// (*.kvv vertex, *.kvf fragment, *.kvtc, *.kvte, *.kvg). The archive is
// reached through the toolkit's virtual file system, whose zip handler the
// program registers at start-up. A stage without a file, or whose file does
// not open, stays empty. Each text is the file's lines, each followed by a
// line feed (LF, CR LF and CR ends alike); a UTF-8 byte order mark is
// dropped.
//
// GUI thread.
#pragma once
#include <wx/string.h>

#include "foundation/glsl/kvn_shader_stage_set.h"

shader_stage_set read_effect_pack_stages(const wxString& pack_file);
