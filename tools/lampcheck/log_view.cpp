/*
 * Keeps the visible stretch of the log as a bottom index and a follow flag. The movements may push
 * the index out of range; settle pulls it back before lines are shown.
 */
#include "log_view.h"

namespace lampcheck {

void log_view::reset()
{
    scroll_mode_ = false;
    bottom_ = 0;
}

void log_view::home()
{
    scroll_mode_ = true;
    bottom_ = 0;
}

void log_view::end()
{
    scroll_mode_ = false;
}

void log_view::page_up(int height)
{
    scroll_mode_ = true;
    bottom_ -= height / 2;
}

void log_view::page_down(int line_count, int height)
{
    bottom_ += height / 2;
    if (bottom_ >= line_count - 1)
        scroll_mode_ = false;
}

void log_view::up()
{
    bottom_ -= 1;
    scroll_mode_ = true;
}

void log_view::down(int line_count)
{
    if (bottom_ < line_count - 1)
        bottom_ += 1;
    if (bottom_ >= line_count - 1)
        scroll_mode_ = false;
}

log_view::range log_view::settle(int line_count, int height)
{
    if (!scroll_mode_)
        bottom_ = line_count - 1;
    else if (bottom_ < height - 1 && line_count >= height)
        bottom_ = height - 1;
    // An empty log ends at -1 here, giving the range {0, -1}.
    if (bottom_ > line_count - 1 || bottom_ < 0)
        bottom_ = line_count - 1;
    const int first = bottom_ < height ? 0 : bottom_ - height + 1;
    return {first, bottom_};
}

}  // namespace lampcheck
