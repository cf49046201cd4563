// kvn_toolkit_beeper: the beeper of the program. This platform has no tone
// of a given pitch and length for an unprivileged program; the toolkit's
// bell stands in for it.
//
// GUI thread only.
#pragma once
#include "foundation/report/kvn_beeper.h"

class kvn_toolkit_beeper final : public kvn_beeper {
public:
    void beep(int frequency_hz, int duration_ms) override;
};
