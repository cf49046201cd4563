// The widget registry: identifiers and their reuse, the strong reference it
// holds, the address and stored-identifier tables, updating widgets, the
// top layer and the press broadcast.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

using kvn_test::probe_widget;
using kvn_test::runtime_error_text;

namespace {

// Exercises the registry that hands out widget identifiers, holds the strong reference behind weak
// widget references, and drives the frame pass and mouse delivery. Probe widgets register
// themselves on construction and unregister on destruction; they record their updates, draws and
// events, and the tests compare those records. Many cases delete or change widgets in the middle
// of an operation, since the registry has to cope with tables that change under it. The lifetime
// tests at the end use no fixture, because they create and destroy the registry themselves.
class WidgetRegistry : public kvn_test::registry_test {};

TEST_F(WidgetRegistry, IdentifiersAreReusedLastFreedFirst) {
    auto a = std::make_unique<probe_widget>();
    auto b = std::make_unique<probe_widget>();
    auto c = std::make_unique<probe_widget>();
    EXPECT_EQ(a->get_id(), 0u);
    EXPECT_EQ(b->get_id(), 1u);
    EXPECT_EQ(c->get_id(), 2u);
    EXPECT_EQ(registry->widget_count(), 3u);

    b.reset();  // frees 1
    c.reset();  // frees 2
    // Constructed from left to right, which the expected numbers depend on: the freed identifiers
    // form a stack of 1 then 2, so d takes 2, e takes 1, and f finds the stack empty and gets the
    // new number 3.
    probe_widget d, e, f;
    EXPECT_EQ(d.get_id(), 2u);
    EXPECT_EQ(e.get_id(), 1u);
    EXPECT_EQ(f.get_id(), 3u);
    // a, d, e and f are alive; the count follows living widgets, not the highest identifier.
    EXPECT_EQ(registry->widget_count(), 4u);
}

TEST_F(WidgetRegistry, HoldsTheOneStrongReferenceWhileRegistered) {
    auto w = std::make_unique<probe_widget>();
    EXPECT_EQ(w->strong_count(), 1);
    kvn_wptr<kvn_widget> ref(w.get());
    kvn_wptr<probe_widget> typed(w.get());
    kvn_wptr<kvn_widget> widened = typed;  // same owner record
    EXPECT_EQ(widened, ref);
    // The three are ref, typed and widened. The registry's own strong reference is counted
    // separately.
    EXPECT_EQ(w->weak_count(), 3u);

    // Read now, because the widget cannot be asked for it after the reset below.
    const std::uint32_t id = w->get_id();
    EXPECT_EQ(registry->lookup_id(static_cast<std::int32_t>(id)).widget, w.get());
    EXPECT_EQ(registry->get_widget(static_cast<std::int32_t>(id)), ref);

    w.reset();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(typed);
    EXPECT_FALSE(widened);
    EXPECT_EQ(runtime_error_text([&] { ref.get(); }), "Null pointer");
    // The two lookups report a missing widget differently: get_widget returns an empty reference,
    // while lookup_id throws.
    EXPECT_FALSE(registry->get_widget(static_cast<std::int32_t>(id)));
    EXPECT_EQ(runtime_error_text([&] { registry->lookup_id(static_cast<std::int32_t>(id)); }),
              "access non-existing widget");
    EXPECT_FALSE(registry->get_widget(99));
}

TEST_F(WidgetRegistry, DestroyTargetDeletesTheWidget) {
    // Counts through a pointer to a variable outside the widget, so the number can still be read
    // after the widget is gone.
    struct counted : probe_widget {
        int* deaths;
        explicit counted(int* d) : deaths(d) {}
        ~counted() override { ++*deaths; }
    };
    int deaths = 0;
    // A raw pointer on purpose: destroy_target deletes the widget, and a unique_ptr would delete
    // it a second time.
    auto* w = new counted(&deaths);
    const std::int32_t id = static_cast<std::int32_t>(w->get_id());
    kvn_wptr<kvn_widget> other = w->self();
    kvn_wptr<counted> owner(w);
    owner.destroy_target();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(owner);
    EXPECT_FALSE(other);
    EXPECT_FALSE(registry->get_widget(id));
    owner.destroy_target();  // empty: nothing happens
    other.destroy_target();
    EXPECT_EQ(deaths, 1);
    probe_widget next;
    EXPECT_EQ(next.get_id(), static_cast<std::uint32_t>(id)) << "the freed identifier is reused";
}

// The held widget is still alive when its reference is emptied, so it is the registration of
// another widget that clears it, not a deletion. Code that creates widgets during an interaction
// must expect the active widget to be lost.
TEST_F(WidgetRegistry, RegistrationEmptiesTheActiveWidget) {
    probe_widget held;
    registry->set_active_widget(held.self());
    EXPECT_EQ(registry->active_widget_ptr(), &held);
    probe_widget newcomer;
    EXPECT_FALSE(registry->get_active_widget());
    EXPECT_EQ(registry->active_widget_ptr(), nullptr);
}

TEST_F(WidgetRegistry, DeletingTheActiveWidgetEmptiesEveryInteractionReference) {
    kvn_test::log_recorder log;
    // Debug messages have to pass the log level, or the recorder would see no warning to count.
    wxLog::SetLogLevel(wxLOG_Debug);
    auto w = std::make_unique<probe_widget>();
    // Set after the widget was created, since registering a widget empties this reference.
    registry->active_widget = w->self();
    registry->drop_target = w->self();
    registry->last_pressed_widget = w->self();
    registry->copied_widget = w->self();
    w.reset();
    EXPECT_FALSE(registry->active_widget);
    EXPECT_FALSE(registry->drop_target);
    EXPECT_FALSE(registry->last_pressed_widget);
    EXPECT_FALSE(registry->copied_widget);
    const auto debug = log.texts(wxLOG_Debug);
    // One warning for the deletion, although four references are emptied.
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "WARN DELETE WIDGET WHILE WIDGET ACTIVE"), 1);
}

TEST_F(WidgetRegistry, AddressTable) {
    probe_widget plain;
    auto first = std::make_unique<probe_widget>();
    auto second = std::make_unique<probe_widget>();
    first->set_address("/kvn/track/1");
    EXPECT_EQ(registry->find_by_address("/kvn/track/1").target(), first.get());
    EXPECT_FALSE(registry->find_by_address("/kvn/track/2"));
    EXPECT_FALSE(registry->find_by_address("/KVN/track/1"));  // case-sensitive

    // The later widget under one address wins; unregistering either one
    // removes the entry.
    second->set_address("/kvn/track/1");
    EXPECT_EQ(registry->find_by_address("/kvn/track/1").target(), second.get());
    // The entry points to second by now, yet it goes when first does. second stays unreachable by
    // address until its next set_address call enters it again.
    first.reset();
    EXPECT_FALSE(registry->find_by_address("/kvn/track/1"));

    // A widget without address leaves the table alone when it goes.
    second->set_address("/kvn/track/3");
    { probe_widget passing; }
    EXPECT_EQ(registry->find_by_address("/kvn/track/3").target(), second.get());
    EXPECT_FALSE(plain.has_address());
}

// The pairs are picked to catch keys that mix up their halves: 12 with 1 and 13 with 0 have the
// same sum, and 12 with 0 shares one half with each of them.
TEST_F(WidgetRegistry, StoredIdentifierPairsDoNotCollide) {
    probe_widget a, b, c;
    const struct {
        probe_widget* widget;
        std::int32_t stored, mode;
    } rows[] = {{&a, 12, 1}, {&b, 13, 0}, {&c, 12, 0}};
    for (const auto& r : rows) registry->set_by_id_pair(r.widget->self(), r.stored, r.mode);
    for (const auto& r : rows) {
        EXPECT_EQ(registry->find_by_id_pair(r.stored, r.mode).target(), r.widget) << r.stored << "/" << r.mode;
    }
    // Both halves occur in the table, but never together, so the lookup must come back empty.
    EXPECT_FALSE(registry->find_by_id_pair(13, 1));

    // An entry does not own its widget and reads empty once it is gone.
    auto gone = std::make_unique<probe_widget>();
    registry->set_by_id_pair(gone->self(), 7, 2);
    gone.reset();
    EXPECT_FALSE(registry->find_by_id_pair(7, 2));
}

TEST_F(WidgetRegistry, TopLayerOrderAndQueuedRemoval) {
    // Allocated with new because the registry deletes top-layer widgets itself, by queued removal
    // or by reset().
    auto* popup = new probe_widget;
    auto* list = new probe_widget;
    std::vector<const kvn_widget*> drawn;
    for (auto* w : {popup, list}) w->on_draw = [&drawn](probe_widget& self) { drawn.push_back(&self); };

    registry->add_top_layer_widget(popup->self());
    registry->add_top_layer_widget_ptr(list);
    registry->add_top_layer_widget(popup->self());  // moves to the end, no second entry
    ASSERT_EQ(registry->top_layer_widgets().size(), 2u);
    registry->frame_update();
    // The popup was added first but added again after the list, so it is drawn last and ends up on
    // top.
    EXPECT_EQ(drawn, (std::vector<const kvn_widget*>{list, popup}));

    // A weak reference is used because the raw popup pointer dangles after the next frame update,
    // while this one turns empty and can be tested.
    kvn_wptr<kvn_widget> popup_ref = popup->self();
    registry->queue_top_layer_removal(popup_ref);
    registry->queue_top_layer_removal(popup_ref);  // twice: deleted once
    EXPECT_TRUE(popup_ref) << "deleted only at the next frame update";
    drawn.clear();
    registry->frame_update();
    EXPECT_FALSE(popup_ref);
    EXPECT_EQ(drawn, (std::vector<const kvn_widget*>{list}));

    kvn_wptr<kvn_widget> list_ref = list->self();
    registry->reset();  // deletes what is left in the top layer
    EXPECT_FALSE(list_ref);
    EXPECT_TRUE(registry->top_layer_widgets().empty());
}

TEST_F(WidgetRegistry, FailingWidgetsDoNotStopTheFramePass) {
    probe_widget failing, steady, drawn_on_top;
    failing.throw_in_update = true;
    drawn_on_top.on_draw = [](probe_widget&) { throw std::runtime_error("draw failed"); };
    registry->add_updating_widget(failing.self());
    registry->add_updating_widget(steady.self());
    registry->add_updating_widget(steady.self());  // once in the set
    // These widgets are locals, so they are destroyed at the end of the test body, before the
    // registry goes and deletes whatever its top layer still holds.
    registry->add_top_layer_widget(drawn_on_top.self());
    registry->add_top_layer_widget(steady.self());

    registry->frame_update();
    EXPECT_EQ(failing.updates, 1);
    EXPECT_EQ(steady.updates, 1);
    EXPECT_EQ(steady.draws, 1);

    registry->remove_updating_widget(steady.self());
    registry->frame_update();
    EXPECT_EQ(steady.updates, 1);
    // The widget that threw was not dropped from the set; it runs again in the next frame.
    EXPECT_EQ(failing.updates, 2);
}

TEST_F(WidgetRegistry, UpdatingWidgetsThatChangeDuringThePassTakeEffectTheNextFrame) {
    probe_widget changer, joining, leaving;
    auto going = std::make_unique<probe_widget>();
    registry->add_updating_widget(changer.self());
    registry->add_updating_widget(leaving.self());
    registry->add_updating_widget(going->self());
    int nested = 0;
    // The first call deletes one widget, adds another and removes a third while the pass is
    // running. The third call starts a nested frame; the counter reads 4 in there, so the nesting
    // goes no deeper.
    changer.on_update = [&](probe_widget& self) {
        if (self.updates == 1) {
            going.reset();  // deleted in the middle of the pass
            registry->add_updating_widget(joining.self());
            registry->remove_updating_widget(leaving.self());
        } else if (self.updates == 3 && nested++ == 0) {
            registry->frame_update();  // a frame run from inside an update
        }
    };

    registry->frame_update();
    EXPECT_EQ(joining.updates, 0) << "joins with the next frame";
    // Whether leaving ran in this frame depends on whether it came before or after the changer, so
    // either 0 or 1 is accepted and the later checks compare with the value seen.
    const int leaving_updates = leaving.updates;
    EXPECT_LE(leaving_updates, 1);

    registry->frame_update();
    EXPECT_EQ(changer.updates, 2);
    EXPECT_EQ(joining.updates, 1);
    EXPECT_EQ(leaving.updates, leaving_updates) << "left with the frame after its removal";

    registry->frame_update();  // the changer runs one more frame inside it
    // The changer goes from 2 to 3 in the outer pass and to 4 in the nested one. In the same way
    // joining goes from 1 to 3, once for each pass.
    EXPECT_EQ(changer.updates, 4);
    EXPECT_EQ(joining.updates, 3);
    EXPECT_EQ(leaving.updates, leaving_updates);
}

TEST_F(WidgetRegistry, PressReachesOthersAsKindFiveFirst) {
    probe_widget a, b, c;
    kvn_wptr<kvn_widget> target = b.self();
    a.throw_in_mouse = true;  // does not stop the broadcast

    namespace mouse = kvn_mouse_kind;
    // Only the two press kinds reach a and c, and they see them as other_pressed, not as the
    // original kind. The second press shows that the broadcast is repeated for every press, not
    // just for the first.
    const struct {
        std::int32_t kind;
        std::vector<int> others;  // what a and c see
        std::vector<int> target;
    } rows[] = {
        {mouse::press, {mouse::other_pressed}, {mouse::press}},
        {mouse::right_press, {mouse::other_pressed}, {mouse::right_press}},  // second press
        {mouse::release, {}, {mouse::release}},                              // only the target
        {mouse::hover, {}, {mouse::hover}},
    };
    for (const auto& r : rows) {
        a.events.clear();
        b.events.clear();
        c.events.clear();
        registry->deliver_mouse_event(target, t_widget_mouse_event{10, 20, r.kind, 0});
        // Although a throws, its event is recorded, and c must still receive its own.
        EXPECT_EQ(a.events, r.others) << "kind " << r.kind;
        EXPECT_EQ(c.events, r.others) << "kind " << r.kind;
        EXPECT_EQ(b.events, r.target) << "kind " << r.kind;
    }

    // An empty target still gets the broadcast out, and nothing fails.
    a.events.clear();
    registry->deliver_mouse_event(kvn_wptr<kvn_widget>(), t_widget_mouse_event{0, 0, 0, 0});
    EXPECT_EQ(a.events, std::vector<int>{kvn_mouse_kind::other_pressed});
}

// Deletes another widget when it sees a press elsewhere.
struct deleting_widget : probe_widget {
    // Owned by this widget until the first event deletes it. The pointer is then set to null, so a
    // further event deletes nothing.
    probe_widget* victim = nullptr;
    void handle_mouseevent(const t_widget_mouse_event& e) override {
        probe_widget::handle_mouseevent(e);
        delete victim;
        victim = nullptr;
    }
};

TEST_F(WidgetRegistry, PressBroadcastSkipsWidgetsDeletedMeanwhile) {
    probe_widget presser;
    deleting_widget deleter;
    deleter.victim = new probe_widget;
    // Makes sure the deleter has the lower identifier, so a broadcast in ascending order meets it
    // while the victim is still ahead. In the opposite order the victim would have been served
    // already and the case would go untested.
    ASSERT_LT(deleter.get_id(), deleter.victim->get_id());
    registry->deliver_mouse_event(presser.self(), t_widget_mouse_event{0, 0, 0, 0});
    EXPECT_EQ(deleter.victim, nullptr);
    EXPECT_EQ(deleter.events, std::vector<int>{5});
    // The press still reaches its target after a widget vanished during the broadcast.
    EXPECT_EQ(presser.events, std::vector<int>{0});
}

TEST(WidgetRegistryLifetime, OnlyOneAtATimeAndWidgetsWithoutOneStayUnregistered) {
    probe_widget early;  // made before any registry
    EXPECT_EQ(early.get_id(), kvn_widget::unregistered_id);
    EXPECT_EQ(early.strong_count(), 0);
    // A reference needs the strong count that registration sets up. With a count of 0 the
    // constructor throws instead of producing an empty reference.
    EXPECT_EQ(runtime_error_text([&] { kvn_wptr<kvn_widget> r(&early); }), "No strong pointer yet");

    auto registry = std::make_unique<kvn_widgetregistry>();
    EXPECT_EQ(kvn_app_context::current().registry(), registry.get());
    EXPECT_THROW(kvn_widgetregistry second, std::logic_error);
    // The failed construction must leave the first registry installed in the context.
    EXPECT_EQ(kvn_app_context::current().registry(), registry.get());
    registry.reset();
    EXPECT_EQ(kvn_app_context::current().registry(), nullptr);
}

TEST(WidgetRegistryLifetime, DestructionReleasesTheWidgetsThatOutliveIt) {
    auto registry = std::make_unique<kvn_widgetregistry>();
    auto survivor = std::make_unique<probe_widget>();
    kvn_wptr<kvn_widget> ref = survivor->self();
    auto* popup = new probe_widget;
    kvn_wptr<kvn_widget> popup_ref = popup->self();
    registry->add_top_layer_widget(popup_ref);

    registry.reset();
    EXPECT_FALSE(popup_ref) << "top-layer widgets are deleted";
    EXPECT_FALSE(ref) << "the strong reference was released";
    // The survivor still exists, owned by the unique_ptr; only its count has dropped to 0, which
    // is why ref reads empty.
    EXPECT_EQ(survivor->strong_count(), 0);

    // A later registry does not know the survivor; deleting it is quiet.
    auto next = std::make_unique<kvn_widgetregistry>();
    probe_widget newcomer;
    // The survivor was the first widget of the old registry and so had 0 too. Deleting it must not
    // remove the newcomer that now holds this number, which the final count of 1 confirms.
    EXPECT_EQ(newcomer.get_id(), 0u);
    survivor.reset();
    EXPECT_EQ(next->widget_count(), 1u);
}

}  // namespace
