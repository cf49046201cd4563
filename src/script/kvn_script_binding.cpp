/*
 * Builds script classes out of Duktape prototypes and ties native objects to script objects.
 * register_class leaves a prototype in the heap's stash, push_prototype fetches it for new
 * objects, attach stores the native holder and class name under hidden keys, and this_native reads
 * them back when a method is called. The holder belongs to the script object from attach on and is
 * deleted by finalize. A class must be registered before its objects are pushed.
 */
#include "script/kvn_script_binding.h"

#include <string>

namespace {

// The name has to be a string literal, as it is joined to the prefix at compile time.
#define KVN_SCRIPT_HIDDEN(name) DUK_HIDDEN_SYMBOL("kvn_" name)

// The stash's prototype key of a class.
std::string prototype_key(const char* class_name) { return std::string("prototype:") + class_name; }

}  // namespace

void kvn_script_binding::register_class(duk_context* ctx, const char* class_name, duk_c_function constructor,
                                        std::initializer_list<member> methods,
                                        std::initializer_list<property> properties) {
    duk_push_object(ctx);  // the prototype
    for (const member& method : methods) {
        duk_push_c_function(ctx, method.function, method.arguments);
        duk_put_prop_string(ctx, -2, method.name);
    }
    for (const property& entry : properties) {
        duk_push_string(ctx, entry.name);
        duk_push_c_function(ctx, entry.getter, 0);
        // Without a setter, an assignment in non-strict script code would be ignored silently;
        // this one makes it an error.
        duk_push_c_function(ctx, refuse_write, 1);
        // The stack is now prototype, name, getter, setter, which puts the prototype at -4. The
        // call pops the upper three.
        duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
    }
    duk_push_heap_stash(ctx);
    // The stash keeps the prototype reachable, so it survives even when no object or global refers
    // to it.
    duk_dup(ctx, -2);
    duk_put_prop_string(ctx, -2, prototype_key(class_name).c_str());
    duk_pop(ctx);
    if (constructor) {
        // As for a script's own classes: the prototype names its
        // constructor, so contexts that only see the object reach it too.
        duk_push_c_function(ctx, constructor, 0);
        duk_dup(ctx, -2);
        duk_put_prop_string(ctx, -2, "prototype");
        // The stack becomes prototype, constructor, constructor, so -3 is the prototype. The
        // remaining constructor is taken by the global below.
        duk_dup(ctx, -1);
        duk_put_prop_string(ctx, -3, "constructor");
        duk_put_global_string(ctx, class_name);
    }
    duk_pop(ctx);
}

void kvn_script_binding::register_function(duk_context* ctx, const char* name, duk_c_function function,
                                           duk_idx_t arguments) {
    duk_push_c_function(ctx, function, arguments);
    duk_put_global_string(ctx, name);
}

void kvn_script_binding::require_constructor_call(duk_context* ctx) {
    if (!duk_is_constructor_call(ctx))
        throw kvn_script_error(DUK_ERR_TYPE_ERROR, "Constructor must be called with new T().");
}

void kvn_script_binding::attach(duk_context* ctx, duk_idx_t index, const char* class_name, holder_base* native) {
    // The index is made absolute first, because an index of -1 would mean the pointer once that is
    // pushed.
    const duk_idx_t object = duk_normalize_index(ctx, index);
    duk_push_pointer(ctx, native);
    duk_put_prop_string(ctx, object, KVN_SCRIPT_HIDDEN("native"));
    duk_push_string(ctx, class_name);
    duk_put_prop_string(ctx, object, KVN_SCRIPT_HIDDEN("class"));
    duk_push_c_function(ctx, finalize, 2);
    duk_set_finalizer(ctx, object);
}

void kvn_script_binding::push_prototype(duk_context* ctx, const char* class_name) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, prototype_key(class_name).c_str());
    duk_remove(ctx, -2);
}

// Returns null for any mismatch, which self() turns into its type error. The pointer was stored as
// a holder_base*, so it must be cast back to that type and no other.
void* kvn_script_binding::this_native(duk_context* ctx, const char* class_name) {
    duk_push_this(ctx);
    void* native = nullptr;
    // Own properties only: a prototype has none, so a method called on it
    // finds nothing.
    if (duk_is_object(ctx, -1) && duk_has_prop_string(ctx, -1, KVN_SCRIPT_HIDDEN("class"))) {
        duk_get_prop_string(ctx, -1, KVN_SCRIPT_HIDDEN("class"));
        const char* bound = duk_get_string(ctx, -1);
        // Compared before the pop, because the engine's text is only sure to stay valid while the
        // value is on the stack.
        const bool same = bound && std::string(bound) == class_name;
        duk_pop(ctx);
        if (same) {
            duk_get_prop_string(ctx, -1, KVN_SCRIPT_HIDDEN("native"));
            native = duk_get_pointer(ctx, -1);
            duk_pop(ctx);
        }
    }
    duk_pop(ctx);
    return native;
}

duk_ret_t kvn_script_binding::finalize(duk_context* ctx) {
    duk_get_prop_string(ctx, 0, KVN_SCRIPT_HIDDEN("native"));
    delete static_cast<holder_base*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    // Clearing the pointer makes a second run of the finalizer delete null, which does nothing,
    // and a later method call finds no native object.
    duk_push_pointer(ctx, nullptr);
    duk_put_prop_string(ctx, 0, KVN_SCRIPT_HIDDEN("native"));
    return 0;
}

duk_ret_t kvn_script_binding::refuse_write(duk_context* ctx) {
    return duk_type_error(ctx, "Property does not have getter or setter.");
}

void kvn_script_binding::push_error(duk_context* ctx, int kind, const char* message) {
    // The message goes in as an argument, not as the format, so a percent sign in it stays plain
    // text.
    duk_push_error_object(ctx, kind, "%s", message);
}
