// kvn_script_binding: binds native classes and functions to the script
// engine. A bound object is a script object with the prototype registered
// for its class and a hidden property holding its native object (always
// through a shared pointer: the object made by a script's "new" and the
// proxy a method returns live alike, until the engine collects the script
// object or the heap goes, when a finalizer drops the pointer).
//
// Native functions run inside call(): a kvn_script_error or any other
// exception they throw becomes a script error with its message, thrown
// only once every C++ object of the call is gone (the engine's errors jump
// over C++ frames). The fixed misuse texts: "Constructor must be called
// with new T().", "Invalid native object for 'this'" (a method called on
// an object of another class or on a prototype) and, for a write to a
// read-only property, the type error "Property does not have getter or
// setter.".
//
// Prototypes are kept in the heap's stash by class name. GUI thread only.
#pragma once
#include <duktape.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "script/kvn_script_error.h"

class kvn_script_binding {
public:
    struct member {
        const char* name;
        duk_c_function function;
        duk_idx_t arguments;  // DUK_VARARGS for a variable count
    };
    struct property {
        const char* name;
        duk_c_function getter;
    };

    // Registers class_name's prototype with its methods and read-only
    // properties, and, when constructor is given, the global constructor
    // class_name (its prototype property is the prototype).
    static void register_class(duk_context* ctx, const char* class_name, duk_c_function constructor,
                               std::initializer_list<member> methods, std::initializer_list<property> properties);
    // A global function with a fixed argument count.
    static void register_function(duk_context* ctx, const char* name, duk_c_function function, duk_idx_t arguments);

    // Runs body(ctx) as a native function's body: its result count, or a
    // script error for what it throws.
    template <duk_ret_t (*body)(duk_context*)>
    static duk_ret_t call(duk_context* ctx);

    // Throws unless the current call is a constructor call.
    static void require_constructor_call(duk_context* ctx);
    // Makes native the native object of the constructor call's "this".
    template <class T>
    static void attach_this(duk_context* ctx, const char* class_name, std::shared_ptr<T> native);
    // Pushes a new bound object of class_name holding native.
    template <class T>
    static void push_object(duk_context* ctx, const char* class_name, std::shared_ptr<T> native);
    // The native object of the current call's "this"; throws when "this"
    // is not an object of class_name with a native object.
    template <class T>
    static T& self(duk_context* ctx, const char* class_name);

private:
    struct holder_base {
        virtual ~holder_base() = default;
    };
    template <class T>
    struct holder : holder_base {
        explicit holder(std::shared_ptr<T> object) : object(std::move(object)) {}
        std::shared_ptr<T> object;
    };

    // Sets the native property and the finalizer of the object at index.
    static void attach(duk_context* ctx, duk_idx_t index, const char* class_name, holder_base* native);
    static void push_prototype(duk_context* ctx, const char* class_name);
    static void* this_native(duk_context* ctx, const char* class_name);
    static duk_ret_t finalize(duk_context* ctx);
    static duk_ret_t refuse_write(duk_context* ctx);
    // Pushes an error object for the exception being handled.
    static void push_error(duk_context* ctx, int kind, const char* message);
};

template <duk_ret_t (*body)(duk_context*)>
duk_ret_t kvn_script_binding::call(duk_context* ctx) {
    {
        int kind = DUK_ERR_ERROR;
        std::string message;
        try {
            return body(ctx);
        } catch (const kvn_script_error& error) {
            kind = error.kind();
            message = error.what();
        } catch (const std::exception& error) {
            message = error.what();
        }
        push_error(ctx, kind, message.c_str());
    }
    return duk_throw(ctx);
}

template <class T>
void kvn_script_binding::attach_this(duk_context* ctx, const char* class_name, std::shared_ptr<T> native) {
    duk_push_this(ctx);
    attach(ctx, -1, class_name, new holder<T>(std::move(native)));
    duk_pop(ctx);
}

template <class T>
void kvn_script_binding::push_object(duk_context* ctx, const char* class_name, std::shared_ptr<T> native) {
    duk_push_object(ctx);
    push_prototype(ctx, class_name);
    duk_set_prototype(ctx, -2);
    attach(ctx, -1, class_name, new holder<T>(std::move(native)));
}

template <class T>
T& kvn_script_binding::self(duk_context* ctx, const char* class_name) {
    auto* native = static_cast<holder_base*>(this_native(ctx, class_name));
    auto* typed = dynamic_cast<holder<T>*>(native);
    if (!typed || !typed->object) throw kvn_script_error(DUK_ERR_TYPE_ERROR, "Invalid native object for 'this'");
    return *typed->object;
}
