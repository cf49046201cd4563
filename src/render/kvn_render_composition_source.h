// kvn_render_composition_source: the GLSL 1.20 texts of the master output's
// composition program. Every track i is sampled from TSAMP<i> through the
// coord_ function of its wipe mode and weighted by the mode's color_
// function, both driven by the fader uniform TSTAT<i>; the weighted colours
// are summed and multiplied by the vertex colour (the master opacity).
// Fragments are discarded while framebuffer_size.x is 0.
//
// Every track reads texture coordinate 0 (GLSL 1.20 offers only eight
// coordinate sets, so the vertex stage passes coordinate 0 alone whatever
// the track count). A track without a wipe-mode name (the wipe file could
// not be read) is sampled at its coordinate and weighted by its fader; with
// no track at all the output is transparent black.
#pragma once
#include <string>
#include <vector>

#include "clips/tracks/kvn_track_shader_source.h"

// wipe_names: the untranslated wipe-mode name of each track in track order
// (empty: none). wipe_functions: the wipe file's code lines, pasted as they
// are between the uniforms and main().
kvn_shader_texts composition_source(const std::vector<std::string>& wipe_names, const std::string& wipe_functions);
