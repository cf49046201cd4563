// Media made with Debian's ffmpeg command for the decoding core's tests,
// once per build: every test process of the binary shares one folder beside
// the throw-away home (made in a scratch folder and renamed into place, so
// parallel test processes never see half a set). Commands run from an
// argument vector, never through a shell.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvn_ffmpeg_test {

namespace fs = std::filesystem;

// Runs a program with its arguments; its standard output is answered when
// asked for, standard error is dropped. Throws when it does not exit with 0.
inline std::string run_program(const std::vector<std::string>& arguments, bool keep_output = false) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, STDERR_FILENO);
        ::close(pipe_ends[0]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        if (keep_output) output.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("command failed: " + arguments[0] + " " + arguments.back());
    return output;
}

inline void make_media(const fs::path& folder) {
    const auto at = [&](const char* name) { return (folder / name).string(); };
    const std::vector<std::string> quiet = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    const auto ffmpeg = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = quiet;
        all.insert(all.end(), arguments.begin(), arguments.end());
        run_program(all);
    };
    // H.264 with B-frames (a key frame every 12 frames) and AAC sound, 2 s at 25 frames a second.
    ffmpeg({"-f",        "lavfi",        "-i",       "testsrc=size=64x48:rate=25:duration=2",
            "-f",        "lavfi",        "-i",       "sine=frequency=440:sample_rate=48000:duration=2",
            "-c:v",      "libx264",      "-bf",      "2",
            "-g",        "12",           "-pix_fmt", "yuv420p",
            "-c:a",      "aac",          "-ac",      "2",
            "-shortest", at("movie.mp4")});
    // Sound alone at rates other than the output's.
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1.5", "-ac", "2", "-c:a", "pcm_s16le",
            at("stereo48k.wav")});
    ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=22050:duration=1", "-c:a", "flac", at("mono22k.flac")});
    // A cover picture with sound, and a cover picture alone.
    ffmpeg({"-f", "lavfi", "-i", "color=red:size=32x32", "-frames:v", "1", at("cover.png")});
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-i", at("cover.png"), "-map", "0",
            "-map", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic", "-id3v2_version", "3",
            at("cover.mp3")});
    ffmpeg(
        {"-i", at("cover.png"), "-map", "0", "-c:v", "mjpeg", "-disposition:v", "attached_pic", at("coveronly.mp4")});
    // Raw H.264 (no stated duration) and raw streams whose frame size grows or
    // shrinks mid-way.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-c:v", "libx264", "-bf", "2", "-g", "12",
            "-pix_fmt", "yuv420p", "-f", "h264", at("raw.h264")});
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=96x72:rate=25:duration=0.4", "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv420p", "-f", "h264", at("larger.h264")});
    const auto join = [&](const char* name, std::vector<const char*> parts) {
        std::ofstream joined(at(name), std::ios::binary);
        for (const char* part : parts) {
            std::ifstream in(at(part), std::ios::binary);
            joined << in.rdbuf();
        }
    };
    join("growing.h264", {"raw.h264", "larger.h264"});
    join("shrinking.h264", {"larger.h264", "raw.h264"});
    std::ofstream(at("notmedia.txt")) << "this is no media file\n";
}

// A folder named name beside the throw-away home, filled by make unless
// it already holds last_file (the file make writes last).
inline fs::path shared_media_folder(const char* name, const char* last_file, void (*make)(const fs::path&)) {
    const char* home = std::getenv("HOME");
    const fs::path final_folder = fs::path(home ? home : "/tmp").parent_path() / name;
    if (fs::exists(final_folder / last_file)) return final_folder;
    const fs::path scratch = final_folder.string() + ".making." + std::to_string(::getpid());
    fs::create_directories(scratch);
    make(scratch);
    std::error_code taken;
    fs::rename(scratch, final_folder, taken);
    if (taken) fs::remove_all(scratch);  // another process was first
    return final_folder;
}

// The shared folder, made on first use.
inline const fs::path& media_folder() {
    static const fs::path folder = shared_media_folder("kvn_ffmpeg_media_v2", "notmedia.txt", make_media);
    return folder;
}

inline std::string media(const char* name) { return (media_folder() / name).string(); }

// What ffprobe says of a file's first video stream: "frames" (decoded
// count) and "duration" (seconds of the container).
inline std::string probe(const std::string& file, const char* entries) {
    return run_program({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", entries,
                        "-of", "default=noprint_wrappers=1:nokey=1", file},
                       true);
}

}  // namespace kvn_ffmpeg_test
