// The uniforms of a system effect's stage texts that the effect renderer
// feeds each pass, read by the declaration names of the effect packs:
// "uniform <type> <name>;" with exactly one blank or tab between type and
// name, names of the form kvn_..._kvn. System effects use some of that
// naming:
//   sampler2D kvn_tex_plus_<n>_kvn, kvn_tex_minus_<n>_kvn: the media frame
//             at the clip's current frame plus or minus n (the input
//             texture when there is no media);
//   float kvn_<word>_kvn: a built-in value, word one of maxU, maxV,
//             reciprocalU, reciprocalV, framenumber, footagesizeX,
//             footagesizeY, footageframelength.
// Other declarations are left alone; a kvn_..._kvn name of another
// recognised form (parameters, accumulation buffers, output or file
// textures, other built-ins) is refused, since nothing here would feed it.
#pragma once
#include <string>
#include <vector>

// Built-in values by their number in the effect-pack naming.
namespace kvn_effect_builtin {
inline constexpr int max_u = 2;
inline constexpr int max_v = 3;
inline constexpr int reciprocal_u = 4;
inline constexpr int reciprocal_v = 5;
inline constexpr int frame_number = 6;
inline constexpr int footage_size_x = 7;
inline constexpr int footage_size_y = 8;
inline constexpr int footage_frame_length = 9;
}  // namespace kvn_effect_builtin

struct kvn_system_effect_texture {
    std::string uniform_name;
    int offset = 0;  // frames after (negative: before) the clip's current frame
};

struct kvn_system_effect_builtin {
    std::string uniform_name;
    int builtin = 0;
};

struct kvn_system_effect_uniforms {
    // Declaration order: the position is the texture unit.
    std::vector<kvn_system_effect_texture> textures;
    std::vector<kvn_system_effect_builtin> builtins;
};

// Appends what the stage text declares. False at the first declaration
// that cannot be fed, after one message naming it and the effect has been
// appended to error; what was read before stays.
bool parse_system_effect_uniforms(kvn_system_effect_uniforms& uniforms, std::string stage_text,
                                  const std::string& effect_name, std::string& error);
