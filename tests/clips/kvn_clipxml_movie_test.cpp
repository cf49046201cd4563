// A "Clip" element naming a movie made with the ffmpeg command, read
// through the program's media cache: a name below the project (written on
// Windows) opens and is written back relative; names that would need
// expanding or climb out open nothing.
#include <tinyxml.h>

#include "clips/kvn_clipxml_fixture.h"
#include "media/kvn_moviemedia_fixture.h"

namespace kvn_clipxml_test {
namespace {

class clipxml_movie_test : public kvn_moviemedia_test::movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        project = home->root() / "project";
        fs::create_directories(project / "media");
        fs::copy_file(kvn_moviemedia_test::packed_movie(), project / "media" / "take 1.nut");
        fs::copy_file(kvn_moviemedia_test::packed_movie(), home->root() / "take.nut");
        const wxFileName base = wxFileName::DirName(wxString::FromUTF8(project.string()));
        clip_services.make_relative = [base](const wxString& path) { return kvn_make_path_relative(path, base); };
        clip_services.resolve = [base](const wxString& path) { return kvn_resolve_project_path(path, base); };
    }

    // A clip of the program read from the element text.
    kvn_clip& load_clip(const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        auto* clip = new kvn_clip(clip_services);
        clips.push_back(clip);
        clip->load_xml(document.RootElement(), 5);
        return *clip;
    }

    fs::path project;
};

TEST_F(clipxml_movie_test, a_movie_below_the_project_opens_and_is_written_back_relative) {
    kvn_clip& clip = load_clip("<Clip movie=\"media\\take 1.nut\"><InnerWidget id=\"000301\"/></Clip>");
    auto* movie = dynamic_cast<kvn_ffmpegmedia*>(clip.get_media());
    ASSERT_NE(movie, nullptr);
    EXPECT_GT(movie->get_frame_count(), 0u);
    TiXmlElement parent("Track");
    clip.store_xml(&parent);
    EXPECT_STREQ(parent.FirstChildElement("Clip")->Attribute("movie"), "media/take 1.nut");
}

TEST_F(clipxml_movie_test, names_that_need_expanding_or_climb_out_open_nothing) {
    const kvn_test::scoped_cwd inside(project / "media");
    for (const char* name : {"$HOME/take.nut", "~/take.nut", "../../take.nut"}) {
        SCOPED_TRACE(name);
        kvn_clip& clip = load_clip(std::string("<Clip movie=\"") + name + "\"><InnerWidget id=\"000302\"/></Clip>");
        EXPECT_EQ(clip.get_media(), nullptr);
        EXPECT_EQ(clip.get_unloaded_media_name(), name);
    }
}

}  // namespace
}  // namespace kvn_clipxml_test
