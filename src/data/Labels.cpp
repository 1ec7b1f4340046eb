/*
 * Texts are looked up under one mutex: overrides read from the game's file come first, then a
 * table built lazily from the built-in array, and an unknown key is added to that table as its own
 * text. LoadLabelOverrides parses outside the lock and takes it only to store entries;
 * ClearLabelOverrides empties the overrides but leaves the table, keys added by unknown lookups
 * included.
 */
#include "data/Labels.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

namespace {

// A key and text pair of the built-in array; IsKnownLabel checks keys against this array, not
// against the table.
struct Builtin {
    const char* key;
    const char* text;
};

// Built-in texts: the Japanese defaults. A game folder overrides any of them by key in
// "system/Labels.xml".
constexpr Builtin builtins[] = {
    {"progress.device", "OpenGL を初期化中"},
    {"progress.data", "データ読み込み中"},
    {"progress.sound", "サウンド初期化中"},
    {"progress.system", "システム初期化中"},
    {"message.caption", "メッセージ"},
    {"message.nosystem", "システムファイルが見つかりません"},
    {"message.notexpanded", "ファイルが正常に展開されていない可能性があります"},
    {"message.noparser", "システムファイルを読み込めません。ファイルが壊れている可能性があります"},
    {"message.nomemory", "メインメモリが不足しています"},
    {"message.novideomemory", "ビデオメモリが不足しています"},
    {"message.graphics.caption", "Base"},
    {"message.graphics.none", "OpenGL の初期化に失敗しました。\nOpenGL 3.3 以上が必要です"},
    {"message.graphics.nodevice", "グラフィックスデバイスの作成に失敗しました"},
    {"message.savefailed", "セーブできませんでした"},
    {"message.loadfailed", "ロードできませんでした"},
    {"shop.buy", "購入する"},
    {"shop.sell", "売却する"},
    {"shop.piece", " 個"},
    {"shop.pieces", " 個"},
    {"save.played", "プレイ時間 "},
    {"save.overwrite", "上書きしますか？"},
    {"save.yes", "はい"},
    {"save.no", "いいえ"},
    {"list.wep", "武器"},
    {"list.body", "防具"},
    {"list.acs", "装飾品"},
    {"list.pow", "道具"},
    {"list.event", "貴重品"},
    {"party.tactics.1", "攻撃"},
    {"party.tactics.2", "遊撃"},
    {"party.tactics.3", "従軍"},
    {"party.tactics.0", "待機"},
    {"party.up", "▲"},
    {"party.down", "▼"},
    {"hire.accept", "雇う"},
    {"hire.next", "次へ"},
    {"discharge.accept", "解雇"},
    {"autobuy.count", "装備変更 %2d 個"},
    {"autobuy.cost", "費用 %6d %s"},
    {"autobuy.accept", "購入する"},
    {"result.medical", "Medical "},
    {"result.ko", "KO Bounus"},
    {"result.bonus", "Bounus"},
    {"result.combo", "MaxCombo "},
    {"result.money", "%s %6d %s "},
    {"result.count", "%s%4d "},
};

// Guards both the overrides and the table, including the insertions Label makes for unknown keys.
std::mutex lock;
std::map<std::string, std::string, std::less<>>& Table() {
    // Built on the first call, which callers make under the lock; a key listed twice would keep
    // its first text, since emplace does not replace.
    static std::map<std::string, std::string, std::less<>> table = [] {
        std::map<std::string, std::string, std::less<>> t;
        for (const Builtin& b : builtins)
            t.emplace(b.key, b.text);
        return t;
    }();
    return table;
}
std::map<std::string, std::string, std::less<>> overrides;

} // namespace

std::string Label(std::string_view key) {
    std::lock_guard guard(lock);
    if (auto o = overrides.find(key); o != overrides.end())
        return o->second;
    auto& table = Table();
    if (auto b = table.find(key); b != table.end())
        return b->second;
    // Unknown keys show themselves, so a missing entry is visible rather than blank.
    return table.emplace(std::string(key), std::string(key)).first->second;
}

void LoadLabelOverrides(const std::string& path) {
    if (!FileExists(path))
        return;
    XmlNode root;
    if (Failed(LoadDataFile(path, root, false)))
        return; // reported; the built-in texts are kept
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Label")))
        return;
    std::lock_guard guard(lock);
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode label = list.Item(i);
        std::string key = label.GetAttrString("key");
        if (key.empty()) {
            ReportAt(label, "a Label needs a \"key\"");
            continue;
        }
        // An unknown key is reported but still stored, so Label returns its text anyway.
        if (!IsKnownLabel(key))
            ReportAt(label, "no fixed text has the key \"" + key + "\"");
        // Assignment lets a later Label or a later file replace an earlier override of the same
        // key.
        overrides[key] = label.GetAttrString("text");
    }
}

// Checks the built-in array only, so keys Label has added for unknown lookups never count as
// known.
bool IsKnownLabel(std::string_view key) {
    for (const Builtin& b : builtins)
        if (key == b.key)
            return true;
    return false;
}

void ClearLabelOverrides() {
    std::lock_guard guard(lock);
    overrides.clear();
}

} // namespace banneret
