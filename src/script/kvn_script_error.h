// kvn_script_error: a misuse that a native function of the script binding
// reports to the calling script: the engine's error kind (DUK_ERR_...) and
// the message. The binding's call guard turns it into a script error.
#pragma once
#include <stdexcept>
#include <string>

class kvn_script_error : public std::runtime_error {
public:
    kvn_script_error(int kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    int kind() const { return kind_; }

private:
    int kind_;
};
