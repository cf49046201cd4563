// kvn_alt_key_reader: whether the Alt key is held, for controls that change
// what a drag does while it is (the navigable area pans). The program reads
// the toolkit's key state when the application context (kvn_app_context.h)
// holds no reader; tests install one of their own.
//
// GUI thread only.
#pragma once

class kvn_alt_key_reader {
public:
    virtual ~kvn_alt_key_reader() = default;

    // Called on the GUI thread whenever a control asks for the key; required.
    virtual bool is_alt_down() const = 0;
};
