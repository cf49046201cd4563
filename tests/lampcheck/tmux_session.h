// Runs a console program in a private tmux server so tests can type keys
// and read the screen. The server is killed when the object goes.
#pragma once
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lampcheck_test {

class tmux_session {
public:
    // command is a shell command line; the screen is width x height.
    tmux_session(const std::string& command, int width, int height)
        : socket_("kvn-lampcheck-" + std::to_string(getpid()) + "-" + std::to_string(counter()++))
    {
        run("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " " + quoted(command));
        socket_path_ = output("display-message -p '#{socket_path}'");
        while (!socket_path_.empty() && socket_path_.back() == '\n')
            socket_path_.pop_back();
    }
    ~tmux_session()
    {
        run("kill-server");
        if (!socket_path_.empty())
            unlink(socket_path_.c_str());
    }
    tmux_session(const tmux_session&) = delete;
    tmux_session& operator=(const tmux_session&) = delete;

    // Named keys as tmux knows them ("Enter", "Home", "2"), one per entry.
    void keys(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            run("send-keys -t 0 " + quoted(name));
    }
    // Text typed literally.
    void type(const std::string& text) { run("send-keys -t 0 -l " + quoted(text)); }

    std::vector<std::string> screen() const
    {
        std::vector<std::string> lines;
        std::istringstream text(output("capture-pane -p -t 0"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(one_byte_lines(line));
        return lines;
    }

    // Polls the screen until the condition holds; false after the timeout.
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition(screen()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition(screen());
    }

    // True once any screen line contains the text.
    bool wait_for_text(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const
    {
        return wait_for(
            [&](const auto& lines) {
                for (const auto& line : lines)
                    if (line.find(text) != std::string::npos)
                        return true;
                return false;
            },
            timeout);
    }

    static std::string quoted(const std::string& text)
    {
        std::string result = "'";
        for (const char c : text)
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return result + "'";
    }

private:
    // Box-drawing characters become one byte each, so that byte offsets in a
    // captured line are screen columns.
    static std::string one_byte_lines(std::string line)
    {
        const std::pair<std::string, char> wide[] = {{"\u2502", '|'}, {"\u2500", '-'}};
        for (const auto& [from, to] : wide) {
            for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + 1))
                line.replace(at, from.size(), 1, to);
        }
        return line;
    }

    static int& counter()
    {
        static int value = 0;
        return value;
    }

    void run(const std::string& arguments) const { output(arguments); }

    std::string output(const std::string& arguments) const
    {
        const std::string command = "tmux -L " + socket_ + " " + arguments + " 2>/dev/null";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            size_t got = 0;
            while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
                text.append(buffer.data(), got);
            pclose(pipe);
        }
        return text;
    }

    std::string socket_;
    std::string socket_path_;
};

}  // namespace lampcheck_test
