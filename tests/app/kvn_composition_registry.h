// The composition's own widget registry for a test: make() has the slot of
// the composition's built engine objects make it (in a table of the
// helper's), so the wirings hand out the registry they were given; reset()
// or the helper's end takes it down. There is one registry at a time: a
// fixture whose base made a registry of its own lets that go first.
#pragma once
#include "app/composition/kvn_composition.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace kvn_test {

class composition_registry {
public:
    explicit composition_registry(kvn_composition& composition) : composition_(composition) {
        composition.built_objects().install(objects_);
    }
    ~composition_registry() { reset(); }
    composition_registry(const composition_registry&) = delete;
    composition_registry& operator=(const composition_registry&) = delete;

    void make() { objects_.create(kvn_engine_object::widget_registry); }
    void reset() { objects_.destroy(kvn_engine_object::widget_registry); }

    kvn_widgetregistry* get() const { return composition_.widget_registry(); }
    kvn_widgetregistry* operator->() const { return get(); }
    kvn_widgetregistry& operator*() const { return *get(); }

private:
    kvn_composition& composition_;
    kvn_engine_objects objects_;
};

}  // namespace kvn_test
