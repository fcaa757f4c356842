// Starting a program under test as a child process: its arguments, standard streams,
// environment and limits, and how it ended. The one way the suites start one.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::string in = "/dev/null";
    std::string out;               // a file for standard output; empty: read back into Exit::out
    std::vector<std::string> env;  // NAME=value set, or NAME alone unset, on top of this process's
    rlim_t file_size_limit = RLIM_INFINITY;
    bool out_to_closed_pipe = false;  // with SIGPIPE ignored, as a parent may leave it
};

struct Child {
    pid_t pid = -1;
    std::string out, err;  // the files its standard output and error go to
    bool out_read_back = false;
};

struct Exit {
    int code = -1;   // the exit status, or -1 when ended by a signal
    int signal = 0;  // the signal that ended it
    bool timed_out = false;
    std::string out, err;
};

// Starts the child; pid -1 when it could not be.
Child start(const Launch& launch);

// Waits for the child, killing it once limit has passed, and reads back what it wrote.
Exit finish(const Child& child, std::chrono::seconds limit = std::chrono::seconds(300));

Exit run(const Launch& launch);

// The whole of a file, or nothing when it cannot be read.
std::string slurp(const std::string& path);
