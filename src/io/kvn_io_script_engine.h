// kvn_io_script_engine: what the IO map needs of a script engine: compile a
// mapping line's script in a context of its own and tell which handlers it
// defines, call its on_trigger handler with one number, run the repeating
// and always-running handlers once per frame, and forget a context. The
// program has no script engine yet: kvn_null_io_script_engine compiles
// nothing.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct kvn_io_script_handlers {
    bool on_trigger = false;
    bool on_repeat = false;
    bool on_always = false;
};

class kvn_io_script_engine {
public:
    virtual ~kvn_io_script_engine() = default;

    // Compiles script (UTF-8) into context (a number above 0, new to the
    // engine) and answers the handlers it defines.
    virtual kvn_io_script_handlers compile(std::int32_t context, const std::string& script) = 0;
    // Calls on_trigger(argument) in the context; the error text when it fails.
    virtual std::optional<std::string> call_on_trigger(std::int32_t context, double argument) = 0;
    // Calls on_repeat (when repeating) and on_always of the context; the
    // error text when one fails.
    virtual std::optional<std::string> run_frame_handlers(std::int32_t context, bool repeating) = 0;
    virtual void forget(std::int32_t context) = 0;
};
