/*
 * Routes every reported problem to one process-wide sink pointer, guarded by sinkLock and set to a
 * stderr printer until a ScopedDiagnosticSink swaps it. Each scoped sink restores the pointer it
 * replaced, so nested ones must end in the reverse order of their creation. CollectingSink has its
 * own lock because loader threads report into it.
 */
#include "core/Diagnostics.h"

#include <cstdio>

#include "core/Number.h"
#include "core/Paths.h"

namespace banneret {

namespace {

// Prints each problem on stderr.
class StderrSink final : public DiagnosticSink {
public:
    void Report(const Diagnostic& problem) override {
        const std::string text = problem.Text();
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

StderrSink stderrSink;
std::mutex sinkLock;
DiagnosticSink* currentSink = &stderrSink;

} // namespace

std::string Diagnostic::Text() const {
    std::string text = path.empty() ? std::string("(data)") : path;
    if (line > 0)
        text += ":" + std::to_string(line);
    text += ": ";
    text += what;
    return text;
}

std::string ReportedPath(std::string_view path) {
    const std::string& root = GameRoot();
    std::string text(path);
    // With root "/game", "/game/maps/a.txt" becomes "maps/a.txt"; the '/' check keeps "/gamer/x"
    // whole, and the length check keeps "/game/" itself.
    if (!root.empty() && root != "." && text.size() > root.size() + 1 &&
        text.compare(0, root.size(), root) == 0 && text[root.size()] == '/')
        text.erase(0, root.size() + 1);
    if (text.rfind("./", 0) == 0)
        text.erase(0, 2);
    return text;
}

void ReportProblem(std::string_view path, int32_t line, std::string_view what) {
    Diagnostic problem{ReportedPath(path), line > 0 ? line : 0, std::string(what)};
    // Reports are serialized under sinkLock, so a sink's Report must not report again on the same
    // thread.
    std::lock_guard<std::mutex> hold(sinkLock);
    currentSink->Report(problem);
}

void ReportProblemText(std::string_view text) {
    const size_t colon = text.find(": ");
    if (colon == std::string_view::npos) {
        ReportProblem(text, 0, "cannot be read");
        return;
    }
    std::string_view where = text.substr(0, colon);
    const std::string_view what = text.substr(colon + 2);
    int32_t line = 0;
    const size_t lineColon = where.rfind(':');
    // "maps/a.txt:7: bad tile" splits into where "maps/a.txt:7" and what "bad tile"; the text
    // after the last ':' of where becomes the line only when it parses as a positive number, and
    // otherwise where keeps it.
    if (lineColon != std::string_view::npos && ParseInt32(where.substr(lineColon + 1), line) && line > 0)
        where = where.substr(0, lineColon);
    else
        line = 0;
    ReportProblem(where, line, what);
}

ScopedDiagnosticSink::ScopedDiagnosticSink(DiagnosticSink* sink) {
    std::lock_guard<std::mutex> hold(sinkLock);
    previous = currentSink;
    // A null sink selects the stderr printer.
    currentSink = sink ? sink : &stderrSink;
}

ScopedDiagnosticSink::~ScopedDiagnosticSink() {
    std::lock_guard<std::mutex> hold(sinkLock);
    currentSink = previous;
}

void CollectingSink::Report(const Diagnostic& problem) {
    std::lock_guard<std::mutex> hold(lock);
    problems.push_back(problem);
}

std::vector<Diagnostic> CollectingSink::Take() {
    std::lock_guard<std::mutex> hold(lock);
    return std::move(problems);
}

size_t CollectingSink::Count() const {
    std::lock_guard<std::mutex> hold(lock);
    return problems.size();
}

} // namespace banneret
