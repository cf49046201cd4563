// kvn_script_engine: the program's one JavaScript engine: a heap whose
// global object holds the kvn object (with its playlist proxy), the print
// functions and the constructors duk_proxy_kvn and duk_proxy_playlist, and
// the contexts that mapping lines and script cells run in, each with
// globals of its own into which those shared globals are copied (so every
// context sees one kvn object and one kvn.javascript_last_error).
//
// recreate() discards the heap with every script object and makes a new
// one of the next generation; a context keeps its last source and is
// compiled anew (in a new context of the new heap) before it runs again. A
// recreate() asked for while a script runs happens when the outermost call
// returns. Every script call is stopped once it runs past
// kvn_script_heap::time_limit_ms, as a script error.
//
// Text passes as UTF-8 both ways. GUI thread only.
#pragma once
#include <duktape.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "io/kvn_io_script_engine.h"
#include "playlist/cells/kvn_cell_script_engine.h"

class kvn_script_heap;
class kvn_script_services;

class kvn_script_engine : public kvn_io_script_engine, public kvn_cell_script_engine {
public:
    // Makes the first heap. services outlives the engine.
    explicit kvn_script_engine(kvn_script_services& services);
    ~kvn_script_engine() override;
    kvn_script_engine(const kvn_script_engine&) = delete;
    kvn_script_engine& operator=(const kvn_script_engine&) = delete;

    // Writes "Javascript engine re-init triggered, kvn object re-created\n"
    // to the console, then discards the heap and makes the next one.
    void recreate() override;
    std::uint64_t generation() const { return generation_; }

    // kvn.javascript_last_error, stored as given.
    void set_last_error(const std::string& text);
    std::string last_error() const;

    // The mapping lines' contexts.
    kvn_io_script_compiled compile(const std::string& script) override;
    std::optional<std::string> call_on_trigger(std::int32_t context, double argument) override;
    kvn_io_script_frame_run run_frame_handlers(std::int32_t context, bool repeating) override;
    void forget(std::int32_t context) override;

    // The script cells' contexts.
    std::int32_t new_program_context() override;
    std::optional<std::string> compile_program(std::int32_t context, const std::string& source) override;
    std::optional<failure> run_program(std::int32_t context) override;
    void print_to_script_console(const std::string& text) override;

    // Runs source as a program in the context (made when new) and answers
    // the text form of its value, or the failure.
    struct evaluation {
        std::string text;
        std::optional<failure> failed;
    };
    evaluation evaluate(std::int32_t context, const std::string& source);

private:
    enum class context_kind { line, program };
    struct context_record {
        context_kind kind = context_kind::program;
        std::string source;
        std::uint64_t generation = 0;  // 0: not made in any heap
        duk_context* thread = nullptr;
        bool compiled = false;
        kvn_io_script_handlers handlers;
    };

    void make_heap();
    // The record's thread in the current heap; a record of an older heap
    // is made anew and its source compiled again first.
    duk_context* thread_of(std::int32_t id, context_record& record);
    void make_thread(std::int32_t id, context_record& record);
    std::optional<failure> run_line_source(context_record& record);
    std::optional<std::string> compile_program_source(std::int32_t id, context_record& record);
    // Calls the global function name of the thread with the number
    // arguments given (none or one); the result is left on the stack.
    std::optional<failure> call_global(duk_context* thread, const char* name, const double* argument);
    // The value on top of the thread's stack as an error's text.
    static std::string error_text(duk_context* thread);
    // Runs call with the time-out, counting the depth of running calls.
    template <class Call>
    std::optional<failure> run(duk_context* thread, Call&& call);
    void finish_pending_recreate();

    kvn_script_services& services_;
    std::unique_ptr<kvn_script_heap> heap_;
    std::uint64_t generation_ = 0;
    std::map<std::int32_t, context_record> contexts_;
    std::int32_t last_context_ = 0;
    int running_ = 0;
    bool recreate_pending_ = false;
};
