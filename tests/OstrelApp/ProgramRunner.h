#pragma once

// Runs the built `ostrel` as a child process with the test's environment (data folder,
// zone, locale), its standard streams in files of a folder of its own.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace ostrel::app::testing {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;

    nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(out); }
    // The error lines; a failing run writes exactly one.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream stream(err);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
};

class ProgramRunner {
  public:
    // The streams' files go into `folder`, which must exist; the program is `ostrel` unless
    // another is named (the widget's, built beside it).
    explicit ProgramRunner(std::filesystem::path folder, std::string executable = OSTREL_EXECUTABLE)
        : folder_(std::move(folder)), executable_(std::move(executable)) {}

    // Starts the program and returns its process id; `input` is its standard input, and
    // `output` the file its standard output goes to (default: one of the folder's).
    pid_t start(const std::vector<std::string>& arguments, const std::string& input = "",
                const std::string& output = "") {
        const int number = next_++;
        const auto base = folder_ / ("run" + std::to_string(number));
        { std::ofstream(base.string() + ".in") << input; }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (base.string() + ".in").c_str(), O_RDONLY, 0);
        const std::string outputFile = output.empty() ? base.string() + ".out" : output;
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (base.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> words{executable_};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int error =
            posix_spawn(&pid, executable_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) throw std::runtime_error("cannot start " + executable_);
        bases_[pid] = base;
        return pid;
    }

    // Waits for the process to end and collects what it wrote.
    RunResult wait(pid_t pid) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) throw std::runtime_error("waitpid failed");
        }
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        const auto base = bases_.at(pid);
        result.out = read(base.string() + ".out");
        result.err = read(base.string() + ".err");
        return result;
    }

    RunResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return wait(start(arguments, input));
    }

  private:
    static std::string read(const std::string& path) {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_;
    std::string executable_;
    int next_ = 0;
    std::map<pid_t, std::filesystem::path> bases_;
};

}  // namespace ostrel::app::testing
