/*
 * Runs scripts in numbered contexts, each a Duktape thread with its own globals, all inside one
 * heap that can be thrown away and rebuilt. The context records outlive the heap: they keep
 * source, kind and handlers, and thread_of rebuilds a thread on its next use when its generation
 * is no longer the current one. Script execution goes through run, which counts nesting in
 * running_ and applies the heap's limit. A re-creation requested while a script runs is put off,
 * and the guard at the top of the public operations carries it out when they end.
 */
#include "script/kvn_script_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>

#include "foundation/report/kvn_report.h"
#include "script/duk_proxy_grabber.h"
#include "script/duk_proxy_kvn.h"
#include "script/duk_proxy_media.h"
#include "script/duk_proxy_playlist.h"
#include "script/duk_proxy_preload.h"
#include "script/duk_proxy_widget.h"
#include "script/kvn_script_args.h"
#include "script/kvn_script_heap.h"
#include "script/kvn_script_services.h"

namespace {

// The stash objects of the heap: the contexts' threads and the cells'
// compiled programs, by context number.
constexpr const char* threads_key = "contexts";
constexpr const char* programs_key = "programs";

// The globals every context shares with the main context: the kvn object,
// the print functions and the constructors scripts may call.
constexpr std::array<const char*, 5> shared_globals = {"kvn", "print_console", "print_statusline", "duk_proxy_kvn",
                                                       "duk_proxy_playlist"};

// The records hold bare thread pointers, which the garbage collector does not see. The references
// in these stash objects are what keep threads and compiled programs alive.
void put_stash_object(duk_context* main, const char* key) {
    duk_push_heap_stash(main);
    duk_push_object(main);
    duk_put_prop_string(main, -2, key);
    duk_pop(main);
}

// Deletes entry id of the stash object key.
void delete_stash_entry(duk_context* main, const char* key, std::int32_t id) {
    duk_push_heap_stash(main);
    duk_get_prop_string(main, -1, key);
    // Deleting an entry that does not exist is harmless, and compile_program_source relies on that
    // for a context's first compile.
    duk_del_prop_index(main, -1, static_cast<duk_uarridx_t>(id));
    duk_pop_2(main);
}

// Runs the public operations' pending re-creation once they are done with
// the heap.
class kvn_script_engine_pending_guard {
public:
    explicit kvn_script_engine_pending_guard(std::function<void()> finish) : finish_(std::move(finish)) {}
    // Runs on early returns and exceptions too. The operations declare the guard first, so it is
    // destroyed after their other locals, when nothing in them uses the old heap any longer.
    ~kvn_script_engine_pending_guard() { finish_(); }
    // A copy would run finish twice.
    kvn_script_engine_pending_guard(const kvn_script_engine_pending_guard&) = delete;
    kvn_script_engine_pending_guard& operator=(const kvn_script_engine_pending_guard&) = delete;

private:
    std::function<void()> finish_;
};

}  // namespace

kvn_script_engine::kvn_script_engine(kvn_script_services& services) : services_(services) { make_heap(); }

kvn_script_engine::~kvn_script_engine() = default;

void kvn_script_engine::recreate() {
    services_.print_to_script_console("Javascript engine re-init triggered, kvn object re-created\n");
    // A script can be the one asking for this, and the heap it runs in must not be destroyed under
    // it. The request is a flag, so several during one run lead to one rebuild.
    if (running_ > 0) {
        recreate_pending_ = true;
        return;
    }
    make_heap();
}

void kvn_script_engine::finish_pending_recreate() {
    // With nested operations the inner guard gets here while running_ is still above 0 and leaves
    // the work to the outer one.
    if (running_ > 0 || !recreate_pending_) return;
    recreate_pending_ = false;
    make_heap();
}

void kvn_script_engine::make_heap() {
    // The old heap goes completely, its finalizers included, before the new one is built;
    // assigning alone would have both exist for a while.
    heap_.reset();
    // Raising the generation marks all existing records as stale at once: a record made under
    // generation 2 no longer matches when this becomes 3, and thread_of then gives it a new
    // thread.
    heap_ = std::make_unique<kvn_script_heap>(services_, ++generation_);
    duk_context* main = heap_->main();
    put_stash_object(main, threads_key);
    put_stash_object(main, programs_key);
    register_duk_proxy_kvn(main);
    register_duk_proxy_widget(main);
    register_duk_proxy_grabber(main);
    register_duk_proxy_preload(main);
    register_duk_proxy_playlist(main);
    register_duk_proxy_media(main);
    // The classes must be registered by now, and kvn must exist before its playlist property is
    // set. A failure is logged and the setup goes on; either way the evaluation leaves one value,
    // which is popped.
    for (const char* source : {"var kvn = new duk_proxy_kvn()", "kvn.playlist = new duk_proxy_playlist()"}) {
        if (duk_peval_string(main, source) != 0) debug_printf("Duk error: %s\n", duk_safe_to_string(main, -1));
        duk_pop(main);
    }
    duk_get_global_string(main, "kvn");
    heap_->keep_kvn_object();
    duk_pop(main);
    set_last_error("No error");
}

void kvn_script_engine::set_last_error(const std::string& text) {
    kvn_script_heap::set_last_error(heap_->main(), text);
}

std::string kvn_script_engine::last_error() const { return kvn_script_heap::last_error(heap_->main()); }

// ---- contexts ---------------------------------------------------------------------

void kvn_script_engine::make_thread(std::int32_t id, context_record& record) {
    duk_context* main = heap_->main();
    duk_push_heap_stash(main);
    duk_get_prop_string(main, -1, threads_key);
    duk_push_thread_new_globalenv(main);
    duk_context* thread = duk_get_context(main, -1);
    // Storing the thread under its id keeps it from being collected, and replaces the id's earlier
    // thread if the stash still had one.
    duk_put_prop_index(main, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(main);
    for (const char* name : shared_globals) {
        // The contexts share the same object, not a copy: a property set on kvn in one is visible
        // in the others, while assigning a new value to the global kvn affects that context alone.
        duk_get_global_string(main, name);
        // A name that is undefined in the main context is not created in the thread at all, so
        // reading it there is a reference error.
        if (duk_is_undefined(main, -1)) {
            duk_pop(main);
            continue;
        }
        duk_xmove_top(thread, main, 1);
        duk_put_global_string(thread, name);
    }
    record.thread = thread;
    record.generation = generation_;
    // The new thread has run nothing yet, whatever the old one had compiled.
    record.compiled = false;
}

duk_context* kvn_script_engine::thread_of(std::int32_t id, context_record& record) {
    if (record.generation == generation_ && record.thread) return record.thread;
    make_thread(id, record);
    // A line's source is run again in full, so its top-level statements take effect a second time
    // and its variables start afresh. A program is compiled but not run. Errors are not returned
    // from here; they show in the handlers or in the compiled flag.
    if (record.kind == context_kind::line) {
        if (!record.source.empty()) run_line_source(record);
    } else {
        compile_program_source(id, record);
    }
    return record.thread;
}

template <class Call>
std::optional<kvn_cell_script_engine::failure> kvn_script_engine::run(duk_context* thread, Call&& call) {
    // Counts depth, so recreate and forget can tell that script code is on the stack. The call
    // must leave exactly one value on the thread, the result or the error, and whoever called run
    // pops it.
    ++running_;
    std::optional<failure> failed;
    bool timed_out = false;
    heap_->run_limited(
        [&] {
            const duk_int_t result = call();
            // Turning an error into text may run the error object's own toString, so it happens
            // inside the limited run.
            if (result != DUK_EXEC_SUCCESS) failed = failure{error_text(thread), false};
            return result;
        },
        timed_out);
    // Copied after run_limited returns, as timed_out is its output and may not be set yet when the
    // failure is recorded.
    if (failed) failed->timed_out = timed_out;
    --running_;
    return failed;
}

std::string kvn_script_engine::error_text(duk_context* thread) {
    duk_size_t length = 0;
    // Converts the value in place on the stack. The text belongs to that value, so it is copied
    // before a caller pops it.
    const char* text = duk_safe_to_lstring(thread, -1, &length);
    return text ? std::string(text, length) : std::string();
}

std::optional<kvn_cell_script_engine::failure> kvn_script_engine::run_line_source(context_record& record) {
    duk_context* thread = record.thread;
    std::optional<failure> failed = run(thread, [&] {
        // Flags of 0 compile the source as global code, so its top-level functions become globals
        // of the thread, where call_global finds them.
        const duk_int_t compiled = duk_pcompile_lstring(thread, 0, record.source.data(), record.source.size());
        return compiled == DUK_EXEC_SUCCESS ? duk_pcall(thread, 0) : compiled;
    });
    duk_pop(thread);
    // Tests that the global exists, not that it is a function: with "var on_repeat = 5" the
    // handler counts as defined and calling it fails.
    const auto defines = [&](const char* name) {
        const bool found = duk_get_global_string(thread, name) != 0;
        duk_pop(thread);
        return found;
    };
    // Looked up even after a failure. Function declarations take effect before the first statement
    // runs, so a script that throws halfway still has its handlers; one that does not compile has
    // none.
    record.handlers = {defines("on_trigger"), defines("on_repeat"), defines("on_always")};
    record.compiled = true;
    return failed;
}

std::optional<std::string> kvn_script_engine::compile_program_source(std::int32_t id, context_record& record) {
    duk_context* thread = record.thread;
    duk_context* main = heap_->main();
    // The old program goes first, so after a failed compile there is no earlier version left to
    // run.
    delete_stash_entry(main, programs_key, id);
    std::optional<failure> failed =
        run(thread, [&] { return duk_pcompile_lstring(thread, 0, record.source.data(), record.source.size()); });
    record.compiled = !failed;
    if (failed) {
        duk_pop(thread);
        return failed->text;
    }
    duk_push_heap_stash(main);
    duk_get_prop_string(main, -1, programs_key);
    // The main stack holds the stash and the programs object; the compiled function lands on top
    // of them, which makes the programs object -2 for the store.
    duk_xmove_top(main, thread, 1);
    duk_put_prop_index(main, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(main);
    return std::nullopt;
}

std::optional<kvn_cell_script_engine::failure> kvn_script_engine::call_global(duk_context* thread, const char* name,
                                                                              const double* argument) {
    return run(thread, [&] {
        // A missing global is pushed as undefined, and the protected call then reports a failure.
        // The value left on the stack is for the caller to use and pop.
        duk_get_global_string(thread, name);
        if (argument) duk_push_number(thread, *argument);
        return duk_pcall(thread, argument ? 1 : 0);
    });
}

// ---- mapping lines ----------------------------------------------------------------

kvn_io_script_compiled kvn_script_engine::compile(const std::string& script) {
    kvn_script_engine_pending_guard pending([this] { finish_pending_recreate(); });
    // Ids count upward and are not handed out again after forget. A script that fails still gets
    // its id and record, which stay until forget is called.
    const std::int32_t id = ++last_context_;
    context_record& record = contexts_[id];
    record.kind = context_kind::line;
    record.source = script;
    make_thread(id, record);
    const std::optional<failure> failed = run_line_source(record);
    kvn_io_script_compiled compiled{id, record.handlers, std::nullopt};
    if (failed) compiled.error = failed->text;
    return compiled;
}

std::optional<std::string> kvn_script_engine::call_on_trigger(std::int32_t context, double argument) {
    kvn_script_engine_pending_guard pending([this] { finish_pending_recreate(); });
    const auto found = contexts_.find(context);
    if (found == contexts_.end() || found->second.kind != context_kind::line) return std::nullopt;
    // This has to precede the handler test, because rebuilding a stale thread finds the handlers
    // anew. No value returned can mean success, an unknown context or a line without the handler.
    duk_context* thread = thread_of(context, found->second);
    if (!found->second.handlers.on_trigger) return std::nullopt;
    const std::optional<failure> failed = call_global(thread, "on_trigger", &argument);
    duk_pop(thread);
    if (failed) return failed->text;
    return std::nullopt;
}

kvn_io_script_frame_run kvn_script_engine::run_frame_handlers(std::int32_t context, bool repeating) {
    kvn_script_engine_pending_guard pending([this] { finish_pending_recreate(); });
    // The flag starts as passed in, so a line without on_repeat gets it back unchanged.
    kvn_io_script_frame_run result{repeating, {}};
    const auto found = contexts_.find(context);
    if (found == contexts_.end() || found->second.kind != context_kind::line) return {false, {}};
    context_record& record = found->second;
    try {
        duk_context* thread = thread_of(context, record);
        if (repeating && record.handlers.on_repeat) {
            const std::optional<failure> failed = call_global(thread, "on_repeat", nullptr);
            if (failed) {
                result.console.push_back("on_repeat() error: " + failed->text);
                result.repeating = false;
            } else {
                // A number of at least 1 asks for the next frame; anything
                // else (true included) ends the repetition.
                const double value = duk_is_number(thread, -1) ? duk_get_number(thread, -1) : 0.0;
                // The fraction is cut before the test: 1.9 becomes 1 and repeats, 0.5 becomes 0
                // and stops. Infinity repeats; NaN and negative numbers stop.
                result.repeating = std::isfinite(value) ? std::trunc(value) > 0.0 : value > 0.0;
            }
            duk_pop(thread);
        }
        // Independent of the repetition: it runs even when on_repeat has just failed or was not
        // due.
        if (record.handlers.on_always) {
            const std::optional<failure> failed = call_global(thread, "on_always", nullptr);
            if (failed) result.console.push_back("on_always() error: " + failed->text + "\n");
            duk_pop(thread);
        }
    } catch (const std::exception&) {
        // Script errors come back as failures, so this handles C++ exceptions. on_repeat stays off
        // until the source is run again in a new heap; on_always remains as it was.
        record.handlers.on_repeat = false;
        result.repeating = false;
        result.console.push_back("Javascript error, stop execution\n");
    }
    return result;
}

void kvn_script_engine::forget(std::int32_t context) {
    const auto found = contexts_.find(context);
    if (found == contexts_.end()) return;
    // Entries of an older generation went with their heap. While a script runs, the thread may be
    // the one executing, so its stash reference is left in place.
    if (found->second.generation == generation_ && running_ == 0) {
        delete_stash_entry(heap_->main(), threads_key, context);
        delete_stash_entry(heap_->main(), programs_key, context);
    }
    contexts_.erase(found);
}

// ---- script cells -----------------------------------------------------------------

std::int32_t kvn_script_engine::new_program_context() {
    const std::int32_t id = ++last_context_;
    // No thread is made yet; the first compile_program does that.
    contexts_[id].kind = context_kind::program;
    return id;
}

std::optional<std::string> kvn_script_engine::compile_program(std::int32_t context, const std::string& source) {
    kvn_script_engine_pending_guard pending([this] { finish_pending_recreate(); });
    const auto found = contexts_.find(context);
    if (found == contexts_.end() || found->second.kind != context_kind::program) return std::nullopt;
    context_record& record = found->second;
    // Kept even if it does not compile, since thread_of compiles it again after a re-creation.
    record.source = source;
    // An existing thread is reused, so globals set by earlier runs survive a new source. thread_of
    // would not do here: on a stale record it would compile the source, and the next line would do
    // so again.
    if (record.generation != generation_ || !record.thread) make_thread(context, record);
    return compile_program_source(context, record);
}

std::optional<kvn_cell_script_engine::failure> kvn_script_engine::run_program(std::int32_t context) {
    kvn_script_engine_pending_guard pending([this] { finish_pending_recreate(); });
    const auto found = contexts_.find(context);
    if (found == contexts_.end() || found->second.kind != context_kind::program) return std::nullopt;
    duk_context* thread = thread_of(context, found->second);
    // A program that failed to compile is not reported again here; compile_program has already
    // returned its error.
    if (!found->second.compiled) return std::nullopt;
    duk_context* main = heap_->main();
    duk_push_heap_stash(main);
    duk_get_prop_string(main, -1, programs_key);
    // Pushes another reference to the function, so the stash keeps it for the next run while this
    // one moves to the thread and is used up by the call.
    duk_get_prop_index(main, -1, static_cast<duk_uarridx_t>(context));
    duk_xmove_top(thread, main, 1);
    duk_pop_2(main);
    std::optional<failure> failed = run(thread, [&] { return duk_pcall(thread, 0); });
    duk_pop(thread);
    return failed;
}

void kvn_script_engine::print_to_script_console(const std::string& text) { services_.print_to_script_console(text); }

kvn_script_engine::evaluation kvn_script_engine::evaluate(std::int32_t context, const std::string& source) {
    kvn_script_engine_pending_guard pending([this] { finish_pending_recreate(); });
    context_record& record = contexts_[context];
    // The caller chooses the id, and an unknown one gets a record. Raising the counter keeps ids
    // distinct: after evaluate on 7 with the counter at 3, the next new context is 8.
    last_context_ = std::max(last_context_, context);
    duk_context* thread = thread_of(context, record);
    evaluation result;
    // The source is not stored in the record, so what it defines in the thread is lost when the
    // heap is re-created.
    result.failed = run(thread, [&] {
        const duk_int_t compiled = duk_pcompile_lstring(thread, 0, source.data(), source.size());
        return compiled == DUK_EXEC_SUCCESS ? duk_pcall(thread, 0) : compiled;
    });
    // Must be read before the pop; after a failure the top value is the error, whose text is
    // already in failed.
    if (!result.failed) result.text = kvn_script_args::text_form(thread, -1);
    duk_pop(thread);
    return result;
}
