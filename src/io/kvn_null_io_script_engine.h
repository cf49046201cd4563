// kvn_null_io_script_engine: the script engine of a program without one:
// scripts compile to no handlers, so the IO map never calls one.
#pragma once
#include "io/kvn_io_script_engine.h"

class kvn_null_io_script_engine : public kvn_io_script_engine {
public:
    kvn_io_script_compiled compile(const std::string& /*script*/) override { return {++last_context_, {}, {}}; }
    std::optional<std::string> call_on_trigger(std::int32_t /*context*/, double /*argument*/) override {
        return std::nullopt;
    }
    kvn_io_script_frame_run run_frame_handlers(std::int32_t /*context*/, bool /*repeating*/) override { return {}; }
    void forget(std::int32_t /*context*/) override {}
    void recreate() override {}

private:
    std::int32_t last_context_ = 0;
};
