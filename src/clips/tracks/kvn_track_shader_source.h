// kvn_track_shader_source: the GLSL 1.20 texts of a track's two programs.
//
// The compositing program stacks the textures of the occupied layer slots,
// bottom slot first, with one statement per slot spliced from the layer
// mode's snippet (BUFCOL -> c, then LAYCOL -> the slot's texel read, then
// OPACITY -> the slot's opacity uniform). The output shader draws the
// track's texture through the wipe functions coord_W and color_W.
#pragma once
#include <string>
#include <vector>

struct kvn_shader_texts {
    std::string vertex;
    std::string fragment;
};

struct kvn_occupied_slot {
    int slot = 0;        // 0-based slot index
    int layer_mode = 0;  // index into the layer-mode statements
};

// Where the statement list is empty, an occupied slot gets no statement;
// missing_statement is set so the caller can log it.
kvn_shader_texts track_composition_source(int layer_count, const std::vector<kvn_occupied_slot>& slots,
                                          const std::vector<std::string>& layer_mode_code,
                                          bool* missing_statement = nullptr);

// One slot's statement with its placeholders replaced.
std::string splice_layer_statement(const std::string& statement, int slot);

kvn_shader_texts track_output_shader_source(const std::string& wipe_source, const std::string& wipe_name);
