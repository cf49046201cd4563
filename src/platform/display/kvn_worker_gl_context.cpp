/*
 * Makes a second GLX context that shares objects with the caller's current one, plus a tiny
 * pbuffer to bind it to. share_current() gathers what it needs step by step and reports the first
 * step that fails through the error text. The finished object owns the context and the pbuffer but
 * only borrows the display connection, which therefore has to stay open until the object is
 * destroyed. Because that connection is the one the sharing thread uses, Xlib's locking must be
 * switched on beforehand.
 */
#include "platform/display/kvn_worker_gl_context.h"

#include <GL/glx.h>
#include <GL/glxext.h>

namespace {

using kvn_wglc_create_attribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

// A pbuffer-capable RGBA configuration of the screen.
GLXFBConfig kvn_wglc_pbuffer_config(Display* display) {
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    if (configs == nullptr) return nullptr;
    GLXFBConfig chosen = count > 0 ? configs[0] : nullptr;
    // Frees only the array; the chosen configuration is a handle that stays valid afterwards.
    XFree(configs);
    return chosen;
}

}  // namespace

void kvn_worker_gl_context::prepare_process() { XInitThreads(); }

std::unique_ptr<kvn_worker_gl_context> kvn_worker_gl_context::share_current(std::string& error) {
    Display* display = glXGetCurrentDisplay();
    GLXContext share = glXGetCurrentContext();
    if (display == nullptr || share == nullptr) {
        error = "no GL context is current";
        return nullptr;
    }
    const auto create = reinterpret_cast<kvn_wglc_create_attribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (create == nullptr) {
        error = "glXCreateContextAttribsARB is missing";
        return nullptr;
    }
    // The same configuration serves the context and the pbuffer, since the two must be compatible
    // to be made current together.
    GLXFBConfig config = kvn_wglc_pbuffer_config(display);
    if (config == nullptr) {
        error = "no pbuffer configuration";
        return nullptr;
    }
    // Name and value pairs ended by None, asking for a 3.2 compatibility context, which keeps the
    // older fixed-function calls available.
    const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                              3,
                              GLX_CONTEXT_MINOR_VERSION_ARB,
                              2,
                              GLX_CONTEXT_PROFILE_MASK_ARB,
                              GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                              None};
    GLXContext context = create(display, config, share, True, attributes);
    if (context == nullptr) {
        error = "the sharing GL context cannot be made";
        return nullptr;
    }
    const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    GLXPbuffer pbuffer = glXCreatePbuffer(display, config, size);
    if (pbuffer == 0) {
        // No object owns the context yet, so it has to be destroyed by hand here.
        glXDestroyContext(display, context);
        error = "the 1 x 1 pbuffer cannot be made";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<kvn_worker_gl_context>(new kvn_worker_gl_context(display, context, pbuffer));
}

kvn_worker_gl_context::kvn_worker_gl_context(Display* display, GLXContext context, GLXPbuffer pbuffer)
    : display(display), context(context), pbuffer(pbuffer) {}

kvn_worker_gl_context::~kvn_worker_gl_context() {
    glXDestroyPbuffer(display, pbuffer);
    glXDestroyContext(display, context);
}

// The pbuffer serves as both draw and read surface. The binding belongs to the calling thread, so
// this has to run on the thread that will issue the GL calls.
bool kvn_worker_gl_context::make_current() { return glXMakeContextCurrent(display, pbuffer, pbuffer, context) == True; }

void kvn_worker_gl_context::release() { glXMakeContextCurrent(display, None, None, nullptr); }
