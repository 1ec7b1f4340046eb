#pragma once
// Checks a game folder the way the game will read it and reports every problem as
// "path:line: what is wrong": files that do not parse, references that do not resolve, values out of
// range. Each subsystem adds the checks of the files it reads.
#include <cstdint>
#include <string>
#include <vector>

namespace banneret {

class XmlNode;

struct CheckProblem {
    std::string path; // relative to the game folder
    int32_t line = 0; // 0 when unknown
    std::string what;
    std::string Text() const;
};

class DataChecker {
public:
    // Checks the game folder set as game root (SetGameRoot).
    void Run();
    const std::vector<CheckProblem>& Problems() const { return problems; }

private:
    void Report(const std::string& path, int32_t line, const std::string& what);
    void Report(const XmlNode& node, const std::string& what);
    // Loads a data file; reports a missing (when required) or broken file and returns false.
    bool Load(const std::string& path, XmlNode& root, bool required);

    void CheckEveryXmlFile();
    void CheckSystemFile();
    void CheckConfig();
    void CheckSystemMessages();
    void CheckLabels();
    void CheckGlobalFlags();
    void CheckSplash();
    // Items, type names, skills and formations, and the item ids and skills that jobs, persons and
    // the "Item" section name.
    void CheckItems();
    // Event files (every file under Event/), the command windows of the window definitions and the
    // key bindings: files, faces, sounds, pictures, persons, items and command strings they name.
    void CheckEvents();

    // Every character set of Tex/Chara and every model of Poly loads; each pose of a set resolves.
    void CheckSprites();
    void CheckModels();
    // A "path:line: what" or "path: what" message of a loader (path absolute or in the game folder).
    void ReportMessage(const std::string& message);
    std::vector<CheckProblem> problems;
};

// Runs the checker on `dir`, prints the problems on stderr and a summary on stdout; the exit status.
int RunDataCheck(const std::string& dir);

} // namespace banneret
