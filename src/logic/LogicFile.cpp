/*
 * Reads logic files from XML. LogicVersion::Parse turns the root's "ver" text into a version.
 * LoadRoot rejects newer versions and turns the root element into the file's first pending node.
 * LogicCache::Get loads "Logic/<name>.xml" on first request, keeps only files that pass LoadRoot,
 * and reports each failing name at most once until Clear.
 */
#include "logic/LogicFile.h"

#include <algorithm>

#include "core/Diagnostics.h"
#include "core/Number.h"
#include "core/Paths.h"

namespace banneret {

// An empty text keeps 0.0.0, which Readable accepts.
LogicVersion LogicVersion::Parse(const std::string& text) {
    LogicVersion v;
    if (text.empty())
        return v;
    int64_t parts[3] = {0, 0, 0};
    size_t start = 0;
    // Takes at most three dot-separated pieces and ignores the rest. For "1.2" the loop reads 1
    // and 2 and leaves build 0; for "1." the second piece is empty.
    for (int32_t i = 0; i < 3 && start <= text.size(); ++i) {
        const size_t dot = text.find('.', start);
        const std::string_view piece =
            std::string_view(text).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        parts[i] = LeadingInt64(piece);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Major and minor are clamped into int32 range.
    v.major = static_cast<int32_t>(std::clamp<int64_t>(parts[0], INT32_MIN, INT32_MAX));
    v.minor = static_cast<int32_t>(std::clamp<int64_t>(parts[1], INT32_MIN, INT32_MAX));
    v.build = static_cast<uint16_t>(parts[2]);
    return v;
}

Result LogicFile::LoadRoot(const LogicServices& services, const XmlNode& root, std::string& why) {
    version = LogicVersion::Parse(root.GetAttrString("ver"));
    // The check runs before pending is touched, so a rejected file keeps whatever it held.
    if (!version.Readable()) {
        why = "logic version \"" + root.GetAttrString("ver") + "\" is newer than 1.0, which this game reads";
        return E_INVALIDARG;
    }
    pending.clear();
    // A root that is not a logic node kind still gives S_OK with hasLogic false; only `why`
    // carries the message.
    if (Ref<LogicNode> node = MakeLogicNode(services, root)) {
        pending.push_back(std::move(node));
        hasLogic = true;
    } else {
        why = "the root element <" + root.GetName() + "> is not a logic node";
    }
    return S_OK;
}

// Only successful loads are stored in files, so a failed name is read from disk again on every
// request.
Ref<LogicFile> LogicCache::Get(const std::string& name) {
    if (name.empty())
        return nullptr;
    if (auto it = files.find(name); it != files.end())
        return it->second;
    const std::string path = PathOf(name);
    // The `reported` set makes each name report at most once, even though failures are retried.
    auto report = [&](const std::string& what) {
        if (reported.insert(name).second)
            ReportProblem(ReportedPath(path), 0, what);
    };
    XmlNode root;
    if (Failed(root.Load(path))) {
        const std::string reason = XmlNode::LastError();
        // FileExists separates a missing file from one that exists but cannot be parsed; the
        // parser's last error is appended when it has one.
        report(FileExists(path) ? "logic file cannot be read" + (reason.empty() ? "" : ": " + reason)
                                : "logic file missing");
        return nullptr;
    }
    auto file = MakeRef<LogicFile>();
    std::string why;
    if (Failed(file->LoadRoot(services, root, why))) {
        report(why);
        return nullptr;
    }
    // A readable file without a logic root is reported but still cached, so the report is not
    // repeated.
    if (!file->HasLogic())
        report(why);
    files.emplace(name, file);
    return file;
}

// Emptying `reported` lets problems with a name be reported again after a clear.
void LogicCache::Clear() {
    files.clear();
    reported.clear();
}

} // namespace banneret
