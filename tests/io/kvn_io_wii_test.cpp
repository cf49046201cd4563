// The Wii remote receiver on a fake remote: button and infrared reports
// as the events the polling thread posts, names and keys both ways, and
// opening with open_wii off, with no remote, and with an extension.
#include <chrono>
#include <deque>
#include <thread>

#include "io/kvn_iowii.h"
#include "kvn_io_test_fixture.h"

namespace {

using namespace kvn_io_test;

// One report of the remote: the change flags and the state after it.
struct wii_report {
    // Handed back by refresh() and tested against buttons_changed and ir_changed, so a report can
    // carry a button state that its flags do not announce.
    std::uint32_t flags;
    std::uint16_t buttons;
    std::array<kvn_wii_kit::ir_dot, 4> dots{};
};

// What the fake remote was told, and the reports it hands out one per
// refresh (none left: no change).
struct fake_remote_state {
    std::mutex mutex;
    std::deque<wii_report> reports;
    // Counts refreshes that found the queue empty and returns to 0 whenever a report is taken.
    // Above 0 with an empty queue, it tells run() that the poller has come back after the last
    // report.
    int refreshes_after_last_report = 0;
    int connect_calls = 0;
    int connect_succeeds_on = 0;  // 0: never
    bool extension = false;
    std::uint8_t leds = 0;
    std::uint8_t report_type = 0;
    bool deleted = false;

    // Back to a fresh remote (no thread may use it meanwhile).
    void reset() {
        reports.clear();
        refreshes_after_last_report = 0;
        connect_calls = 0;
        connect_succeeds_on = 0;
        extension = false;
        leds = 0;
        report_type = 0;
        deleted = false;
    }
};

class fake_wii_kit : public kvn_wii_kit {
public:
    explicit fake_wii_kit(fake_remote_state& state) : state_(state) {}
    // Writes into the fixture's state, which outlives the kit, so a test can still see the
    // deletion after the receiver is gone.
    ~fake_wii_kit() override { state_.deleted = true; }
    bool connect() override {
        // The counter is raised before it is compared, so exactly one attempt succeeds. With
        // connect_succeeds_on at 3, calls 1 and 2 fail and call 3 connects; 0 can never match
        // because the first call already counts as 1.
        connected_ = ++state_.connect_calls == state_.connect_succeeds_on;
        return connected_;
    }
    bool is_connected() const override { return connected_; }
    void set_leds(std::uint8_t leds) override { state_.leds = leds; }
    bool has_extension() const override { return state_.extension; }
    void set_report_type(std::uint8_t report) override { state_.report_type = report; }
    std::uint32_t refresh() override {
        // Runs on the polling thread while run() refills the same queue from the test thread.
        std::lock_guard lock(state_.mutex);
        if (state_.reports.empty()) {
            ++state_.refreshes_after_last_report;
            return 0;
        }
        // The report is kept so that buttons() and ir_dots() describe the same moment as the flags
        // returned here.
        current_ = state_.reports.front();
        state_.reports.pop_front();
        state_.refreshes_after_last_report = 0;
        return current_.flags;
    }
    std::uint16_t buttons() const override { return current_.buttons; }
    std::array<ir_dot, 4> ir_dots() const override { return current_.dots; }

private:
    fake_remote_state& state_;
    bool connected_ = false;
    wii_report current_{};
};

constexpr std::uint32_t buttons = kvn_wii_kit::buttons_changed;
constexpr std::uint32_t ir = kvn_wii_kit::ir_changed;
constexpr std::uint16_t button_a = 0x0800;
constexpr std::uint16_t button_b = 0x0400;
constexpr std::uint16_t button_home = 0x8000;

class IoWii : public io_test {
protected:
    void SetUp() override {
        io_test::SetUp();
        config_store->remove_section("/wiimappings/");
        config_store->set_bool("/io/wii", "open_wii", true);
        config_store->set_int("/io/wii", "polling_wait", 1);
        // Connects at the first attempt, so an ordinary open() goes straight to polling without
        // retry waits.
        state.connect_succeeds_on = 1;
    }
    void TearDown() override {
        // The receiver has to go before the base fixture is torn down, since it was built on the
        // fixture's receivers and its thread may still be polling.
        wii.reset();
        io_test::TearDown();
    }
    void open() {
        // The factory gives each kit the same shared state. The sleep function only records the
        // wait, so the one-second retry pauses cost the tests no time.
        wii = std::make_unique<kvn_iowii>(
            *receivers, [this] { return std::make_unique<fake_wii_kit>(state); },
            [this](int ms) { slept.push_back(ms); });
    }
    // Hands the reports to the remote and waits until the thread has
    // polled past the last of them; the events posted meanwhile.
    std::vector<std::string> run(const std::vector<wii_report>& reports) {
        {
            // Both locks are held while the old events are cleared and the new reports put in, so
            // the thread cannot post between the two steps. Zeroing the counter matters for an
            // empty list, where an earlier idle refresh would otherwise end the wait at once.
            std::lock_guard lock(state.mutex);
            std::lock_guard posted(services.mutex);
            services.forwarded.clear();
            state.reports.assign(reports.begin(), reports.end());
            state.refreshes_after_last_report = 0;
        }
        // Running out of time raises no failure here; whatever was posted by then is returned for
        // the caller to compare.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(state.mutex);
                // An empty queue alone is not enough, as the thread may still be posting the
                // report it just took. One more refresh shows that it has finished with it.
                if (state.reports.empty() && state.refreshes_after_last_report > 0) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(services.mutex);
        std::vector<std::string> found;
        // Cuts the leading "wii " and everything from " raw" on: "wii A value 1 raw 1 mode 1
        // source 5" has " raw" at 13, so 9 characters from position 4 give "A value 1".
        for (const std::string& text : services.forwarded) found.push_back(text.substr(4, text.find(" raw") - 4));
        return found;
    }
    std::vector<std::string> info_lines() const {
        std::vector<std::string> found;
        for (const auto& record : log.records())
            if (record.text.find("Wii") != std::string::npos || record.text.find("WII") != std::string::npos)
                found.push_back(record.text);
        return found;
    }

    fake_remote_state state;
    std::vector<int> slept;
    // Declared last and so destroyed first, because the kit and the sleep function refer to the
    // members above.
    std::unique_ptr<kvn_iowii> wii;
};

TEST_F(IoWii, ButtonReportsPostPressesAndTheLastRelease) {
    const struct {
        const char* name;
        std::vector<wii_report> reports;
        // A button report posts a press for each button held, lowest bit first, so B (0x0400)
        // comes before A (0x0800) and a held A is posted again. Letting go of one of two buttons
        // posts no release; only a report with none held does, and just for the button posted
        // last.
        std::vector<std::string> posted;
    } rows[] = {
        {"press A", {{buttons, button_a}}, {"A value 1"}},
        {"A then B as well",
         {{buttons, button_a}, {buttons, button_a | button_b}},
         {"A value 1", "B value 1", "A value 1"}},
        {"release both at once",
         {{buttons, button_a}, {buttons, button_a | button_b}, {buttons, 0}},
         {"A value 1", "B value 1", "A value 1", "A value 0"}},
        {"release B first",
         {{buttons, button_a | button_b}, {buttons, button_a}, {buttons, 0}},
         {"B value 1", "A value 1", "A value 1", "A value 0"}},
        {"Home pressed and released", {{buttons, button_home}, {buttons, 0}}, {"Home value 1", "Home value 0"}},
        {"a release with nothing held posts nothing", {{buttons, 0}}, {}},
        {"bits outside the buttons count for nothing", {{buttons, 0x0060}}, {}},
        {"a report without the button flag", {{ir, button_a}}, {}},
        {"every button in order",
         {{buttons, 0x9f1f}},
         {"Left value 1", "Right value 1", "Down value 1", "Up value 1", "Plus value 1", "Two value 1", "One value 1",
          "B value 1", "A value 1", "Minus value 1", "Home value 1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new receiver with nothing held from the row before. The state is reset
        // between the two calls because the old thread must be gone by then, and because SetUp()
        // afterwards sets the connect attempt that succeeds.
        TearDown();
        state.reset();
        SetUp();
        open();
        ASSERT_TRUE(wii->is_polling());
        EXPECT_EQ(run(row.reports), row.posted);
    }
}

TEST_F(IoWii, VisibleInfraredDotsPostTheirScaledPositions) {
    open();
    wii_report dots{ir, 0};
    // Positions are divided by 1024 across and 768 down: 512 and 384 both give 0.5, and 1023 gives
    // 0.999023. Index 1 is posted as IR2; an invisible dot posts nothing, whatever its
    // coordinates.
    dots.dots[1] = {true, 512, 384};
    dots.dots[3] = {true, 1023, 0};
    dots.dots[0] = {false, 100, 100};
    wii_report hidden{ir, 0};
    EXPECT_EQ(run({dots, hidden}),
              (std::vector<std::string>{"IR2X value 0.5", "IR2Y value 0.5", "IR4X value 0.999023", "IR4Y value 0"}));
    std::lock_guard lock(services.mutex);
    ASSERT_FALSE(services.forwarded.empty());
    // Checked on the full text, since run() cuts off mode and source.
    EXPECT_NE(services.forwarded[0].find("mode 1 source 5"), std::string::npos);
}

TEST_F(IoWii, NamesAndKeysBothWays) {
    // Names and keys must work without a remote, and with no polling thread the simulated event
    // below is the only one forwarded.
    config_store->set_bool("/io/wii", "open_wii", false);
    open();
    const std::vector<std::string> names = wii->event_names();
    // Eleven buttons, then an X and a Y for each of the four dots: 11 + 4 * 2 = 19.
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names.front(), "Left");
    EXPECT_EQ(names[10], "Home");
    EXPECT_EQ(names.back(), "IR4Y");
    // Keys are not list positions: the 19 names end at position 18, yet IR4X has key 20. A key
    // without a name gives "---", and an unknown name gives -33 twice; "minus" fails because case
    // counts.
    EXPECT_EQ(wii->keys_to_text(20, 3), "IR4X");
    EXPECT_EQ(wii->keys_to_text(12, 0), "---");
    EXPECT_EQ(wii->text_to_keys("Minus"), kvn_iobase::key_pair(10, 0));
    EXPECT_EQ(wii->text_to_keys("minus"), kvn_iobase::key_pair(-33, -33));
    EXPECT_EQ(wii->get_name(), "Wii");

    receivers->simulate_event("wii A 1", kvn_simulate_origin::program);
    std::lock_guard lock(services.mutex);
    EXPECT_EQ(services.forwarded, std::vector<std::string>{"wii A value 1 raw 1 mode 1 source 5"});
}

TEST_F(IoWii, OpeningFollowsTheSettingAndTheRemote) {
    config_store->set_bool("/io/wii", "open_wii", false);
    open();
    EXPECT_FALSE(wii->has_kit());
    EXPECT_FALSE(wii->is_polling());
    EXPECT_TRUE(info_lines().empty()) << "nothing logged about the device";
    wii.reset();

    config_store->set_bool("/io/wii", "open_wii", true);
    // Leaves connect_succeeds_on at 0, so no attempt can succeed.
    state.reset();
    open();
    EXPECT_TRUE(wii->has_kit());
    EXPECT_FALSE(wii->is_polling());
    // Six attempts have five pauses between them and none after the last. The kit is kept although
    // it never connected.
    EXPECT_EQ(state.connect_calls, 6);
    EXPECT_EQ(slept, (std::vector<int>{1000, 1000, 1000, 1000, 1000}));
    EXPECT_EQ(info_lines(), (std::vector<std::string>{"Try to open Wii device", "IO010: Could not open Wii device"}));
    EXPECT_TRUE(wii->event_names().size() == 19u) << "its names still list";
    wii.reset();
    EXPECT_TRUE(state.deleted);

    state.reset();
    state.connect_succeeds_on = 3;
    state.extension = true;
    slept.clear();
    open();
    EXPECT_TRUE(wii->is_polling());
    EXPECT_EQ(slept.size(), 2u);
    EXPECT_EQ(state.leds, 0x0f);
    // The report type depends on the extension: 0x37 with one, and 0x33 in the last case, where
    // reset() has cleared it.
    EXPECT_EQ(state.report_type, 0x37);
    wii.reset();

    state.reset();
    state.connect_succeeds_on = 1;
    open();
    EXPECT_EQ(state.report_type, 0x33);
}

}  // namespace
