// PDF media: the page cache built from documents of the test PDF writer,
// compared with pdftoppm's rendering of the same pages; reuse, rebuilds,
// broken and colliding caches, and pages delivered to the clips' rings.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "clips/kvn_clip.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_mt_utils.h"
#include "media/pdf/kvn_mediaclasspdf.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pdf.h"
#include "support/kvn_test_pixels.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

namespace fs = std::filesystem;
using pdf_bytes = std::vector<unsigned char>;

// Owns what a PDF media needs: a GL window, a registered texture pool, a temporary home, a config
// and the widget registry. Member order matters because members are destroyed in reverse: the
// window is declared first so that its GL context outlasts the textures, and the store precedes
// the registration that refers to it.
class MediaClassPdf : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing display skips the test, while a missing pdftoppm fails it, so the comparison
        // with the reference renderer cannot drop out unnoticed.
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) FAIL() << "pdftoppm (poppler-utils) is missing";
        window = std::make_unique<kvn_test::gl_window>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        // A new context starts from GL's default state, so a shadow kept from an earlier test
        // would not match it.
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        // The pool is registered before the shared textures are created and before a media can ask
        // for a ring.
        pool_registration.emplace(store);
        home = std::make_unique<kvn_test::temp_home>();
        config = std::make_unique<kvn_test::scratch_config>();
        create_shared_textures();
        registry = std::make_unique<kvn_widgetregistry>();
        fs::create_directories(folder());
    }
    void TearDown() override {
        // The media go first, while the pool, the config they were built with and the GL context
        // still exist. googletest also calls TearDown after a skipped or failed SetUp, so these
        // members may still be empty here.
        media.clear();
        registry.reset();
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
        config.reset();
    }

    fs::path folder() const { return home->root() / "docs"; }
    fs::path write(const std::string& name, const std::vector<kvn_test::pdf_page>& pages) {
        const fs::path path = folder() / name;
        kvn_test::write_flat_pdf(path, pages);
        return path;
    }
    // Opens a new media at each call, even for a document opened before, which is how the tests
    // reach a cache left by an earlier opening. The media stay alive until TearDown, and a
    // returned reference stays valid while the vector grows because the vector holds pointers.
    kvn_mediaclasspdf& open(const fs::path& path, bool expect = true) {
        media.push_back(std::make_unique<kvn_mediaclasspdf>(**config));
        EXPECT_EQ(media.back()->openVerifyInit(wxString::FromUTF8(path.string())), expect) << path;
        return *media.back();
    }
    // Has to be called before open() to count for that document; without it the caches are built
    // at 96 dpi.
    void set_dpi(int dpi) { (*config)->set_int("/media/pdf/", "pdf_render_resolution_dpi", dpi); }

    // The three pages of the main document: red A4, green A4, and a blue
    // page larger than the first.
    static std::vector<kvn_test::pdf_page> three_pages() {
        // Page sizes are in points, 1/72 inch, followed by red, green and blue from 0 to 1.
        return {{595, 842, 1, 0, 0}, {595, 842, 0, 0.5, 0}, {700, 900, 0.2, 0.4, 1}};
    }

    std::unique_ptr<kvn_test::gl_window> window;
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_test::temp_home> home;
    std::unique_ptr<kvn_test::scratch_config> config;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_test::default_clip_services services;
    std::vector<std::unique_ptr<kvn_mediaclasspdf>> media;
};

std::string pdf_slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first, whatever the byte order of the host: 4D 02 00 00 gives 77 + 2 *
// 256 = 589. The cast to unsigned char keeps a byte above 7F from being sign-extended into the
// higher ones. The caller makes sure that at + 4 lies within the string.
std::uint32_t pdf_u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// The cached pages, BGRA rows bottom-up.
std::vector<pdf_bytes> pdf_cached_pages(const fs::path& cache, int width, int height) {
    const std::string bytes = pdf_slurp(cache);
    std::vector<pdf_bytes> pages;
    // Offset 568 holds the position of the first page record and 572 the number of pages.
    std::size_t record = pdf_u32(bytes, 568);
    const std::uint32_t count = pdf_u32(bytes, 572);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A record is a four-byte position of the next record followed by the LZ4 data of the
        // page. The length of the data is not stored but follows from the link, next - record - 4,
        // so the last record needs a link too.
        const std::size_t next = pdf_u32(bytes, record);
        pdf_bytes page(static_cast<std::size_t>(width) * height * 4);
        const std::size_t restored =
            mt_decompress(bytes.data() + record + 4, static_cast<std::int32_t>(next - record - 4),
                          reinterpret_cast<char*>(page.data()), static_cast<std::int32_t>(page.size()), MT_COMP_LZ4);
        EXPECT_EQ(restored, page.size()) << "page " << i;
        pages.push_back(std::move(page));
        record = next;
    }
    return pages;
}

// pdftoppm's rendering of one page: width, height and RGB rows top-down.
struct pdf_reference {
    int width = 0;
    int height = 0;
    pdf_bytes rgb;
};

// Takes a page counted from 0, while pdftoppm counts from 1, hence the + 1. With -singlefile the
// output name gets .ppm and no page number. The paths stand in single quotes for the shell, so
// they may hold spaces but no single quote.
pdf_reference pdf_pdftoppm(const fs::path& pdf, int page, int dpi, const fs::path& work) {
    const fs::path out = work / ("ref_" + std::to_string(page));
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page + 1) + " -l " +
                                std::to_string(page + 1) + " -singlefile '" + pdf.string() + "' '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = pdf_slurp(out.string() + ".ppm");
    pdf_reference reference;
    int max_value = 0;
    int consumed = 0;
    // %n stores how many characters the header took up to the maximum value. One more whitespace
    // byte separates it from the pixels, which is the + 1 below.
    std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &reference.width, &reference.height, &max_value, &consumed);
    reference.rgb.assign(bytes.begin() + consumed + 1, bytes.end());
    return reference;
}

// Returns the largest difference of a colour channel over the frame, so a single wrong pixel is
// enough to show. Alpha is left out. The reference must be at least width by height, which the
// caller asserts first.
int pdf_worst_difference(const pdf_bytes& bgra, int width, int height, const pdf_reference& reference) {
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cache stores rows bottom-up and the reference top-down: in a frame 1122 high, y
            // = 0 reads row 1121 of the cache. The reference is stepped by its own width, which
            // can be larger than the frame's.
            const unsigned char* ours = bgra.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            const unsigned char* theirs =
                reference.rgb.data() + (static_cast<std::size_t>(y) * reference.width + x) * 3;
            // BGRA against RGB: c = 0 compares byte 2 of the cached pixel, its red, with byte 0 of
            // the reference.
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(ours[2 - c] - theirs[c]));
        }
    }
    return worst;
}

}  // namespace

TEST_F(MediaClassPdf, CacheHoldsEveryPageAsPdftoppmDrawsItUnderItsHeader) {
    const fs::path pdf = write("slides.pdf", three_pages());
    kvn_mediaclasspdf& doc = open(pdf);
    EXPECT_EQ(doc.get_media_kind(), kvn_media_kind::pdf);
    // The frame takes the size of the first page at 96 dpi with the fraction dropped: 595 * 96 /
    // 72 = 793.33 gives 793, and 842 * 96 / 72 = 1122.67 gives 1122. The larger third page does
    // not change it.
    EXPECT_EQ(doc.frame_width(), 793);
    EXPECT_EQ(doc.frame_height(), 1122);
    EXPECT_EQ(doc.get_frame_count(), 3u);
    EXPECT_FLOAT_EQ(doc.get_frame_duration(), 1000.0f);
    EXPECT_FLOAT_EQ(doc.get_cache_progress(), 1.0f);
    EXPECT_FALSE(doc.is_cache_failed());

    const fs::path cache(doc.cache_file_name().utf8_string());
    EXPECT_EQ(cache.parent_path().filename(), "kvn_pdfcache");
    EXPECT_EQ(cache.filename().string(), sanitize_config_key(pdf.string()) + ".kvn_pdf_cache");
    const std::string bytes = pdf_slurp(cache);
    // The header ends at byte 588 and the first record's link fills 589 to 592, so more than 592
    // bytes are needed before the reads below.
    ASSERT_GT(bytes.size(), 592u);
    // The length is given because the tag contains a NUL, where a string built from the bare
    // literal would end.
    EXPECT_EQ(std::string(bytes.data(), 8), std::string("kovanta\0", 8));
    EXPECT_EQ(pdf_u32(bytes, 40), 7u);
    EXPECT_EQ(pdf_u32(bytes, 44), 5014u);
    EXPECT_EQ(bytes.substr(564, 4), "kvn5");
    EXPECT_EQ(pdf_u32(bytes, 568), 589u);
    EXPECT_EQ(pdf_u32(bytes, 572), 3u);
    EXPECT_EQ(pdf_u32(bytes, 576), 793u);
    EXPECT_EQ(pdf_u32(bytes, 580), 1122u);
    EXPECT_EQ(pdf_u32(bytes, 584), 96u);
    EXPECT_EQ(bytes[588], '\0');
    // The path starts at 52 and is read up to its NUL; the tag checked above follows at 564, 512
    // bytes further on.
    EXPECT_EQ(std::string(bytes.c_str() + 52), pdf.string()) << "the PDF's path in the unused bytes";

    const std::vector<pdf_bytes> pages = pdf_cached_pages(cache, 793, 1122);
    ASSERT_EQ(pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const pdf_reference reference = pdf_pdftoppm(pdf, i, 96, home->root());
        // pdftoppm may round a fractional page size up where the frame drops the fraction, and the
        // third page is larger anyway, so the reference may exceed the frame but must not be
        // smaller.
        ASSERT_GE(reference.width, 793);
        ASSERT_GE(reference.height, 1122);
        // Two levels of 255 are allowed because renderers round differently: a green of 0.5 is
        // 127.5 and may come out as 127 or 128.
        EXPECT_LE(pdf_worst_difference(pages[i], 793, 1122, reference), 2) << "page " << i;
        // The comparison skips alpha, so it is checked here on the first pixel.
        EXPECT_EQ(pages[i][3], 255);
    }
}

TEST_F(MediaClassPdf, CacheIsReusedUntilTheDocumentOrTheResolutionChanges) {
    const fs::path pdf = write("reuse.pdf", {{200, 100, 1, 0, 0}, {200, 100, 0, 0, 1}});
    open(pdf);
    // The counter is static and runs on across media and tests, so the checks use differences from
    // this value.
    const int after_build = kvn_mediaclasspdf::pages_rendered();
    kvn_mediaclasspdf& again = open(pdf);
    EXPECT_EQ(kvn_mediaclasspdf::pages_rendered(), after_build) << "reuse renders nothing";
    EXPECT_FLOAT_EQ(again.get_cache_progress(), 1.0f);

    // The content stays the same and only the modification time moves, by enough to show on file
    // systems with coarse time stamps.
    fs::last_write_time(pdf, fs::last_write_time(pdf) + std::chrono::seconds(5));
    open(pdf);
    EXPECT_EQ(kvn_mediaclasspdf::pages_rendered(), after_build + 2) << "a touched document is rendered again";

    set_dpi(150);
    kvn_mediaclasspdf& sharper = open(pdf);
    // Two pages from the touched document and two more from the new resolution make 4.
    EXPECT_EQ(kvn_mediaclasspdf::pages_rendered(), after_build + 4);
    // 200 * 150 / 72 = 416.67 and 100 * 150 / 72 = 208.33, again with the fraction dropped.
    EXPECT_EQ(sharper.frame_width(), 416);
    EXPECT_EQ(sharper.frame_height(), 208);
    EXPECT_EQ(pdf_u32(pdf_slurp(sharper.cache_file_name().utf8_string()), 584), 150u);
}

TEST_F(MediaClassPdf, CollidingNamesAndBrokenCachesAreRebuilt) {
    const fs::path spaced = write("a b.pdf", {{100, 100, 1, 0, 0}});
    const fs::path joined = write("a_b.pdf", {{100, 100, 0, 0, 1}});
    kvn_mediaclasspdf& first = open(spaced);
    kvn_mediaclasspdf& second = open(joined);
    // The space in the first name is sanitised to the underscore that the second already has, so
    // opening the second document replaces the cache of the first.
    ASSERT_EQ(first.cache_file_name(), second.cache_file_name()) << "sanitised names collide";
    const int before = kvn_mediaclasspdf::pages_rendered();
    open(spaced);
    EXPECT_EQ(kvn_mediaclasspdf::pages_rendered(), before + 1) << "the other document's cache is not reused";
    const fs::path cache(first.cache_file_name().utf8_string());
    // Byte 2 of a BGRA pixel is red: 255 for this document, 0 for the blue one that had taken the
    // cache. The 100 point page is 133 pixels wide at 96 dpi.
    EXPECT_EQ(pdf_cached_pages(cache, 133, 133)[0][2], 255) << "red again";

    // With truncate set, at is the new length of the file; otherwise it is the offset where bytes
    // overwrite the old ones.
    struct breakage {
        const char* what;
        std::size_t at;
        std::string bytes;
        bool truncate;
    };
    // The numbers are stored lowest byte first: the links become 2147483647, far beyond the file,
    // and 16, which lies before the first record at 589. The count claims two pages where one is
    // stored. The explicit length 4 keeps the NUL bytes in the strings.
    for (const breakage& b : {breakage{"short", 100, "", true}, breakage{"tag", 564, "kvn4", false},
                              breakage{"link past the end", 589, std::string("\xff\xff\xff\x7f", 4), false},
                              breakage{"link backwards", 589, std::string("\x10\x00\x00\x00", 4), false},
                              breakage{"page count", 572, std::string("\x02\x00\x00\x00", 4), false}}) {
        // Read afresh in each round, so the damage is done to the good cache rebuilt by the round
        // before and the cases do not add up.
        std::string bytes = pdf_slurp(cache);
        if (b.truncate) {
            bytes.resize(b.at);
        } else {
            bytes.replace(b.at, b.bytes.size(), b.bytes);
        }
        // The temporary stream is closed at the end of this statement, so the damaged file is
        // complete before the document is opened again.
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << bytes;
        const int rendered = kvn_mediaclasspdf::pages_rendered();
        kvn_mediaclasspdf& rebuilt = open(spaced);
        EXPECT_EQ(kvn_mediaclasspdf::pages_rendered(), rendered + 1) << b.what;
        EXPECT_FALSE(rebuilt.is_cache_failed()) << b.what;
        EXPECT_EQ(pdf_cached_pages(cache, 133, 133)[0][2], 255) << b.what;
    }
}

TEST_F(MediaClassPdf, AFolderInTheCachePlaceFailsTheCacheAndShowsTheChecker) {
    const fs::path pdf = write("blocked.pdf", {{100, 100, 1, 0, 0}});
    // The probe is given a file name but not opened, which is enough to learn the cache path
    // without building a cache there.
    kvn_mediaclasspdf probe{**config};
    probe.set_filename(wxFileName(wxString::FromUTF8(pdf.string())));
    const fs::path cache(probe.cache_file_name().utf8_string());
    // The folder is given a content because a plain remove deletes an empty folder but not a
    // filled one.
    fs::create_directories(cache / "inside");
    kvn_test::log_recorder log;
    // open() expects success here: a cache that cannot be written does not fail the opening, it
    // sets is_cache_failed and leaves the clips with the checker.
    kvn_mediaclasspdf& doc = open(pdf);
    EXPECT_TRUE(doc.is_cache_failed());
    const auto texts = log.texts(wxLOG_Message);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("ME012: PDF media : cannot delete cache file. Please delete manually") != std::string::npos;
    }));
    auto* clip = new kvn_clip(services);
    unsigned frame = 0;
    doc.loadFrameIntoTexture(frame, kvn_cached_media::clip_ref(clip), 0);
    EXPECT_EQ(frame, checker_texture());
    EXPECT_EQ(doc.clip_texture_count(), 0u);
    delete clip;
}

TEST_F(MediaClassPdf, ChecksBeforeTheCacheIsReadyAndRefusesUnreadableDocuments) {
    kvn_mediaclasspdf unopened{**config};
    unsigned frame = 0;
    auto* clip = new kvn_clip(services);
    unopened.loadFrameIntoTexture(frame, kvn_cached_media::clip_ref(clip), 0);
    EXPECT_EQ(frame, checker_texture());
    delete clip;

    const fs::path junk = folder() / "junk.pdf";
    std::ofstream(junk) << "no document here";
    kvn_mediaclasspdf broken{**config};
    // Opening returns false and explains itself in error_text; the check covers the start of the
    // text, not what follows it.
    EXPECT_FALSE(broken.openVerifyInit(wxString::FromUTF8(junk.string())));
    EXPECT_TRUE(broken.error_text.StartsWith("kvn_mediaclasspdf::openVerifyInit: cannot open pdf document "));
}

// A texture pool that notes the threads handing textures back.
class pdf_thread_noting_store : public kvn_texture_pool_store {
public:
    // Both overrides note the thread and then pass the texture on to the real store, so the pool
    // works as usual while being watched.
    void release(GLuint texture) override {
        note();
        kvn_texture_pool_store::release(texture);
    }
    void release_variable(GLuint& texture) override {
        note();
        kvn_texture_pool_store::release_variable(texture);
    }
    std::set<std::thread::id> threads() const {
        std::scoped_lock hold(lock_);
        return threads_;
    }

private:
    void note() {
        std::scoped_lock hold(lock_);
        threads_.insert(std::this_thread::get_id());
    }
    // Guards the set, as textures could be handed back from a page task's thread too; mutable so
    // that the const threads() can lock it.
    mutable std::mutex lock_;
    std::set<std::thread::id> threads_;
};

// A clip that goes while its page task writes into its ring: the ring's
// textures go back to the pool on the GUI thread, never on the task's.
TEST_F(MediaClassPdf, AClipDroppedWhileItsPageLoadsLeavesItsTexturesToTheGuiThread) {
    const fs::path pdf = write("dropped.pdf", {{48, 24, 1, 0, 0}, {48, 24, 0, 0, 1}});
    kvn_mediaclasspdf& doc = open(pdf);
    pdf_thread_noting_store noting;
    // The store is declared before its registration, so the registration ends first and does not
    // outlive the store it refers to.
    const kvn_texture_pool_registration in_front(noting);
    // Whether the task is still writing when the clip goes depends on timing, so the sequence is
    // repeated, alternating between pages 0 and 1.
    for (int round = 0; round < 20; ++round) {
        auto* clip = new kvn_clip(services);
        unsigned frame = static_cast<unsigned>(round % 2);
        doc.loadFrameIntoTexture(frame, kvn_cached_media::clip_ref(clip), 0);
        // The ring is given up and the clip deleted before the wait for the task. Waiting earlier
        // would let the page finish first, and the overlap under test could not happen.
        doc.set_user_active(false, kvn_cached_media::clip_ref(clip));
        delete clip;
        doc.wait_for_page_task();
    }
    // Equality with a set of one thread also requires that at least one texture was handed back;
    // an empty set would fail.
    EXPECT_EQ(noting.threads(), std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(MediaClassPdf, EachClipGetsItsOwnRingWithThePagesOfTheCache) {
    const fs::path pdf = write("rings.pdf", {{48, 24, 1, 0, 0}, {48, 24, 0, 0, 1}});
    kvn_mediaclasspdf& doc = open(pdf);
    ASSERT_EQ(doc.frame_width(), 64);
    auto* a = new kvn_clip(services);
    auto* b = new kvn_clip(services);
    // Asks for a page up to 50 times, waiting for the page task after each request, and reads back
    // the texture of the last one.
    const auto show = [&](kvn_clip* clip, unsigned page) {
        unsigned frame = page;
        // The page follows within a few frames.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // The argument carries the page in and the texture out, so without this reset the
            // second attempt would ask for the texture's id as a page.
            frame = page;
            doc.loadFrameIntoTexture(frame, kvn_cached_media::clip_ref(clip), 0);
            doc.wait_for_page_task();
        }
        return kvn_test::read_texture(frame, doc.frame_width(), doc.frame_height(), GL_RGBA);
    };
    const auto red = show(a, 0);
    // The texture is read back as RGBA, so red is byte 0 and blue byte 2, the reverse of the
    // cached pages.
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[2], 0);
    const auto blue = show(b, 1);
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[2], 255);
    EXPECT_EQ(doc.clip_texture_count(), 2u);
    // Deactivating one clip drops its texture and leaves that of the other.
    doc.set_user_active(false, kvn_cached_media::clip_ref(a));
    EXPECT_EQ(doc.clip_texture_count(), 1u);

    struct speed_case {
        double in;
        double out;
    };
    // The speed is written back limited to -5 to 5: 7 becomes 5, -9 becomes -5, and 2.5 lies
    // within and stays.
    for (const speed_case& c : {speed_case{7, 5}, speed_case{-9, -5}, speed_case{2.5, 2.5}}) {
        double speed = c.in;
        doc.set_speed(kvn_cached_media::clip_ref(a), speed);
        EXPECT_EQ(speed, c.out);
    }
    delete a;
    delete b;
}
