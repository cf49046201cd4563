// kvn_io_services: what the receivers need of the program above them: the
// hand-over of every posted event to the other machines, the script console
// the IO map's script handlers write to, the script engine, the preview
// pictures of the clips and patches that mapping lines target, and word of
// receivers that come and go (their mappings are parts of the show file).
// The composition implements it and hands it to the receiver list.
#pragma once
#include <cstdint>
#include <string>

#include "widgets/events/kvn_io_event.h"

class kvn_iobase;
class kvn_modal_dialogs;
class kvn_io_script_engine;
class kvn_widget;
class kvn_widgetregistry;

class kvn_io_services {
public:
    virtual ~kvn_io_services() = default;

    // An event posted to the receiver named receiver_name, with its key pair
    // as the receiver shows it. Called from the thread that posted it,
    // outside the receiver's locks.
    virtual void distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                                     const kvn_io_event& event) = 0;
    // Appends text to the script console. GUI thread.
    virtual void print_to_script_console(const std::string& text) = 0;
    // GUI thread.
    virtual kvn_io_script_engine& script_engine() = 0;
    // The widget registry mapping lines address, or null while there is
    // none. GUI thread.
    virtual kvn_widgetregistry* registry() = 0;
    // The modal dialogs a receiver's file dialog goes through. GUI thread.
    virtual kvn_modal_dialogs& dialogs() = 0;

    // The preview texture of widget when it is a clip, else 0 (also while it
    // has no preview). GUI thread.
    virtual std::uint32_t clip_preview_texture(kvn_widget& /*widget*/) { return 0; }
    // The preview texture of widget when it is a patch, else 0. GUI thread.
    virtual std::uint32_t patch_preview_texture(kvn_widget& /*widget*/) { return 0; }

    // A receiver entered the receiver list (from its constructor, its own
    // class not yet made) and one leaves it (from its destructor, its own
    // class already gone): only its identity and name may be used. GUI
    // thread. The defaults do nothing.
    virtual void receiver_entered(kvn_iobase& /*receiver*/) {}
    virtual void receiver_leaving(kvn_iobase& /*receiver*/) {}
};
