// kvn_context_config_install: fills the application context's settings
// store slot with a store for its own lifetime and puts back what the slot
// held before when it goes. The composition holds one right after its store,
// so the slot is filled before any of its other members is made and emptied
// only after the last of them (the built engine objects delete the widgets
// that are left, and those read their settings through the slot) is gone.
//
// GUI thread only.
#pragma once

class kvn_config;

class kvn_context_config_install {
public:
    // The store outlives this object.
    explicit kvn_context_config_install(kvn_config& store);
    ~kvn_context_config_install();
    kvn_context_config_install(const kvn_context_config_install&) = delete;
    kvn_context_config_install& operator=(const kvn_context_config_install&) = delete;

private:
    kvn_config* replaced_;
};
