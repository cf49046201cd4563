// kvn_calcframe: a clip's clock record. Once per frame advance() turns the
// engine time passed since the clip's start time into a new position
// between key in and key out, by the speed and the play mode, and stores
// it; the clip then shows that position. The record also follows mode
// changes: switching to "stop" keeps the speed value aside and stands the
// clip still, switching away restores it.
//
// While frame count x frame duration is 0 (a media without frames) the
// clock holds: the position stays at the clip's anchor.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "foundation/refs/kvn_wptr.h"

class kvn_clip;

class kvn_calcframe {
public:
    // The first live record builds the play-mode table afresh.
    kvn_calcframe();
    ~kvn_calcframe();
    kvn_calcframe(const kvn_calcframe&) = delete;
    kvn_calcframe& operator=(const kvn_calcframe&) = delete;

    void advance();

    kvn_wptr<kvn_clip> clip;
    double position = 0.0;
    std::int32_t last_mode = 6;
    float saved_speed_value = -33.0f;

private:
    // Step 12 of the advance: follows a change of the mode index.
    void follow_mode_change(kvn_clip& owner, int mode_index);
};
