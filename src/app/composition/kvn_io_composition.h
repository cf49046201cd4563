// kvn_io_composition: the control-input receivers in the application: the
// receiver list with the program's answers to it. Posted events are not
// forwarded to other machines yet, the program has no script engine (a
// null one) and the script console's lines go to the log. The preview
// pictures of mapped targets are those of preload clips and of a set's
// patches. The receivers' mappings are parts of the show file while an
// editor exists (kvn_io_show_parts). Motorized faders are moved through the
// receiver named "midi": with no such receiver nothing is sent. The
// composition drives the receivers' per-frame pass after the OSC pump and
// the media cache's work.
//
// GUI thread, except distribute_io_event (any thread).
#pragma once
#include "app/composition/kvn_io_show_parts.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_null_io_script_engine.h"
#include "widgets/kvn_feedback_sink.h"

class kvn_io_composition : public kvn_io_services, public kvn_feedback_sink {
public:
    kvn_io_composition() = default;
    kvn_io_composition(const kvn_io_composition&) = delete;
    kvn_io_composition& operator=(const kvn_io_composition&) = delete;

    kvn_io_receivers& receivers() { return receivers_; }

    void distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                             const kvn_io_event& event) override;
    void print_to_script_console(const std::string& text) override;
    kvn_io_script_engine& script_engine() override { return script_engine_; }
    std::uint32_t clip_preview_texture(kvn_widget& widget) override;
    std::uint32_t patch_preview_texture(kvn_widget& widget) override;
    void receiver_entered(kvn_iobase& receiver) override { show_parts_.receiver_entered(receiver); }
    void receiver_leaving(kvn_iobase& receiver) override { show_parts_.receiver_leaving(receiver); }

    // The show parts the receivers' mappings fill (the editor's); null: none.
    void attach_show_parts(kvn_show_parts* parts) { show_parts_.attach(parts, receivers_); }

    // Sends value to the motor faders mapped to address (the MIDI receiver's
    // line targeting it); nothing without a MIDI receiver.
    void send_feedback(const std::string& address, float value) override;

private:
    kvn_null_io_script_engine script_engine_;
    // Outlives the list, which tells it of receivers that go.
    kvn_io_show_parts show_parts_;
    kvn_io_receivers receivers_{*this};
};
