// The text of a "Shader Load Error:" report: the driver's program and
// shader logs, the program's name and the source lines the logs point at.
// Pure text work, no GL.
#pragma once
#include <set>
#include <string_view>

#include <wx/string.h>

// Source lines (counting from 1) that a driver log names. Two forms are
// understood:
//  - in a log that contains "ERROR": a line whose third ':'-separated field
//    is a number, as in "ERROR: 0:12: 'x' : undeclared identifier";
//  - anywhere: a line of the form "0:12(5): error: ..." (source, line and
//    column, then "error").
std::set<long> shader_log_marked_lines(std::string_view log);

// "Shader Load Error:\n\n" program_log "\n----\n" shader_log
// "\n\nin shader\n" name ".fxpack\n\n---------------------\n\n", then for
// each line of source that either log names, "(" line ")\t\t" text "\n".
// Lines the source does not have are left out.
wxString shader_load_error_text(const wxString& name, std::string_view program_log, std::string_view shader_log,
                                std::string_view source);

// The report for a stage set without any source.
wxString shader_without_source_text(const wxString& name);
