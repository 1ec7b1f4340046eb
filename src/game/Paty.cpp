#include "game/Paty.h"

#include <cstring>

#include "core/Utf8.h"

namespace banneret {

std::string PatyMember::Name() const {
    return Utf8FromField(name, NameSize);
}

void PatyMember::SetName(std::string_view text) {
    Utf8CopyToField(text, name, NameSize);
}

int32_t Paty::Count() const {
    int32_t n = 0;
    while (n < static_cast<int32_t>(members.size()) && members[static_cast<size_t>(n)].name[0] != '\0')
        ++n;
    return n;
}

int32_t Paty::IndexOf(std::string_view personName) const {
    char key[PatyMember::NameSize];
    Utf8CopyToField(personName, key, sizeof key);
    int32_t n = Count();
    for (int32_t i = 0; i < n; ++i)
        if (std::strncmp(members[static_cast<size_t>(i)].name, key, sizeof key) == 0)
            return i;
    return -1;
}

void Paty::Append(std::string_view personName, float x, float y) {
    members.resize(static_cast<size_t>(Count()));
    PatyMember m{};
    m.SetName(personName);
    m.x = x;
    m.y = y;
    members.push_back(m);
}

} // namespace banneret
