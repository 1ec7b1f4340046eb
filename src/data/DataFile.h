#pragma once
// How loaders open their data files and say what is wrong with them: through the one diagnostics
// sink (core/Diagnostics), as "path:line: what is wrong".
#include <string>
#include <string_view>

#include "core/Result.h"

namespace banneret {

class XmlNode;

// Loads a data file. A missing file is reported when `required` (and always fails); a file that does
// not parse is reported with the parser's line and reason. S_OK or the failure.
Result LoadDataFile(const std::string& path, XmlNode& root, bool required);
// Reports a problem at an element: its document's path and its line.
void ReportAt(const XmlNode& node, std::string_view what);

} // namespace banneret
