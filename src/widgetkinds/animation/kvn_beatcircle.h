// kvn_beatcircle: turns the running beat phase (0 at a beat, rising towards
// 1 before the next) into its own value with a waveform (Bounce, Slope,
// Stop) and a speed (Quarter, Half, Normal, Double). The audio analyzer
// feeds the phase through setValue every frame it changed; routes carry the
// value on. Dropped on a slider with Shift held it routes to the slider;
// dropped on a key facet of the IO map it connects to it.
//
// The beat type and speed are not stored: a new beat circle starts as
// Bounce at Normal Speed. The accumulated phase is kept wrapped to one beat
// in double precision, so a long run loses no resolution.
//
// Kind number 54. GUI thread only.
#pragma once
#include <array>
#include <cstdint>

#include <wx/string.h>

#include "widgets/kvn_widget.h"

class kvn_beatcircle : public kvn_widget {
public:
    static constexpr int kind = 54;
    enum beat_type_number : std::int32_t { bounce = 0, slope = 1, stop = 2 };
    enum speed_number : std::int32_t { quarter_speed = 0, half_speed = 1, normal_speed = 2, double_speed = 3 };

    kvn_beatcircle();

    static const std::array<const char*, 3>& beat_type_names();
    static const std::array<const char*, 4>& speed_names();

    int get_type_id() const override { return kind; }
    // The phase input x, normally in [0, 1).
    void setValue(float x) override;
    bool dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value) override;
    // The circle and its right-click menu; true when the circle reported an
    // edit (the edit itself is discarded).
    bool draw_imgui(const wxString& label, std::pair<double, double> size);

    std::int32_t get_beat_type() const { return beat_type; }
    void set_beat_type(std::int32_t type) { beat_type = type; }
    std::int32_t get_speed() const { return speed; }
    void set_speed(std::int32_t value) { speed = value; }
    double get_phase_total() const { return phase_total; }

private:
    // Accumulated speed-scaled phase, wrapped to [0, 1).
    double phase_total = 0.0;
    float last_wrapped_phase = 0.0f;
    float last_input = 0.0f;
    bool rising = true;
    std::int32_t beat_type = bounce;
    std::int32_t speed = normal_speed;
};
