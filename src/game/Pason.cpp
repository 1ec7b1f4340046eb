/*
 * Bridges the person record's fixed 16-byte text fields and std::string: names are read bounded by
 * their field and written through the UTF-8 copier, and skills are counted and found by scanning
 * the slot array.
 */
#include "game/Pason.h"

#include <cstring>

#include "core/Utf8.h"

namespace banneret {

Pason EmptyPason() {
    Pason p{}; // value-initialised: every field zero (the record has no padding)
    return p;
}

std::string Pason::Name() const {
    return Utf8FromField(name, NameSize);
}

std::string Pason::JobName() const {
    return Utf8FromField(job, NameSize);
}

std::string Pason::SkillName(int32_t slot) const {
    if (slot < 0 || slot >= SkillSlots)
        return {};
    return Utf8FromField(skills[slot].name, PasonSkill::NameSize);
}

void Pason::SetName(std::string_view text) {
    Utf8CopyToField(text, name, NameSize);
}

void Pason::SetJobName(std::string_view text) {
    Utf8CopyToField(text, job, NameSize);
}

int32_t Pason::SkillCount() const {
    int32_t n = 0;
    // Stops at the first empty name, so the count relies on occupied slots being packed at the
    // front.
    while (n < SkillSlots && skills[n].name[0] != '\0')
        ++n;
    return n;
}

int32_t Pason::FindSkill(std::string_view skillName) const {
    // Names compare over at most the field's 16 bytes, up to the terminator.
    char key[PasonSkill::NameSize];
    Utf8CopyToField(skillName, key, sizeof key);
    if (key[0] == '\0')
        return -1;
    for (int32_t i = 0; i < SkillSlots; ++i)
        if (std::strncmp(skills[i].name, key, sizeof key) == 0)
            return i;
    return -1;
}

} // namespace banneret
