#pragma once
// What each HAP codec tag stores and how it is shown, and which tags the
// graphics driver can play (its block-compression extensions, read at run
// time).

#include <string>

struct kvn_hap_gl_support {
    bool s3tc = false;  // DXT1 and DXT5 blocks
    bool rgtc = false;  // one-channel alpha blocks
    bool bptc = false;  // BC7 blocks
};

class kvn_hap_codec {
public:
    explicit kvn_hap_codec(std::string tag);

    // The supported set under `gl`: "Hap1", "Hap5", "HapY" need S3TC, "HapM"
    // S3TC and RGTC, "Hap7" BPTC.
    static bool supported(const std::string& tag, const kvn_hap_gl_support& gl);
    // The extensions of the current GL context.
    static kvn_hap_gl_support current_gl_support();

    const std::string& tag() const { return tag_; }
    bool has_alpha() const;
    int texture_count() const;
    // GL compressed format of texture 0's upload; 0 for an unknown tag.
    unsigned int upload_format() const;
    // The format the frame reader reports for texture 0.
    unsigned int probe_texture_format() const;
    const char* shader_name() const;
    const char* slow_motion_shader_name() const;

private:
    std::string tag_;
};
