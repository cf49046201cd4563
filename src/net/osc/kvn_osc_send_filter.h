// kvn_osc_send_filter: which addresses the state updates may send. One rule
// per line: sign, pattern and an ignored comment, separated by commas. "+"
// includes addresses that contain the pattern, "-" excludes them; stars in
// a pattern are dropped (a word between stars means the word anywhere);
// lines with an empty sign or pattern, or another sign, change nothing. An
// address passes when it meets an include rule (or there is none) and no
// exclude rule. An empty text passes everything.
//
// Threads: the thread that owns it (the GUI thread).
#pragma once
#include <string>
#include <vector>

class kvn_osc_send_filter {
public:
    explicit kvn_osc_send_filter(const std::string& text = "") { set_text(text); }

    void set_text(const std::string& text);
    const std::string& text() const { return text_; }
    bool passes(const std::string& address) const;

private:
    std::string text_;
    std::vector<std::string> includes_;
    std::vector<std::string> excludes_;
};
