// A worker thread's own GL context: a texture filled and fenced on the worker
// reads back on the program's context; without a current context none is
// made and the reason is told.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/kvn_worker_gl_context.h"
#include "support/kvn_test_gl.h"

TEST(KvnWorkerGlContext, NoCurrentContextMakesNone) {
    std::string error;
    // A context is current per thread, so a new thread starts with none whatever the main thread
    // holds. The error text is read only after the join.
    std::thread bare([&error] { EXPECT_EQ(kvn_worker_gl_context::share_current(error), nullptr); });
    bare.join();
    EXPECT_EQ(error, "no GL context is current");
}

TEST(KvnWorkerGlContext, ObjectsMadeOnTheWorkerShowOnTheProgramsContext) {
    kvn_test::gl_window window(16, 16);
    ASSERT_TRUE(window.ok()) << "no GL context (is DISPLAY set?)";
    std::string error;
    // Called on the program's thread while the window's context is current there, since that is
    // the context to share with.
    std::unique_ptr<kvn_worker_gl_context> worker = kvn_worker_gl_context::share_current(error);
    ASSERT_NE(worker, nullptr) << error;
    GLuint texture = 0;
    GLsync fence = nullptr;
    bool made_current = false;
    std::thread decode([&] {
        made_current = worker->make_current();
        if (!made_current) return;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const std::vector<std::uint8_t> pixels(4 * 4 * 4, 0x5A);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // The fence follows the upload in the worker's command stream. Without the flush it might
        // never reach the GL server, and a wait in another context could then last forever.
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        // Given up before the thread ends, so the context is current nowhere when the program's
        // thread destroys it.
        worker->release();
    });
    decode.join();
    ASSERT_TRUE(made_current);
    ASSERT_NE(fence, nullptr);
    // This makes the GL server wait, not the calling thread: the read-back below is queued behind
    // the upload.
    glWaitSync(fence, 0, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
    ASSERT_TRUE(glIsTexture(texture));
    std::vector<std::uint8_t> back(4 * 4 * 4, 0);
    // Binding after the wait is what makes the contents written in the other context visible here.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(back, std::vector<std::uint8_t>(4 * 4 * 4, 0x5A));
    glDeleteTextures(1, &texture);
    worker.reset();
}
