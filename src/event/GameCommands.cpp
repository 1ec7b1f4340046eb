// The commands that change the game state, the sound, the camera and the windows: "UserData",
// "Mode", "Shop", "Sound", "Cache", "ZoomIn", "Msg" and "Window". Each reports false when the
// subsystem it drives is missing from the context.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SlashList.h"
#include "data/ResourceCache.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/CommandArgs.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "event/StandardCommands.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/ResolvingNode.h"
#include "game/Shop.h"
#include "gfx/CharaCache.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/PolyModelCache.h"
#include "platform/GameClock.h"
#include "sound/BgmPlayer.h"
#include "sound/SoundEffects.h"
#include "ui/GameWindowManager.h"
#include "ui/Speaker.h"

namespace banneret {

namespace {

// The children of `element` named `name`, each as a view that resolves "=name" attributes.
std::vector<ResolvingNode> ResolvingChildren(const XmlNode& element, const char* name, GameVariables* vars) {
    std::vector<ResolvingNode> views;
    XmlNodeList list;
    if (Failed(list.SelectNodes(element, name)))
        return views;
    for (int32_t i = 0; i < list.Count(); ++i)
        views.emplace_back(list.Item(i), vars);
    return views;
}

// --- "UserData" -------------------------------------------------------------------------------------

} // namespace

void CheckMenuItem(const XmlNode& item, EventCheck& check) {
    check.CheckEventFile(item, "event");
    const std::string com = item.GetAttrString("com");
    if (!com.empty())
        check.CheckCommandString(item, com);
    const std::string tex = item.GetAttrString("tex");
    if (!tex.empty() && tex[0] != '=' && !check.HasPicture(tex))
        check.Report(item, "picture \"" + tex + "\" is neither a system plane nor a file");
    if (tex.empty() && item.GetAttrString("name").empty())
        check.Report(item, "a menu item needs a \"name\" (its caption) or a \"tex\" (its picture)");
}

namespace {

class UserDataCommand final : public EventCommand {
public:
    const char* Name() const override { return "UserData"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        GameVariables* vars = c.variables;
        if (!vars)
            return false;
        vars->Roster().AddMoney(element.GetAttrInt("money"));
        for (const ResolvingNode& member : ResolvingChildren(element, "Member", vars))
            AddMember(member, c);
        for (const ResolvingNode& get : ResolvingChildren(element, "Get", vars)) {
            // The view has already replaced "=name" texts by the variables' values.
            const std::string money = get.GetAttrString("money");
            if (!money.empty())
                vars->Roster().AddMoney(LeadingInt64(money));
            const std::string item = get.GetAttrString("item");
            if (!item.empty())
                vars->Roster().AddItem(LeadingInt(item), 1); // a full stack of 99 stays at 99
            // "result" hands the store to the battle result to take over its rewards.
            if (get.GetAttrInt("result") != 0 && c.events)
                c.events->PayRewards(c);
        }
        const int32_t monlev = element.GetAttrInt("monlev");
        if (monlev > 0)
            vars->SetMonsterLevel(monlev);
        const std::string stage = element.GetAttrString("stage");
        if (!stage.empty())
            vars->SetStage(stage);
        vars->CountChange();
        return true;
    }

private:
    // One "Member" child: hide, bring back, or take on a new person.
    static void AddMember(const XmlNode& member, EventContext& c) {
        GameVariables& vars = *c.variables;
        const std::string unview = member.GetAttrString("unview");
        if (!unview.empty()) {
            vars.Roster().HideMember(unview);
            return;
        }
        const std::string review = member.GetAttrString("review");
        if (!review.empty()) {
            vars.Roster().ReviewMember(review);
            return;
        }
        if (!c.rules || !c.items || !c.shop)
            return;
        Pason person = EmptyPason();
        if (!PasonEditor(person, *c.rules).ReadFromXml(member))
            return; // not registered (reported by the reader)
        // An owned person is refused by AddPerson; "inpaty" puts the new one into the stock and the
        // first party with room.
        vars.Roster().AddPerson(person, member.GetAttrInt("inpaty") != 0, {*c.rules, *c.items, *c.shop});
    }

public:
    // The "Member" children name persons and jobs; they and the "Get" children are not commands.
    void Check(const XmlNode& element, EventCheck& check) const override { check.CheckMembers(element); }
};

// --- "Mode" -----------------------------------------------------------------------------------------

class ModeCommand final : public EventCommand {
public:
    const char* Name() const override { return "Mode"; }

    static int32_t ModeOf(const std::string& keyword) {
        if (keyword == "world")
            return 0;
        if (keyword == "battle")
            return 1;
        if (keyword == "event")
            return 2;
        return -1; // "none" and every other text
    }

    bool Execute(const XmlNode& element, EventContext& c) override {
        if (!c.app)
            return false;
        const int32_t mode = ModeOf(element.GetAttrString("mode"));
        if (c.app->Mode() == mode)
            return false;
        return c.app->SetMode(mode);
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        const std::string mode = element.GetAttrString("mode");
        if (mode != "none" && ModeOf(mode) < 0 && !(mode.size() > 1 && mode[0] == '='))
            check.Report(element, "mode \"" + mode + "\" is none of world, battle, event, none");
    }
};

// --- "Shop" -----------------------------------------------------------------------------------------

class ShopCommand final : public EventCommand {
public:
    const char* Name() const override { return "Shop"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        if (!c.shop || !c.items || !c.pasons)
            return false;
        // A missing attribute changes nothing; an empty piece (an empty attribute included) empties.
        const std::string items = element.GetAttrString("items");
        if (element.HasAttr("items")) {
            std::vector<int32_t> sale = c.shop->ForSale();
            for (std::string_view piece : SplitSlash(items)) {
                if (piece.empty()) {
                    sale.clear();
                    continue;
                }
                if (const int32_t id = LeadingInt(piece); id != 0)
                    sale.push_back(id);
            }
            c.shop->SetForSale(sale, *c.items); // ids the catalogue does not know are reported and left out
        }
        const std::string employ = element.GetAttrString("employ");
        if (element.HasAttr("employ")) {
            std::set<int32_t> hire = c.shop->ForHire();
            std::string jobs = c.shop->FallbackJobs();
            for (std::string_view piece : SplitSlash(employ)) {
                if (piece.empty()) {
                    hire.clear();
                    jobs.clear();
                } else if (const int32_t id = c.pasons->IdOf(piece); id >= 1) {
                    hire.insert(id);
                } else {
                    jobs += jobs.empty() ? std::string(piece) : "/" + std::string(piece);
                }
            }
            c.shop->SetForHire(std::move(hire));
            c.shop->SetFallbackJobs(std::move(jobs));
        }
        return true;
    }
    // Each name to hire is a person or a job.
    void Check(const XmlNode& element, EventCheck& check) const override {
        const std::string employ = element.GetAttrString("employ");
        if (employ.empty() || employ[0] == '=')
            return;
        for (std::string_view piece : SplitSlash(employ))
            if (!piece.empty() && !check.HasPerson(piece) && !check.HasJob(piece))
                check.Report(element, "\"" + std::string(piece) + "\" to hire is neither a person nor a job");
    }
};

// --- "Sound" ----------------------------------------------------------------------------------------

class SoundCommand final : public EventCommand {
public:
    const char* Name() const override { return "Sound"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        const std::string bgm = element.GetAttrString("bgm");
        const std::string wave = element.GetAttrString("wave");
        if ((!bgm.empty() && !c.music) || (!wave.empty() && !c.sounds))
            return false;
        if (!bgm.empty()) {
            c.music->Play(bgm);
            // Loading the track is not game time.
            if (c.clock)
                c.clock->Rebase();
        }
        if (!wave.empty())
            c.sounds->Play(wave);
        return true;
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        const std::string bgm = element.GetAttrString("bgm");
        const std::string wave = element.GetAttrString("wave");
        if (!bgm.empty() && bgm[0] != '=' && !check.HasMusic(bgm))
            check.Report(element, "music \"" + bgm + "\" is not in System/BGMDefine.xml");
        if (!wave.empty() && wave[0] != '=' && !check.HasSound(wave))
            check.Report(element, "sound \"" + wave + "\" is not in System/WaveDefine.xml");
    }
};

// --- "Cache" ----------------------------------------------------------------------------------------

class CacheCommand final : public EventCommand {
public:
    const char* Name() const override { return "Cache"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        if (!c.app || c.app->NoCache())
            return false;
        const std::string bgm = element.GetAttrString("bgm");
        if (!bgm.empty() && c.music)
            c.music->Preload(bgm);
        const std::string tex = element.GetAttrString("tex");
        if (!tex.empty() && c.charas)
            c.charas->Request(tex);
        const std::string texpath = element.GetAttrString("texpath");
        if (!texpath.empty())
            c.app->PreloadTexture(texpath);
        const std::string poly = element.GetAttrString("poly");
        if (!poly.empty() && c.models)
            c.models->Request(poly);
        const std::string wave = element.GetAttrString("wave");
        if (!wave.empty() && c.sounds)
            c.sounds->Preload(wave);
        const std::string xml = element.GetAttrString("xml");
        if (!xml.empty() && c.documents)
            c.documents->Request(xml);
        const std::string clear = element.GetAttrString("clear");
        if (!clear.empty())
            c.app->ClearCache(clear);
        return true;
    }
};

// --- "ZoomIn" ---------------------------------------------------------------------------------------

class ZoomInCommand final : public EventCommand {
public:
    static constexpr float DefaultLife = 500.0f;

    const char* Name() const override { return "ZoomIn"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        GraphicsDevice* g = c.graphics;
        if (!g)
            return false;
        float life = element.GetAttrFloat("life");
        if (!(life > 0))
            life = DefaultLife;
        if (element.HasAttr("zoom"))
            g->ZoomTo(element.GetAttrFloat("zoom"), life);
        if (element.HasAttr("angle"))
            g->AngleTo(element.GetAttrFloat("angle"), life);
        // "name" (else "id") brings the camera to a battle unit, smoothly while a window waits, at once
        // otherwise, and keeps it on the unit as it moves.
        const std::string name = element.GetAttrString("name");
        if (c.app && (!name.empty() || element.HasAttr("id"))) {
            if (Ref<Speaker> unit = c.app->FollowSpeaker(name, element.GetAttrInt("id"), name.empty())) {
                const glm::vec3 p = unit->FocusPoint();
                const bool waits = c.windows && !c.windows->WaitingWindows().empty();
                g->MoveTo(p.x, p.y, p.z, waits ? life : 0.0);
            }
        }
        const std::string pos = element.GetAttrString("pos");
        if (!pos.empty()) {
            if (c.app)
                c.app->StopFollowing(); // the camera goes to the point and stays there
            const glm::vec3 p = LeadingPosition(pos);
            g->MoveTo(p.x, p.y, p.z, life);
        }
        return true;
    }
};

// --- "Msg" and "Window" -----------------------------------------------------------------------------

class MsgCommand final : public EventCommand {
public:
    const char* Name() const override { return "Msg"; }

    bool Execute(const XmlNode& element, EventContext& c) override {
        if (!c.windows)
            return false;
        return c.windows->OpenMessage(SpeakerOf(element, c).Get(), element);
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        check.CheckFace(element);
        check.CheckAnswers(element);
    }
};

class WindowCommand final : public EventCommand {
public:
    const char* Name() const override { return "Window"; }

    // An open menu of the element's name (one that is not closing) only comes to the front; an
    // unnamed element opens a menu of its own.
    bool Execute(const XmlNode& element, EventContext& c) override {
        return c.windows && c.windows->OpenCommandWindowFromElement(element);
    }
    // The "Plane" children are menu items.
    void Check(const XmlNode& element, EventCheck& check) const override {
        XmlNodeList items;
        if (Succeeded(items.SelectNodes(element, "Plane")))
            for (int32_t i = 0; i < items.Count(); ++i)
                CheckMenuItem(items.Item(i), check);
    }
};

} // namespace

void RegisterGameCommands(EventManager& manager) {
    manager.Register(std::make_unique<UserDataCommand>());
    manager.Register(std::make_unique<ModeCommand>());
    manager.Register(std::make_unique<ShopCommand>());
    manager.Register(std::make_unique<SoundCommand>());
    manager.Register(std::make_unique<CacheCommand>());
    manager.Register(std::make_unique<ZoomInCommand>());
    manager.Register(std::make_unique<MsgCommand>());
    manager.Register(std::make_unique<WindowCommand>());
}

} // namespace banneret
