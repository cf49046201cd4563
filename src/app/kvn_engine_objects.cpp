/*
 * Keeps a set of callbacks for each engine object and runs them on request. Access goes through
 * slot(), which turns the enum value into an array index and throws for a value outside the table.
 * The order of creation and destruction is left to the caller.
 */
#include "app/kvn_engine_objects.h"

#include <stdexcept>
#include <utility>

#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

// Found by position, so the order must match the enum: heap_cache (1) reads entry 0,
// audio_analyzer (24) entry 23. With one string too few the last entry would be null, and the
// compiler would accept it.
constexpr const char* object_names[kvn_engine_object_count] = {
    "heap cache",
    "configuration store",
    "overlay text renderer",
    "global media cache",
    "audio output manager",
    "effect manager",
    "clip synchronisation reference",
    "Wii remote receiver",
    "OSC",
    "DMX receiver",
    "MIDI receiver",
    "timer receiver",
    "keyboard receiver",
    "TUIO receiver",
    "TCP text-command receiver",
    "widget registry",
    "track manager",
    "layer manager",
    "master output",
    "editor",
    "status field",
    "file browser",
    "skin atlas",
    "audio analyzer",
};

// The enum starts at 1: 0 becomes -1 and 25 becomes 24, and both throw.
int index_of(kvn_engine_object object) {
    const int index = static_cast<int>(object) - 1;
    if (index < 0 || index >= kvn_engine_object_count) throw std::out_of_range("no such engine object");
    return index;
}

}  // namespace

const char* engine_object_name(kvn_engine_object object) { return object_names[index_of(object)]; }

kvn_engine_slot& kvn_engine_objects::slot(kvn_engine_object object) { return slots_[index_of(object)]; }

const kvn_engine_slot& kvn_engine_objects::slot(kvn_engine_object object) const { return slots_[index_of(object)]; }

// Replaces all three callbacks; none of the earlier slot's remain.
void kvn_engine_objects::install(kvn_engine_object object, kvn_engine_slot filled) { slot(object) = std::move(filled); }

void kvn_engine_objects::clear(kvn_engine_object object) { slot(object) = kvn_engine_slot{}; }

// A slot with only a destroy callback counts as not installed.
bool kvn_engine_objects::is_installed(kvn_engine_object object) const { return static_cast<bool>(slot(object).create); }

void kvn_engine_objects::create(kvn_engine_object object) {
    // Told before the callback runs, so a step is seen even when its callback throws.
    if (observer) observer(step::create, object);
    if (const auto& make = slot(object).create) make();
}

void kvn_engine_objects::destroy(kvn_engine_object object) {
    if (observer) observer(step::destroy, object);
    if (const auto& take_down = slot(object).destroy) take_down();
}

void kvn_engine_objects::add_to_top_layer(kvn_engine_object object, kvn_widgetregistry* registry) {
    if (observer) observer(step::top_layer, object);
    const auto& widget_of = slot(object).top_layer_widget;
    if (!widget_of || !registry) return;
    if (kvn_widget* widget = widget_of()) registry->add_top_layer_widget_ptr(widget);
}
