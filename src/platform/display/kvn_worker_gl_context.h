// A GL context of its own for a worker thread, sharing objects (buffers,
// textures, syncs) with the program's context, drawn into a 1 x 1 pbuffer.
//
// Threads: made on a thread whose GL context is current (the GUI thread);
// then made current and used on one worker thread, which releases it before
// the object is destroyed. Xlib is used from two threads: the process calls
// prepare_process() before its first Xlib call.
#pragma once
#include <X11/Xlib.h>

#include <memory>
#include <string>

typedef struct __GLXcontextRec* GLXContext;
typedef XID GLXPbuffer;

class kvn_worker_gl_context {
public:
    // Lets Xlib be called from several threads; first thing in main().
    static void prepare_process();

    // A context sharing the current one; null with a reason in `error` when
    // no GLX context is current or the sharing context cannot be made.
    static std::unique_ptr<kvn_worker_gl_context> share_current(std::string& error);

    ~kvn_worker_gl_context();
    kvn_worker_gl_context(const kvn_worker_gl_context&) = delete;
    kvn_worker_gl_context& operator=(const kvn_worker_gl_context&) = delete;

    // On the worker thread: makes the context current there (false when that
    // fails) or releases it.
    bool make_current();
    void release();

private:
    kvn_worker_gl_context(Display* display, GLXContext context, GLXPbuffer pbuffer);

    Display* display;
    GLXContext context;
    GLXPbuffer pbuffer;
};
