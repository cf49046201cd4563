// kvn_cell_script_engine: what a script cell needs of the program's script
// engine: contexts of its own (each with its own globals beside the shared
// kvn object and print functions), compiling a source into a context as a
// program and running the program compiled last, and the script console.
// A context made before the engine was re-created is compiled anew from
// its last source before it runs.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

class kvn_cell_script_engine {
public:
    // A run's failure: the error text, and whether the time-out stopped it.
    struct failure {
        std::string text;
        bool timed_out = false;
    };

    virtual ~kvn_cell_script_engine() = default;

    // A new context (a number above 0).
    virtual std::int32_t new_program_context() = 0;
    // Compiles source (UTF-8) as the context's program; the error text when
    // it does not compile (the context then runs nothing).
    virtual std::optional<std::string> compile_program(std::int32_t context, const std::string& source) = 0;
    // Runs the context's program with no arguments.
    virtual std::optional<failure> run_program(std::int32_t context) = 0;
    virtual void forget(std::int32_t context) = 0;
    // Appends text as it stands to the script console.
    virtual void print_to_script_console(const std::string& text) = 0;
};
