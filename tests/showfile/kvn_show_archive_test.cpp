// The show file: what a saved show holds (checked with Info-ZIP's tools),
// loading it back, shows that lack entries, broken shows that must change
// nothing, oversized shows refused before they are unpacked, the '#'
// refusal, saves whose part fails, and the private temporary folders that
// part files pass through.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_showfile_fixture.h"
#include "showfile/kvn_show_archive.h"
#include "showfile/kvn_show_model.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

using namespace kvn_showfile_test;

// Saves and loads real archives over the fixture's fake parts and judges the outcome by what is
// left: archive entries, bytes each part received, log lines, undo history, model steps and the
// temporary folder. A save lets each part write into a private folder and packs the files with
// config.xml last; a load unpacks into such a folder, then hands each part its file. Most refusal
// tests first make a good show, damage it or its surroundings, and then check that none of this
// state moved. External zip tools build and read archives, so the code is not checked against
// itself.
bool has_text(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Records what a load prepares of the show model.
class recording_show_model : public kvn_show_model {
public:
    // Keeps a reference, so the vector must outlive the model; the fixture declares model_steps
    // before model for that reason.
    explicit recording_show_model(std::vector<std::string>& steps) : steps_(steps) {}
    // Left out of the recorded steps, so a load's expected list holds the three steps below and no
    // more.
    void clear_last_error_text() override {}
    void clear_set() override { steps_.push_back("clear set"); }
    void clear_tracks_and_live_clips() override { steps_.push_back("clear tracks and live clips"); }
    void flag_composition_shader() override { steps_.push_back("composition shader"); }

private:
    std::vector<std::string>& steps_;
};

class ShowArchive : public ShowFixture {
protected:
    kvn_undo_history history;
    // Declared after history, so it is taken down first and the installed history is alive for as
    // long as it is installed.
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    std::vector<std::string> model_steps;
    recording_show_model model{model_steps};

    // The base must run first, as it sets up show. A fatal failure there returns from the base
    // function alone and this one goes on, hence the null check.
    void SetUp() override {
        ShowFixture::SetUp();
        if (show) show->model = &model;
    }
    void TearDown() override { ShowFixture::TearDown(); }

    std::vector<std::string> zip_listing(const fs::path& archive) {
        // With -1 zipinfo prints bare entry names, one to a line, in the order of the archive's
        // directory, so the result can be compared for order too.
        const tool_result listing = run_tool({"zipinfo", "-1", archive.string()});
        // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_EQ(listing.status, 0) << "zipinfo could not read " << archive;
        return lines_of(listing.output);
    }
};

TEST_F(ShowArchive, SavedShowHoldsThePartsInOrderThenTheConfiguration) {
    kvn_test::log_recorder log;
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));

    std::vector<std::string> expected;
    for (const std::string& wildcard : part_wildcards()) expected.push_back(entry_of(wildcard));
    expected.push_back("config.xml");
    EXPECT_EQ(zip_listing(path), expected) << "entries in the table's order, config.xml last, no folders";

    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string name = entry_of(part_wildcards()[i]);
        // With -p unzip writes the bare content to its output, so the entry is compared byte for
        // byte with what the part holds.
        EXPECT_EQ(run_tool({"unzip", "-p", path.string(), name}).output, parts[i]->bytes) << name;
    }
    EXPECT_EQ(run_tool({"unzip", "-p", path.string(), "config.xml"}).output, kvn_test::read_file(config->file_path()));
    EXPECT_FALSE(config->file_path().empty());

    // Deflated, not stored.
    for (const std::string& line : lines_of(run_tool({"zipinfo", "-s", path.string()}).output)) {
        // zipinfo also prints a heading and a totals line, which name no method; the filter leaves
        // the entries.
        if (line.find("kvn_saved") != std::string::npos || line.find("config.xml") != std::string::npos) {
            // "defN" is zipinfo's mark for normal deflate; a stored entry would show "stor".
            EXPECT_NE(line.find("defN"), std::string::npos) << line;
        }
    }

    ASSERT_EQ(show->base_paths.size(), 1u);
    // Joining with "" adds a closing separator, so the base path is expected as a folder, not as a
    // file named like it.
    EXPECT_EQ(to_path(show->base_paths[0]), shows / "");
    EXPECT_TRUE(has_text(log.texts(wxLOG_Message), "Project base path set to " + shows.string()));
    EXPECT_TRUE(temp_folder_is_empty()) << "no part file is left behind";
}

TEST_F(ShowArchive, NullPartsAreSkipped) {
    show->parts[0] = nullptr;
    show->parts[5] = nullptr;
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));
    const std::vector<std::string> listing = zip_listing(path);
    // Nine remaining parts and config.xml make ten entries.
    ASSERT_EQ(listing.size(), 10u);
    // With the first part null the second one heads the archive; no empty entry holds the place.
    EXPECT_EQ(listing.front(), "kvn_saved.kvnpreload");
    EXPECT_EQ(std::count(listing.begin(), listing.end(), "kvn_saved.dmxmappings"), 0);
}

TEST_F(ShowArchive, LoadRestoresEveryPartThroughAPrivateFolder) {
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));
    // Copied before the load, so the comparison does not depend on what a load leaves in bytes.
    std::vector<std::string> saved;
    for (const auto& part : parts) saved.push_back(part->bytes);
    // One state in the history, without which the check that the load emptied it would pass for
    // nothing.
    history.undo_stack.emplace_back();

    kvn_test::log_recorder log;
    ASSERT_TRUE(load(path));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(part_wildcards()[i]);
        ASSERT_EQ(parts[i]->loaded.size(), 1u);
        EXPECT_EQ(parts[i]->loaded[0], saved[i]);
        const fs::path from = parts[i]->loaded_from[0];
        EXPECT_EQ(from.filename().string(), entry_of(part_wildcards()[i]));
        // One step up from the file is the private folder, two steps up the temporary folder
        // itself.
        EXPECT_EQ(from.parent_path().parent_path(), temp_folder) << "a folder of its own in the temporary folder";
        EXPECT_FALSE(parts[i]->current_file().IsOk()) << "an unpacked part forgets its file";
        // The save recorded a folder mode as well, so the last one belongs to the load.
        EXPECT_EQ(parts[i]->folder_modes.back(), 0700u);
        EXPECT_EQ(parts[i]->show_loads_finished, 1);
        EXPECT_TRUE(parts[i]->undo_history_empty_then) << "told after the undo history was emptied";
    }
    // The whole list is compared, so a missing, repeated or reordered step fails.
    EXPECT_EQ(model_steps,
              (std::vector<std::string>{"clear set", "clear tracks and live clips", "composition shader"}));
    EXPECT_TRUE(history.undo_stack.empty());
    EXPECT_TRUE(config->has_show_configuration());
    EXPECT_TRUE(temp_folder_is_empty());
    const std::vector<std::string> lines = log.texts(wxLOG_Message);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "----------- BEGIN LOADING --------------------------------------------------------");
}

TEST_F(ShowArchive, AnEntryTheShowLacksLeavesItsPartAlone) {
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));
    // Deletes the entry inside the finished archive, which otherwise stays a valid show.
    ASSERT_EQ(run_tool({"zip", "-q", "-d", path.string(), "kvn_saved.tuiomappings"}).status, 0);
    ASSERT_TRUE(load(path));
    EXPECT_TRUE(parts.back()->loaded.empty());
    EXPECT_EQ(load_count(), parts.size() - 1);
    EXPECT_EQ(parts.back()->show_loads_finished, 1) << "a part the show lacks lets go of its earlier states too";
}

TEST_F(ShowArchive, APartThatFailsToLoadIsReportedAndTheOthersStillLoad) {
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));
    // Two ways to fail: one part throws out of its load, the next returns after reporting the
    // error itself. Neither may stop the parts after it, and the load as a whole still counts as
    // done.
    parts[2]->loading = fake_part::load_mode::throws;
    parts[3]->loading = fake_part::load_mode::reports_error;
    kvn_test::log_recorder log;
    ASSERT_TRUE(load(path));
    // The count includes the two failing parts, as they were asked to load too.
    EXPECT_EQ(load_count(), parts.size());
    const std::vector<std::string> errors = log.texts(wxLOG_Error);
    EXPECT_TRUE(has_text(
        errors, "LS009: The show part kvn_saved.kvnplaylist of " + path.string() + " did not load: part exploded"));
    EXPECT_TRUE(has_text(errors, "T001"));
    EXPECT_TRUE(temp_folder_is_empty());
}

// A copy of bytes with the first occurrence of marker changed.
std::string with_marker_changed(std::string bytes, const std::string& marker) {
    const auto at = bytes.find(marker);
    // Flipping this bit changes the case of an ASCII letter: 'M' (0x4D) becomes 'm' (0x6D). The
    // length stays, so the archive's offsets still hold and just the checksum disagrees. Bytes
    // without the marker come back unchanged.
    if (at != std::string::npos) bytes[at] ^= 0x20;
    return bytes;
}

TEST_F(ShowArchive, BrokenShowsAreRefusedBeforeAnythingChanges) {
    const fs::path good = shows / "good.kvn";
    ASSERT_TRUE(save(good));
    ASSERT_TRUE(load(good));  // the show configuration of a loaded show
    const std::string good_bytes = kvn_test::read_file(good);

    // An archive whose part entry is stored, so a changed byte is caught by
    // the checksum alone.
    const fs::path loose = home.root() / "loose";
    kvn_test::write_file(loose / "kvn_saved.kvs", "stored set data MARKER of the set\n");
    kvn_test::write_file(loose / "other.txt", "not a part\n");
    const fs::path stored = shows / "stored.kvn";
    // -0 stores the data without compression, so the marker can be found as plain text; -j drops
    // the folder names, so the entry has the bare name a part is looked up by.
    ASSERT_EQ(run_tool({"zip", "-q", "-j", "-0", stored.string(), (loose / "kvn_saved.kvs").string()}).status, 0);
    const fs::path no_parts = shows / "no_parts.kvn";
    ASSERT_EQ(run_tool({"zip", "-q", "-j", no_parts.string(), (loose / "other.txt").string()}).status, 0);

    struct broken_case {
        const char* name;
        std::string bytes;
    };
    // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it and the
    // last 8 bytes of the directory before it, while the entries' data stays whole. "no part
    // entry" is a sound archive that merely holds nothing a part could load.
    const std::vector<broken_case> cases = {
        {"truncated", good_bytes.substr(0, good_bytes.size() / 2)},
        {"cut before its directory", good_bytes.substr(0, good_bytes.size() - 30)},
        {"checksum", with_marker_changed(kvn_test::read_file(stored), "MARKER")},
        {"no zip", "<KovantaShow>just text</KovantaShow>"},
        {"empty", ""},
        {"no part entry", kvn_test::read_file(no_parts)},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = shows / (std::string(c.name) + ".kvn");
        kvn_test::write_file(path, c.bytes);
        // The good load above left its marks here; they are wiped so that whatever is found
        // afterwards comes from the refused load.
        for (auto& part : parts) part->loaded.clear();
        model_steps.clear();
        show->base_paths.clear();
        // A single state goes in before the load, so finding one afterwards proves that the
        // refusal did not empty the history. It is cleared at the end of the round, or the next
        // round would count two.
        history.undo_stack.emplace_back();

        kvn_test::log_recorder log;
        EXPECT_FALSE(load(path));
        EXPECT_TRUE(has_text(log.texts(wxLOG_Error), "LS009: Cannot load the show file " + path.string()));
        EXPECT_EQ(load_count(), 0u);
        EXPECT_TRUE(model_steps.empty());
        EXPECT_TRUE(show->base_paths.empty());
        EXPECT_EQ(history.undo_stack.size(), 1u);
        EXPECT_TRUE(config->has_show_configuration()) << "the loaded show's configuration stays";
        EXPECT_TRUE(temp_folder_is_empty());
        history.undo_stack.clear();
    }
}

// A copy of a zip archive in which every entry declares size as its
// inflated size, in its local header and in the central directory.
std::string with_declared_size(std::string bytes, std::uint32_t size) {
    // Writes size over the four bytes at the given distance from each signature, lowest byte first
    // as zip stores numbers: 1000 (0x3E8) becomes E8 03 00 00. This is a plain byte search, not a
    // walk over the headers, so it suits archives whose compressed data does not happen to contain
    // a signature.
    const auto patch = [&](const std::string& signature, std::size_t field) {
        for (auto at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
            for (std::size_t i = 0; i < 4; ++i) bytes[at + field + i] = static_cast<char>((size >> (8 * i)) & 0xFFu);
    };
    // The inflated size lies 22 bytes into a local header and 24 into a central directory entry,
    // which has one more two-byte field before it. Both are patched so that the two places agree.
    patch(std::string("PK\x03\x04", 4), 22);
    patch(std::string("PK\x01\x02", 4), 24);
    return bytes;
}

// While it lives, no file of the process grows past bytes: a write past
// the limit fails (the signal it raises is ignored meanwhile).
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        // Ignored before the limit drops: by default this signal ends the process, while ignored
        // it lets the write fail with an error the code can handle.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and keeps the hard one, since a process without privileges could
        // not raise a lowered hard limit again.
        const rlimit limit{bytes, old_limit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        // The limit goes back before the handler, so there is no moment with the low limit and a
        // signal that ends the process.
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // A copy would restore the old limit a second time, perhaps while another object still relies
    // on its own.
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = SIG_DFL;
};

TEST_F(ShowArchive, OversizedArchivesAreRefusedBeforeTheyFillTheTemporaryFolder) {
    // 16 MiB of zeros deflate to a few kB.
    const fs::path loose = home.root() / "loose";
    kvn_test::write_file(loose / "kvn_saved.kvs", std::string(std::size_t{16} << 20, '\0'));
    const fs::path honest = shows / "honest.kvn";
    ASSERT_EQ(run_tool({"zip", "-q", "-j", "-9", honest.string(), (loose / "kvn_saved.kvs").string()}).status, 0);
    fs::remove_all(loose);
    // Shows that 16 MiB and a single part are acceptable in themselves, so the refusals below come
    // from the changed sizes.
    ASSERT_TRUE(load(honest)) << "sizes as declared load";
    const std::string bytes = kvn_test::read_file(honest);

    struct oversized_case {
        const char* name;
        std::uint32_t declared;
        std::string reason;
    };
    // 3 << 30 is 3221225472, above the cap of 2147483648 (2 << 30), and can be refused from the
    // declaration alone. The second case declares 1000 bytes for 16 MiB of content, which shows up
    // just while inflating.
    const oversized_case cases[] = {
        {"declares more than the cap", std::uint32_t{3} << 30,
         "its entries declare 3221225472 bytes, more than 2147483648"},
        {"inflates past its declared size", 1000, "the entry kvn_saved.kvs holds more than the 1000 bytes it declares"},
    };
    for (const oversized_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = shows / "oversized.kvn";
        kvn_test::write_file(path, with_declared_size(bytes, c.declared));
        for (auto& part : parts) part->loaded.clear();
        kvn_test::log_recorder log;
        {
            // Unpacking more than this would be refused as a full disk.
            const file_size_limit limit(rlim_t{1} << 20);
            EXPECT_FALSE(load(path));
        }
        // The reason is part of the expected text: a load stopped by the file size limit would
        // also fail, but with another message.
        EXPECT_TRUE(
            has_text(log.texts(wxLOG_Error), "LS009: Cannot load the show file " + path.string() + ": " + c.reason))
            << (log.texts(wxLOG_Error).empty() ? std::string() : log.texts(wxLOG_Error).front());
        EXPECT_EQ(load_count(), 0u);
        EXPECT_TRUE(temp_folder_is_empty());
    }
}

TEST_F(ShowArchive, SeededMutationsOfAValidShowChangeNothingWhenRefused) {
    const fs::path good = shows / "good.kvn";
    ASSERT_TRUE(save(good));
    ASSERT_TRUE(load(good));
    const std::string valid = kvn_test::read_file(good);
    const fs::path path = shows / "mutated.kvn";
    // Maps each regular file below the test's home to its size, so that comparing two maps shows
    // files that were added, removed or resized.
    auto files_on_disk = [&] {
        std::map<std::string, std::uintmax_t> files;
        for (const auto& entry : fs::recursive_directory_iterator(home.root()))
            if (entry.is_regular_file()) files[entry.path().string()] = entry.file_size();
        return files;
    };
    // A fixed seed, so a failing round can be run again by its number.
    std::mt19937 random(20261215);
    int refused = 0;
    for (int round = 0; round < 600; ++round) {
        std::string mutated = valid;
        // Of the four values 0 cuts the archive, 1 inserts bytes, and 2 and 3 both overwrite
        // bytes, which makes overwriting about half of the rounds.
        switch (random() % 4) {
            // The remainder is below the old size, so at least one byte goes; the result may be
            // empty.
            case 0: mutated.resize(random() % mutated.size()); break;
            // Inserts one to eight copies of a single byte, which shifts what follows against the
            // offsets kept in the archive.
            case 1: mutated.insert(random() % mutated.size(), 1 + random() % 8, static_cast<char>(random())); break;
            default:
                // Overwrites one to three bytes; a byte may get the value it had, so a round can
                // leave the show intact.
                for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
                    mutated[random() % mutated.size()] = static_cast<char>(random());
        }
        kvn_test::write_file(path, mutated);
        for (auto& part : parts) part->loaded.clear();
        model_steps.clear();
        show->base_paths.clear();
        // Taken after the mutated file is written, so that file is in both maps and does not count
        // as a change.
        const auto files_before = files_on_disk();
        // A mutation may hit bytes that do not matter for loading. Such a round says nothing about
        // refusals and is passed over.
        if (load(path)) continue;
        ++refused;
        ASSERT_EQ(load_count(), 0u) << "round " << round;
        ASSERT_TRUE(model_steps.empty()) << "round " << round;
        ASSERT_TRUE(show->base_paths.empty()) << "round " << round;
        ASSERT_TRUE(temp_folder_is_empty()) << "round " << round;
        ASSERT_EQ(files_on_disk(), files_before) << "round " << round;
    }
    // More than half of the 600 rounds must be refused; otherwise the checks in the loop would
    // have run too seldom to mean much.
    EXPECT_GT(refused, 300) << "the mutations mostly break the show";
}

TEST_F(ShowArchive, AShowBelowAFolderWithHashLoads) {
    const fs::path good = shows / "good.kvn";
    ASSERT_TRUE(save(good));
    const fs::path hashed = shows / "a#b" / "show#1.kvn";
    fs::create_directories(hashed.parent_path());
    fs::copy_file(good, hashed);
    ASSERT_TRUE(load(hashed));
    EXPECT_EQ(load_count(), parts.size());
    // The save added the first base path and the load the second.
    ASSERT_EQ(show->base_paths.size(), 2u);
    EXPECT_EQ(to_path(show->base_paths[1]), hashed.parent_path() / "");
}

TEST_F(ShowArchive, SavingToAPathWithHashIsRefusedAndWritesNothing) {
    const fs::path existing = shows / "x#.kvn";
    kvn_test::write_file(existing, "an older file");
    // '#' once in a folder name and once in the file name, the latter over an existing file whose
    // content must survive.
    for (const fs::path& path : {shows / "a#b" / "show.kvn", existing}) {
        SCOPED_TRACE(path.string());
        // Makes the folder exist, so that a missing folder cannot be the reason for the refusal.
        fs::create_directories(path.parent_path());
        kvn_test::log_recorder log;
        EXPECT_FALSE(save(path));
        // The full list is compared, so a second error would fail the test as well.
        EXPECT_EQ(
            log.texts(wxLOG_Error),
            std::vector<std::string>{"Error:V004: Filename / filepath contains '#', cannot store to this location."});
    }
    EXPECT_EQ(kvn_test::read_file(existing), "an older file");
    EXPECT_TRUE(fs::is_empty(shows / "a#b"));
    EXPECT_TRUE(show->base_paths.empty());
    for (const auto& part : parts) EXPECT_TRUE(part->saved_into.empty());
}

TEST_F(ShowArchive, APartThatDoesNotSaveKeepsTheOldShow) {
    const fs::path path = shows / "event.kvn";
    ASSERT_TRUE(save(path));
    const std::string old_show = kvn_test::read_file(path);
    // A part may report failure, or leave no file behind; both must end the save.
    for (const auto mode : {fake_part::save_mode::fails, fake_part::save_mode::writes_nothing}) {
        parts[2]->saving = mode;
        // Makes the new show differ from the old one; with the same content a wrongly replaced
        // file could go unnoticed.
        parts[0]->bytes = "changed set";
        kvn_test::log_recorder log;
        EXPECT_FALSE(save(path));
        EXPECT_TRUE(has_text(log.texts(wxLOG_Error),
                             "LS008: Cannot save the show file " + path.string() + ": the part kvn_saved.kvnplaylist"));
        EXPECT_EQ(kvn_test::read_file(path), old_show);
        // A default directory_iterator marks the end, so this vector holds whatever lies in the
        // folder: the show and nothing else.
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(shows), fs::directory_iterator()),
                  std::vector<fs::path>{path})
            << "no partial file left beside the show";
        EXPECT_TRUE(temp_folder_is_empty());
    }
}

TEST_F(ShowArchive, AnUnwritableTargetIsReported) {
    const fs::path path = shows / "missing folder" / "event.kvn";
    kvn_test::log_recorder log;
    EXPECT_FALSE(save(path));
    EXPECT_TRUE(has_text(log.texts(wxLOG_Error), "LS008: Cannot save the show file " + path.string()));
    // The save must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(path.parent_path()));
    for (const auto& part : parts) EXPECT_TRUE(part->saved_into.empty()) << "nothing is saved for nothing";
}

TEST_F(ShowArchive, PartFilesPassThroughAPrivateFolderOfEachSave) {
    ASSERT_TRUE(save(shows / "one.kvn"));
    ASSERT_TRUE(save(shows / "two.kvn"));
    // Each save appends one path to saved_into, so 0 is the first save and 1 the second.
    const fs::path first = parts[0]->saved_into[0].parent_path();
    const fs::path second = parts[0]->saved_into[1].parent_path();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), temp_folder);
    EXPECT_EQ(parts[0]->saved_into[0].filename(), "kvn_saved.kvs");
    for (const auto& part : parts) {
        EXPECT_EQ(part->saved_into[0].parent_path(), first) << "one folder per save";
        // Recorded while the save ran; by now the folder is gone and its mode could not be read
        // any more.
        EXPECT_EQ(part->folder_modes[0], 0700u);
    }
    EXPECT_TRUE(temp_folder_is_empty());
}

}  // namespace
