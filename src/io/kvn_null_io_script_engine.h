// kvn_null_io_script_engine: the script engine of a program without one:
// scripts compile to no handlers, so the IO map never calls one.
#pragma once
#include "io/kvn_io_script_engine.h"

class kvn_null_io_script_engine : public kvn_io_script_engine {
public:
    kvn_io_script_handlers compile(std::int32_t /*context*/, const std::string& /*script*/) override { return {}; }
    std::optional<std::string> call_on_trigger(std::int32_t /*context*/, double /*argument*/) override {
        return std::nullopt;
    }
    std::optional<std::string> run_frame_handlers(std::int32_t /*context*/, bool /*repeating*/) override {
        return std::nullopt;
    }
    void forget(std::int32_t /*context*/) override {}
};
