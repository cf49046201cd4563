/*
 * Keeps the raw pointers of the live output windows in one list and those awaiting destruction in
 * a second, and passes the frame loop's calls on to the listed windows in order. A window leaves
 * both lists through remove, which its destructor calls, so Destroy only starts a removal that the
 * toolkit completes later. Replacing a set-up uses the second list: the old windows move there,
 * new ones are made in the emptied list, then the old ones are destroyed.
 */
#include "outwin/kvn_output_windows.h"

#include <GL/glew.h>

#include <algorithm>

#include "outwin/kvn_output_window_services.h"
#include "outwin/kvn_outputwindow.h"

// setup_ receives this object before its construction is complete, which works because the
// set-up's constructor only stores the reference.
kvn_output_windows::kvn_output_windows(kvn_output_window_services& services, kvn_window_setup_desktop& desktop,
                                       kvn_adl_access& adl, kvn_output_proxies& proxies)
    : services_(services),
      proxies_(proxies),
      setup_(*this, desktop, adl, services.config(), services.modal_dialogs()) {}

// Deletion by the toolkit comes after this object is gone, so each window must forget its owner
// before Destroy; otherwise its destructor would call remove on a dead list.
kvn_output_windows::~kvn_output_windows() {
    std::vector<kvn_outputwindow*> left = windows_;
    left.insert(left.end(), aside_.begin(), aside_.end());
    windows_.clear();
    aside_.clear();
    for (kvn_outputwindow* window : left) {
        window->forget_owner();
        window->Destroy();
    }
}

void kvn_output_windows::add(kvn_outputwindow* window) { windows_.push_back(window); }

// A window may be in either list, so both are searched; an absent pointer changes nothing.
void kvn_output_windows::remove(kvn_outputwindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    aside_.erase(std::remove(aside_.begin(), aside_.end(), window), aside_.end());
}

void kvn_output_windows::create() { setup_.create_output_windows(); }

void kvn_output_windows::render() {
    // The windows' own contexts sample the master output that the main
    // canvas's context drew: GL shares the picture once that context has
    // flushed it.
    glFlush();
    // By index: a window that goes away meanwhile leaves the list itself.
    for (std::size_t i = 0; i < windows_.size(); ++i) windows_[i]->render_output();
}

void kvn_output_windows::swap() {
    for (std::size_t i = 0; i < windows_.size(); ++i) windows_[i]->swap_output();
}

void kvn_output_windows::apply_vsync() {
    for (std::size_t i = 0; i < windows_.size(); ++i) windows_[i]->apply_vsync();
}

void kvn_output_windows::focus_first() {
    if (!windows_.empty()) windows_.front()->SetFocus();
}

void kvn_output_windows::destroy() {
    // Each window leaves the list when the toolkit deletes it.
    const std::vector<kvn_outputwindow*> windows = windows_;
    // The loop walks a copy because a window's destructor erases from windows_.
    for (kvn_outputwindow* window : windows) window->Destroy();
}

kvn_output_window_state kvn_output_windows::first_window_state() const {
    return kvn_output_window_state_of(windows_.empty() ? nullptr : windows_.front());
}

std::size_t kvn_output_windows::window_count() const { return windows_.size(); }

std::vector<kvn_output_window_geometry> kvn_output_windows::windows() const {
    std::vector<kvn_output_window_geometry> result;
    for (const kvn_outputwindow* window : windows_)
        result.push_back({window->GetPosition(), window->GetClientSize(), window->tex_section});
    return result;
}

void kvn_output_windows::create_window(int x, int y, int width, int height, const wxString& title) {
    auto* window = new kvn_outputwindow(*this, x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    add(window);
    window->SetTitle(title);
}

void kvn_output_windows::set_windows_aside() {
    // Appends, so that windows set aside earlier and not yet destroyed are kept.
    aside_.insert(aside_.end(), windows_.begin(), windows_.end());
    windows_.clear();
}

void kvn_output_windows::destroy_windows_set_aside() {
    // The list is emptied first; the later remove call from each destructor then finds nothing to
    // erase.
    const std::vector<kvn_outputwindow*> aside = aside_;
    aside_.clear();
    for (kvn_outputwindow* window : aside) window->Destroy();
}

void kvn_output_windows::make_main_canvas_current() { services_.make_main_canvas_current(); }

wxSize kvn_output_windows::render_size() const { return services_.render_size(); }

std::size_t kvn_output_windows::count() const { return windows_.size(); }

void kvn_output_windows::set_display_mode(std::size_t index, const kvn_output_display_mode& mode) {
    if (index >= windows_.size()) return;
    windows_[index]->display_mode_frames = mode.frames;
    windows_[index]->display_mode_color = mode.color;
    windows_[index]->display_name = mode.name;
}

void kvn_output_windows::rebuild_output_proxies() { proxies_.rebuild_output_proxies(); }

void kvn_output_windows::set_setup_render_size(const kvn_render_size_value& size) {
    proxies_.set_setup_render_size(size);
}
