#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace tarvelon::testing {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the command line program as a script would, in a temporary folder of
// the test's own that holds what it wrote to standard output and error.
class CliProcessTest : public ::testing::Test {
protected:
    explicit CliProcessTest(std::string folderPrefix) : folderPrefix_(std::move(folderPrefix)) {}

    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / (folderPrefix_ + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Starts the runner with standard output and error sent to files, in the
    // test's environment or in `environment` ("NAME=value" entries); returns its pid.
    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>* environment = nullptr)
    {
        std::vector<std::string> variables = environment ? *environment : std::vector<std::string>{};
        std::vector<char*> envp = pointersTo(variables);
        std::vector<std::string> all = argvOf(args);
        std::vector<char*> argv = pointersTo(all);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_ / "stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, TARVELON_CLI, &actions, nullptr, argv.data(), environment ? envp.data() : environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    Outcome finish(pid_t pid)
    {
        Outcome run;
        int status = 0;
        waitpid(pid, &status, 0);
        // A signal shows as the shell shows it, 128 + its number.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        run.out = slurp(dir_ / "stdout");
        run.err = slurp(dir_ / "stderr");
        return run;
    }

    Outcome run(const std::vector<std::string>& args) { return finish(start(args)); }

    // As run, in the test's environment without the variables named in `unset`
    // and with those of `set` ("NAME=value") added.
    Outcome runInEnvironment(const std::vector<std::string>& args, const std::vector<std::string>& unset,
                             const std::vector<std::string>& set)
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            const std::string entry = *variable;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::find(unset.begin(), unset.end(), name) == unset.end())
                environment.push_back(entry);
        }
        environment.insert(environment.end(), set.begin(), set.end());
        return finish(start(args, &environment));
    }

    // The names of the files in the test's folder, sorted.
    std::vector<std::string> filesLeft() const
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    }

    // A report saved by the runner: 16 participants, 4 cars, 16 heats.
    std::filesystem::path savedReport()
    {
        const std::filesystem::path report = dir_ / "meeting.txt";
        const Outcome made = run({"16", "4", "16", "200", "--seed", "5", "-o", report.string()});
        EXPECT_EQ(made.status, 0) << made.err;
        return report;
    }

    // As run, with no file of the runner allowed to grow past `bytes` and the
    // signal that announces it left as a shell leaves it: it would end the
    // runner unless the runner itself turns it off.
    Outcome runWithFileSizeLimit(const std::vector<std::string>& args, rlim_t bytes)
    {
        std::vector<std::string> all = argvOf(args);
        std::vector<char*> argv = pointersTo(all);
        const std::string out = (dir_ / "stdout").string();
        const std::string err = (dir_ / "stderr").string();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limit);
            execve(TARVELON_CLI, argv.data(), environ);
            _exit(127);
        }
        return finish(pid);
    }

    // Waits until the runner started with --ready has written `line` to standard
    // error; false when it ended first.
    bool waitForStderrLine(pid_t pid, const std::string& line)
    {
        const std::string wanted = "tarvelon-cli: " + line + "\n";
        for (;;) {
            if (slurp(dir_ / "stderr").find(wanted) != std::string::npos)
                return true;
            siginfo_t info{};
            // WNOWAIT leaves the ended runner for finish() to collect.
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return slurp(dir_ / "stderr").find(wanted) != std::string::npos;
            usleep(2000);
        }
    }

    static std::vector<std::string> argvOf(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{TARVELON_CLI};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    static std::vector<char*> pointersTo(std::vector<std::string>& all)
    {
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return argv;
    }

    std::filesystem::path dir_;

private:
    std::string folderPrefix_;
};

} // namespace tarvelon::testing
