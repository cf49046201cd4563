/*
 * Keeps the shell's shared state in file-local variables behind small getters and setters. The
 * plain values are atomics with relaxed ordering: each read gets a whole value, but nothing is
 * promised about the order in which writes to different values become visible. The window and
 * context pointers have no such protection and belong to the GUI thread, while the recorded thread
 * id sits behind a mutex.
 */
#include "foundation/system/kvn_shell_state.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/window.h>

namespace kvn_shell {

namespace {
std::atomic<bool> splash_shown{false};
std::atomic<double> engine_time_value{0.0};
std::atomic<std::int64_t> engine_time_whole{0};
std::atomic<bool> shutting_down{false};
std::atomic<int> canvas_width_value{0};
std::atomic<int> canvas_height_value{0};
std::atomic<int> frame_counter_value{first_frame_number};
std::atomic<double> next_frame_time_value{0.0};
std::atomic<bool> rendering_suspended_value{false};
std::atomic<bool> file_drag_over_value{false};
// These pointers are borrowed: the setters only store them, and nothing here deletes what they
// point to.
wxWindow* main_frame_window = nullptr;
wxWindow* main_canvas_window = nullptr;
wxGLContext* shared_context = nullptr;
std::mutex gui_thread_lock;
// Empty means that no thread is recorded, which keeps that state apart from any real thread id.
std::optional<std::thread::id> gui_thread_id;

}  // namespace

bool is_splash_shown() {
    // A set flag answers on any thread without touching wxWidgets.
    if (splash_shown.load(std::memory_order_relaxed)) return true;
    // The window list belongs to the GUI thread.
    return wxTheApp && wxThread::IsMain() && wxWindow::FindWindowById(splash_window_id) != nullptr;
}

void set_splash_shown(bool shown) { splash_shown.store(shown, std::memory_order_relaxed); }

double engine_time() { return engine_time_value.load(std::memory_order_relaxed); }

std::int64_t engine_time_ms() { return engine_time_whole.load(std::memory_order_relaxed); }

void set_engine_time(double milliseconds) {
    engine_time_value.store(milliseconds, std::memory_order_relaxed);
    // floor rounds towards minus infinity where a bare cast would cut towards zero: 16.7 gives 16,
    // and -0.5 gives -1 rather than 0.
    engine_time_whole.store(static_cast<std::int64_t>(std::floor(milliseconds)), std::memory_order_relaxed);
}

bool is_shutting_down() { return shutting_down.load(std::memory_order_relaxed); }

void set_shutting_down(bool value) { shutting_down.store(value, std::memory_order_relaxed); }

int canvas_width() { return canvas_width_value.load(std::memory_order_relaxed); }

int canvas_height() { return canvas_height_value.load(std::memory_order_relaxed); }

// The two stores are independent, so a reader on another thread can see the new width together
// with the old height.
void set_canvas_size(int width, int height) {
    canvas_width_value.store(width, std::memory_order_relaxed);
    canvas_height_value.store(height, std::memory_order_relaxed);
}

int frame_counter() { return frame_counter_value.load(std::memory_order_relaxed); }

// fetch_add is one indivisible step, so simultaneous calls lose no count.
void advance_frame_counter() { frame_counter_value.fetch_add(1, std::memory_order_relaxed); }

void reset_frame_counter() { frame_counter_value.store(first_frame_number, std::memory_order_relaxed); }

double next_frame_time() { return next_frame_time_value.load(std::memory_order_relaxed); }

void set_next_frame_time(double milliseconds) { next_frame_time_value.store(milliseconds, std::memory_order_relaxed); }

bool rendering_suspended() { return rendering_suspended_value.load(std::memory_order_relaxed); }

void set_rendering_suspended(bool value) { rendering_suspended_value.store(value, std::memory_order_relaxed); }

bool is_file_drag_over() { return file_drag_over_value.load(std::memory_order_relaxed); }

void set_file_drag_over(bool value) { file_drag_over_value.store(value, std::memory_order_relaxed); }

wxWindow* main_frame() { return main_frame_window; }

wxWindow* main_canvas() { return main_canvas_window; }

void set_main_windows(wxWindow* frame, wxWindow* canvas) {
    main_frame_window = frame;
    main_canvas_window = canvas;
}

wxGLContext* shared_gl_context() { return shared_context; }

void set_shared_gl_context(wxGLContext* context) { shared_context = context; }

void record_gui_thread() {
    std::lock_guard lock(gui_thread_lock);
    gui_thread_id = std::this_thread::get_id();
}

void forget_gui_thread() {
    std::lock_guard lock(gui_thread_lock);
    gui_thread_id.reset();
}

bool is_gui_thread_recorded() {
    std::lock_guard lock(gui_thread_lock);
    return gui_thread_id.has_value();
}

bool is_gui_thread_or_unrecorded() {
    std::lock_guard lock(gui_thread_lock);
    // The empty test must come before the dereference. Both happen under one lock, so the id
    // cannot be forgotten between them.
    return !gui_thread_id || *gui_thread_id == std::this_thread::get_id();
}

}  // namespace kvn_shell
