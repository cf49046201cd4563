// Mapping lines in the configuration store, mapping files and the packed
// scripts of the lines.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <lzf.h>
#include <wx/base64.h>

#include "foundation/report/kvn_report.h"
#include "io/kvn_io_script_packing.h"
#include "kvn_io_test_fixture.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"
#include "support/kvn_xml_mutations.h"

#include <unistd.h>

#include <algorithm>

namespace {

using namespace kvn_io_test;
namespace fs = std::filesystem;

class IoLines : public io_test {};

// The file is read as binary so that comparisons hold byte for byte. A file that cannot be opened
// gives an empty string and no error.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(IoLines, LinesLoadWithTheirDefaults) {
    // A line without a single attribute still loads: both keys become -33, the type 1 and the
    // address empty.
    TiXmlElement bare("iomapline");
    TiXmlElement opposite = mapline(1, 1, "/kvn/a", 2, 0.5, 1000);
    TiXmlElement go_to = mapline(1, 2, "/kvn/b", 3, 0.5, 1000);
    TiXmlElement pass = mapline(1, 3, "/kvn/c", 11, 0.5, 1000);
    TiXmlElement words("iomapline");
    // Text that does not begin with a number falls back to the default, so "x1" gives keyA -33.
    // Text that begins with one is read as far as the digits go, so "7abc" gives type 7.
    words.SetAttribute("keyA", "x1");
    words.SetAttribute("keyB", 8);
    words.SetAttribute("type", "7abc");
    load_lines({bare, opposite, go_to, pass, words});
    const kvn_iokeyentry* none = receiver->key_entry(-33, -33);
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->lines.size(), 1u);
    EXPECT_EQ(none->lines[0].type, 1);
    EXPECT_EQ(none->lines[0].address, "");
    ASSERT_NE(receiver->key_entry(-33, 8), nullptr);
    EXPECT_EQ(receiver->key_entry(-33, 8)->lines[0].type, 7);
    // The type decides which numbers survive loading, though the three lines were written with the
    // same 0.5 and 1000. Type 2 loses both delta and time, type 3 keeps both, and type 11 loses
    // the time.
    EXPECT_EQ(receiver->key_entry(1, 1)->lines[0].delta, 0.0);
    EXPECT_EQ(receiver->key_entry(1, 1)->lines[0].time, 0.0);
    EXPECT_EQ(receiver->key_entry(1, 2)->lines[0].delta, 0.5);
    EXPECT_EQ(receiver->key_entry(1, 2)->lines[0].time, 1000.0);
    EXPECT_EQ(receiver->key_entry(1, 3)->lines[0].time, 0.0);
    EXPECT_FLOAT_EQ(receiver->get_last_value(1, 2), 0.0f);  // lines, no event yet
    // A pair without an entry answers -33 instead of 0, so a caller can tell an unknown key from a
    // mapped one that has had no event yet.
    EXPECT_FLOAT_EQ(receiver->get_last_value(9, 9), -33.0f);
}

TEST_F(IoLines, OfLinesWithEqualKeysAndTargetOnlyTheLastStays) {
    // The third line has the same keys and target as the first. The first is removed and the new
    // one goes to the end, not into the old place, so the order becomes b, then a with type 7.
    load_lines({mapline(1, 1, "/kvn/a", 3), mapline(1, 1, "/kvn/b", 6), mapline(1, 1, "/kvn/a", 7)});
    const kvn_iokeyentry* key = receiver->key_entry(1, 1);
    ASSERT_EQ(key->lines.size(), 2u);
    EXPECT_EQ(key->lines[0].address, "/kvn/b");
    EXPECT_EQ(key->lines[1].type, 7);
    // The section holds the same two lines.
    const auto section = receiver->export_config_section();
    int count = 0;
    for (auto* line = section->FirstChildElement("iomapline"); line; line = line->NextSiblingElement()) ++count;
    EXPECT_EQ(count, 2);
}

TEST_F(IoLines, RemovingAKeyPairsLinesAndResendingLastValues) {
    // The three pairs differ in type, which is what resending goes by: lines of types 1 and 11
    // send their last value again, the type 3 line at 2/2 does not.
    load_lines({mapline(1, 1, "/kvn/a", 1), mapline(1, 1, "/kvn/b", 1), mapline(2, 2, "/kvn/c", 3, 0.5, 10),
                mapline(3, 3, "/kvn/d", 11)});
    receiver->post_event(1, 1, event(0.25f));
    receiver->post_event(2, 2, event(0.5f));
    receiver->post_event(3, 3, event(0.75f));
    frame(0);
    // The frame has already forwarded the events once. Without clearing, those texts would mix
    // with the ones that resending makes.
    services.forwarded.clear();
    receiver->resend_last_values();
    // The value goes out once per line, not once per key, so 1/1 with its two lines appears twice.
    EXPECT_EQ(services.forwarded, (std::vector<std::string>{"test 1/1 value 0.25 raw 0.25 mode 1 source 5",
                                                            "test 1/1 value 0.25 raw 0.25 mode 1 source 5",
                                                            "test 3/3 value 0.75 raw 0.75 mode 1 source 5"}));
    receiver->remove_key_lines(1, 1);
    EXPECT_TRUE(receiver->key_entry(1, 1)->lines.empty());
    EXPECT_FLOAT_EQ(receiver->get_last_value(1, 1), 0.25f);  // the entry and its value stay
    // The lines must leave the stored section as well as the live entry, or they would be back
    // when the section is next loaded.
    const auto section = receiver->export_config_section();
    for (auto* line = section->FirstChildElement("iomapline"); line; line = line->NextSiblingElement())
        EXPECT_STRNE(line->Attribute("keyA"), "1");
    EXPECT_EQ(receiver->key_entry(2, 2)->lines.size(), 1u);
}

// A fresh folder for the test's files, removed afterwards.
struct scratch_folder {
    // The process id keeps test programs running side by side apart, and the counter does so for
    // several folders within one process. The counter is raised before use, so the first folder
    // ends in _1.
    scratch_folder() {
        root = fs::temp_directory_path() / ("kvn_io_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::create_directories(root);
    }
    ~scratch_folder() { fs::remove_all(root); }
    const fs::path& path() const { return root; }
    fs::path root;
    static inline int made = 0;
};

class IoMappingFile : public io_test {
protected:
    // As a member it is made anew for each test and removed, with its files, when the fixture is
    // destroyed.
    scratch_folder folder;
};

TEST_F(IoMappingFile, RoundTripKeepsAttributeOrderAndIsWellFormed) {
    TiXmlElement scripted = mapline(1, 2, "/kvn/test/größe", 3, 0.5, 100);
    scripted.SetAttribute("script", pack_io_script("function on_trigger(v) { return 'ü'; }"));
    // The editors write "script" after "receiver".
    TiXmlElement ordered("iomapline");
    // The calls are made in the order in which the saved text must show the attributes. Saving has
    // to keep that order rather than sort the names or use one of its own.
    ordered.SetAttribute("keyA", 1);
    ordered.SetAttribute("keyB", 2);
    ordered.SetAttribute("receiver", "/kvn/test/größe");
    ordered.SetAttribute("script", pack_io_script("function on_trigger(v) { return 'ü'; }"));
    ordered.SetAttribute("delta", "0.5");
    ordered.SetAttribute("time", "100");
    ordered.SetAttribute("type", 3);
    load_lines({ordered, mapline(-33, -33, "[no receiver]", 1)});
    const fs::path file = folder.path() / "rig.xml";
    ASSERT_TRUE(receiver->save_file(wxFileName(file.string())));
    const std::string text = read_all(file);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>", 0), 0u) << text;
    EXPECT_NE(text.find("<config0>"), std::string::npos);
    // The packed script is left out of the comparison: one search ends at its opening quote, the
    // next starts at its closing quote. Its content is checked after loading.
    EXPECT_NE(text.find("<iomapline keyA=\"1\" keyB=\"2\" receiver=\"/kvn/test/größe\" script=\""), std::string::npos);
    EXPECT_NE(text.find("\" delta=\"0.5\" time=\"100\" type=\"3\" />"), std::string::npos);
    // A separate program judges the file here, so a mistake shared by this program's writer and
    // reader would still show. The command must be found by the shell, since a missing one also
    // gives a result other than 0.
    EXPECT_EQ(std::system(("xmllint --noout " + file.string() + " 2>/dev/null").c_str()), 0);

    // The reading receiver has another name than the writing one, so a mapping file is not tied to
    // the receiver that saved it. The script comes back unpacked, and has_on_trigger is set from
    // it.
    test_receiver second(*receivers, "other");
    ASSERT_TRUE(second.load_file(wxFileName(file.string())));
    const kvn_iokeyentry* key = second.key_entry(1, 2);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->lines[0].address, "/kvn/test/größe");
    EXPECT_EQ(key->lines[0].script, "function on_trigger(v) { return 'ü'; }");
    EXPECT_TRUE(key->lines[0].has_on_trigger);
    EXPECT_EQ(second.key_entry(-33, -33)->lines[0].address, "[no receiver]");
}

TEST_F(IoMappingFile, OlderFilesInWindows1252AreConverted) {
    const fs::path file = folder.path() / "old.xml";
    // The literal is split after \xdf because a hex escape takes in all hex digits that follow,
    // and the "e" would become part of it. The byte is "ß" in Windows-1252. The stream is a
    // temporary that closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"no\" ?>\n"
                                             "<config3><iomapline keyA=\"0\" keyB=\"5\" receiver=\"/kvn/stra\xdf"
                                             "e\" type=\"1\" /></config3>\n";
    ASSERT_TRUE(receiver->load_file(wxFileName(file.string())));
    EXPECT_EQ(receiver->key_entry(0, 5)->lines[0].address, "/kvn/straße");
}

TEST_F(IoMappingFile, AMalformedFileChangesNothing) {
    load_lines({mapline(1, 1, "/kvn/a", 1)});
    const fs::path file = folder.path() / "bad.xml";
    std::ofstream(file) << "<config0><iomapline keyA=\"2\" ";
    EXPECT_FALSE(receiver->load_file(wxFileName(file.string())));
    EXPECT_FALSE(receiver->load_file(wxFileName((folder.path() / "missing.xml").string())));
    // Nesting deep enough to exhaust the parser's stack is refused unread.
    const fs::path deep = folder.path() / "deep.xml";
    std::ofstream(deep) << "<config0>" << kvn_test::nested_xml(100000) << "</config0>";
    EXPECT_FALSE(receiver->load_file(wxFileName(deep.string())));
    // A show's load asks first: the same files fail the check.
    for (const fs::path& refused : {file, deep, folder.path() / "missing.xml"})
        EXPECT_FALSE(receiver->check_file(wxFileName(refused.string()))) << refused;
    ASSERT_NE(receiver->key_entry(1, 1), nullptr);
    EXPECT_EQ(receiver->key_entry(1, 1)->lines.size(), 1u);
    EXPECT_EQ(receiver->key_entry(2, 2), nullptr);
    // Six errors are expected because each of the three files is refused twice, once by load_file
    // and once by check_file. Each comparison adds 0 or 1 to the count.
    int io011 = 0;
    for (const std::string& text : log.texts(wxLOG_Error))
        io011 += text.find("IO011: Could not open mappings - file, possibly malformed xml") != std::string::npos;
    EXPECT_EQ(io011, 6);
}

TEST_F(IoMappingFile, MutatedFilesAreReadOrRefusedWithTheirCodeAndChangeNothing) {
    TiXmlElement scripted = mapline(1, 2, "/kvn/a", 3, 0.5, 100);
    scripted.SetAttribute("script", pack_io_script("function on_trigger(v) { return v; }"));
    load_lines({scripted, mapline(-33, -33, "[no receiver]", 1), mapline(4, 7, "/kvn/b/c", 1)});
    const fs::path valid = folder.path() / "valid.xml";
    ASSERT_TRUE(receiver->save_file(wxFileName(valid.string())));
    // The mutations are made from the bytes of a real saved file, so they start from what the
    // reader accepts. The case number in the messages and file names tells which mutation failed.
    const kvn_test::kvn_xml_mutations mutations(4, read_all(valid));
    const fs::path saved = folder.path() / "saved.xml";
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        // A new error session, with no last error to count repeats of.
        reset_error_session();
        log.clear();
        ASSERT_TRUE(receiver->save_file(wxFileName(saved.string())));
        // The state is taken as saved text just before the case. After a refusal it is saved again
        // and must match byte for byte, which covers the order of lines and attributes too.
        const std::string before = read_all(saved);
        const fs::path mutated = folder.path() / ("case_" + std::to_string(n) + ".xml");
        kvn_test::write_file(mutated, mutations.text(n));
        const bool checked = receiver->check_file(wxFileName(mutated.string()));
        const bool read = receiver->load_file(wxFileName(mutated.string()));
        fs::remove(mutated);
        // Some mutations still load and may have changed the mapping. Loading the valid file again
        // gives the next case the same starting point, and there is no refusal to examine.
        if (read) {
            ASSERT_TRUE(receiver->load_file(wxFileName(valid.string())));
            continue;
        }
        // What load_file refuses, check_file must have refused before. Otherwise a caller that
        // asks first would go ahead with a file that then fails to load.
        ASSERT_FALSE(checked) << "case " << n << ": the check let through a file that does not load";
        int io011 = 0;
        for (const std::string& text : log.texts(wxLOG_Error)) io011 += text.find("IO011: ") != std::string::npos;
        // One error comes from the check and one from the load. The log was cleared at the start
        // of this case, so earlier cases do not count.
        ASSERT_EQ(io011, 2) << "case " << n << ": " << ::testing::PrintToString(log.texts(wxLOG_Error));
        ASSERT_TRUE(receiver->save_file(wxFileName(saved.string())));
        ASSERT_EQ(read_all(saved), before) << "case " << n << ": refused, yet changed";
    }
}

TEST(IoScriptPacking, ScriptsRoundTripAndUnreadableOnesGiveNone) {
    for (const std::string& script : std::vector<std::string>{"x", "function on_trigger(v) { print(v); }",
                                                              "Grüße, 東京 ✓", std::string(5000, 'a')}) {
        const std::string packed = pack_io_script(script);
        // Packed text may hold Base64 characters only, without line breaks, so it can stand in an
        // XML attribute without escaping.
        EXPECT_EQ(packed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(unpack_io_script(packed), script);
    }
    EXPECT_EQ(pack_io_script(""), "");
    // An empty text is a readable script of no length and gives an empty string. That differs from
    // nullopt, which means the text could not be unpacked.
    EXPECT_EQ(unpack_io_script(""), std::string());
    // One literal run of LZF: a control byte below 32, then the bytes.
    const char literal[] = {3, 'a', 'b', 'c', '\0'};
    // In LZF such a control byte stands for one more byte than its value, so 3 covers four: a, b,
    // c and the closing zero. The zero ends the script and is not part of the result.
    EXPECT_EQ(unpack_io_script(std::string(wxBase64Encode(literal, sizeof literal).utf8_str())), "abc");
    // Windows-1252 bytes of older files.
    const char legacy[] = {2, '\xe4', 'x', '\0'};
    // Here 2 covers three bytes. The byte \xe4 followed by "x" is not valid UTF-8, so the text is
    // taken as Windows-1252, where \xe4 is "ä".
    EXPECT_EQ(unpack_io_script(std::string(wxBase64Encode(legacy, sizeof legacy).utf8_str())), "äx");
    EXPECT_EQ(unpack_io_script("not base64!"), std::nullopt);
    // This is valid Base64, but its first byte opens an LZF back reference. Nothing has been
    // unpacked yet that it could point to, so the data is refused.
    EXPECT_EQ(unpack_io_script(std::string(wxBase64Encode("\xff\xff\xff\xff", 4).utf8_str())), std::nullopt);
    // A script that unpacks past the limit is refused.
    EXPECT_EQ(unpack_io_script(pack_io_script(std::string(kvn_io_script_limit + 10, 'a'))), std::nullopt);
}

TEST_F(IoLines, ALineWithAnUnreadableScriptLoadsWithoutIt) {
    TiXmlElement broken = mapline(1, 1, "/kvn/a", 1);
    broken.SetAttribute("script", "@@@@");
    TiXmlElement empty = mapline(1, 2, "/kvn/a", 1);
    empty.SetAttribute("script", "");
    load_lines({broken, empty});
    EXPECT_EQ(receiver->key_entry(1, 1)->lines.size(), 1u);
    EXPECT_EQ(receiver->key_entry(1, 1)->lines[0].script, "");
    // The line keeps its keys and target; only the script is dropped. It ends up with context 0,
    // just like the line whose script attribute is empty.
    EXPECT_EQ(receiver->key_entry(1, 1)->lines[0].context, 0);
    EXPECT_EQ(receiver->key_entry(1, 2)->lines[0].context, 0);
    // A receiver made on that section (the program's start) loads it alike.
    test_receiver again(*receivers);
    EXPECT_EQ(again.key_entry(1, 1)->lines.size(), 1u);
    // Two messages are expected: one from load_lines and one from the second receiver, both for
    // the "@@@@" line. An empty script is no error and adds none.
    int io028 = 0;
    for (const std::string& text : log.texts(wxLOG_Message)) io028 += text.rfind("IO028:", 0) == 0;
    EXPECT_EQ(io028, 2);
}

TEST_F(IoMappingFile, FilesToChooseFromAreTheXmlFilesOfTheReceiversSkinFolder) {
    // The skin folder is looked up relative to the working folder, so the test has to move there.
    // The local object is destroyed before the fixture's folder is, so the working folder is left
    // before it is deleted.
    const kvn_test::scoped_cwd here(folder.path());
    EXPECT_TRUE(receiver->choose_mapping_file().empty());  // no folder
    fs::create_directories(folder.path() / "skin/io/test/sub");
    // Only the two .xml files directly in the folder count. The .txt file and the one in the
    // subfolder are passed over, and the names come back without their extension.
    for (const char* name : {"desk.xml", "wing.xml", "notes.txt", "sub/inner.xml"})
        std::ofstream(folder.path() / "skin/io/test" / name) << "<config0/>";
    std::vector<std::string> names = receiver->choose_mapping_file();
    // The order in which a folder lists its files is not fixed, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"desk", "wing"}));
}

}  // namespace
