// Comparing the running configuration with the one packed into a show file.
#include <gtest/gtest.h>

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cstring>

#include "foundation/config/kvn_config.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Writes a zip archive with the given entries (name, bytes).
void write_zip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    wxFFileOutputStream out(file.string());
    wxZipOutputStream zip(out);
    for (const auto& [name, bytes] : entries) {
        zip.PutNextEntry(name);
        zip.Write(bytes.data(), bytes.size());
    }
    zip.Close();
    out.Close();
}

const char* const kShowConfig =
    "<?xml version=\"1.0\" ?><KovantaConfiguration20><Configuration0>"
    "<performance framerate=\"50\" /><render gain=\"0.5\" name=\"show\" />"
    "</Configuration0></KovantaConfiguration20>";

class ShowConfiguration : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    std::filesystem::path show = home.root() / "test show.kvn";
};

TEST_F(ShowConfiguration, ComparesSystemWithShowValues) {
    write_zip(show, {{"keystone.xml", "<x/>"}, {"config.xml", kShowConfig}});
    cfg->set_int("/performance/", "framerate", 30);
    cfg->set_string("/render/", "name", "system");
    ASSERT_TRUE(cfg->load_show_configuration(show));
    EXPECT_TRUE(cfg->has_show_configuration());

    int sys_i = 0, show_i = 0;
    EXPECT_TRUE(cfg->compare_int_with_show("/performance/", "framerate", 25, sys_i, show_i));
    EXPECT_EQ(sys_i, 30);
    EXPECT_EQ(show_i, 50);
    double sys_d = 0, show_d = 0;
    EXPECT_TRUE(cfg->compare_double_with_show("/render/", "gain", 1.0, sys_d, show_d));
    EXPECT_DOUBLE_EQ(sys_d, 1.0);  // missing in the system: its default
    EXPECT_DOUBLE_EQ(show_d, 0.5);
    std::string sys_s, show_s;
    EXPECT_TRUE(cfg->compare_string_with_show("/render/", "name", "", sys_s, show_s));
    EXPECT_EQ(sys_s, "system");
    EXPECT_EQ(show_s, "show");

    // After a comparison the running tree is selected again, and the integer
    // cache does not hand out the show's value.
    EXPECT_EQ(cfg->get_int("/performance/", "framerate", 0), 30);
    cfg->set_int("/afterwards/", "n", 1);
    EXPECT_EQ(cfg->get_section_copy("/afterwards/")->Attribute("n"), std::string("1"));
    // Nothing of the show reached a shared temporary folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "config.xml"));
}

TEST_F(ShowConfiguration, ArchivesWithoutUsableConfiguration) {
    int sys = -1, shown = -1;
    struct archive_case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        bool result;
    };
    const archive_case cases[] = {
        {"no config entry", {{"other.xml", "<x/>"}}, true},
        {"config in a subfolder", {{"sub/config.xml", kShowConfig}}, true},
        {"unparsable config", {{"config.xml", "<KovantaConfiguration20><Configuration0"}}, false},
    };
    for (const auto& c : cases) {
        write_zip(show, c.entries);
        EXPECT_EQ(cfg->load_show_configuration(show), c.result) << c.what;
        EXPECT_FALSE(cfg->has_show_configuration()) << c.what;
        EXPECT_FALSE(cfg->compare_int_with_show("/performance/", "framerate", 30, sys, shown)) << c.what;
        EXPECT_EQ(sys, -1);
        EXPECT_EQ(shown, -1);
    }
    kvn_test::write_file(show, "this is no zip archive");
    EXPECT_TRUE(cfg->load_show_configuration(show));
    EXPECT_FALSE(cfg->has_show_configuration());
    EXPECT_TRUE(cfg->load_show_configuration(home.root() / "missing.kvn"));
}

// Sets the uncompressed size that the entries of a zip archive declare, in
// their local and central headers, to `size`.
void declare_entry_size(const std::filesystem::path& file, std::uint32_t size) {
    std::string bytes = kvn_test::read_file(file);
    const std::pair<std::string_view, std::size_t> headers[] = {{"PK\x03\x04", 22}, {"PK\x01\x02", 24}};
    for (const auto& [signature, offset] : headers)
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
            std::memcpy(bytes.data() + at + offset, &size, sizeof size);
    kvn_test::write_file(file, bytes);
}

// A config.xml beyond the cap is refused before it fills memory, also when
// its headers hide its size, with a coded error that names the show.
TEST_F(ShowConfiguration, OversizedConfigIsRefusedWithACodedError) {
    std::string oversized = kShowConfig;
    oversized.resize(kvn_config::max_show_configuration_bytes + 1, ' ');
    for (const bool size_hidden : {false, true}) {
        write_zip(show, {{"config.xml", kShowConfig}});
        ASSERT_TRUE(cfg->load_show_configuration(show));
        write_zip(show, {{"config.xml", oversized}});
        if (size_hidden) declare_entry_size(show, 100);
        kvn_test::log_recorder log;
        EXPECT_FALSE(cfg->load_show_configuration(show)) << size_hidden;
        EXPECT_FALSE(cfg->has_show_configuration()) << size_hidden;
        const auto errors = log.texts(wxLOG_Error);
        ASSERT_EQ(errors.size(), 1u) << size_hidden;
        EXPECT_NE(errors[0].find("C005: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(show.string()), std::string::npos) << errors[0];
    }
    // Just at the cap is read.
    std::string at_cap = kShowConfig;
    at_cap.resize(kvn_config::max_show_configuration_bytes, ' ');
    write_zip(show, {{"config.xml", at_cap}});
    EXPECT_TRUE(cfg->load_show_configuration(show));
    EXPECT_TRUE(cfg->has_show_configuration());
}

// A config.xml nested beyond the cap never reaches the parser, whose stack
// it would exhaust: refused with a coded error, no configuration kept.
TEST_F(ShowConfiguration, DeeplyNestedConfigIsRefusedWithACodedError) {
    const auto config_nesting = [](std::size_t depth) {
        return "<KovantaConfiguration20><Configuration0>" + kvn_test::nested_xml(depth) +
               "</Configuration0></KovantaConfiguration20>";
    };
    const struct {
        std::size_t depth;  // below Configuration0
        bool accepted;
    } rows[] = {{254, true}, {255, false}, {50000, false}};
    for (const auto& row : rows) {
        write_zip(show, {{"config.xml", kShowConfig}});
        ASSERT_TRUE(cfg->load_show_configuration(show));
        write_zip(show, {{"config.xml", config_nesting(row.depth)}});
        kvn_test::log_recorder log;
        EXPECT_EQ(cfg->load_show_configuration(show), row.accepted) << row.depth;
        EXPECT_EQ(cfg->has_show_configuration(), row.accepted) << row.depth;
        const auto errors = log.texts(wxLOG_Error);
        if (row.accepted) {
            EXPECT_TRUE(errors.empty()) << row.depth;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << row.depth;
        EXPECT_NE(errors[0].find("C005: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("nest deeper than 256 levels"), std::string::npos) << errors[0];
    }
}

TEST_F(ShowConfiguration, NextLoadForgetsThePreviousShow) {
    write_zip(show, {{"config.xml", kShowConfig}});
    ASSERT_TRUE(cfg->load_show_configuration(show));
    write_zip(show, {{"readme.txt", "no settings"}});
    ASSERT_TRUE(cfg->load_show_configuration(show));
    EXPECT_FALSE(cfg->has_show_configuration());
}

}  // namespace
