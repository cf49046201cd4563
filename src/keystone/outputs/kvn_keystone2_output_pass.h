// kvn_keystone2_output_pass: the GL objects of the keystone editor's
// mapping pass: one framebuffer object, the element texture (the elements
// are drawn into it), the result texture (after the bitmask), the
// multisample framebuffer with its colour and depth renderbuffers, and the
// bitmask program.
//
// Storage follows the render size: it is reallocated when the size
// changes, never at a stable size. The sample count is
// min(GL_MAX_SAMPLES, /performance/ keystone_multisampling_size), taken at
// the first use and written back to the setting; 0 makes no multisample
// objects. A multisample framebuffer that is not complete at a size makes
// the pass use the plain path for that size (logged once per size).
//
// GUI thread only; every call but the constructor needs a current GL
// context, and the destructor one whenever anything was made.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <utility>

class FramebufferObject;
class kvn_config;
class kvn_glslproxy;

class kvn_keystone2_output_pass {
public:
    // The store holds the sample count; it outlives the pass.
    explicit kvn_keystone2_output_pass(kvn_config& config);
    ~kvn_keystone2_output_pass();
    kvn_keystone2_output_pass(const kvn_keystone2_output_pass&) = delete;
    kvn_keystone2_output_pass& operator=(const kvn_keystone2_output_pass&) = delete;

    // Takes the sample count (once) and brings the storage to the size.
    void prepare(int width, int height);
    // Binds the framebuffer with the element texture (through the
    // multisample framebuffer when it is in use) and clears it.
    void begin_elements();
    // Resolves the multisample picture into the element texture.
    void end_elements();
    // Binds the framebuffer with texture (a rectangle texture of the size,
    // the dome correction's), cleared, viewport at the size.
    void begin_dome(GLuint texture);
    // Binds the framebuffer with the result texture, cleared to opaque
    // black, viewport at the size.
    void begin_result();
    // Binds the framebuffer with target (GL_TEXTURE_2D), cleared.
    void begin_target(GLuint target);
    // Back to the default framebuffer.
    void finish();

    // The bitmask program ("TSAMP0" picture times "TSAMP1" mask); null when
    // it could not be made (reported once).
    kvn_glslproxy* bitmask_program();

    GLuint element_texture() const { return element_texture_; }
    GLuint result_texture() const { return result_texture_; }
    std::int32_t sample_count() const { return sample_count_; }
    // Whether the multisample path runs at the current size.
    bool multisampling() const { return sample_count_ > 0 && multisample_complete_; }
    bool has_multisample_objects() const { return multisample_framebuffer_ != 0; }
    std::pair<int, int> size() const { return {width_, height_}; }
    // How often the storage was (re)allocated; for tests and benchmarks.
    std::int32_t allocation_count() const { return allocations_; }

private:
    void take_sample_count();

    kvn_config& config_;
    void allocate(int width, int height);
    void allocate_multisample(int width, int height);
    void release_multisample();

    std::unique_ptr<FramebufferObject> framebuffer_;
    std::shared_ptr<kvn_glslproxy> bitmask_program_;
    bool program_failed_ = false;
    GLuint element_texture_ = 0;
    GLuint result_texture_ = 0;
    GLuint multisample_framebuffer_ = 0;
    GLuint multisample_colour_ = 0;
    GLuint multisample_depth_ = 0;
    std::int32_t sample_count_ = -1;  // -1 until taken
    bool multisample_complete_ = false;
    int width_ = 0;
    int height_ = 0;
    std::int32_t allocations_ = 0;
};
