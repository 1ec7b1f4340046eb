#pragma once
// The one place problems in data files go. Every loader reports "path:line: what is wrong" (line 0:
// "path: what is wrong") here; by default each problem is printed on stderr and the game keeps running
// where it can. The data checker installs a collecting sink and runs the same loaders. Paths inside
// the game folder are reported relative to it.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace banneret {

struct Diagnostic {
    std::string path;
    int32_t line = 0; // 0 when unknown
    std::string what;
    // "path:line: what" or "path: what".
    std::string Text() const;
};

class DiagnosticSink {
public:
    virtual ~DiagnosticSink() = default;
    virtual void Report(const Diagnostic& problem) = 0;
};

// Reports a problem to the installed sink (any thread).
void ReportProblem(std::string_view path, int32_t line, std::string_view what);
// A loader's "path:line: what" or "path: what" text, split into its parts and reported.
void ReportProblemText(std::string_view text);
// The path as reported: relative to the game folder when inside it.
std::string ReportedPath(std::string_view path);

// Installs a sink for as long as it lives, then puts the previous one back.
class ScopedDiagnosticSink {
public:
    explicit ScopedDiagnosticSink(DiagnosticSink* sink);
    ~ScopedDiagnosticSink();
    ScopedDiagnosticSink(const ScopedDiagnosticSink&) = delete;
    ScopedDiagnosticSink& operator=(const ScopedDiagnosticSink&) = delete;

private:
    DiagnosticSink* previous;
};

// Keeps every problem (loader threads may report too).
class CollectingSink final : public DiagnosticSink {
public:
    void Report(const Diagnostic& problem) override;
    std::vector<Diagnostic> Take();
    size_t Count() const;

private:
    mutable std::mutex lock;
    std::vector<Diagnostic> problems;
};

} // namespace banneret
