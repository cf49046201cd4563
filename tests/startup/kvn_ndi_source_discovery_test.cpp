/*
 * Runs the NDI source discovery thread against a fake runtime and checks the list it publishes,
 * along with the start-up flag. The test thread sets senders and settings, the discovery thread
 * polls them through a finder, and the list comes back through get_sources(). Both threads touch
 * the fake, so its records sit behind a mutex or in atomics. Since the results arrive on another
 * thread, the tests wait with eventually() for something to happen and sleep a fixed time to show
 * that nothing does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "platform/kvn_ndi_null_runtime.h"
#include "platform/kvn_platform_unavailable.h"
#include "startup/kvn_ndi_source_discovery_thread_t.h"
#include "startup/kvn_startup_flag.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

using namespace std::chrono_literals;

namespace {

// An NDI runtime whose senders the test sets; it records what discovery
// asked of it.
class fake_ndi_runtime : public kvn_ndi_runtime {
public:
    class finder : public kvn_ndi_finder {
    public:
        // Keeps a reference to the runtime, so the runtime must outlive each finder it hands out.
        explicit finder(fake_ndi_runtime& runtime) : runtime_(runtime) {}
        std::vector<std::string> current_sources() override {
            // One lock covers both the count and the copy, so a poll counted after set_senders()
            // has returned is sure to have seen the new senders.
            std::lock_guard guard(runtime_.lock_);
            ++runtime_.polls_;
            return runtime_.senders_;
        }

    private:
        fake_ndi_runtime& runtime_;
    };

    void initialize() override { ++initialized_; }
    std::unique_ptr<kvn_ndi_finder> create_finder(const kvn_ndi_finder_settings& settings) override {
        // std::mutex is not recursive: the finder constructor called below must not take lock_
        // itself.
        std::lock_guard guard(lock_);
        settings_ = settings;
        ++finders_;
        return std::make_unique<finder>(*this);
    }
    std::unique_ptr<kvn_ndi_sender> create_sender(const kvn_ndi_sender_settings&) override {
        throw std::runtime_error("no senders in this test");
    }
    void shutdown() noexcept override { ++shutdowns_; }

    void set_senders(std::vector<std::string> senders) {
        std::lock_guard guard(lock_);
        senders_ = std::move(senders);
    }
    int polls() {
        std::lock_guard guard(lock_);
        return polls_;
    }
    int finders() {
        std::lock_guard guard(lock_);
        return finders_;
    }
    kvn_ndi_finder_settings settings() {
        std::lock_guard guard(lock_);
        return settings_;
    }

    // Atomic because the tests read these two counters directly, without taking lock_.
    std::atomic<int> initialized_{0};
    std::atomic<int> shutdowns_{0};

private:
    // Guards the four members below, which the discovery thread and the test thread both use.
    std::mutex lock_;
    std::vector<std::string> senders_;
    kvn_ndi_finder_settings settings_;
    int polls_ = 0;
    int finders_ = 0;
};

// The first value is the wait between cycles and between start-up checks, the second the pause
// stop() makes at its end. With no pause, the tests that don't measure it finish quickly.
constexpr kvn_ndi_source_discovery_thread_t::timing fast{10ms, 0ms};

template <class Condition>
bool eventually(Condition condition) {
    // 500 tries 5 ms apart allow at least 2.5 s before giving up; a condition that holds early
    // returns at once. The check after the loop covers the last sleep.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// The settings store for discovery, kept for the test's life: the discovery
// thread reads it.
struct NdiDiscovery : ::testing::Test {
    kvn_test::scratch_config cfg;
    // A discovery object is a local of the test body, so it is destroyed, and its thread stopped,
    // before these fixture members go.
    fake_ndi_runtime runtime;
    std::atomic<bool> starting_up{false};
};

// The flag as when the program image is loaded, before and after each test.
struct StartupFlag : ::testing::Test {
    void SetUp() override { restart_startup(); }
    void TearDown() override { restart_startup(); }
};

}  // namespace

TEST_F(StartupFlag, SetUntilStartupEnds) {
    EXPECT_TRUE(is_starting_up());
    end_startup();
    EXPECT_FALSE(is_starting_up());
}

TEST_F(NdiDiscovery, WaitsForTheEndOfStartupBeforeTouchingAnything) {
    // Receiving is switched on and a sender is present from the start, so only the start-up flag
    // can keep the list empty.
    cfg->set(kvn_settings::media_live_ndi_try_receive, true);
    cfg->set(kvn_settings::media_live_ndi_discovery_extra_ips, "127.0.0.2,127.0.0.3");
    runtime.set_senders({"HOST (cam 1)"});
    starting_up = true;
    kvn_ndi_source_discovery_thread_t discovery(
        runtime, *cfg, [this] { return starting_up.load(); }, fast);
    // About ten start-up checks at 10 ms each, time enough for a thread that ignored the flag to
    // show itself.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(runtime.initialized_, 0);
    EXPECT_EQ(runtime.finders(), 0);
    EXPECT_TRUE(discovery.get_sources().empty());

    starting_up = false;
    ASSERT_TRUE(eventually([&] { return !discovery.get_sources().empty(); }));
    // Each sender name is listed with the prefix "NDI:" in front.
    EXPECT_EQ(discovery.get_sources(), std::vector<std::string>{"NDI:HOST (cam 1)"});
    EXPECT_EQ(runtime.initialized_, 1);
    EXPECT_TRUE(runtime.settings().show_local_sources);
    EXPECT_EQ(runtime.settings().groups, "");
    EXPECT_EQ(runtime.settings().extra_ips, "127.0.0.2,127.0.0.3");
}

TEST_F(NdiDiscovery, ListFollowsTheSendersNames) {
    cfg->set(kvn_settings::media_live_ndi_try_receive, true);
    kvn_ndi_source_discovery_thread_t discovery(
        runtime, *cfg, [] { return false; }, fast);
    struct step {
        const char* what;
        std::vector<std::string> senders;
        std::vector<std::string> listed;
    };
    const step steps[] = {
        {"first senders", {"A (1)", "B (2)"}, {"NDI:A (1)", "NDI:B (2)"}},
        {"one replaced within a cycle", {"A (1)", "C (3)"}, {"NDI:A (1)", "NDI:C (3)"}},
        {"same names in another order", {"C (3)", "A (1)"}, {"NDI:C (3)", "NDI:A (1)"}},
        {"one gone", {"C (3)"}, {"NDI:C (3)"}},
        {"renamed", {"C (4)"}, {"NDI:C (4)"}},
        {"none left", {}, {}},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        runtime.set_senders(s.senders);
        // Read after the change, so each later poll returns the new senders. If the count is 7
        // here, the wait ends at 9: poll 8 fetched the new names, and poll 9 shows that the cycle
        // of poll 8 is over.
        const int polls = runtime.polls();
        // Polled at least twice after the change: the list is settled.
        ASSERT_TRUE(eventually([&] { return runtime.polls() > polls + 1; }));
        EXPECT_EQ(discovery.get_sources(), s.listed);
    }
}

TEST_F(NdiDiscovery, WithoutTryReceiveTheListStaysEmpty) {
    runtime.set_senders({"A (1)", "B (2)"});
    kvn_ndi_source_discovery_thread_t discovery(
        runtime, *cfg, [] { return false; }, fast);
    // The finder is created even with the setting off; only the polling depends on it. Waiting for
    // it proves that the thread has passed start-up before the polls are counted.
    ASSERT_TRUE(eventually([&] { return runtime.finders() == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(runtime.polls(), 0);
    EXPECT_TRUE(discovery.get_sources().empty());
    // The setting is read in every cycle.
    cfg->set(kvn_settings::media_live_ndi_try_receive, true);
    EXPECT_TRUE(eventually([&] { return discovery.get_sources().size() == 2; }));
}

TEST_F(NdiDiscovery, StopJoinsShutsDownAndPauses) {
    kvn_ndi_source_discovery_thread_t discovery(runtime, *cfg, [] { return false; },
                                                {10ms, std::chrono::milliseconds(300)});
    // Stops a thread that is already at work, not one still getting started.
    ASSERT_TRUE(eventually([&] { return runtime.finders() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    discovery.stop();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(runtime.shutdowns_, 1);
}

TEST_F(NdiDiscovery, SecondStopDoesNothing) {
    kvn_ndi_source_discovery_thread_t discovery(runtime, *cfg, [] { return false; },
                                                {10ms, std::chrono::milliseconds(300)});
    discovery.stop();
    // The clock starts after the first stop(), whose own 300 ms pause must not count.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(discovery.stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);  // no second pause
    EXPECT_EQ(runtime.shutdowns_, 1);
}

TEST_F(NdiDiscovery, DestructionDuringStartupStopsTheWaitingThread) {
    const auto start = std::chrono::steady_clock::now();
    {
        // Start-up never ends here, so the thread stays in its 500 ms wait between checks. The
        // limit of 400 ms below is shorter than one such wait, so it holds only if destruction
        // interrupts the wait.
        kvn_ndi_source_discovery_thread_t discovery(runtime, *cfg, [] { return true; },
                                                    {std::chrono::milliseconds(500), 0ms});
        std::this_thread::sleep_for(20ms);
    }
    // Woken at once, not after the next start-up check.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);
    EXPECT_EQ(runtime.initialized_, 0);
    // The runtime is shut down even though it was never initialized, so shutdown() must cope with
    // that.
    EXPECT_EQ(runtime.shutdowns_, 1);
}

TEST_F(NdiDiscovery, NullRuntimeSaysWhyAndDiscoveryCarriesOnEmpty) {
    kvn_ndi_null_runtime null_runtime;
    // Written as try and catch because the message text is compared too; the ADD_FAILURE line is
    // reached only if nothing is thrown.
    try {
        null_runtime.initialize();
        ADD_FAILURE() << "the null runtime started";
    } catch (const kvn_platform_unavailable& error) {
        EXPECT_STREQ(error.what(), "NDI: not available on this system");
    }
    EXPECT_THROW(null_runtime.create_finder({}), kvn_platform_unavailable);

    cfg->set(kvn_settings::media_live_ndi_try_receive, true);
    kvn_ndi_source_discovery_thread_t discovery(
        null_runtime, *cfg, [] { return false; }, fast);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(discovery.get_sources().empty());
    discovery.stop();  // the thread is still running after the failures
}
