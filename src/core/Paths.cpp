/*
 * Maps data paths onto the real file system under a process-wide game root guarded by a mutex.
 * ResolvePath walks the path one component at a time from the root, or from '/' for an absolute
 * path. Each component takes an exact match when there is one and otherwise a case-insensitive
 * directory scan, and lookups stop after the first component that cannot be found. FileExists
 * resolves the same way before testing for a regular file.
 */
#include "core/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "core/SlashList.h"

namespace banneret {

namespace {

std::mutex rootLock;
// Stays ".", the working directory, until SetGameRoot runs.
std::string root = ".";

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold; all other bytes, including those of UTF-8 sequences, must match
// exactly.
bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// Finds the entry of `dir` that matches `name` ignoring ASCII case; empty when none does.
// When several differ only by case, the first in directory order wins.
std::string FindFolded(const std::string& dir, std::string_view name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // readdir order comes from the file system, so when several case variants exist, which one
        // wins depends on the directory.
        if (EqualsFolded(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::vector<std::string_view> SplitComponents(std::string_view p) {
    std::vector<std::string_view> parts;
    for (std::string_view part : SplitSlash(p))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

} // namespace

void SetGameRoot(std::string_view dir) {
    std::lock_guard lock(rootLock);
    root = dir.empty() ? std::string(".") : NormaliseSeparators(dir);
    // Trailing slashes are dropped so that components join with a single '/', but a lone "/"
    // stays.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
}

const std::string& GameRoot() {
    std::lock_guard lock(rootLock);
    return root;
}

std::string NormaliseSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string ResolvePath(std::string_view path) {
    std::string norm = NormaliseSeparators(path);
    std::string base;
    if (!norm.empty() && norm[0] == '/')
        base = "/";
    else
        base = GameRoot();

    std::string current = base;
    bool missing = false;
    for (std::string_view part : SplitComponents(norm)) {
        std::string next = current;
        if (!next.empty() && next.back() != '/')
            next += '/';
        // Once one component is missing, nothing below it can exist, so the rest are appended as
        // written; "." and ".." are left for the system to interpret.
        if (missing || part == "." || part == "..") {
            next += part;
        } else {
            std::string exact = next + std::string(part);
            // The exact name is tried first, so a path already spelled correctly costs one stat
            // and no directory scan.
            if (Exists(exact)) {
                next = std::move(exact);
            } else {
                std::string folded = FindFolded(current, part);
                if (folded.empty()) {
                    missing = true;
                    next += part;
                } else {
                    next += folded;
                }
            }
        }
        current = std::move(next);
    }
    return current;
}

bool FileExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace banneret
