#include "app/composition/kvn_io_composition.h"

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iomidi.h"

kvn_io_composition::~kvn_io_composition() {
    destroy_midi();
    if (objects_) objects_->clear(kvn_engine_object::midi_receiver);
}

void kvn_io_composition::install(kvn_engine_objects& objects) {
    objects_ = &objects;
    objects.install(kvn_engine_object::midi_receiver, {[this] { create_midi(); }, [this] { destroy_midi(); }, {}});
}

void kvn_io_composition::create_midi() {
    // One receiver at a time: the devices and the library belong to it.
    destroy_midi();
    kvnFrame* frame = app_ ? app_->main_frame() : nullptr;
    midi_targets_.attach_canvas(frame ? frame->canvas() : nullptr);
    midi_ = std::make_unique<kvn_iomidi>(receivers_, midi_port_, midi_targets_);
}

void kvn_io_composition::destroy_midi() {
    midi_.reset();
    midi_targets_.attach_canvas(nullptr);
}

void kvn_io_composition::distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                                             const kvn_io_event& event) {
    io_broadcast_.send(receiver_name, key_text, event.value, event.mode);
}

void kvn_io_composition::print_to_script_console(const std::string& text) { KVN_INFO("Script: " + text); }
