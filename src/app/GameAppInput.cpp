#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/GameApp.h"
#include "core/Number.h"
#include "gfx/Canvas.h"

// The application's input: window messages (mouse, keys, activation, size changes, dropped files),
// the messages the game posts to itself, and the control messages of the settings tool and of a
// second copy of the game.
namespace banneret {

namespace {

constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyF2 = 113;
constexpr int32_t KeyF5 = 116;
constexpr int32_t SilentVolume = -10000;
// The window definition of the question asked before the game ends.
constexpr const char* QuitMenu = "quit";

} // namespace

void GameApp::RequestInputRefresh() {
    window.PostRefresh();
}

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
    posted.push_back(m);
    return true;
}

int32_t GameApp::HandlePostedMessages() {
    // Taken first: a handler may post again, for the next pass.
    std::vector<PlatformMessage> due = std::move(posted);
    posted.clear();
    for (const PlatformMessage& m : due)
        HandleMessage(m);
    return static_cast<int32_t>(due.size());
}

void GameApp::HandleMouse(const PlatformMessage& m) {
    ApplyMouseMessage(input, m.mouse, m.leftDown, m.rightDown, m.x, m.y, m.wheelDelta);
    // In the battle and the event stage, the point of the battle's land under the cursor.
    if (mode == 1 || mode == 2) {
        const glm::vec3 pick = subsystems.LandOfMode(mode).Pick(graphics, static_cast<float>(input.x),
                                                                static_cast<float>(input.y));
        input.pick[0] = pick.x;
        input.pick[1] = pick.y;
        input.pick[2] = pick.z;
    }
    // What no window takes goes to the world view or the battle (the camera drag, the map editor).
    if (!windows.HandleMouse(input) && mode >= 0)
        if (GameMode* current = ModeObject(mode))
            current->Mouse(input);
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
    // The mode sees the key before the windows (the battle's own keys).
    if (GameMode* current = ModeObject(mode); current && current->KeyDown(key, repeat))
        return true;
    if (windows.KeyDown(key, repeat, input))
        return true;
    if (repeat)
        return false;
    switch (key) {
    case KeyEscape:
        // The windows had it first: one the player may close has closed. Then full screen ends;
        // in a window the game asks before it ends (a game without the question just ends).
        if (fullScreen)
            SwitchFullScreen(false);
        else if (!windows.OpenCommandWindow(QuitMenu))
            quit = true;
        return true;
    case KeyF2:
        SwitchFullScreen(!fullScreen);
        return true;
    case KeyF5:
        DeviceLost();
        SetActive(true);
        return true;
    default:
        return false;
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

int32_t GameApp::StepVolume(int32_t volume, int32_t step) {
    // Hundredths of a decibel, loudest first; below the last audible level is silence.
    static constexpr int32_t Levels[] = {0, -300, -600, -900, -1200, -1600, -2000, -2500, -3000, -10000};
    constexpr int32_t count = static_cast<int32_t>(std::size(Levels));
    if (step > 0) {
        for (int32_t i = count - 1; i >= 0; --i)
            if (Levels[i] > volume)
                return Levels[i];
        return Levels[0];
    }
    for (int32_t i = 0; i < count; ++i)
        if (Levels[i] < volume)
            return Levels[i];
    return Levels[count - 1];
}

bool GameApp::ChangeSetting(const std::string& name, const std::string& value) {
    if (name == "bgm" || name == "sound") {
        if (value != "up" && value != "down")
            return false;
        int32_t& volume = name == "bgm" ? config.bgmVolume : config.soundVolume;
        volume = StepVolume(volume, value == "up" ? 1 : -1);
        ApplyVolumes();
        if (name == "sound")
            sounds.Play("test");
    } else if (name == "full") {
        const bool on = value == "toggle" ? !fullScreen : value == "on";
        if (windowLock || (value != "on" && value != "off" && value != "toggle"))
            return false;
        SwitchFullScreen(on);
        config.fullScreen = fullScreen;
    } else if (name == "skin") {
        int32_t number = 0;
        if (!ParseInt32(value, number))
            return false;
        config.windowTexture = std::clamp(number, 0, kMaxSkinNumber);
        windows.SelectSkin(config.windowTexture);
    } else {
        return false;
    }
    // A replay (a demonstration or a test run) changes the settings of its own run only.
    if (options.replay.empty())
        config.Save(SystemConfig::Path); // a failure is reported; the change holds for this run
    return true;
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
    case MessageType::Mouse:
        HandleMouse(m);
        return true;
    case MessageType::KeyDown:
        return KeyDown(m.key, m.repeat);
    case MessageType::KeyUp:
        return false;
    case MessageType::Activate:
        SetActive(true);
        return false;
    case MessageType::Deactivate:
        SetActive(false);
        return false;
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
        // Only an activation makes the game active: a window resized or restored in the
        // background stays paused and silent.
        return false;
    }
    case MessageType::Paint:
        Render();
        return false;
    case MessageType::DropFile:
        DropFile(m.text);
        return false;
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
    switch (c.kind) {
    case ControlKind::Front:
        window.Raise();
        break;
    case ControlKind::Scale:
        config.scale = ControlBitsToFloat(c.value);
        graphics.SetTime(clock.Now());
        graphics.SetBaseZoom(config.scale, mode == 1);
        break;
    case ControlKind::BgmVolume:
        config.bgmVolume = c.value;
        music.SetMasterVolume(options.mute ? SilentVolume : config.bgmVolume);
        break;
    case ControlKind::SoundVolume:
        config.soundVolume = c.value;
        sounds.SetMasterVolume(options.mute ? SilentVolume : config.soundVolume);
        sounds.Play("test");
        break;
    case ControlKind::Skin:
        config.windowTexture = c.value; // kept within 0 .. kMaxSkinNumber by the validation
        windows.SelectSkin(c.value);
        break;
    case ControlKind::Adjust:
        config.adjust = ControlBitsToFloat(c.value);
        Canvas::SetAdjust(config.adjust); // canvases begun from now on
        break;
    default:
        break; // consumed without effect
    }
}

} // namespace banneret
