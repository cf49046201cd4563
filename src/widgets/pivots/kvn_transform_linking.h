// kvn_transform_linking: the state the linked sliders of the program share
// (kvn_widget_transformset_member). It is part of the application context
// (kvn_app_context), as sliders are made from files and have no owner to
// ask.
//
// The linking byte: linked moves happen only while it is set. The main
// canvas sets it to 0 while Control is held and to 1 otherwise on every key
// press and release, and to 1 on every character; the master output clears
// it while loading its audio sliders. 1 at start.
//
// The guard: raised, except while a member moves its linked members
// (guard_down), so a change spreads exactly one step.
//
// Threads: GUI thread only; no lock.
#pragma once
#include <cstdint>

class kvn_transform_linking {
public:
    // Lowers the guard for its life; raised again however the moves end.
    class guard_down {
    public:
        explicit guard_down(kvn_transform_linking& linking);
        ~guard_down();
        guard_down(const guard_down&) = delete;
        guard_down& operator=(const guard_down&) = delete;

    private:
        kvn_transform_linking& linking_;
    };

    kvn_transform_linking() = default;
    kvn_transform_linking(const kvn_transform_linking&) = delete;
    kvn_transform_linking& operator=(const kvn_transform_linking&) = delete;

    std::uint8_t linking() const { return linking_; }
    void set_linking(std::uint8_t linking) { linking_ = linking; }
    bool guard_raised() const { return guard_raised_; }
    // A member's change moves its linked members: the guard is raised and
    // the linking byte is set.
    bool moves_linked_members() const { return guard_raised_ && linking_ != 0; }

private:
    std::uint8_t linking_ = 1;
    bool guard_raised_ = true;
};
