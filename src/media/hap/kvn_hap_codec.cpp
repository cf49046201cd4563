/*
 * Answers from a codec tag how a HAP movie's textures are counted, uploaded and drawn; supported
 * also weighs the driver's extensions, which current_gl_support collects. Tags are compared
 * exactly, and an unknown one is unsupported, with format 0 and empty shader names.
 */
#include "media/hap/kvn_hap_codec.h"

#include <GL/glew.h>

#include <utility>

#include "media/hap/kvn_hap_frame.h"

kvn_hap_codec::kvn_hap_codec(std::string tag) : tag_(std::move(tag)) {}

bool kvn_hap_codec::supported(const std::string& tag, const kvn_hap_gl_support& gl) {
    if (tag == "Hap1" || tag == "Hap5" || tag == "HapY") return gl.s3tc;
    if (tag == "HapM") return gl.s3tc && gl.rgtc;
    if (tag == "Hap7") return gl.bptc;
    return false;
}

// GLEW fills these flags in glewInit, so that must have run for the context first.
kvn_hap_gl_support kvn_hap_codec::current_gl_support() {
    kvn_hap_gl_support gl;
    gl.s3tc = GLEW_EXT_texture_compression_s3tc != 0;
    gl.rgtc = GLEW_ARB_texture_compression_rgtc != 0 || GLEW_EXT_texture_compression_rgtc != 0;
    gl.bptc = GLEW_ARB_texture_compression_bptc != 0;
    return gl;
}

bool kvn_hap_codec::has_alpha() const { return tag_ == "Hap5" || tag_ == "HapM" || tag_ == "Hap7"; }

int kvn_hap_codec::texture_count() const { return tag_ == "HapM" ? 2 : 1; }

unsigned int kvn_hap_codec::upload_format() const {
    if (tag_ == "Hap1") return hap_format_rgb_dxt1;
    if (tag_ == "Hap5" || tag_ == "HapY" || tag_ == "HapM") return hap_format_rgba_dxt5;
    if (tag_ == "Hap7") return hap_format_rgba_bptc;
    return 0;
}

unsigned int kvn_hap_codec::probe_texture_format() const {
    // These blocks are uploaded as plain DXT5, but the frame marks them as YCoCg, so the answer
    // differs from upload_format.
    if (tag_ == "HapY" || tag_ == "HapM") return hap_format_ycocg_dxt5;
    return upload_format();
}

const char* kvn_hap_codec::shader_name() const {
    if (tag_ == "HapY") return "sys_Hap_YCoCg";
    // HapM gets the plain shader because its frames are composed into RGBA before they are shown.
    return upload_format() != 0 ? "sys_BGRAFlipY" : "";
}

const char* kvn_hap_codec::slow_motion_shader_name() const {
    if (tag_ == "HapY") return "sys_Hap_YCoCg_slomo";
    return upload_format() != 0 ? "sys_SlowMotion" : "";
}
