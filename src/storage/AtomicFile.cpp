#include "storage/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Ardent::RailKit {
namespace {

namespace fs = std::filesystem;

// Scratch names: "." + process id + "-" + random hex + the suffix. The process id tells a later start whether
// the writer is still running; the random part keeps two savers in one process or in two apart.
constexpr std::string_view kScratchStart = ".~";

[[noreturn]] void fail(const char* what, const fs::path& p, int err) {
    throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

std::string scratchName() {
    static std::mt19937_64 rng{
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    char hex[17];
    auto r = std::to_chars(hex, hex + 16, rng(), 16);
    return std::string(kScratchStart) + std::to_string(::getpid()) + "-" + std::string(hex, r.ptr) +
           std::string(kScratchSuffix);
}

// Closes the scratch file and removes it unless the save went through.
struct Scratch {
    fs::path path;
    int fd = -1;
    bool keep = false;
    ~Scratch() {
        if (fd >= 0) ::close(fd);
        if (!keep && !path.empty()) ::unlink(path.c_str());
    }
};

void writeAll(int fd, std::string_view bytes, const fs::path& p) {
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

// The process that wrote a scratch file, or 0 when its name does not say.
pid_t ownerOf(std::string_view name) {
    if (!name.starts_with(kScratchStart)) return 0;
    name.remove_prefix(kScratchStart.size());
    long pid = 0;
    auto r = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (r.ec != std::errc() || r.ptr == name.data() || *r.ptr != '-' || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

void replaceFileAtomically(const fs::path& target, std::string_view bytes) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    Scratch s;
    // O_EXCL with O_NOFOLLOW: a file or link someone placed under the scratch name is never written
    // through; a clash (a second copy of the game, a planted name) just takes another name.
    for (int attempt = 0; attempt < 8 && s.fd < 0; ++attempt) {
        fs::path p = dir / scratchName();
        s.fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (s.fd >= 0)
            s.path = p;
        else if (errno != EEXIST)
            fail("cannot create", p, errno);
    }
    if (s.fd < 0) fail("cannot create", dir, EEXIST);
    writeAll(s.fd, bytes, s.path);
    // The data must be on the disk before the rename makes it the file: otherwise a power cut could leave
    // the new name pointing at blocks that were never written.
    if (::fsync(s.fd) != 0) fail("cannot flush", s.path, errno);
    int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0) fail("cannot close", s.path, errno);
    // rename() replaces a link at the target with the file itself; what the link pointed to is untouched.
    if (::rename(s.path.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
    s.keep = true;
    // Make the rename itself durable. Filesystems that cannot sync a folder say EINVAL; the new content is in
    // place either way.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) fail("cannot open folder", dir, errno);
    int rc = ::fsync(dfd);
    int err = errno;
    ::close(dfd);
    if (rc != 0 && err != EINVAL) fail("cannot flush folder", dir, err);
}

std::optional<fs::path> moveAside(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path aside = dir / scratchName();
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno != EEXIST) fail("cannot move aside", file, errno);
    }
    fail("cannot move aside", file, EEXIST);
}

void putBack(const fs::path& aside, const fs::path& file) {
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0)
        ::unlink(aside.c_str());
}

int sweepScratchFiles(const fs::path& folder) {
    using namespace std::chrono;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!std::string_view(name).ends_with(kScratchSuffix)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        const pid_t owner = ownerOf(name);
        const bool ownerGone = owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
        const auto age = system_clock::now() - system_clock::from_time_t(st.st_mtime);
        // A save takes a moment; a scratch file older than a minute was left by a save cut short, whatever
        // its name says (the process id may have been given to another program since).
        if (ownerGone || age > minutes(1)) {
            if (::unlink(it->path().c_str()) == 0) ++removed;
        }
    }
    return removed;
}

} // namespace Ardent::RailKit
