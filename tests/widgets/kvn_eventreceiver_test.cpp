// Delivery of the main canvas's mouse and key events to exclusive and
// background receivers: order, consumption, grabbing and releasing, and
// receivers that fail.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/kvn_test_env.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"

namespace {

using result = t_eventreceiver_event_result;

// Appends its name to a shared journal and answers as told.
template <class E>
class journal_receiver : public kvn_mutual_exclusive_eventreceiver<E> {
public:
    // The journal is held by reference, so several receivers write into one list and their names
    // appear in the order they were called. It must outlive them, which is why each test declares
    // it first.
    journal_receiver(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

    // The name is written before anything can throw, so a failing receiver still shows up in the
    // journal. The event is stored before on_event runs, which lets that hook change the stored
    // copy.
    result handle_event(E event) override {
        journal_.push_back(name_);
        last = event;
        if (on_event) on_event();
        if (fail) throw std::runtime_error(name_ + " failed");
        return answer;
    }

    result answer = result::event_not_consumed;
    bool fail = false;
    std::function<void()> on_event;
    E last;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

using mouse_receiver = journal_receiver<wxMouseEvent>;
using key_receiver = journal_receiver<kvn_wxkeyevent>;

wxMouseEvent mouse_event(int x = 0) {
    wxMouseEvent event(wxEVT_MOTION);
    event.SetX(x);
    return event;
}

// Clearing first means the returned copy holds the names from this one delivery, so calls can be
// compared one after another without earlier names mixed in.
std::vector<std::string> deliver(std::vector<std::string>& journal) {
    journal.clear();
    dispatch_mouse_to_receivers(mouse_event());
    return journal;
}

using names = std::vector<std::string>;

TEST(EventReceivers, TheLatestGrabberHearsFirstAndMayConsume) {
    names journal;
    mouse_receiver a("A", journal), b("B", journal), background("bg", journal);
    background.add_background_receiver();
    a.grab();
    b.grab();
    EXPECT_TRUE(b.has_exclusive());
    EXPECT_FALSE(a.has_exclusive());
    b.answer = result::event_consumed;
    // B grabbed last and stands in front; its consuming answer ends the walk before A and before
    // the background receiver.
    EXPECT_EQ(deliver(journal), (names{"B"}));
    b.answer = result::event_not_consumed;
    EXPECT_EQ(deliver(journal), (names{"B", "A", "bg"}));
    a.answer = result::event_consumed;
    // B passes the event on, A consumes it, and so the background receiver is left out even though
    // the first grabber did not consume.
    EXPECT_EQ(deliver(journal), (names{"B", "A"}));

    // Over ImGui's windows only the grabbers hear the event.
    a.answer = result::event_not_consumed;
    journal.clear();
    dispatch_mouse_to_exclusive_receivers(mouse_event());
    EXPECT_EQ(journal, (names{"B", "A"}));
}

TEST(EventReceivers, GrabbingTwiceAndReleasingEveryEntry) {
    names journal;
    mouse_receiver a("A", journal), b("B", journal);
    using queue = mouse_receiver::receiver_queue;
    a.grab();
    // A is already in front, so this grab adds no entry. The grab after B's is different: A is no
    // longer in front then and gets a second entry, giving A, B, A.
    a.grab();
    EXPECT_EQ(mouse_receiver::exclusive_queue(), (queue{&a}));
    b.grab();
    a.grab();
    EXPECT_EQ(mouse_receiver::exclusive_queue(), (queue{&a, &b, &a}));
    EXPECT_EQ(deliver(journal), (names{"A", "B", "A"}));
    // The count is the number of entries taken out: both of A's go at once, on either side of B,
    // and B's place remains.
    EXPECT_EQ(a.release_counted(), 2u);
    EXPECT_EQ(mouse_receiver::exclusive_queue(), (queue{&b}));
    b.release();
    EXPECT_TRUE(mouse_receiver::exclusive_queue().empty());
}

TEST(EventReceivers, BackgroundReceiversHearEverythingWhateverTheyAnswer) {
    names journal;
    mouse_receiver first("1", journal), second("2", journal);
    first.add_background_receiver();
    second.add_background_receiver();
    first.answer = result::event_consumed;
    // Background receivers are called in the order of their addresses, not of their registration,
    // so the expected list has to be worked out from where the two objects happen to lie.
    const names both = &first < &second ? names{"1", "2"} : names{"2", "1"};  // identity order
    EXPECT_EQ(deliver(journal), both);
    EXPECT_EQ(deliver(journal), both);
}

TEST(EventReceivers, AFailingExclusiveReceiverLosesItsPlaceAndEndsTheDelivery) {
    kvn_test::log_recorder log;
    names journal;
    mouse_receiver a("A", journal), b("B", journal), background("bg", journal);
    background.add_background_receiver();
    a.grab();
    b.grab();
    b.fail = true;
    // B's exception stays inside the dispatch, but neither A nor the background receiver hears
    // this event. With B's entry gone, the next delivery runs normally through A and the
    // background.
    EXPECT_EQ(deliver(journal), (names{"B"}));
    EXPECT_EQ(mouse_receiver::exclusive_queue(), (mouse_receiver::receiver_queue{&a}));
    EXPECT_EQ(deliver(journal), (names{"A", "bg"}));
}

TEST(EventReceivers, AFailingBackgroundReceiverIsReportedAndTheOthersStillHear) {
    kvn_test::log_recorder log;
    names journal;
    mouse_receiver first("1", journal), second("2", journal);
    first.add_background_receiver();
    second.add_background_receiver();
    first.fail = true;
    second.fail = true;
    // Both receivers throw, yet both names are in the journal. Only the size is compared, because
    // the order depends on the addresses.
    EXPECT_NO_THROW(EXPECT_EQ(deliver(journal).size(), 2u));
    int reports = 0;
    for (const auto& record : log.records())
        reports += record.text.rfind("error in background event receiver: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 2);
}

TEST(EventReceivers, ReceiversMayGrabReleaseAndDieWhileTheyHandleAnEvent) {
    names journal;
    mouse_receiver a("A", journal), b("B", journal);
    auto doomed = std::make_unique<mouse_receiver>("D", journal);
    auto late = std::make_unique<mouse_receiver>("L", journal);
    late->add_background_receiver();
    a.grab();
    b.grab();
    // B lets go while it handles: the walk goes on by position, past A.
    b.on_event = [&] { b.release(); };
    // B is at position 0 and A at 1. When B leaves, A moves to 0 while the walk continues at 1,
    // which is now the end, so A misses this one event. The background receiver L is still called,
    // and the next delivery finds A in front.
    EXPECT_EQ(deliver(journal), (names{"B", "L"}));
    EXPECT_EQ(deliver(journal), (names{"A", "L"}));
    // A destroyed receiver is never called again.
    doomed->add_background_receiver();
    doomed->grab();
    // D was both in front of the queue and in the background set; its destruction must clear both,
    // or the next delivery would call a dead object.
    doomed.reset();
    late.reset();
    EXPECT_EQ(deliver(journal), (names{"A"}));
}

TEST(EventReceivers, EachReceiverGetsItsOwnCopyOfAKeyEventWithItsKind) {
    names journal;
    key_receiver a("A", journal), background("bg", journal);
    background.add_background_receiver();
    a.grab();
    // A changes its stored copy while handling, before the background receiver is called. If the
    // two shared one event, the background receiver would read 'Z' below instead of 'Q'.
    a.on_event = [&] { a.last.m_keyCode = 'Z'; };
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = 'Q';
    dispatch_key_to_receivers(kvn_wxkeyevent(up, kvn_wxkeyevent::key_up));
    EXPECT_EQ(journal, (names{"A", "bg"}));
    EXPECT_EQ(background.last.key_kind, kvn_wxkeyevent::key_up);
    EXPECT_EQ(background.last.GetKeyCode(), 'Q');
    EXPECT_EQ(a.last.key_kind, kvn_wxkeyevent::key_up);
    // Mouse and key receivers have queues of their own.
    EXPECT_TRUE(mouse_receiver::exclusive_queue().empty());
}

}  // namespace
