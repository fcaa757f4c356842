/*
 * Runs a program with its standard streams redirected to files and reports how it ended. start()
 * forks and hands back a Child holding the pid and output paths. finish() polls that pid until the
 * process ends or the limit passes, then reads the files back and removes the temporary ones. A
 * started Child goes through finish() once, since that is what reaps the process and deletes its
 * error file.
 */
#include "tests/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Child start(const Launch& launch) {
    static std::atomic<int> count{0};
    // Process id plus counter keeps names apart between test processes and between starts: the
    // second start in process 812 gets child_812_2.
    const std::string base =
        ::testing::TempDir() + "child_" + std::to_string(getpid()) + "_" + std::to_string(++count);
    Child child{-1, launch.out.empty() ? base + ".out" : launch.out, base + ".err", launch.out.empty()};

    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> args = {launch.program};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    // These pointers go into the strings of args, so args must not change from here until execve.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // launch.env first: the first entry for a name wins, and a name alone removes it.
    std::vector<std::string> entries = launch.env;
    for (char** e = environ; *e != nullptr; ++e) entries.push_back(*e);
    std::vector<std::string> names, env;
    // With launch.env {"A=1", "B"} and an inherited A=0, B=2, C=3, the child gets A=1 and C=3.
    for (const auto& entry : entries) {
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(name);
        if (entry.find('=') != std::string::npos) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    if (launch.out_to_closed_pipe) {
        if (pipe(pipe_fds) != 0) return child;
        // With no read end left open, the child's writes fail with EPIPE once SIGPIPE is ignored.
        close(pipe_fds[0]);
    }

    child.pid = fork();
    if (child.pid == 0) {
        const int in = open(launch.in.c_str(), O_RDONLY);
        const int out = launch.out_to_closed_pipe ? pipe_fds[1]
                                                  : open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 means a stream could not be opened, 127 below that execve failed.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (launch.file_size_limit != RLIM_INFINITY) {
            const rlimit limit{launch.file_size_limit, launch.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);  // so the write fails with EFBIG
        }
        // An ignored signal stays ignored across execve, unlike a handler.
        if (launch.out_to_closed_pipe) signal(SIGPIPE, SIG_IGN);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (launch.out_to_closed_pipe) close(pipe_fds[1]);
    return child;
}

Exit finish(const Child& child, std::chrono::seconds limit) {
    Exit exit;
    if (child.pid < 0) return exit;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            exit.timed_out = true;
            kill(child.pid, SIGKILL);
            // Blocks until the killed child is reaped, so status then holds how it ended.
            waitpid(child.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    // An output file the caller named is left in place and not read.
    if (child.out_read_back) {
        exit.out = slurp(child.out);
        std::remove(child.out.c_str());
    }
    exit.err = slurp(child.err);
    std::remove(child.err.c_str());
    return exit;
}

Exit run(const Launch& launch) { return finish(start(launch)); }
