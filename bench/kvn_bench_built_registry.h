// The program's built engine objects with their widget registry made
// through its slot, as the composition's wirings are handed it: the
// registry of a benchmark that drives the wirings. It goes with this
// object.
#pragma once
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

class kvn_bench_built_registry {
public:
    // The settings store outlives this object.
    explicit kvn_bench_built_registry(kvn_config& config)
        : built_(config, kvn_app_context::current().modal_dialogs(), render_size_, [] { return nullptr; }) {
        built_.install(slots_);
        slots_.create(kvn_engine_object::widget_registry);
    }
    ~kvn_bench_built_registry() { slots_.destroy(kvn_engine_object::widget_registry); }
    kvn_bench_built_registry(const kvn_bench_built_registry&) = delete;
    kvn_bench_built_registry& operator=(const kvn_bench_built_registry&) = delete;

    const kvn_built_engine_objects& built() const { return built_; }
    kvn_widgetregistry& registry() const { return *built_.widget_registry(); }

private:
    kvn_app_render_size render_size_;
    kvn_built_engine_objects built_;
    kvn_engine_objects slots_;
};
