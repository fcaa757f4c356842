#include "tools/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/common/interrupt.h"

namespace {

// Named apart from the output, so a name at the length limit still gets a temporary.
constexpr char TEMP_NAME[] = ".vantorel-export-XXXXXX";

// Read once before main, while no other thread can create a file under a zero umask.
mode_t read_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}
const mode_t process_umask = read_umask();

bool refuse(const std::string& path, int error_number, std::string* error) {
    *error = output_error(path, error_number);
    return false;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary for target, created exclusively and given mode; registered for removal
// on an interrupt before the signals can strike.
bool make_temp(OutputFile* out, mode_t mode, std::string* error) {
    const std::string folder = folder_of(out->target);
    std::string name = folder + (folder.back() == '/' ? "" : "/") + TEMP_NAME;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');

    interrupt_hold();
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    const int made_errno = errno;
    const bool kept = fd >= 0 && interrupt_register(buffer.data());
    if (fd >= 0 && !kept) {
        unlink(buffer.data());
        close(fd);
    }
    interrupt_release();
    if (fd < 0) return refuse(out->path, made_errno, error);
    if (!kept) return refuse(out->path, ENAMETOOLONG, error);

    out->fd = fd;
    out->temp = buffer.data();
    out->write_path = out->temp;
    if (fchmod(fd, mode) != 0) {
        const int chmod_errno = errno;
        output_discard(out);
        return refuse(out->path, chmod_errno, error);
    }
    return true;
}

}  // namespace

OutputFile::~OutputFile() {
    if (!done) output_discard(this);
}

std::string output_error(const std::string& path, int error_number) {
    return (path == "-" ? std::string("standard output") : path) + ": " + std::strerror(error_number);
}

bool output_open(const std::string& path, OutputFile* out, std::string* error) {
    out->path = path;
    out->target = path;
    if (path == "-") {
        out->fd = STDOUT_FILENO;
        out->stream = stdout;
        return true;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return refuse(path, errno, error);
        return make_temp(out, 0666 & ~process_umask, error);
    }
    if (S_ISDIR(info.st_mode)) return refuse(path, EISDIR, error);
    if (!S_ISREG(info.st_mode)) {
        // A device, FIFO or socket takes the bytes as they come; replacing it would not do.
        out->fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out->fd < 0) return refuse(path, errno, error);
        out->write_path = path;
        return true;
    }
    // Refused as cp would refuse it; a file with no write bit at all counts as read-only
    // even for root, whom access() always lets through.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return refuse(path, errno, error);
    if ((info.st_mode & 0222) == 0) return refuse(path, EACCES, error);
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Replace the file the link leads to and keep the link.
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) return refuse(path, errno, error);
        out->target = real;
        std::free(real);
    }
    return make_temp(out, info.st_mode & 0777, error);
}

std::FILE* output_stream(OutputFile* out, std::string* error) {
    if (out->stream == nullptr) {
        out->stream = fdopen(out->fd, "wb");
        if (out->stream == nullptr) *error = output_error(out->path, errno);
    }
    return out->stream;
}

bool output_commit(OutputFile* out, std::string* error) {
    int failed = 0;
    if (out->stream != nullptr) {
        if (std::fflush(out->stream) != 0) failed = errno;
        else if (std::ferror(out->stream)) failed = EIO;  // a writer ignored an earlier error
        if (out->stream != stdout && std::fclose(out->stream) != 0 && failed == 0) failed = errno;
    } else if (out->fd != STDOUT_FILENO && close(out->fd) != 0) {
        failed = errno;
    }
    if (out->stream != stdout) out->fd = -1;
    out->stream = nullptr;
    if (failed != 0) {
        output_discard(out);
        return refuse(out->path, failed, error);
    }
    if (!out->temp.empty()) {
        interrupt_hold();
        const bool moved = std::rename(out->temp.c_str(), out->target.c_str()) == 0;
        const int moved_errno = errno;
        if (!moved) unlink(out->temp.c_str());
        interrupt_unregister();
        interrupt_release();
        out->temp.clear();
        if (!moved) {
            out->done = true;
            return refuse(out->path, moved_errno, error);
        }
    }
    out->done = true;
    return true;
}

void output_discard(OutputFile* out) {
    if (out->stream != nullptr && out->stream != stdout) std::fclose(out->stream);
    else if (out->stream == nullptr && out->fd >= 0 && out->fd != STDOUT_FILENO) close(out->fd);
    out->stream = nullptr;
    out->fd = -1;
    if (!out->temp.empty()) {
        interrupt_hold();
        unlink(out->temp.c_str());
        interrupt_unregister();
        interrupt_release();
        out->temp.clear();
    }
    out->done = true;
}
