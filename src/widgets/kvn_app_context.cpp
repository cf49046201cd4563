#include "widgets/kvn_app_context.h"

#include <stdexcept>
#include <utility>

kvn_app_context& kvn_app_context::current() {
    static kvn_app_context context;
    return context;
}

kvn_undo_history& kvn_app_context::undo_history() const {
    if (!undo_history_) throw std::logic_error("no undo history installed");
    return *undo_history_;
}

kvn_widgetregistry* kvn_app_context::install(kvn_widgetregistry* part) { return std::exchange(registry_, part); }

kvn_undo_history* kvn_app_context::install(kvn_undo_history* part) { return std::exchange(undo_history_, part); }

kvn_skin_atlas* kvn_app_context::install(kvn_skin_atlas* part) { return std::exchange(skin_, part); }
