// kvn_io_script_engine: what the IO map needs of a script engine: compile a
// mapping line's script in a context of its own and tell which handlers it
// defines, call its on_trigger handler with one number, run the repeating
// and always-running handlers once per frame, and forget a context.
// kvn_null_io_script_engine compiles nothing (tests and programs without
// scripts).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct kvn_io_script_handlers {
    bool on_trigger = false;
    bool on_repeat = false;
    bool on_always = false;
};

// A compiled line script: its context (a number above 0, unique in the
// engine), the handlers its text defines and, when the text failed to
// evaluate, the error text (the context and the handlers defined before the
// failure stay).
struct kvn_io_script_compiled {
    std::int32_t context = 0;
    kvn_io_script_handlers handlers;
    std::optional<std::string> error;
};

// One frame's run of a context: whether on_repeat is to run again next
// frame, and the console lines the failures wrote.
struct kvn_io_script_frame_run {
    bool repeating = false;
    std::vector<std::string> console;
};

class kvn_io_script_engine {
public:
    virtual ~kvn_io_script_engine() = default;

    // Compiles script (UTF-8) into a new context of its own.
    virtual kvn_io_script_compiled compile(const std::string& script) = 0;
    // Calls on_trigger(argument) in the context; the error text when it fails.
    virtual std::optional<std::string> call_on_trigger(std::int32_t context, double argument) = 0;
    // Calls on_repeat (when repeating) and on_always of the context.
    virtual kvn_io_script_frame_run run_frame_handlers(std::int32_t context, bool repeating) = 0;
    virtual void forget(std::int32_t context) = 0;
    // Discards every script object and context and starts afresh; the
    // caller reloads the mapping lines.
    virtual void recreate() = 0;
};
