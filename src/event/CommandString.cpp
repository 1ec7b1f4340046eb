#include "event/CommandString.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "core/Number.h"
#include "core/Result.h"
#include "core/SlashList.h"
#include "event/CommandArgs.h"
#include "event/EventCheck.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "event/StandardCommands.h"
#include "game/GameValue.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/PasonEditor.h"
#include "game/Shop.h"
#include "gfx/GraphicsDevice.h"
#include "platform/GameClock.h"
#include "ui/GameWindowManager.h"
#include "ui/NewsWindow.h"
#include "ui/SlotWindow.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {

namespace {

// The tokens joined again, for messages.
std::string JoinSlash(const CommandTokens& tokens) {
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i)
        text += (i ? "/" : "") + tokens[i];
    return text;
}

using Tokens = CommandTokens;

// A missing token reads as the empty text.
const std::string& Arg(const Tokens& tokens, size_t index) {
    static const std::string none;
    return index < tokens.size() ? tokens[index] : none;
}

// --- "tutorial" -------------------------------------------------------------------------------------

// The open window of that type ("none": no window) becomes the help subject, then the help event
// runs. False for a type with no open window, or when the help event cannot run.
bool TutorialVerb(const Tokens& t, EventContext& c) {
    const std::string& type = Arg(t, 1);
    if (!c.windows || !c.events)
        return false;
    Ref<BaseWindow> subject;
    if (type != "none") {
        subject = Ref<BaseWindow>(c.windows->FindOpenWindow(type));
        if (!subject)
            return false;
    }
    c.windows->SetHelpTarget(subject.Get());
    return Succeeded(c.events->RunFile(GameWindowManager::HelpEventPath));
}

// --- "window" ---------------------------------------------------------------------------------------

// The front-most window of that type that is open and not already closing (a window asked to close
// stays in the list until the end of the current pass).
Ref<BaseWindow> FindOpen(const GameWindowManager& windows, const std::string& type) {
    return Ref<BaseWindow>(windows.FindOpenWindow(type));
}

bool WindowVerb(const Tokens& t, EventContext& c) {
    const std::string& sub = Arg(t, 1);
    if (sub == "nextmsg")
        return c.app && c.app->PostNextMessage();
    GameWindowManager* windows = c.windows;
    if (!windows)
        return false;
    if (sub == "comwnd")
        return windows->OpenCommandWindow(Arg(t, 2));
    if (sub == "nomsg")
        return !windows->HasMessageWindow();
    if (sub == "frame")
        return Succeeded(windows->SelectSkin(LeadingInt(Arg(t, 2))));
    if (sub == "close") {
        const std::string& name = Arg(t, 2);
        if (name.empty()) {
            windows->RequestCloseAll();
            return true;
        }
        Ref<BaseWindow> window = FindOpen(*windows, name);
        if (!window)
            return false;
        window->RequestClose(*windows); // a tuckable window tucks aside instead; it was found
        return true;
    }
    if (sub == "pos" || sub == "restore" || sub == "inmsg") {
        Ref<BaseWindow> window = FindOpen(*windows, Arg(t, 2));
        if (!window)
            return false;
        if (sub == "pos")
            return window->PlaceRelative(*windows, LeadingFloat(Arg(t, 3)) / 100.0f,
                                         LeadingFloat(Arg(t, 4)) / 100.0f);
        if (sub == "restore") {
            window->Notify(windows->Device(), *windows, static_cast<int32_t>(WindowNotice::DeviceLost));
            window->Notify(windows->Device(), *windows, static_cast<int32_t>(WindowNotice::Redraw));
            return true;
        }
        windows->AddInputWindow(window.Get());
        return true;
    }
    if (sub == "show" || sub == "new")
        return windows->OpenWindowByType(Arg(t, 2), Arg(t, 3), sub == "show");
    if (sub == "shopitem") {
        // Both are opened; the result says whether both are there.
        const bool shop = windows->OpenWindowByType("ShopList", "", true);
        const bool items = windows->OpenWindowByType("ItemList", "", true);
        return shop && items;
    }
    // "filter" hands the rest of the command to the field window behind the other windows.
    if (sub == "filter") {
        Ref<BaseWindow> field{windows->FindOpenWindow("none")};
        if (!field)
            return false;
        std::string rest;
        for (size_t i = 2; i < t.size(); ++i)
            rest += (i > 2 ? "/" : "") + t[i];
        return field->Command(WindowArgument(rest));
    }
    return false;
}

// A menu named by "window/comwnd/<menu>" is a window definition; a type opened by "window/show" or
// "window/new" is a registered window type.
void CheckWindowVerb(const Tokens& t, const XmlNode& at, EventCheck& check) {
    const std::string& sub = Arg(t, 1);
    const std::string& name = Arg(t, 2);
    if (name.size() > 1 && name[0] == '=')
        return;
    if (sub == "comwnd" && !name.empty() && !check.HasWindowDefinition(name))
        check.Report(at, "command \"" + JoinSlash(t) + "\": no window definition \"" + name + "\"");
    if ((sub == "show" || sub == "new") && !IsWindowType(name))
        check.Report(at, "command \"" + JoinSlash(t) + "\": no window type \"" + name + "\"");
    if (sub == "filter" && t.size() > 2) {
        // The field window's picture: a file (its path may hold "/" itself).
        std::string path;
        for (size_t i = 2; i < t.size(); ++i)
            path += (i > 2 ? "/" : "") + t[i];
        if (!path.empty() && path[0] != '=' && !check.HasPicture(path))
            check.Report(at, "command \"" + JoinSlash(t) + "\": no picture \"" + path + "\"");
    }
}

// --- "data" -----------------------------------------------------------------------------------------

bool DataVerb(const Tokens& t, EventContext& c) {
    GameVariables* vars = c.variables;
    if (!vars)
        return false;
    const std::string& sub = Arg(t, 1);
    const std::string& person = Arg(t, 2);

    if (sub == "member") {
        Pason p;
        return vars->Roster().Person(person, p);
    }
    if (sub == "have")
        return vars->Roster().ItemCount(LeadingInt(Arg(t, 2))) >= LeadingInt(Arg(t, 3));
    if (sub == "delete")
        return vars->Roster().DeleteMember(person);
    if (sub == "unview")
        return vars->Roster().HideMember(person);
    if (sub == "review")
        return vars->Roster().ReviewMember(person);
    if (sub == "maxmember")
        return vars->Roster().SetMaxMember(LeadingInt(Arg(t, 2)));
    if (sub == "maxpaty")
        return vars->Roster().SetMaxPaty(LeadingInt(Arg(t, 2)));
    if (sub == "alldelete") {
        vars->Clear();
        return true;
    }
    if (sub == "deleteitem") {
        bool given = false;
        for (size_t i = 2; i < t.size(); ++i) {
            if (t[i].empty())
                continue;
            given = true;
            const int32_t id = LeadingInt(t[i]);
            if (vars->Roster().ItemCount(id) > 0)
                vars->Roster().SetItemCount(id, 0);
        }
        return given;
    }
    if (sub == "deleteitemtype") {
        const std::string& type = Arg(t, 2);
        if (!c.items || type.empty() || !c.items->Types().Find(type))
            return false;
        std::vector<int32_t> gone;
        for (const auto& [id, count] : vars->Roster().Inventory())
            if (c.items->Contains(id) && c.items->ById(id).type == type)
                gone.push_back(id);
        for (int32_t id : gone)
            vars->Roster().SetItemCount(id, 0);
        return !gone.empty();
    }
    if (sub == "cleardata") {
        // Equipment and power bonuses go back to the inventory first; the inventory outlives the
        // clearing of the store.
        if (!c.shop || !c.items)
            return false;
        for (auto& [id, member] : vars->Roster().Members())
            c.shop->Refund(member, vars->Roster(), *c.items);
        const std::map<int32_t, int32_t> kept = vars->Roster().Inventory();
        vars->Clear();
        for (const auto& [id, count] : kept)
            vars->Roster().SetItemCount(id, count);
        return true;
    }

    // The rest edit a person with the person rules.
    if (!c.rules)
        return false;
    Pason p;
    if (sub == "class" || sub == "skill") {
        if (!vars->Roster().Person(person, p))
            return false;
        PasonEditor editor(p, *c.rules);
        const bool changed = sub == "class" ? editor.ChangeClass(Arg(t, 3))
                                            : editor.LearnSkill(Arg(t, 3), LeadingInt(Arg(t, 4)));
        return changed && vars->Roster().UpdatePerson(p);
    }
    if (sub == "changepaty") {
        if (!c.items || !c.shop || !vars->Roster().Person(person, p))
            return false;
        const std::string& party = Arg(t, 3);
        const int32_t index = party == "ex" ? RosterState::StockIndex : LeadingInt(party);
        return vars->Roster().AddToParty(p, index, -1, {*c.rules, *c.items, *c.shop});
    }
    return false;
}

// --- "ex" -------------------------------------------------------------------------------------------

// A colour after "0x"/"0X" is hexadecimal up to the first other character; otherwise the leading
// decimal number, where values up to 0xFFFFFFFF written in decimal keep their bits.
uint32_t ColourToken(const std::string& text) {
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return static_cast<uint32_t>(ParseIntHex(text));
    const int64_t value = std::clamp<int64_t>(LeadingInt64(text), std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<uint32_t>::max());
    return static_cast<uint32_t>(value);
}

bool ExVerb(const Tokens& t, EventContext& c) {
    const std::string& sub = Arg(t, 1);
    if (sub == "gameover") {
        if (!c.app)
            return false;
        c.app->ResetToTitle();
        return true;
    }
    // Ends the game (the question before quitting answers with it).
    if (sub == "quit")
        return c.app && c.app->Quit();
    // A setting of the player's, kept in the settings file: "bgm" and "sound" with "up" or "down",
    // "full" with "on", "off" or "toggle", "skin" with a frame set number.
    if (sub == "setting")
        return c.app && c.app->ChangeSetting(Arg(t, 2), Arg(t, 3));
    if (sub == "shake") {
        if (!c.graphics)
            return false;
        c.graphics->Shake(LeadingFloat(Arg(t, 2)), LeadingFloat(Arg(t, 3)));
        return true;
    }
    if (sub == "systemwait") {
        if (!c.clock)
            return false;
        c.clock->Rebase();
        return true;
    }
    if (sub == "backcolor")
        return c.graphics && Succeeded(c.graphics->SetClearColour(ColourToken(Arg(t, 2))));
    // Whether any slot of the "Load" window has a save file.
    if (sub == "loadcheck")
        return c.windows && SlotWindow::AnySaveExists(*c.windows);
    // Whether one of the named news lists has an unread article (the first that has stops the search).
    if (sub == "newscheck") {
        if (!c.variables)
            return false;
        for (size_t i = 2; i < t.size(); ++i)
            if (NewsListWindow::HasUnread(NewsListWindow::ListPathFor(t[i]), *c.variables))
                return true;
        return false;
    }
    return true; // any other sub-verb of "ex" does nothing and succeeds
}

// --- "param" ----------------------------------------------------------------------------------------

// The value named by token 1, from tokens 3 and 4. False when it fails or cannot be had yet.
bool ParamValue(const Tokens& t, EventContext& c, GameValue& out) {
    const std::string& what = Arg(t, 1);
    // Values a subsystem answers first ("member" falls back to the roster below).
    if (c.events)
        if (const ParamSource* source = c.events->FindParamValue(what); source && (*source)(t, c, out))
            return true;
    if (what == "rnd" || what == "patycount" || what == "korank" || what == "leader")
        return c.variables->ParamValue(t, out);
    if (what == "itemname" || what == "itemtype") {
        if (!c.items)
            return false;
        const ItemDef& item = c.items->ById(LeadingInt(Arg(t, 3)));
        if (what == "itemname") {
            out = GameValue::Text(item.str);
        } else {
            const TypeName* type = c.items->Types().Find(item.type);
            out = GameValue::Text(type ? type->str : std::string());
        }
        return true;
    }
    if (what == "member" || what == "skilllev") {
        Pason p;
        if (!c.rules || !c.variables->Roster().Person(Arg(t, 3), p))
            return false;
        if (what == "member") {
            out = PasonEditor(p, *c.rules).Property(Arg(t, 4));
        } else {
            const int32_t slot = p.FindSkill(Arg(t, 4));
            out = GameValue::Integer(slot >= 0 ? p.skills[slot].level : 0);
        }
        return true;
    }
    if (what == "nowtime") {
        if (!c.clock)
            return false;
        out = GameValue::Double(c.clock->Now());
        return true;
    }
    // Any other name fails (the battle answers "selchar", "batpos", "batresult" and "batcount").
    return false;
}

bool ParamVerb(const Tokens& t, EventContext& c) {
    if (!c.variables || Arg(t, 2).empty())
        return false;
    GameValue value;
    if (!ParamValue(t, c, value))
        return false;
    return c.variables->Scripts().AssignParam(t[2], value);
}

} // namespace

std::vector<std::string> SplitCommandString(std::string_view text) {
    std::vector<std::string> tokens;
    if (text.empty())
        return tokens;
    for (std::string_view piece : SplitSlash(text))
        tokens.emplace_back(piece);
    return tokens;
}

bool RunCommandString(std::string_view text, EventContext& context) {
    Tokens tokens = SplitCommandString(text);
    if (tokens.empty())
        return false;
    if (context.variables)
        for (std::string& token : tokens)
            if (token.size() > 1 && token[0] == '=')
                token = context.variables->Scripts().ResolveReference(token);
    const CommandVerb* verb = context.events ? context.events->FindVerb(tokens[0]) : nullptr;
    return verb && verb->run(tokens, context);
}

void RegisterStandardVerbs(EventManager& manager) {
    manager.RegisterVerb("window", {WindowVerb, CheckWindowVerb});
    manager.RegisterVerb("data", {DataVerb, nullptr});
    manager.RegisterVerb("ex", {ExVerb, nullptr});
    manager.RegisterVerb("param", {ParamVerb, nullptr});
    manager.RegisterVerb("tutorial", {TutorialVerb, nullptr});
}

} // namespace banneret
