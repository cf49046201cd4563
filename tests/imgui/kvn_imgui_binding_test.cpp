// Which widget owns an ImGui window: binding by name, unbinding, pruning
// after a frame and the widget under the mouse.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "imgui/backend/kvn_imgui_binding.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

using kvn_test::probe_widget;

// A widget registry and an ImGui context for one test; the widgets it
// makes are unbound and deleted at the end, and so is every name it binds.
class ImGuiBinding : public kvn_test::registry_test {
protected:
    void TearDown() override {
        for (const std::string& name : names_) imgui_unbind_window(name);
        for (const auto& widget : widgets_)
            if (widget) imgui_unbind_widget(*widget);
        widgets_.clear();
        imgui_.reset();
        kvn_test::registry_test::TearDown();
    }

    probe_widget& make() { return *widgets_.emplace_back(std::make_unique<probe_widget>()); }

    void bind(const std::string& name, const kvn_widget& widget) {
        names_.insert(name);
        imgui_bind_window(name, widget);
    }

    // One frame with the mouse at (x, y): draw() between NewFrame and Render,
    // then the bindings are pruned as after every rendered frame.
    void frame(float x, float y, const std::function<void()>& draw) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        imgui_prune_window_bindings();
    }

    static void window(const char* name, float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
    }

    static kvn_widget* owner_of(const char* name) {
        const ImGuiWindow* found = ImGui::FindWindowByName(name);
        if (!found) return nullptr;
        return imgui_window_widget(*found).target();
    }

    std::unique_ptr<kvn_test::imgui_test_context> imgui_ =
        std::make_unique<kvn_test::imgui_test_context>(800.0f, 600.0f);
    std::set<std::string> names_;
    std::vector<std::unique_ptr<probe_widget>> widgets_;
};

TEST_F(ImGuiBinding, NamesAnswerWithTheirLastBoundWidget) {
    probe_widget& first = make();
    probe_widget& second = make();
    probe_widget& third = make();
    bind("A", first);
    bind("A", second);  // rebinding a name replaces its widget
    bind("B", third);
    bind("C", third);  // one widget under two names
    frame(0, 0, [] {
        window("A", 0, 0, 50, 50);
        window("B", 0, 0, 50, 50);
        window("C", 0, 0, 50, 50);
        window("D", 0, 0, 50, 50);
    });

    struct expectation {
        const char* name;
        kvn_widget* widget;
    };
    const expectation bound[] = {{"A", &second}, {"B", &third}, {"C", &third}, {"D", nullptr}};
    for (const auto& [name, widget] : bound) EXPECT_EQ(owner_of(name), widget) << name;

    // The widget remembers only its last name: unbinding it drops "C" alone.
    imgui_unbind_widget(third);
    const expectation after_unbind[] = {{"A", &second}, {"B", &third}, {"C", nullptr}};
    for (const auto& [name, widget] : after_unbind) EXPECT_EQ(owner_of(name), widget) << name;

    imgui_unbind_window("A");
    EXPECT_EQ(owner_of("A"), nullptr);
    EXPECT_EQ(owner_of("B"), &third) << "unbinding a name leaves the others";
}

TEST_F(ImGuiBinding, DestroyedWidgetLeavesAnEmptyReference) {
    std::unique_ptr<probe_widget>& doomed = widgets_.emplace_back(std::make_unique<probe_widget>());
    bind("Doomed", *doomed);
    frame(0, 0, [] { window("Doomed", 0, 0, 50, 50); });
    EXPECT_EQ(owner_of("Doomed"), doomed.get());
    // Deleted without unbinding: its entry in the widget map stays behind.
    doomed.reset();
    EXPECT_EQ(owner_of("Doomed"), nullptr);
}

TEST_F(ImGuiBinding, CurrentWindowBindsByItsFullName) {
    probe_widget& clip = make();
    probe_widget& cell = make();
    frame(0, 0, [&] {
        ImGui::Begin("Clip##7", nullptr, ImGuiWindowFlags_NoSavedSettings);
        imgui_bind_current_window(clip);
        ImGui::BeginChild("cells", ImVec2(40, 40));
        imgui_bind_current_window(cell);
        ImGui::EndChild();
        ImGui::End();
    });
    names_.insert("Clip##7");

    EXPECT_EQ(owner_of("Clip##7"), &clip);
    EXPECT_EQ(owner_of("Clip"), nullptr);
    const ImGuiWindow* parent = ImGui::FindWindowByName("Clip##7");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->DC.ChildWindows.Size, 1);
    const ImGuiWindow* child = parent->DC.ChildWindows[0];
    names_.insert(child->Name);
    EXPECT_EQ(std::string(child->Name).rfind("Clip##7/", 0), 0u) << child->Name;
    EXPECT_EQ(imgui_window_widget(*child).target(), &cell);

    // Outside every window nothing is bound.
    imgui_bind_current_window(make());
    EXPECT_EQ(owner_of("Debug##Default"), nullptr);
    EXPECT_EQ(owner_of("Clip##7"), &clip);
}

TEST_F(ImGuiBinding, PruningDropsNamesImGuiNeverKnew) {
    probe_widget& drawn = make();
    probe_widget& never = make();
    bind("Drawn", drawn);
    bind("Never", never);
    frame(0, 0, [] { window("Drawn", 0, 0, 50, 50); });
    EXPECT_EQ(owner_of("Drawn"), &drawn);

    // "Never" was removed by the frame's pruning: binding a window of that
    // name now starts without it.
    frame(0, 0, [] { window("Never", 0, 0, 50, 50); });
    EXPECT_EQ(owner_of("Never"), nullptr);
    // "Drawn" was not drawn this time, but ImGui still knows it.
    EXPECT_EQ(owner_of("Drawn"), &drawn);
}

TEST_F(ImGuiBinding, WidgetUnderTheMouseFollowsTheFrontWindow) {
    probe_widget& back = make();
    probe_widget& front = make();
    bind("Back", back);
    bind("Front", front);
    const auto draw = [] {
        window("Back", 0, 0, 200, 200);
        window("Front", 100, 100, 200, 200);  // begun later: in front
    };
    struct mouse_case {
        float x, y;
        kvn_widget* expected;
    };
    const mouse_case cases[] = {
        {150, 150, &front},                                           // over both
        {50, 50, &back},    {250, 250, &front}, {500, 500, nullptr},  // outside every ImGui window
        {250, 50, nullptr},
    };
    frame(0, 0, draw);
    for (const auto& [x, y, expected] : cases) {
        // The hovered window is found by the next NewFrame.
        frame(x, y, draw);
        frame(x, y, draw);
        EXPECT_EQ(imgui_widget_under_mouse().target(), expected) << "mouse at " << x << ", " << y;
    }
}

TEST_F(ImGuiBinding, WithoutAHoveredWindowTheFrontmostWindowAtTheMouseAnswers) {
    probe_widget& back = make();
    probe_widget& front = make();
    bind("Back", back);
    bind("Front", front);
    frame(0, 0, [] {
        window("Back", 0, 0, 200, 200);
        window("Front", 100, 100, 200, 200);
    });
    struct mouse_case {
        float x, y;
        kvn_widget* expected;
    };
    const mouse_case cases[] = {
        {150, 150, &front},  {100, 100, &front},                             // left and top edges belong to the window
        {99.5f, 150, &back}, {299.5f, 299.5f, &front}, {300, 150, nullptr},  // right and bottom edges do not
        {150, 300, nullptr},
    };
    ImGuiContext& context = *ImGui::GetCurrentContext();
    for (const auto& [x, y, expected] : cases) {
        context.HoveredWindow = nullptr;
        context.IO.MousePos = ImVec2(x, y);
        EXPECT_EQ(imgui_widget_under_mouse().target(), expected) << "mouse at " << x << ", " << y;
    }
}

}  // namespace
