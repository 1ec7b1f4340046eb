/*
 * The XML cache loader: S_FALSE from Load still counts as loaded, and only negative codes fail.
 */
#include "data/ResourceCache.h"

namespace banneret {

bool LoadXmlDocument(const std::string& path, XmlNode& root) {
    return Succeeded(root.Load(path));
}

} // namespace banneret
