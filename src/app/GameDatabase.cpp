#include "app/GameDatabase.h"

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

Result SystemMessages::Load(const std::string& path) {
    table.clear();
    XmlNode root;
    Result r = root.Load(path);
    if (Failed(r))
        return r;
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Msg")))
        return S_OK;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode msg = list.Item(i);
        std::string name = msg.GetAttrString("name");
        std::string text = msg.GetAttrString("str");
        if (name.empty() || text.empty())
            continue;
        table[std::move(name)] = std::move(text);
    }
    return S_OK;
}

std::string SystemMessages::Find(std::string_view name) const {
    auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

} // namespace banneret
