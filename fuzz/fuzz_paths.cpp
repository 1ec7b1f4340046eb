// The path resolver: any data path resolves without touching anything outside what it names, the
// resolved form is stable, and case-folded names of files that exist find them.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace banneret::fuzz::paths {

namespace {

// A small game folder: both spellings of a folder, nested folders, a file in each, and a link that
// points back up.
const std::string& GameFolder() {
    static std::string root;
    static std::once_flag once;
    std::call_once(once, [] {
        namespace fs = std::filesystem;
        root = ScratchDir() + "/game";
        for (const char* dir : {"System", "system", "Data/News", "Tex/Chara/Hero", "Land"})
            fs::create_directories(root + "/" + dir);
        for (const char* file :
             {"System/System.xml", "system/config.xml", "Data/Item.xml", "Data/News/News1.xml",
              "Tex/Chara/Hero/Walk.png", "Land/map01.lnd", "README"})
            std::ofstream(root + "/" + file) << "x";
        std::error_code ec;
        fs::create_directory_symlink("..", root + "/Data/Up", ec);
        SetGameRoot(root);
    });
    return root;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string& root = GameFolder();
    const std::string_view path = AsText(data, size);

    const std::string normal = NormaliseSeparators(path);
    FUZZ_CHECK(normal.size() == path.size() && normal.find('\\') == std::string::npos, normal);

    const std::string resolved = ResolvePath(path);
    const bool absolute = !normal.empty() && normal[0] == '/';
    FUZZ_CHECK(resolved.rfind(absolute ? "/" : root, 0) == 0, resolved);
    FUZZ_CHECK(resolved.find('\\') == std::string::npos, resolved);
    // Empty components are dropped, others kept, so the result is never shorter than needed and
    // never holds a doubled separator.
    FUZZ_CHECK(resolved.find("//") == std::string::npos, resolved);
    // Resolving again changes nothing: every existing component is already spelled as on disk.
    FUZZ_CHECK(ResolvePath(resolved) == resolved, resolved + " resolves to " + ResolvePath(resolved));

    // The resolved path differs from the written one only in letter case and separators.
    if (!absolute && normal.find("//") == std::string::npos && !normal.empty() && normal.back() != '/' &&
        normal.find('\0') == std::string::npos) {
        const std::string written = root + "/" + normal;
        FUZZ_CHECK(written.size() == resolved.size(), written + " became " + resolved);
        for (size_t i = 0; i < written.size(); ++i)
            FUZZ_CHECK(Fold(written[i]) == Fold(resolved[i]), written + " became " + resolved);
    }

    FUZZ_CHECK(FileExists(path) == IsRegularFile(resolved), resolved);
    return 0;
}

} // namespace banneret::fuzz::paths
