// Which log lines the console shows: either following the newest line or
// staying where the operator scrolled to.
#pragma once

namespace lampcheck {

class log_view {
public:
    struct range {
        int first;   // index of the first line shown
        int bottom;  // index of the last line shown (-1 when the log is empty)
    };

    void reset();

    void home();               // scroll mode, to the top
    void end();                // follow mode
    void page_up(int height);  // up by half the log height
    void page_down(int line_count, int height);
    void up();
    void down(int line_count);

    // Brings the bottom index into the log and returns the lines to show.
    range settle(int line_count, int height);

    bool scrolling() const { return scroll_mode_; }
    int bottom() const { return bottom_; }

private:
    bool scroll_mode_ = false;
    int bottom_ = 0;
};

}  // namespace lampcheck
