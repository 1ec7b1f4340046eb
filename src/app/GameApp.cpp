#include "app/GameApp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/SplashWindow.h"
#include "core/AtomicFile.h"
#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "data/Labels.h"
#include "data/XmlNode.h"
#include "event/CommandString.h"
#include "gfx/Canvas.h"
#include "gfx/FontTable.h"
#include "gfx/TextureFormatRule.h"
#include "game/SaveFile.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret {

namespace {

GameApp* theApp = nullptr;

constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyF2 = 113;
constexpr int32_t KeyF5 = 116;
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

// A data file that start-up cannot do without: on failure, "path: what is wrong" on stderr.
Result RequireLoaded(Result r, const std::string& path) {
    if (Failed(r))
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     FileExists(path) ? ("cannot be read: " + XmlNode::LastError()).c_str() : "missing");
    return r;
}

} // namespace

GameApp* TheApp() { return theApp; }

GameApp::GameApp(SplashWindow* splashWindow, const AppOptions& opts)
    : instanceGuard(opts.instanceDir.empty() ? DefaultInstanceDir() : opts.instanceDir),
      pasonRules{database.Pasons(), database.Jobs(), database.Battle(), &variables, &database.Items()},
      options(opts), splash(splashWindow) {
    theApp = this;
    SetSystemMessageSink(&appNotices);
    SetSoundSink(&appNotices);
    if (options.fixedStep)
        clock.SetFixedStep(FrameInterval);
    config.Load("system/config.xml"); // a missing file keeps the defaults
    LoadLabelOverrides("system/Labels.xml");
    ConnectEvents();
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
    host.mode = [this] { return mode; };
    // battlePause stays empty: the battle's pause counter arrives with the battle, and until then a
    // message window has nothing to hold.
    // No land exists yet: a position text stands on flat ground at height 0, plus its dz.
    host.landPoint = [](const std::string& text, glm::vec3& point) { return ParsePosition(text, point); };
    host.saveGame = [this](const std::string& path) { return SaveFile::Save(variables, path); };
    host.loadGame = [this](const std::string& path) {
        // Owned persons are keyed by the person registry's ids of their names.
        return SaveFile::Load(variables, path,
                              [this](std::string_view name) { return database.Pasons().IdOf(name); });
    };
    host.variables = &variables;
    host.camera = &graphics;
    host.faces = &database.Faces();
    host.items = &database.Items();
    host.shop = &shop;
    windows.SetHost(std::move(host));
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
        bool exists = std::filesystem::exists(ResolvePath(path));
        ShowMessageBox(caption, Label(exists ? "message.noparser" : "message.notexpanded"), MessageIcon::Warning);
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     exists ? ("cannot be read: " + XmlNode::LastError()).c_str() : "missing");
        return false;
    }
    title = root.GetAttrString("name");
    if (title.empty()) {
        std::fprintf(stderr, "%s: the root element has no \"name\"\n", path.c_str());
        return false;
    }
    windowLock = root.GetAttrInt("windowlock") != 0;
    noEx = root.GetAttrInt("noex") != 0;
    mirror = root.GetAttrInt("mirror") != 0;

    XmlNode section;
    if (Succeeded(root.SelectNode("Display", section)))
        graphics.ReadDisplay(section);
    if (Succeeded(root.SelectNode("Window", section)))
        windows.Configure(section);
    if (Succeeded(root.SelectNode("Battle", section))) {
        database.Battle().Read(section); // the values persons and items use
        battle.ReadSection(section);
    }
    if (Succeeded(root.SelectNode("World", section)))
        world.ReadSection(section);
    if (Succeeded(root.SelectNode("GameData", section)))
        variables.Roster().ReadSettings(section);
    if (Succeeded(root.SelectNode("Item", section)))
        shop.ReadSection(section);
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

    {
        ProgressText dataProgress(splash, Label("progress.data"), !fullScreen);
        const std::string messagesPath = "system/SystemMsg.xml";
        if (Failed(database.Messages().Load(messagesPath)))
            std::fprintf(stderr, "%s: %s; system messages are empty\n", messagesPath.c_str(),
                         FileExists(messagesPath) ? ("cannot be read: " + XmlNode::LastError()).c_str()
                                                  : "missing");
        // Skills, item types and items, jobs and persons cannot be missing.
        const std::string skillsPath = "Data/Skill.xml";
        if (Result r = RequireLoaded(database.Skills().Load(skillsPath), skillsPath); Failed(r))
            return r;
        const std::string typesPath = "Data/TypeName.xml";
        if (Result r = RequireLoaded(database.Items().Types().Load(typesPath), typesPath); Failed(r))
            return r;
        const std::string itemsPath = "Data/Item.xml";
        if (Result r = RequireLoaded(database.Items().LoadItems(itemsPath), itemsPath); Failed(r))
            return r;
        const std::string jobsPath = "Data/Job.xml";
        if (Result r = RequireLoaded(database.Jobs().Load(jobsPath), jobsPath); Failed(r))
            return r;
        const std::string personsPath = "Data/PasonFiles.xml";
        if (Result r = RequireLoaded(database.Pasons().Load(personsPath), personsPath); Failed(r))
            return r;
        database.Jobs().CheckReferences();
        database.Pasons().CheckReferences(database.Jobs());
        // The system planes (cursor, gauges, digits): start-up cannot go on without them.
        const std::string planesPath = "System/SystemPlane.xml";
        if (Result r = RequireLoaded(database.SystemPlanes().LoadFile(database.Sources(), planesPath, false),
                                     planesPath);
            Failed(r))
            return r;
        const std::string formationsPath = "Data/ArmyFormation.xml";
        if (Failed(database.Formations().Load(formationsPath)))
            RequireLoaded(E_FAIL, formationsPath); // reported; armies then stand where they are put
    }
    {
        ProgressText soundProgress(splash, Label("progress.sound"), !fullScreen);
        if (Result r = sounds.Init(); Failed(r))
            return r;
        // A missing device or soundfont leaves the music silent; System/BGMDefine.xml is read here.
        BgmPlayer::Options musicOptions;
        musicOptions.soundFont = config.soundFont;
        music.Init(musicOptions);
        ApplyVolumes(); // before the first note
        music.Play("world"); // a missing definition is ignored
    }
    {
        ProgressText systemProgress(splash, Label("progress.system"), !fullScreen);
        if (Result r = battle.Init(graphics); Failed(r))
            return r;
        if (Result r = windows.Init(&graphics, config.windowTexture); Failed(r))
            return r;
        if (Result r = world.Init(graphics); Failed(r))
            return r;
    }
    variables.Clear();
    variables.Flags().LoadGlobalFlags();
    initialised = true;

    if (config.scale > 0)
        graphics.SetBaseZoom(config.scale, true);
    ApplyVolumes();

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
    lastFrameTime = clock.Now();
    if (Failed(graphics.CheckDevice())) {
        DeviceLost();
        return;
    }
    graphics.Update(clock.Now());
    switch (mode) {
    case 0: world.Update(); break;
    case 1:
    case 2: battle.Update(); break;
    default: break;
    }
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
    // Screen shake: three draws give z, y and x, each uniform in [-a/2, +a/2].
    float a = graphics.ShakeAmplitude();
    if (a > 0) {
        float z = -a / 2 + static_cast<float>(Rand()) * a / 32767.0f;
        float y = -a / 2 + static_cast<float>(Rand()) * a / 32767.0f;
        float x = -a / 2 + static_cast<float>(Rand()) * a / 32767.0f;
        graphics.SetTransform(TransformState::World, MatrixMultiply(graphics.GetTransform(TransformState::World),
                                                                    MatrixTranslation(x, y, z)));
    }
    // Later drawing sets its own world matrices: the camera target and the shake go into the view.
    TransformSaver worldSaved(graphics, TransformState::World);
    TransformSaver viewSaved(graphics, TransformState::View);
    TransformSaver projectionSaved(graphics, TransformState::Projection);
    graphics.SetTransform(TransformState::View, MatrixMultiply(graphics.GetTransform(TransformState::World),
                                                               graphics.GetTransform(TransformState::View)));
    graphics.SetTransform(TransformState::World, MatrixIdentity());

    switch (mode) {
    case 0: world.Render(); break;
    case 1:
    case 2: battle.Render(input); break;
    default: break;
    }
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
    events.ClearObjects();
    if (newMode == -1)
        events.ClearQueue();
    windows.ClearAll();
    battle.ResetForModeChange();
    world.LeaveMode();
    variables.Flags().ClearLocalFlags();
    if (newMode >= 0 && newMode <= 2)
        variables.Flags().SetFlag(ModeFlags[newMode], true);
    graphics.StopAnimations();
    mode = newMode;
    // The camera bounds follow the walkable rectangle of the current land once lands exist.
    if (mode >= 0 && mode <= 2)
        windows.OpenFieldWindow(mode);
    battle.ModeChanged(mode);
    if (mode == 0)
        world.EnterMode();
    return true;
}

bool GameApp::ResetToTitle() {
    variables.Clear();
    SetMode(-1);
    events.RunFile("Event/GameStart.xml");
    return true;
}

void GameApp::RequestInputRefresh() { window.PostRefresh(); }

bool GameApp::PostNextMessage() {
    if (!windows.HasMessageWindow())
        return false;
    PlatformMessage m;
    m.type = MessageType::Mouse;
    m.mouse = MouseMessage::RightDouble;
    m.x = input.x;
    m.y = input.y;
    m.leftDown = input.leftDown;
    m.rightDown = true;
    HandleMessage(m);
    return true;
}

bool GameApp::ShowSystemMessage(const std::string& name) {
    sounds.Play("sysinfo");
    std::string text = database.Messages().Find(name);
    // Logged as well, so headless runs show what the player saw.
    std::fprintf(stderr, "system message %s: %s\n", name.c_str(), text.c_str());
    return windows.OpenPopupText(nullptr, text);
}

void GameApp::HandleMouse(const PlatformMessage& m) {
    ApplyMouseMessage(input, m.mouse, m.leftDown, m.rightDown, m.x, m.y, m.wheelDelta);
    // The pick (the land point under the cursor) is filled in once lands exist.
    windows.HandleMouse(input);
}

bool GameApp::KeyDown(int32_t key, bool repeat) {
    if (input.captured)
        return false;
    // A bound key runs its file, once per press: holding it down runs nothing more.
    if (const std::string file = keyEvents.Lookup(key); !file.empty()) {
        if (repeat)
            return false;
        return Succeeded(events.RunFile(file));
    }
    if (mode == 1 && battle.KeyDown(key, repeat))
        return true;
    if (windows.KeyDown(key, repeat, input))
        return true;
    if (repeat)
        return false;
    switch (key) {
    case KeyEscape:
        if (fullScreen)
            SwitchFullScreen(false);
        else
            quit = true; // the window closes and the game ends
        return true;
    case KeyF2: SwitchFullScreen(!fullScreen); return true;
    case KeyF5:
        DeviceLost();
        SetActive(true);
        return true;
    default: return false;
    }
}

void GameApp::SwitchFullScreen(bool on) {
    if (windowLock || on == fullScreen)
        return;
    DeviceLost();
    if (on) {
        if (window.SetFullScreen(true))
            fullScreen = true;
    } else {
        window.SetFullScreen(false);
        fullScreen = false;
        window.SetWindowRect(config.windowRect);
    }
    int32_t w = 0, h = 0;
    window.ClientSize(w, h);
    if (fullScreen)
        graphics.SetFullScreen(w, h);
    else
        graphics.Resize(w, h);
}

void GameApp::DeviceLost() {
    // Managed textures leave GL and come back from memory at their next use; the windows rebuild
    // what they drew into their render targets.
    graphics.DiscardManaged();
    windows.DeviceLost(&graphics);
}

void GameApp::SetActive(bool on) {
    active = on;
    if (on) {
        window.Raise();
        music.SetMasterVolume(options.mute ? SilentVolume : config.bgmVolume);
    } else {
        music.SetMasterVolume(SilentVolume);
    }
}

void GameApp::DropFile(const std::string& path) {
    window.Raise();
    // The document cache is emptied first so an edited file is read anew.
    database.Documents().Clear();
    events.RunFile(path);
}

bool GameApp::HandleMessage(const PlatformMessage& m) {
    if (!initialised)
        return false;
    switch (m.type) {
    case MessageType::Mouse: HandleMouse(m); return true;
    case MessageType::KeyDown: return KeyDown(m.key, m.repeat);
    case MessageType::KeyUp: return false;
    case MessageType::Activate: SetActive(true); return false;
    case MessageType::Deactivate: SetActive(false); return false;
    case MessageType::Minimized:
        DeviceLost();
        SetActive(false);
        return false;
    case MessageType::Maximized:
        if (!windowLock)
            SwitchFullScreen(true);
        return false;
    case MessageType::Restored: {
        int32_t w = 0, h = 0;
        window.ClientSize(w, h);
        DeviceLost();
        graphics.Resize(w, h);
        if (!active && !window.IsMinimized())
            SetActive(true);
        return false;
    }
    case MessageType::Paint: Render(); return false;
    case MessageType::DropFile: DropFile(m.text); return false;
    case MessageType::Close:
        music.Shutdown();
        quit = true;
        return true;
    case MessageType::Wake:
        for (ControlMessage c : instanceGuard.TakeMessages())
            HandleControlMessage(c);
        return true;
    }
    return false;
}

void GameApp::HandleControlMessage(const ControlMessage& message) {
    ++controlMessages;
    ControlMessage c = message;
    if (!ValidateControlMessage(c))
        return;
    switch (c.wParam) {
    case ControlKind::Front: window.Raise(); break;
    case ControlKind::Scale:
        config.scale = ControlBitsToFloat(c.lParam);
        graphics.SetTime(clock.Now());
        graphics.SetBaseZoom(config.scale, mode == 1);
        break;
    case ControlKind::BgmVolume:
        config.bgmVolume = c.lParam;
        music.SetMasterVolume(options.mute ? SilentVolume : config.bgmVolume);
        break;
    case ControlKind::SoundVolume:
        config.soundVolume = c.lParam;
        sounds.SetMasterVolume(options.mute ? SilentVolume : config.soundVolume);
        sounds.Play("test");
        break;
    case ControlKind::Skin:
        config.windowTexture = c.lParam;
        windows.SelectSkin(c.lParam);
        break;
    case ControlKind::Adjust:
        config.adjust = ControlBitsToFloat(c.lParam);
        Canvas::SetAdjust(config.adjust); // canvases begun from now on
        break;
    default: break; // consumed without effect
    }
}

bool GameApp::TakeReplayEvents() {
    std::vector<ReplayEvent> due;
    replay.TakeDue(clock.Now(), due);
    for (const ReplayEvent& ev : due) {
        switch (ev.action) {
        case ReplayEvent::Action::Message: HandleMessage(ev.message); break;
        case ReplayEvent::Action::Screenshot: {
            std::string dir = options.shotsDir;
            if (dir.empty() && !options.screenshot.empty())
                dir = std::filesystem::path(options.screenshot).parent_path().string();
            pendingShots.push_back((std::filesystem::path(dir.empty() ? "." : dir) / ev.file).string());
            break;
        }
        case ReplayEvent::Action::Quit: quit = true; break;
        }
    }
    return !due.empty();
}

int GameApp::Run() {
    if (!options.replay.empty()) {
        std::ifstream in(options.replay, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<ReplayEvent> events;
        std::string error;
        if (!in && text.empty()) {
            std::fprintf(stderr, "%s: cannot be read\n", options.replay.c_str());
        } else if (!ParseReplay(text, events, error)) {
            std::fprintf(stderr, "%s: %s\n", options.replay.c_str(), error.c_str());
        } else {
            replay = ReplayPlayer(std::move(events));
        }
    }
    if (!options.shotsDir.empty())
        std::filesystem::create_directories(options.shotsDir);

    std::vector<PlatformMessage> messages;
    while (!quit) {
        messages.clear();
        window.PollMessages(messages);
        for (const PlatformMessage& m : messages) {
            HandleMessage(m);
            if (quit)
                break;
        }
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
    return 0;
}

void GameApp::WriteDump(JsonWriter& json) const {
    int32_t w = 0, h = 0;
    window.ClientSize(w, h);
    json.BeginObject();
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
    json.Key("bgm_volume");
    json.Int(music.MasterVolume());
    json.Key("sound_volume");
    json.Int(sounds.MasterVolume());
    json.Key("bgm_track");
    json.String(music.CurrentName());
    json.Key("window_skin");
    json.Int(config.windowTexture);
    variables.WriteDump(json); // flags, vars, money, persons, parties, stock
    json.Key("control_messages");
    json.Int(controlMessages);
    json.Key("system_messages");
    json.Int(static_cast<int64_t>(database.Messages().Count()));
    json.Key("windows");
    windows.WriteDump(json);
    json.Key("queue"); // pending event elements, front first
    json.BeginArray();
    for (const std::string& name : events.PendingNames())
        json.String(name);
    json.EndArray();
    json.Key("waiting");
    json.Int(static_cast<int64_t>(windows.WaitingWindows().size()));
    json.EndObject();
}

Result GameApp::WriteDumpFile(const std::string& path) const {
    JsonWriter json;
    WriteDump(json);
    return WriteFileAtomically(path, json.Str() + "\n");
}

} // namespace banneret
