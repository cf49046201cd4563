// kvn_shift_key_reader: whether the Shift key is held, for code that
// changes what a click or a nudge does with it. The program reads the
// toolkit's key state when the application context (kvn_app_context.h)
// holds no reader; tests install one of their own.
//
// GUI thread only.
#pragma once

class kvn_shift_key_reader {
public:
    virtual ~kvn_shift_key_reader() = default;

    virtual bool is_shift_down() const = 0;
};
