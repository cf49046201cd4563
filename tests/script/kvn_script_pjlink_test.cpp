// kvn.pjlink against the projector emulator's server on the projector port
// of 127.0.0.1: the command words without regard to case switch the
// projector, and the password is never logged.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "projector.h"
#include "script/kvn_script_test_fixture.h"
#include "virtual_host_actions.h"

namespace {

using kvn_script_test::script_test;

// Keeps each logged line in order. The mutex guards lines while print_log appends, so the
// projector and the host may log from different threads.
struct recording_console : lampcheck::projector_console {
    void print_log(const std::string& line) override {
        std::lock_guard guard(lock);
        lines.push_back(line);
    }
    void draw() override {}
    std::mutex lock;
    std::vector<std::string> lines;
};

class ScriptPjlink : public script_test {
protected:
    void SetUp() override {
        script_test::SetUp();
        projector.open_server(lampcheck::Projector::default_port);
        // A fatal failure here skips the test body but not TearDown, so close_server also runs
        // when the server did not start.
        ASSERT_TRUE(projector.running.load());
    }
    void TearDown() override {
        projector.close_server();
        script_test::TearDown();
    }

    // console comes first because the lambda in host and the projector both use it; members are
    // destroyed in reverse order, so it outlives them.
    recording_console console;
    lampcheck::virtual_host_actions host{[this](const std::string& line) { console.print_log(line); }};
    lampcheck::Projector projector{console, host};
};

TEST_F(ScriptPjlink, SwitchesTheProjectorWhateverTheCaseOfTheWord) {
    // Off goes before ON so that, whatever power the emulator starts with, the second command has
    // to change it from 0 to 1.
    EXPECT_EQ(run("kvn.pjlink('Off', '127.0.0.1', 'secret')"), "[true]");
    EXPECT_EQ(projector.state.power.load(), 0);
    EXPECT_EQ(run("kvn.pjlink('ON', '127.0.0.1', 'secret')"), "[true]");
    EXPECT_EQ(projector.state.power.load(), 1);
    EXPECT_EQ(run("kvn.pjlink('avmute_ON', '127.0.0.1', '')"), "[true]");
    for (const std::string& text : log.texts(wxLOG_Message)) EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

}  // namespace
