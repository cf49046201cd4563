// Compiling and linking one GLSL program from a stage set, and the
// "Shader Load Error:" report of a program that does not link.
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <wx/string.h>

#include "foundation/glsl/kvn_shader_stage_set.h"

// Compiles every stage that has a source, attaches it and links. A program
// is good exactly when GL_LINK_STATUS is set; a bad one is reported once
// (named after the first stage with a source: name + "/Shader type/" +
// index) and deleted with its shaders. A set without any source is
// reported and builds nothing. Returns the program, or 0.
GLuint link_shader_program(wxString name, shader_stage_set stages);

// True when program is linked. Otherwise reports the program's and the
// shader's logs with the source lines they name through KVN_ERROR and
// returns false.
bool report_shader_load_error(const wxString& name, GLuint program, GLuint shader);
