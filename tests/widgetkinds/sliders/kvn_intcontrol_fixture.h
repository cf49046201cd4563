// Pieces of the integer control tests: a fresh widget registry and a main
// frame per test (the text button reads the DPI scale from it), a throw-away
// home for the settings, an owner that records the notifications, modal
// dialogs that cancel the "Number Settings" a double click opens, and a
// control whose screen rectangle a test can place as a draw would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

class placed_intcontrol : public kvn_intcontrol {
public:
    explicit placed_intcontrol(int type = type_plain) : kvn_intcontrol(type) {}
    // The screen rectangle (canvas pixels) of the last draw.
    void place(const kvn_rect& rect) { screen_rect = rect; }
};

class intcontrol_test : public with_main_frame<registry_test> {
protected:
    void SetUp() override {
        with_main_frame<registry_test>::SetUp();
        if (HasFatalFailure()) return;
        owner = std::make_unique<listening_owner>();
        remake(kvn_intcontrol::type_plain);
    }
    void TearDown() override {
        control.reset();
        owner.reset();
        with_main_frame<registry_test>::TearDown();
    }

    // A fresh control of the construction type, with the owner as target.
    void remake(int type) {
        control = std::make_unique<placed_intcontrol>(type);
        control->set_target(owner->self(), 7);
    }
    std::vector<float> kinds() const { return owner->kinds(); }

    temp_home home;
    fake_modal_dialogs dialogs;
    kvn_scoped_install<kvn_modal_dialogs> dialogs_installed{dialogs};
    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<placed_intcontrol> control;
};

}  // namespace kvn_test
