// kvn_app_context: the one process-wide object of the program. It holds the
// widget framework's parts that widgets made from a file (a skin or a show
// part) need and have no owner to ask for: the widget registry, the undo
// history and the skin atlas. It holds nothing above the widget framework.
//
// Each part has one slot. The slots are empty until their owners fill them:
// the widget registry enters its slot for its own lifetime (there is one at
// a time), the application installs its undo history and the main canvas
// its skin atlas, and each empties its slot again before its part goes.
// Tests put fakes into a slot with kvn_scoped_install (tests/support).
//
// Threads: GUI thread only; no lock.
#pragma once

class kvn_widgetregistry;
class kvn_undo_history;
class kvn_skin_atlas;

class kvn_app_context {
public:
    // The process's context.
    static kvn_app_context& current();

    kvn_app_context(const kvn_app_context&) = delete;
    kvn_app_context& operator=(const kvn_app_context&) = delete;

    // The widget registry; null before the main canvas's OpenGL starts and
    // after it shuts down.
    kvn_widgetregistry* registry() const { return registry_; }
    // The undo history; throws std::logic_error "no undo history installed"
    // when the slot is empty.
    kvn_undo_history& undo_history() const;
    bool has_undo_history() const { return undo_history_ != nullptr; }
    // The skin atlas; null outside the main canvas's OpenGL lifetime.
    kvn_skin_atlas* skin() const { return skin_; }

    // Put a part into its slot (null empties it) and give back the part
    // that was there, so that the caller can put it back.
    kvn_widgetregistry* install(kvn_widgetregistry* part);
    kvn_undo_history* install(kvn_undo_history* part);
    kvn_skin_atlas* install(kvn_skin_atlas* part);

private:
    kvn_app_context() = default;

    kvn_widgetregistry* registry_ = nullptr;
    kvn_undo_history* undo_history_ = nullptr;
    kvn_skin_atlas* skin_ = nullptr;
};
