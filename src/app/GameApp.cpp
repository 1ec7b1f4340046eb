#include "app/GameApp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "app/SplashWindow.h"
#include "battle/ScriptedLogic.h"
#include "core/AtomicFile.h"
#include "core/Diagnostics.h"
#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "data/DataFile.h"
#include "data/Labels.h"
#include "data/XmlNode.h"
#include "event/CommandString.h"
#include "game/SaveFile.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"
#include "gfx/Canvas.h"
#include "gfx/FontTable.h"
#include "gfx/TextureFormatRule.h"
#include "land/LandCommands.h"
#include "world/FieldWindow.h"

namespace banneret {

namespace {

GameApp* theApp = nullptr;

constexpr int32_t SilentVolume = -10000;

const char* const ModeFlags[] = {"m_world", "m_battle", "m_event"};

// The game rules reach the player through these: keyed system messages and registered sounds.
class AppNotices final : public SystemMessageSink, public SoundSink {
public:
    bool ShowSystemMessage(const std::string& key) override {
        return theApp ? theApp->ShowSystemMessage(key) : false;
    }
    void PlaySound(const std::string& name) override {
        if (theApp)
            theApp->Sounds().Play(name);
    }
};

AppNotices appNotices;

} // namespace

std::string SystemFileTitle(const XmlNode& root) {
    std::string name = root.GetAttrString("name");
    if (name.empty())
        ReportAt(root, "the root element needs a \"name\": the game's title");
    return name;
}

GameApp* TheApp() {
    return theApp;
}

GameApp::GameApp(SplashWindow* splashWindow, const AppOptions& opts)
    : instanceGuard(opts.instanceDir.empty() ? DefaultInstanceDir() : opts.instanceDir),
      pasonRules{database.Pasons(), database.Jobs(), database.Battle(), &variables, &database.Items()},
      options(opts), splash(splashWindow) {
    theApp = this;
    SetSystemMessageSink(&appNotices);
    SetSoundSink(&appNotices);
    if (options.fixedStep)
        clock.SetFixedStep(FrameInterval);
    config.Load(SystemConfig::Path); // a missing file keeps the defaults
    LoadLabelOverrides("system/Labels.xml");
    ConnectEvents();
    subsystems.RegisterEvents(events);
    LandServices lands;
    lands.types = &database.LandTypes();
    lands.textures = &database.Textures();
    lands.models = &database.Models();
    lands.clock = &clock;
    lands.listenerMoved = [this](const glm::vec3& p) { sounds.SetListenerPosition(p.x, p.y, p.z); };
    lands.shiftHeld = [] { return (SDL_GetModState() & KMOD_SHIFT) != 0; };
    subsystems.ConnectLands(lands);
    subsystems.input = &input;
    subsystems.world.SetIconSources({&database.Textures(), &database.PlaneFiles()});
}

void GameApp::ConnectEvents() {
    EventContext context;
    context.variables = &variables;
    context.windows = &windows;
    context.documents = &database.Documents();
    context.clock = &clock;
    context.shop = &shop;
    context.pasons = &database.Pasons();
    context.rules = &pasonRules;
    context.items = &database.Items();
    context.music = &music;
    context.sounds = &sounds;
    context.graphics = &graphics;
    context.charas = &database.Charas();
    context.models = &database.Models();
    context.app = &control;
    events.SetContext(context);

    BattleTables battleTables;
    battleTables.rules = &pasonRules;
    battleTables.items = &database.Items();
    battleTables.skills = &database.Skills();
    battleTables.formations = &database.Formations();
    battleTables.events = &events;
    battleTables.clock = &clock;
    battleTables.settings = &database.Battle();
    battleTables.charas = &database.Charas();
    battleTables.attacks = &database.Attacks();
    battleTables.systemPlanes = &database.SystemPlanes();
    subsystems.battle.Connect(battleTables);
    subsystems.InstallBattleParts(&database.SystemPlanes(), &database.Models());
    InstallUnitLogic(subsystems.battle, database.LogicFiles());

    WindowHost host;
    host.playSound = [this](const std::string& name) { sounds.Play(name); };
    host.runEventFile = [this](const std::string& path) { return events.RunFile(path); };
    host.captureMouse = [this](bool hold) { window.SetCapture(hold); };
    host.runCommand = [this](const std::string& text) { return RunCommandString(text, events.Context()); };
    host.queueChildren = [this](const XmlNode& element) { return events.QueueChildren(element); };
    host.eventsLocked = [this] { return events.LockCount() > 0; };
    host.resumeEvents = [this] { events.ResumeQueue(); };
    host.requestRefresh = [this] { RequestInputRefresh(); };
    host.now = [this] { return clock.Now(); };
    host.systemText = [this](const std::string& key) { return database.Messages().Find(key); };
    host.mode = [this] { return mode; };
    // Message, title and tutorial windows hold the battle's pause counter while they are up.
    host.battlePause = [this](bool hold) {
        if (hold)
            subsystems.battle.HoldPause();
        else
            subsystems.battle.ReleasePause();
    };
    // No land exists yet: a position text stands on flat ground at height 0, plus its dz.
    host.landPoint = [](const std::string& text, glm::vec3& point) { return ParsePosition(text, point); };
    // A slot that cannot be written or read is named with its reason on stderr and in the game.
    host.checkSaveSlot = [this](const std::string& path) {
        std::string why;
        return SlotFailure(path, "message.savefailed", SaveFile::CheckWritable(path, &why), why);
    };
    host.saveGame = [this](const std::string& path) {
        std::string why;
        return SlotFailure(path, "message.savefailed", SaveFile::Save(variables, path, &why), why);
    };
    host.loadGame = [this](const std::string& path) {
        // Owned persons are keyed by the person registry's ids of their names; counts, levels and
        // items are held to the running game's limits.
        const RosterState& roster = variables.Roster();
        const SaveFile::Limits limits{roster.MaxPaty(), roster.MaxMember(), roster.MaxStock(),
                                      database.Battle().maxlev, &database.Items()};
        std::string why;
        const Result r = SaveFile::Load(
            variables, path, [this](std::string_view name) { return database.Pasons().IdOf(name); }, limits,
            &why);
        return SlotFailure(path, "message.loadfailed", r, why);
    };
    host.variables = &variables;
    host.camera = &graphics;
    host.faces = &database.Faces();
    host.items = &database.Items();
    host.shop = &shop;
    host.rules = &pasonRules;
    host.skills = &database.Skills();
    host.charas = &database.Charas();
    windows.SetHost(std::move(host));

    // What the "Cache" command's "clear" words reach beyond the database's own caches.
    database.SetClearStep(ClearStep::WindowReset, [this] { windows.DeviceLost(&graphics); });
    database.SetClearStep(ClearStep::Music, [this] { music.ClearCache(); });
    database.SetClearStep(ClearStep::DeviceResources, [this] { graphics.DiscardManaged(); });
    database.SetClearStep(ClearStep::Waves, [this] { sounds.StopAll(); });
}

GameApp::~GameApp() {
    // The windows' textures go before the GL context, and the context before the window it draws into.
    windows.ClearAll();
    graphics.Destroy();
    window.Destroy();
    if (theApp == this) {
        SetSystemMessageSink(nullptr);
        SetSoundSink(nullptr);
        theApp = nullptr;
    }
}

bool GameApp::CheckFirstInstance() {
    if (!instanceGuard.CheckFirstInstance())
        return false;
    instanceGuard.SetWakeCallback([] { PlatformWindow::PostWake(); });
    return true;
}

bool GameApp::LoadSystemFile(const std::string& path) {
    XmlNode root;
    if (Failed(root.Load(path))) {
        const std::string caption = Label("message.caption");
        ShowMessageBox(caption, Label("message.nosystem"), MessageIcon::Warning);
        std::error_code ec;
        bool exists = std::filesystem::exists(ResolvePath(path), ec) ||
                      (ec && ec != std::errc::no_such_file_or_directory);
        ShowMessageBox(caption, Label(exists ? "message.noparser" : "message.notexpanded"),
                       MessageIcon::Warning);
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     exists ? ("cannot be read: " + XmlNode::LastError()).c_str() : "missing");
        return false;
    }
    title = SystemFileTitle(root);
    if (title.empty())
        return false;
    windowLock = root.GetAttrInt("windowlock") != 0;
    noEx = root.GetAttrInt("noex") != 0;
    mirror = root.GetAttrInt("mirror") != 0;

    XmlNode section;
    if (Succeeded(root.SelectNode("Display", section)))
        graphics.ReadDisplay(section);
    if (Succeeded(root.SelectNode("Window", section)))
        windows.Configure(section);
    if (Succeeded(root.SelectNode("Battle", section)))
        database.Battle().Read(section); // the values persons and items use
    if (Succeeded(root.SelectNode("GameData", section)))
        variables.Roster().ReadSettings(section);
    if (Succeeded(root.SelectNode("Item", section)))
        shop.ReadSection(section);
    // Each mode reads its own section.
    for (GameMode* m : subsystems.Modes())
        if (const char* name = m->SectionName(); name && Succeeded(root.SelectNode(name, section)))
            m->ReadSection(section);
    return true;
}

Result GameApp::CreateMainWindow() {
    int32_t w = options.windowedWidth > 0 ? options.windowedWidth : config.windowRect[2];
    int32_t h = options.windowedHeight > 0 ? options.windowedHeight : config.windowRect[3];
    return window.Create(title, w, h, windowLock);
}

Result GameApp::Initialise() {
    if (options.seed)
        Random::Seed(*options.seed);
    else
        Random::Seed(SystemTicks());
    ProgressText deviceProgress(splash, Label("progress.device"), !fullScreen);

    int32_t outer[4], desktop[4];
    window.WindowRect(outer);
    window.DesktopRect(desktop);
    config.RememberWindow(outer, desktop);

    adapter.SetEmulation(config.emulateReference, config.emulateSoftwareVertex);
    if (Result r = adapter.Create(); Failed(r))
        return r;
    if (Result r = graphics.Create(adapter, window.Handle()); Failed(r))
        return r;
    // The texture formats of the whole program, then the default render states, the light and the
    // camera from the back-buffer size.
    const DeviceCaps caps = graphics.QueryCaps();
    TextureFormatRule::Apply(adapter, caps, noEx, config.manageTextures, mirror);
    // Colour-keyed window textures turn pure white transparent: text is drawn just below white.
    FontTable::SetDefaultTextColor(FontTable::TextColorForRule(TextureFormatRule::Current()));
    Canvas::SetAdjust(config.adjust);
    if (Result r = graphics.ApplyCaps(caps); Failed(r))
        return r;
    database.Textures().SetDevice(&graphics);
    RemoveStaleTemporaryFiles(ResolvePath("Save"));

    {
        ProgressText dataProgress(splash, Label("progress.data"), !fullScreen);
        if (Result r = database.LoadStartupFiles(); Failed(r))
            return r;
    }
    {
        ProgressText soundProgress(splash, Label("progress.sound"), !fullScreen);
        if (Result r = sounds.Init({}, options.mute); Failed(r)) // --mute: no device at all
            return r;
        // A missing device or soundfont leaves the music silent; System/BGMDefine.xml is read here.
        BgmPlayer::Options musicOptions;
        musicOptions.soundFont = config.soundFont;
        musicOptions.silent = options.mute; // --mute is for the whole run: no synthesiser
        music.Init(musicOptions);
        ApplyVolumes();      // before the first note
        music.Play("world"); // a missing definition is ignored
    }
    {
        ProgressText systemProgress(splash, Label("progress.system"), !fullScreen);
        const WindowResources shared{&database.Textures(), &database.PlaneFiles(), &database.SystemPlanes()};
        if (Result r = windows.Init(&graphics, config.windowTexture, shared); Failed(r))
            return r;
        for (GameMode* m : subsystems.Modes())
            if (Result r = m->Init(graphics); Failed(r))
                return r;
    }
    variables.Clear();
    if (Result r = variables.Flags().LoadGlobalFlags(); Failed(r))
        return r; // reported by the reader: play would go on with every story flag unsaved
    initialised = true;

    if (config.scale > 0)
        graphics.SetBaseZoom(config.scale, true);
    ApplyVolumes();

    // The player's last choice of a full screen, unless the command line asks for a window size.
    if (config.fullScreen && options.windowedWidth <= 0)
        SwitchFullScreen(true);
    events.RunFile("Event/GameStart.xml");
    keyEvents.Load("System/KeyEvents.xml");
    clock.Rebase();
    return S_OK;
}

void GameApp::ApplyVolumes() {
    music.SetMasterVolume(options.mute ? SilentVolume : config.bgmVolume);
    sounds.SetMasterVolume(options.mute ? SilentVolume : config.soundVolume);
}

void GameApp::Frame() {
    if (!initialised)
        return;
    if (!active || window.IsMinimized()) {
        PlatformWindow::WaitForInput(InactivePollMs);
        clock.Rebase();
        return;
    }
    clock.Advance();
    double elapsed = clock.Now() - lastFrameTime;
    if (elapsed < FrameInterval) {
        PlatformWindow::WaitForInput(static_cast<int32_t>(FrameInterval - elapsed));
        return;
    }
    // Time in play counts from the first frame of a game, in the towns' menus and scenes as much as
    // on the map and in battle; the title and its menus (no company yet) are no play.
    if ((mode >= 0 || !variables.Roster().Members().empty()) && lastFrameTime > 0)
        variables.AddPlayTime((clock.Now() - lastFrameTime) / 1000.0);
    lastFrameTime = clock.Now();
    if (Failed(graphics.CheckDevice())) {
        DeviceLost();
        return;
    }
    graphics.Update(clock.Now());
    if (GameMode* current = ModeObject(mode))
        current->Update();
    // With --frames, the last frame is the screenshot.
    if (options.frames >= 0 && framesRun + 1 == options.frames && !options.screenshot.empty())
        pendingShots.push_back(options.screenshot);
    Render();
    ++framesRun;
}

Result GameApp::Render() {
    if (!initialised)
        return S_FALSE;
    if (!graphics.HasDevice())
        return E_PENDING;
    if (graphics.IsLost()) {
        DeviceLost();
        if (Result r = graphics.CheckDevice(); Failed(r))
            return r;
    }
    if (Result r = graphics.BeginFrame(true); Failed(r))
        return r;

    // The transforms are put back as they were, in reverse order, when the frame is done.
    TransformSaver worldBefore(graphics, TransformState::World);
    // Screen shake: three draws of its own sequence give z, y and x, each uniform in [-a/2, +a/2].
    float a = graphics.ShakeAmplitude();
    if (a > 0) {
        float z = -a / 2 + static_cast<float>(shakeRandom.Next()) * a / 32767.0f;
        float y = -a / 2 + static_cast<float>(shakeRandom.Next()) * a / 32767.0f;
        float x = -a / 2 + static_cast<float>(shakeRandom.Next()) * a / 32767.0f;
        graphics.SetTransform(
            TransformState::World,
            MatrixMultiply(graphics.GetTransform(TransformState::World), MatrixTranslation(x, y, z)));
    }
    // Later drawing sets its own world matrices: the camera target and the shake go into the view.
    TransformSaver worldSaved(graphics, TransformState::World);
    TransformSaver viewSaved(graphics, TransformState::View);
    TransformSaver projectionSaved(graphics, TransformState::Projection);
    graphics.SetTransform(TransformState::View, MatrixMultiply(graphics.GetTransform(TransformState::World),
                                                               graphics.GetTransform(TransformState::View)));
    graphics.SetTransform(TransformState::World, MatrixIdentity());

    if (GameMode* current = ModeObject(mode))
        current->Render(input); // its result does not stop the windows
    Result drawn = windows.DrawAll(&graphics, input);

    // The scene is ended even when drawing the windows failed.
    Result ended = graphics.EndFrame();
    if (Succeeded(drawn) && Succeeded(ended)) {
        if (!pendingShots.empty()) {
            for (const std::string& shot : pendingShots)
                graphics.SaveScreenshot(shot);
            pendingShots.clear();
        }
        graphics.Present();
    }
    return Failed(drawn) ? drawn : ended;
}

bool GameApp::SetMode(int32_t newMode) {
    if (newMode == mode)
        return false;
    GameMode* next = ModeObject(newMode);
    if (!next)
        return false;
    events.ClearObjects();
    if (newMode == -1)
        events.ClearQueue();
    windows.ClearAll();
    if (GameMode* previous = ModeObject(mode))
        previous->Leave();
    variables.Flags().ClearLocalFlags();
    if (newMode >= 0 && newMode <= 2)
        variables.Flags().SetFlag(ModeFlags[newMode], true);
    graphics.StopAnimations();
    mode = newMode;
    // The camera stays over the walkable rectangle of the land now shown.
    SetCameraBounds(graphics, subsystems.LandOfMode(mode));
    // The field window behind all windows hands the mouse to the world map or the battle.
    if (mode >= 0)
        OpenFieldWindow(windows, mode == 2 ? nullptr : ModeObject(mode));
    // The battle and the event stage start from the base zoom and angle of the "Display" section.
    if (mode == 1 || mode == 2) {
        graphics.ZoomTo(0, 0);
        graphics.AngleTo(0, 0);
    }
    next->Enter(mode);
    return true;
}

bool GameApp::ResetToTitle() {
    variables.Clear();
    SetMode(-1);
    events.RunFile("Event/GameStart.xml");
    return true;
}

Result GameApp::SlotFailure(const std::string& path, const char* label, Result r, const std::string& why) {
    if (Succeeded(r))
        return r;
    const std::string what = why.empty() ? std::string("failed") : why;
    ReportProblem(path, 0, what);
    windows.OpenPopupText(nullptr, Label(label) + "\n" + path + ": " + what);
    return r;
}

bool GameApp::ShowSystemMessage(const std::string& name) {
    sounds.Play("sysinfo");
    std::string text = database.Messages().Find(name);
    // Logged as well, so headless runs show what the player saw.
    std::fprintf(stderr, "system message %s: %s\n", name.c_str(), text.c_str());
    return windows.OpenPopupText(nullptr, text);
}

std::string GameApp::ReplayOutputPath(const std::string& name) const {
    std::string dir = options.shotsDir;
    if (dir.empty() && !options.screenshot.empty())
        dir = std::filesystem::path(options.screenshot).parent_path().string();
    return (std::filesystem::path(dir.empty() ? "." : dir) / name).string();
}

bool GameApp::TakeReplayEvents() {
    std::vector<ReplayEvent> due;
    replay.TakeDue(clock.Now(), due, [this](const ReplayWait& w) {
        switch (w.kind) {
        case ReplayWait::Kind::Flag:
            return variables.Flags().TestFlag(w.name);
        case ReplayWait::Kind::Mode:
            return mode == w.mode;
        case ReplayWait::Kind::Window:
            return windows.FindOpenWindow(w.name) != nullptr;
        }
        return false;
    });
    for (const ReplayEvent& ev : due) {
        switch (ev.action) {
        case ReplayEvent::Action::Message:
            HandleMessage(ev.message);
            break;
        case ReplayEvent::Action::Screenshot:
            pendingShots.push_back(ReplayOutputPath(ev.file));
            break;
        case ReplayEvent::Action::Dump: {
            // The state as it stands before this frame's update, beside the screenshots.
            const std::string path = ReplayOutputPath(ev.file);
            if (Failed(WriteDumpFile(path)))
                std::fprintf(stderr, "%s: the state dump cannot be written\n", path.c_str());
            break;
        }
        case ReplayEvent::Action::Quit:
            quit = true;
            break;
        case ReplayEvent::Action::Wait:
            // Held past its limit: the run cannot go on as written.
            std::fprintf(stderr, "%s: line %d: waited %.0f s for %s\n", options.replay.c_str(), ev.line,
                         ev.wait.timeoutMs / 1000.0, DescribeReplayWait(ev.wait).c_str());
            exitStatus = 1;
            quit = true;
            break;
        }
    }
    return !due.empty();
}

int GameApp::Run() {
    if (!options.replay.empty()) {
        std::vector<ReplayEvent> events;
        std::string error;
        if (LoadReplayFile(options.replay, events, error))
            replay = ReplayPlayer(std::move(events));
        else
            std::fprintf(stderr, "%s: %s\n", options.replay.c_str(), error.c_str());
    }
    if (!options.shotsDir.empty()) {
        std::error_code ec; // checked at start-up; a failure here shows when a screenshot is written
        std::filesystem::create_directories(options.shotsDir, ec);
    }

    std::vector<PlatformMessage> messages;
    while (!quit) {
        messages.clear();
        window.PollMessages(messages);
        for (const PlatformMessage& m : messages) {
            HandleMessage(m);
            if (quit)
                break;
        }
        if (!quit)
            HandlePostedMessages();
        if (quit)
            break;
        if (!replay.Empty())
            TakeReplayEvents();
        if (quit)
            break;
        Frame();
        if (options.frames >= 0 && framesRun >= options.frames)
            quit = true;
    }
    // The last frame as a picture, unless the frame limit already wrote it.
    const bool limitReached = options.frames >= 0 && framesRun >= options.frames;
    if (!limitReached && !options.screenshot.empty() && graphics.HasDevice()) {
        pendingShots.push_back(options.screenshot);
        Render();
    }
    if (!options.dump.empty())
        WriteDumpFile(options.dump);
    return exitStatus;
}

void GameApp::WriteDump(JsonWriter& json) const {
    // Each part writes its own keys about itself.
    json.BeginObject();
    WriteAppDump(json);
    music.WriteDump(json);
    sounds.WriteDump(json);
    variables.WriteDump(json); // flags, vars, money, persons, parties, stock
    windows.WriteDump(json);   // window_skin, windows, waiting
    events.WriteDump(json);    // queue
    for (const GameMode* m : subsystems.Modes())
        m->WriteDump(json);
    json.Key("land");
    subsystems.battle.BattleLand().WriteDump(json);
    json.EndObject();
}

void GameApp::WriteAppDump(JsonWriter& json) const {
    int32_t w = 0, h = 0;
    window.ClientSize(w, h);
    json.Key("mode");
    json.Int(mode);
    json.Key("title");
    json.String(title);
    json.Key("zoom");
    json.Number(graphics.Zoom());
    json.Key("frames");
    json.Int(framesRun);
    json.Key("clock_ms");
    json.Number(clock.Now());
    json.Key("active");
    json.Bool(active);
    json.Key("full_screen");
    json.Bool(fullScreen);
    json.Key("client_size");
    json.BeginArray();
    json.Int(w);
    json.Int(h);
    json.EndArray();
    json.Key("control_messages");
    json.Int(controlMessages);
    json.Key("system_messages");
    json.Int(static_cast<int64_t>(database.Messages().Count()));
}

Result GameApp::WriteDumpFile(const std::string& path) const {
    JsonWriter json;
    WriteDump(json);
    return WriteFileAtomically(path, json.Str() + "\n");
}

} // namespace banneret
