// The file-information worker with a source of the test's own: one
// generation for many askers, ascending service, the clear request, a
// throwing source, and the clean-up of the record folder at start.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_fileinfo_source.h"
#include "browser/kvn_fileinfo_worker.h"
#include "kvn_filebrowser_fixtures.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

// Answers every path with a valid record, or throws for paths holding
// "throw"; notes the paths in the order asked.
class recording_source : public kvn_fileinfo_source {
public:
    // Called on the worker's thread while the test reads the list, hence the lock. The path is
    // noted before the throw or the refusal, so failed attempts count as asked too.
    bool generate_fileinfo(kvn_fileinfo& record, const std::string& path) override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            asked_.push_back(path);
        }
        if (path.find("throw") != std::string::npos) throw std::runtime_error("broken decoder");
        if (path.find("fail") != std::string::npos) return false;
        record.valid = true;
        record.from_disk = true;  // nothing to write
        record.media_path = path;
        return true;
    }
    // Returns a copy made under the lock, because the worker may append while the caller is still
    // comparing.
    std::vector<std::string> asked() const {
        std::lock_guard<std::mutex> guard(lock_);
        return asked_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> asked_;
};

// The worker is declared last, so it is destroyed first, while the source and the folder it was
// given still exist. It is not started here: tests can queue requests and inspect them before
// anything is served.
class FileinfoWorker : public ::testing::Test {
protected:
    recording_source source;
    temp_folder records;
    kvn_fileinfo_worker worker{source, records.path().string()};
};

TEST_F(FileinfoWorker, ManyAskersGetOneGenerationAndThenTheCachedRecord) {
    // With no thread running yet, nothing can be answered, and twenty requests for one path must
    // leave a single one waiting.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(worker.get_fileinfo("/m/a.mov").valid);
    EXPECT_EQ(1u, worker.pending_count());
    worker.start();
    // The polling itself asks again and again; the single entry in the source's list below shows
    // that none of these repeats led to another generation.
    ASSERT_TRUE(wait_for([&] { return worker.get_fileinfo("/m/a.mov").valid; }));
    EXPECT_EQ("/m/a.mov", worker.get_fileinfo("/m/a.mov").media_path);
    EXPECT_EQ(std::vector<std::string>{"/m/a.mov"}, source.asked());
    EXPECT_EQ(0u, worker.pending_count());
}

TEST_F(FileinfoWorker, RequestsAreServedInAscendingOrderOfTheirPaths) {
    // All four are queued before the start, so the order served cannot be that of arrival. Bytes
    // are compared: B (0x42) comes before a (0x61), then c (0x63), then ä (0xC3).
    for (const char* path : {"/m/c.mov", "/m/\xC3\xA4.mov", "/m/a.mov", "/m/B.mov"}) worker.get_fileinfo(path);
    worker.start();
    ASSERT_TRUE(wait_for([&] { return source.asked().size() == 4; }));
    const std::vector<std::string> expected = {"/m/B.mov", "/m/a.mov", "/m/c.mov", "/m/\xC3\xA4.mov"};
    EXPECT_EQ(expected, source.asked());
}

TEST_F(FileinfoWorker, TheClearRequestAndAnEmptyPathQueueNothing) {
    worker.get_fileinfo("/m/a.mov");
    worker.get_fileinfo("/m/b.mov");
    // Goes through the same call as an ordinary path, but empties the waiting requests and gets an
    // invalid record back.
    EXPECT_FALSE(worker.get_fileinfo(kvn_fileinfo_worker::clear_request).valid);
    EXPECT_EQ(0u, worker.pending_count());
    worker.get_fileinfo("");
    EXPECT_EQ(0u, worker.pending_count());
    worker.get_fileinfo("/m/c.mov");
    worker.start();
    // a.mov and b.mov sort before c.mov, so had they survived the clearing, they would have been
    // served first and would show up in the source's list.
    ASSERT_TRUE(wait_for([&] { return worker.get_fileinfo("/m/c.mov").valid; }));
    EXPECT_EQ(std::vector<std::string>{"/m/c.mov"}, source.asked());
}

TEST_F(FileinfoWorker, AThrowingGenerationIsLoggedTheWorkerGoesOnAndThePathIsNotAskedAgain) {
    worker.get_fileinfo("/m/a_throw.mov");
    worker.get_fileinfo("/m/b.mov");
    worker.start();
    // The throwing path sorts first, so a valid b.mov proves that the thread outlived the
    // exception.
    ASSERT_TRUE(wait_for([&] { return worker.get_fileinfo("/m/b.mov").valid; }));
    // This call asks for the failed path once more; the zero below shows it was not queued again.
    EXPECT_FALSE(worker.get_fileinfo("/m/a_throw.mov").valid);
    EXPECT_EQ(0u, worker.pending_count());
    // Had a_throw.mov been taken up again, it would have been served ahead of this path and appear
    // twice in the list.
    worker.get_fileinfo("/m/c.mov");
    ASSERT_TRUE(wait_for([&] { return worker.get_fileinfo("/m/c.mov").valid; }));
    const std::vector<std::string> expected = {"/m/a_throw.mov", "/m/b.mov", "/m/c.mov"};
    EXPECT_EQ(expected, source.asked());
}

TEST_F(FileinfoWorker, AFailedGenerationStoresNothing) {
    worker.get_fileinfo("/m/fail.mov");
    worker.start();
    // Both conditions are needed: an empty queue alone could be seen before the source was
    // reached.
    ASSERT_TRUE(wait_for([&] { return source.asked().size() == 1 && worker.pending_count() == 0; }));
    EXPECT_EQ(0u, worker.cached_count());
}

TEST_F(FileinfoWorker, StartUpDeletesRecordsOfGoneOrChangedFilesAndKeepsCurrentOnes) {
    temp_folder media;
    // Saves a record whose time matches its media file, or is 0 when the file does not exist. No
    // pixels are set, since the header is what ties a record to its media.
    const auto record_for = [&](const std::string& name, const std::string& media_file) {
        kvn_fileinfo record;
        record.version = kvn_fileinfo::current_version;
        record.media_path = media_file;
        record.thumbnail_path = records / name;
        record.thumbnail_width = record.thumbnail_height = 256;
        record.thumbnail_size = kvn_fileinfo::thumbnail_bytes;
        std::int64_t seconds = 0;
        if (fs::exists(media_file)) {
            const auto stamp = fs::last_write_time(media_file);
            // Rounds down to whole seconds since the system clock's epoch, the unit in which the
            // record's time is compared; finer parts of the file's time would otherwise never
            // match.
            seconds =
                std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(stamp).time_since_epoch())
                    .count();
        }
        record.modified = seconds;
        EXPECT_TRUE(record.save());
        return record.thumbnail_path;
    };
    const std::string kept_media = media / "kept.mov";
    const std::string changed_media = media / "changed.mov";
    write_bytes(kept_media, "k");
    write_bytes(changed_media, "c");
    const std::string kept = record_for("1.thumbnail", kept_media);
    const std::string gone = record_for("2.thumbnail", media / "gone.mov");
    const std::string changed = record_for("3.thumbnail", changed_media);
    // Moved after the record was saved, and by far more than a second, so the stored time is
    // certain to differ.
    fs::last_write_time(changed_media, fs::last_write_time(changed_media) + std::chrono::hours(1));
    const std::string foreign = records / "4.thumbnail";
    write_bytes(foreign, "not a record");
    // Has no .thumbnail ending, so the clean-up must leave it alone although its content is no
    // record either.
    const std::string other = records / "notes.log";
    write_bytes(other, "left alone");

    // The answer to this request is the signal to look: the clean-up runs at start, ahead of
    // serving, so once the record is valid the folder is in its final state.
    worker.get_fileinfo("/m/a.mov");
    worker.start();
    ASSERT_TRUE(wait_for([&] { return worker.get_fileinfo("/m/a.mov").valid; }));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(changed));
    EXPECT_FALSE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(FileinfoWorker, StopJoinsAnIdleWorkerPromptly) {
    worker.start();
    // The clock covers stop() alone. An idle thread is waiting for work, so stop() has to wake it
    // rather than sit out a long wait.
    const auto begin = std::chrono::steady_clock::now();
    worker.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
}

}  // namespace
