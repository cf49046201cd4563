// Shared pieces of the transport button tests: an owner that records what
// its buttons tell it, and the button kinds by name for tables of cases.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgetkinds/buttons/kvn_arrowbutton.h"
#include "widgetkinds/buttons/kvn_pausebutton.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgetkinds/buttons/kvn_playpausebutton.h"
#include "widgetkinds/buttons/kvn_skiptonextbutton.h"
#include "widgetkinds/buttons/kvn_stepfirstbutton.h"
#include "widgetkinds/buttons/kvn_stepnextbutton.h"
#include "widgetkinds/buttons/kvn_stepprevbutton.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

// (value, kind) of each notification, in order; the index is checked on
// arrival.
struct transport_owner : probe_widget {
    static constexpr int index = 6;
    struct heard_note {
        float value;
        float kind;
        bool operator==(const heard_note&) const = default;
    };
    void receive_notification(const t_widget_notification& n) override {
        EXPECT_FLOAT_EQ(n.id, static_cast<float>(index));
        EXPECT_FLOAT_EQ(n.spare, 0.0f);
        heard.push_back({n.value, n.kind});
    }
    std::vector<heard_note> heard;
};

inline std::ostream& operator<<(std::ostream& out, const transport_owner::heard_note& n) {
    return out << "(" << n.value << ", kind " << n.kind << ")";
}

// A fresh button of the kind, set up by prepare.
using transport_maker = std::function<std::unique_ptr<kvn_button>()>;

template <class Button>
transport_maker make_transport(std::function<void(Button&)> prepare = {}) {
    return [prepare] {
        auto button = std::make_unique<Button>();
        if (prepare) prepare(*button);
        return std::unique_ptr<kvn_button>(std::move(button));
    };
}

// A mouse event of the kind delivered to the button.
inline void mouse_on(kvn_button& button, int kind) { button.handle_mouseevent(t_widget_mouse_event{10, 10, kind, 0}); }

}  // namespace kvn_test
