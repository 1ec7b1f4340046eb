#include "data/DataFile.h"

#include <sys/stat.h>

#include "core/Diagnostics.h"
#include "core/Number.h"
#include "core/Paths.h"
#include "data/XmlNode.h"

namespace banneret {

namespace {

// "line 12: message" from the XML layer becomes line 12 and "message".
void SplitParserMessage(const std::string& message, int32_t& line, std::string& what) {
    line = 0;
    what = message.empty() ? std::string("not well-formed XML") : message;
    if (message.rfind("line ", 0) != 0)
        return;
    const size_t colon = message.find(": ");
    if (colon == std::string::npos)
        return;
    int32_t n = 0;
    if (ParseInt32(std::string_view(message).substr(5, colon - 5), n) && n > 0) {
        line = n;
        what = message.substr(colon + 2);
    }
}

} // namespace

Result LoadDataFile(const std::string& path, XmlNode& root, bool required) {
    if (!FileExists(path)) {
        // Something that is there but is no file is a problem even where a missing file is none.
        struct stat st {};
        if (::stat(ResolvePath(path).c_str(), &st) == 0)
            ReportProblem(path, 0, S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
        else if (required)
            ReportProblem(path, 0, "missing");
        return E_FAIL;
    }
    const Result r = root.Load(path);
    if (r != S_OK) {
        int32_t line = 0;
        std::string what;
        SplitParserMessage(XmlNode::LastError(), line, what);
        ReportProblem(path, line, what);
        return Failed(r) ? r : E_FAIL;
    }
    return S_OK;
}

void ReportAt(const XmlNode& node, std::string_view what) {
    ReportProblem(node.DocumentPath(), node.GetLine(), what);
}

} // namespace banneret
