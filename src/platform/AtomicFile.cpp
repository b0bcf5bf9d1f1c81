/*
 * Reads whole files, and replaces them by way of a temp file that is renamed over the target.
 * Failures come back as text or a status. removeStaleTemps finds leftovers by the same name
 * pattern the writer uses, and crashPoint marks the moments between steps at which a test can kill
 * the process.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace vel {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTempInfix = ".tmp-";

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

fs::path folderOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write() may take only part of the data, so the rest is offered again until none is left.
        // A call interrupted by a signal is repeated.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool fileExists(const fs::path& file) noexcept {
    std::error_code ec;
    return fs::exists(file, ec);
}

FileRead readWholeFile(const fs::path& file) {
    FileRead result;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return result;
        result.status = FileRead::Failed;
        result.error = std::strerror(errno);
        return result;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            result.content.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            result.status = FileRead::Ok;
            break;
        } else if (errno != EINTR) {
            result.status = FileRead::Failed;
            result.error = std::strerror(errno);  // EISDIR for a folder in the file's place
            result.content.clear();
            break;
        }
    }
    ::close(fd);
    return result;
}

std::string writeFileAtomically(const fs::path& file, std::string_view content) {
    std::string pattern = file.string() + kTempInfix + "XXXXXX";
    // mkostemp fills in the six X in place, so it needs a writable, null-terminated copy.
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errnoText("cannot create a temp file beside " + file.string());

    std::string error;
    if (!writeAll(fd, content))
        error = errnoText("cannot write " + std::string(temp.data()));
    crashPoint("atomic.written");
    // Synced before the rename, or the new name could reach the disk ahead of its bytes. The first
    // error is kept, and it stops the rename.
    if (error.empty() && ::fsync(fd) != 0) error = errnoText("cannot sync " + std::string(temp.data()));
    if (::close(fd) != 0 && error.empty()) error = errnoText("cannot close " + std::string(temp.data()));
    crashPoint("atomic.synced");
    if (error.empty() && ::rename(temp.data(), file.c_str()) != 0) {
        error = errnoText("cannot rename over " + file.string());
    }
    if (!error.empty()) {
        ::unlink(temp.data());
        return error;
    }
    crashPoint("atomic.renamed");
    // The rename only lasts once the folder's entry is on disk too.
    int dirFd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place here, so an error returned from now on does not mean
    // that the old file is still there.
    if (dirFd < 0) return errnoText("cannot open the folder of " + file.string());
    if (::fsync(dirFd) != 0) error = errnoText("cannot sync the folder of " + file.string());
    ::close(dirFd);
    return error;
}

void removeStaleTemps(const fs::path& file) {
    std::string prefix = file.filename().string() + kTempInfix;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folderOf(file), ec)) {
        std::string name = e.path().filename().string();
        // mkostemp puts six characters after the prefix: for "a.json", "a.json.tmp-x1Y2z3" matches
        // and "a.json.tmp-old" does not.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            fs::remove(e.path(), ec);
        }
    }
}

fs::path moveAside(const fs::path& file) {
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path target = file;
        target += ".corrupt-" + std::to_string(n);
        // symlink_status looks at the link itself, so a link to nothing also counts as a taken
        // name.
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        fs::rename(file, target, ec);
        return ec ? fs::path() : target;
    }
    return {};
}

namespace {
const char* armedPoint = nullptr;
int armedCount = 0;
}  // namespace

void crashPoint(const char* name) {
    // Passes of other points do not count. Armed with nth 2, the first pass leaves 1 and the
    // second reaches 0 and kills.
    if (armedPoint && std::strcmp(armedPoint, name) == 0 && --armedCount == 0) ::raise(SIGKILL);
}

void armCrashPoint(const char* name, int nth) {
    armedPoint = name;
    armedCount = nth;
}

}  // namespace vel
