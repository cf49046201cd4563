// The one entry that loads a show by name: a set file empties the set and
// loads it, naming nothing when it fails; an empty name stands for the
// configured default show; names of other kinds load nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/kvn_shell_hooks.h"
#include "app/kvn_show_loading.h"
#include "app/kvn_show_parts.h"
#include "kvn_showfile_fixture.h"

namespace {

using kvn_showfile_test::fake_part;
using kvn_showfile_test::to_wx;

class ShowLoading : public kvn_showfile_test::ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        set_part = parts.front().get();  // "*.kvs"
        kvn_show_parts::instance().install(kvn_show_part::set, set_part);
        shell_hooks().clear_set = [this] { events.push_back("clear"); };
    }
    void TearDown() override {
        shell_hooks().clear_set = nullptr;
        kvn_show_parts::instance().remove(kvn_show_part::set, set_part);
        config->set_string("/windows/misc/", "defaultshowfile", "");
        ShowFixture::TearDown();
    }
    std::string write_set(const std::string& name) {
        const auto path = shows / name;
        std::ofstream(path) << "set bytes of " << name;
        return path.string();
    }

    fake_part* set_part = nullptr;
    std::vector<std::string> events;
};

TEST_F(ShowLoading, SetFilesLoadIntoTheEmptiedSetAndOtherNamesLoadNothing) {
    const std::string set = write_set("running.kvs");
    kvn_load_showfile(to_wx(set));
    EXPECT_EQ(events, std::vector<std::string>{"clear"});
    ASSERT_EQ(set_part->loaded.size(), 1u);
    EXPECT_EQ(set_part->loaded[0], "set bytes of running.kvs");

    kvn_load_showfile(to_wx(write_set("notes.txt")));
    kvn_load_showfile("");
    EXPECT_EQ(set_part->loaded.size(), 1u) << "neither another kind nor an empty default loads";

    config->set_string("/windows/misc/", "defaultshowfile", write_set("default.kvs"));
    kvn_load_showfile("");
    ASSERT_EQ(set_part->loaded.size(), 2u);
    EXPECT_EQ(set_part->loaded[1], "set bytes of default.kvs");
}

TEST_F(ShowLoading, TheInstalledHooksReachTheSameEntry) {
    kvn_install_show_loading();
    call_hook(shell_hooks().load_show_file, to_wx(write_set("dropped.kvs")));
    EXPECT_EQ(set_part->loaded.size(), 1u);
    shell_hooks().load_showfile = nullptr;
    shell_hooks().load_show_file = nullptr;
}

}  // namespace
