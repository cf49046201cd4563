/*
 * Owns the OSC object between the slot's create and destroy calls and passes work to it. Packets
 * may come from other threads, so the pointer changes only under the lock that also covers handing
 * a packet over. The per-frame calls read it without the lock, which holds only because they share
 * the GUI thread with create and destroy.
 */
#include "app/composition/kvn_osc_composition.h"

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_media_cache_wiring.h"
#include "net/osc/kvn_osc.h"

kvn_osc_composition::kvn_osc_composition(kvn_config& config, const kvn_built_engine_objects& built)
    : config_(config), targets_(built) {}

kvn_osc_composition::~kvn_osc_composition() {
    destroy_osc();
    if (objects_) objects_->clear(kvn_engine_object::osc);
}

void kvn_osc_composition::install(kvn_engine_objects& objects) {
    objects_ = &objects;
    objects.install(kvn_engine_object::osc, {[this] { create_osc(); }, [this] { destroy_osc(); }, {}});
}

void kvn_osc_composition::create_osc() {
    kvnFrame* frame = app_ ? app_->main_frame() : nullptr;
    frame_timer_.attach_canvas(frame ? frame->canvas() : nullptr);
    kvn_osc::options settings;
    settings.frame_timer = &frame_timer_;
    // Built before the lock is taken, so packet threads wait only for the pointer to be moved in.
    auto made = std::make_unique<kvn_osc>(targets_, config_, std::move(settings));
    {
        std::lock_guard lock(packet_lock_);
        osc_ = std::move(made);
    }
    if (cache_wiring_) cache_wiring_->set_osc_sender(&osc_->sender());
}

void kvn_osc_composition::destroy_osc() {
    // The wiring's pointer leads into the OSC object, so it is withdrawn first. The frame timer is
    // detached last, as the OSC object was given its address.
    if (cache_wiring_) cache_wiring_->set_osc_sender(nullptr);
    {
        std::lock_guard lock(packet_lock_);
        osc_.reset();
    }
    frame_timer_.attach_canvas(nullptr);
}

void kvn_osc_composition::enqueue_packet(const char* data, std::size_t size) {
    std::lock_guard lock(packet_lock_);
    if (osc_) osc_->enqueue_packet(data, size, IpEndpointName());
}

void kvn_osc_composition::process() {
    if (osc_) osc_->process();
}

void kvn_osc_composition::request_state_update() {
    if (osc_) osc_->request_state_update();
}
