// The report of OpenGL extensions that the program needs and the driver
// lacks, and the message the program logs when something is missing.
//
// An extension counts as present when either the context's extension list
// or the window-system (GLX) extension list names it. The report is empty
// when everything is there; otherwise it holds, in this order, a GLEW
// start-up error ("OpenGL Extensions Init Error: <GLEW's text>\n\n") and one
// line "Driver does not support OpenGL Extension <name>\n" for each missing
// extension, in the order of kvn_required_gl_extensions().
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

// Where users get help; the one place that names it.
inline constexpr std::string_view kvn_support_address = "https://support.kvn.example.org/";

// The extensions the program needs, in the order the report lists them.
const std::array<std::string_view, 9>& kvn_required_gl_extensions();

// Builds the report from what was found; no GL call.
std::string kvn_gl_extension_report(bool glew_ok, std::string_view glew_error,
                                    const std::vector<std::string>& context_extensions,
                                    const std::vector<std::string>& window_system_extensions);

// The names of a blank-separated extension string, in order.
std::vector<std::string> kvn_split_extension_string(std::string_view text);

// Initialises GLEW for the current context (again, if the program already
// did) and builds the report from GLEW's result, the context's extension
// list and the GLX list of the context's display. Needs a current context;
// GUI thread.
std::string kvn_check_gl_extensions();

// The message logged for a non-empty report: a heading, the report and the
// support address. "" for an empty report (nothing is logged then).
std::string kvn_missing_extensions_message(std::string_view report);
