// Recognising playable HAP movies: tags re-written with `ffmpeg -c copy
// -tag:v`, frames that do not hold what their tag promises, and tags the
// graphics driver cannot play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/hap/kvn_hap_codec.h"
#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_probe.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;

// Checks which movies are accepted as HAP and what is logged when one is refused. The maker
// encodes three movies with ffmpeg, then copies their packets under other tags, so that tag and
// content can disagree. The tests run these files through probe_file with chosen driver abilities
// and search the recorded log for the start of the expected message. The codec table is checked
// directly from tags, without any movie.
void hapt_make(const fs::path& folder) {
    const std::vector<std::string> quiet = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    const auto ffmpeg = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = quiet;
        all.insert(all.end(), arguments.begin(), arguments.end());
        kvn_ffmpeg_test::run_program(all);
    };
    for (const char* format : {"hap", "hap_alpha", "hap_q"})
        ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "2", "-c:v", "hap", "-format", format,
                "-chunks", "4", (folder / (std::string(format) + ".mov")).string()});
    const auto retag = [&](const char* from, const char* tag, const char* to) {
        ffmpeg({"-i", (folder / from).string(), "-c", "copy", "-tag:v", tag, (folder / to).string()});
    };
    retag("hap_alpha.mov", "HapA", "tag_hapa.mov");
    retag("hap_alpha.mov", "HapY", "dxt5_as_hapy.mov");
    retag("hap_q.mov", "HapM", "hapy_as_hapm.mov");
    // Written last, so the marker appears only after the commands above have run. The temporary
    // stream closes the file at the end of the statement.
    std::ofstream(folder / "done") << "1";
}

// The static makes the folder once per test program, and both probe tests share it.
const fs::path& hapt_folder() {
    static const fs::path folder = kvn_ffmpeg_test::shared_media_folder("kvn_hap_probe_media_v1", "done", hapt_make);
    return folder;
}

// rfind with position 0 matches at the very start only, which makes this a prefix test. Whatever
// follows, such as the text after "unsupported texture format in ", does not matter.
bool hapt_logged(const kvn_test::log_recorder& log, const std::string& start) {
    const std::vector<kvn_test::log_record> records = log.records();
    return std::any_of(records.begin(), records.end(),
                       [&](const kvn_test::log_record& r) { return r.text.rfind(start, 0) == 0; });
}

}  // namespace

TEST(HapProbe, PlayableTagsAndRefusedOnes) {
    ASSERT_TRUE(kvn_test::require_gui());
    kvn_hap_decode_pool pool([] { return 2; });
    // The abilities are passed in rather than asked of the driver, so these results do not depend
    // on the machine's GL formats.
    const kvn_hap_probe probe(pool, {true, true, true});
    const fs::path& folder = hapt_folder();
    for (const char* file : {"hap.mov", "hap_alpha.mov", "hap_q.mov"})
        EXPECT_TRUE(probe.probe_file((folder / file).string())) << file;
    struct row {
        const char* file;
        const char* logged;
    };
    // The first row fails on the tag itself. The other two have known tags but packets copied from
    // a different kind: DXT5 blocks under HapY, and a Hap Q movie under HapM, whose codec expects
    // two textures.
    for (const row r : {row{"tag_hapa.mov", "ME018: HAP unknown codec:\nHapA"},
                        row{"dxt5_as_hapy.mov", "Hap probe failed, unsupported texture format in "},
                        row{"hapy_as_hapm.mov", "Hap probe failed, HapGetFrameTextureCount error in "}}) {
        // A fresh recorder for each row keeps a message from an earlier file from satisfying this
        // one.
        kvn_test::log_recorder log;
        EXPECT_FALSE(probe.probe_file((folder / r.file).string())) << r.file;
        EXPECT_TRUE(hapt_logged(log, r.logged)) << r.file;
    }
    EXPECT_FALSE(probe.probe_file((folder / "missing.mov").string()));
}

TEST(HapProbe, TagsTheDriverCannotPlayAreNotHap) {
    ASSERT_TRUE(kvn_test::require_gui());
    kvn_hap_decode_pool pool([] { return 2; });
    // With the first ability off, the HapY movie accepted in the test above is refused, with the
    // same message an unknown tag gets.
    const kvn_hap_probe no_s3tc(pool, {false, true, true});
    kvn_test::log_recorder log;
    EXPECT_FALSE(no_s3tc.probe_file((hapt_folder() / "hap_q.mov").string()));
    EXPECT_TRUE(hapt_logged(log, "ME018: HAP unknown codec:\nHapY"));
    struct row {
        const char* tag;
        kvn_hap_gl_support gl;
        bool supported;
    };
    // The pairs show which flag each tag hangs on: Hap7 fails without the third, HapM without the
    // second but not without the third, and Hap1 without the first. HapA stays refused with all
    // three on.
    for (const row r : {row{"Hap7", {true, true, true}, true}, row{"Hap7", {true, true, false}, false},
                        row{"HapM", {true, false, true}, false}, row{"HapM", {true, true, false}, true},
                        row{"Hap1", {false, true, true}, false}, row{"HapA", {true, true, true}, false}})
        EXPECT_EQ(kvn_hap_codec::supported(r.tag, r.gl), r.supported) << r.tag;
}

TEST(HapProbe, CodecTable) {
    struct row {
        const char* tag;
        bool alpha;
        int textures;
        unsigned int upload;
        unsigned int probe;
        const char* shader;
        const char* slow;
    };
    // The upload format and the one expected in the packet are separate columns because they can
    // differ: Hap5 and HapY both upload as 0x83F3, but HapY expects 1 in the frame. The avc1 row
    // fixes the answers for a tag that is not HAP: one texture, formats of 0 and empty names.
    for (const row r : {row{"Hap1", false, 1, 0x83F0, 0x83F0, "sys_BGRAFlipY", "sys_SlowMotion"},
                        row{"Hap5", true, 1, 0x83F3, 0x83F3, "sys_BGRAFlipY", "sys_SlowMotion"},
                        row{"HapY", false, 1, 0x83F3, 1, "sys_Hap_YCoCg", "sys_Hap_YCoCg_slomo"},
                        row{"HapM", true, 2, 0x83F3, 1, "sys_BGRAFlipY", "sys_SlowMotion"},
                        row{"Hap7", true, 1, 0x8E8C, 0x8E8C, "sys_BGRAFlipY", "sys_SlowMotion"},
                        row{"avc1", false, 1, 0, 0, "", ""}}) {
        const kvn_hap_codec codec(r.tag);
        EXPECT_EQ(codec.has_alpha(), r.alpha) << r.tag;
        EXPECT_EQ(codec.texture_count(), r.textures) << r.tag;
        EXPECT_EQ(codec.upload_format(), r.upload) << r.tag;
        EXPECT_EQ(codec.probe_texture_format(), r.probe) << r.tag;
        // EXPECT_STREQ compares characters instead of pointers and tells null from "", so the avc1
        // row demands real empty strings.
        EXPECT_STREQ(codec.shader_name(), r.shader) << r.tag;
        EXPECT_STREQ(codec.slow_motion_shader_name(), r.slow) << r.tag;
    }
}
