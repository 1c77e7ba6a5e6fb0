#include "storage/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace Ardent::RailKit {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& p, int err) {
    throw std::filesystem::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

// Closes the scratch file and removes it unless the save went through.
struct Scratch {
    std::filesystem::path path;
    int fd = -1;
    bool keep = false;
    ~Scratch() {
        if (fd >= 0) ::close(fd);
        if (!keep) ::unlink(path.c_str());
    }
};

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& p) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", p, errno);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

} // namespace

void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    Scratch s;
    s.path = target;
    s.path += std::string(kScratchSuffix);
    s.fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (s.fd < 0) fail("cannot create", s.path, errno);
    writeAll(s.fd, bytes, s.path);
    // The data must be on the disk before the rename makes it the file: otherwise a power cut could leave
    // the new name pointing at blocks that were never written.
    if (::fsync(s.fd) != 0) fail("cannot flush", s.path, errno);
    int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0) fail("cannot close", s.path, errno);
    if (::rename(s.path.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
    s.keep = true;
    // Make the rename itself durable. Filesystems that cannot sync a folder say EINVAL; the new content is in
    // place either way.
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) fail("cannot open folder", dir, errno);
    int rc = ::fsync(dfd);
    int err = errno;
    ::close(dfd);
    if (rc != 0 && err != EINVAL) fail("cannot flush folder", dir, err);
}

} // namespace Ardent::RailKit
