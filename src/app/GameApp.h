#pragma once
// The application object: owns every subsystem, runs start-up, paces frames, switches modes and
// turns window messages into the game's input (GameAppInput.cpp). One instance per process,
// reachable through TheApp().
//
// The modes (the menus -1, the world map 0, the battle 1, the event stage 2) are objects behind one
// interface (ui/GameMode); the rules of switching between them live in SetMode alone.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameAppControl.h"
#include "app/GameDatabase.h"
#include "app/Subsystems.h"
#include "app/SystemConfig.h"
#include "core/Random.h"
#include "event/EventManager.h"
#include "event/KeyEventTable.h"
#include "game/GameVariables.h"
#include "game/PasonEditor.h"
#include "game/Shop.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "platform/ControlMessage.h"
#include "platform/GameClock.h"
#include "platform/InputState.h"
#include "platform/PlatformWindow.h"
#include "platform/Replay.h"
#include "platform/SingleInstanceGuard.h"
#include "sound/BgmPlayer.h"
#include "sound/SoundEffects.h"
#include "ui/GameWindowManager.h"

namespace banneret {

class JsonWriter;
class SplashWindow;
class XmlNode;

class GameApp {
public:
    static constexpr double FrameInterval = 20.0; // ms of game time between frames
    static constexpr int32_t InactivePollMs = 200;

    // Constructs every member in order and reads "system/config.xml" (a missing file keeps the defaults).
    GameApp(SplashWindow* splash, const AppOptions& options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Start-up, in the order the entry function calls them. False or a negative result ends the program.
    bool CheckFirstInstance();
    bool LoadSystemFile(const std::string& path);
    Result CreateMainWindow();
    Result Initialise();
    // The main loop: drains messages, then runs a frame, until the game ends. Returns the exit code.
    int Run();

    void Frame();
    Result Render();
    // One translated window message; true when handled.
    bool HandleMessage(const PlatformMessage& message);
    void HandleControlMessage(const ControlMessage& message);

    bool SetMode(int32_t newMode);
    bool ResetToTitle();
    void RequestInputRefresh();
    // A right double click for the waiting message window, handled with the next messages (after
    // the event file that asked for it has finished); false when no message window waits.
    bool PostNextMessage();
    // Handles the messages the game posted to itself (the main loop does this after each burst of
    // window messages); how many there were.
    int32_t HandlePostedMessages();
    bool IsFullScreen() const { return fullScreen; }
    bool ShowSystemMessage(const std::string& name);
    // A save or load of `path` that failed (r) is reported with `why` on stderr and shown in a pop-up
    // under the text of `label`; r is returned.
    Result SlotFailure(const std::string& path, const char* label, Result r, const std::string& why);
    // Ends the main loop after the current pass.
    void Quit() { quit = true; }
    // The settings menu: "bgm" or "sound" "up"/"down" (a step of the volume levels, silent at the
    // bottom; a changed effect volume plays "test"), "full" "on"/"off"/"toggle" (not when the game
    // locks its window), "skin" and a frame set number (clamped). The change applies at once and
    // config.xml is written again (not while a replay drives the game); false for an unknown setting
    // or one that cannot change.
    bool ChangeSetting(const std::string& name, const std::string& value);
    // The next volume level above (step > 0) or below the volume, in hundredths of a dB.
    static int32_t StepVolume(int32_t volume, int32_t step);
    bool QuitRequested() const { return quit; }

    // The state snapshot written by --dump.
    void WriteDump(JsonWriter& json) const;
    Result WriteDumpFile(const std::string& path) const;

    int32_t Mode() const { return mode; }
    // The object that runs mode `m` (-1..2), or null for another number.
    GameMode* ModeObject(int32_t m) { return subsystems.ModeObject(m); }
    bool Initialised() const { return initialised; }
    bool Active() const { return active; }
    int64_t FramesRun() const { return framesRun; }
    const std::string& Title() const { return title; }
    bool WindowLock() const { return windowLock; }
    bool NoEx() const { return noEx; }
    bool Mirror() const { return mirror; }

    GameVariables& Variables() { return variables; }
    GameClock& Clock() { return clock; }
    GameDatabase& Database() { return database; }
    SystemConfig& Config() { return config; }
    GraphicsDevice& Graphics() { return graphics; }
    BgmPlayer& Music() { return music; }
    SoundEffects& Sounds() { return sounds; }
    EventManager& Events() { return events; }
    Shop& TheShop() { return shop; }
    GameWindowManager& Windows() { return windows; }
    BattleField& Battle() { return subsystems.battle; }
    WorldView& World() { return subsystems.world; }
    KeyEventTable& KeyEvents() { return keyEvents; }
    InputState& Input() { return input; }
    PlatformWindow& MainWindow() { return window; }

private:
    // Fills the event context and the window host with the members they reach.
    void ConnectEvents();
    // The application's own keys of the state dump.
    void WriteAppDump(JsonWriter& json) const;
    bool KeyDown(int32_t key, bool repeat);
    void HandleMouse(const PlatformMessage& message);
    void SwitchFullScreen(bool on);
    void DeviceLost();
    void SetActive(bool on);
    void ApplyVolumes();
    void DropFile(const std::string& path);
    bool TakeReplayEvents();
    // Where a replay's screenshot or dump named `name` goes: the --shots folder, else the folder of
    // --screenshot, else the working folder.
    std::string ReplayOutputPath(const std::string& name) const;

    // Members in construction order; destruction runs in reverse.
    GameVariables variables;
    GameClock clock;
    SingleInstanceGuard instanceGuard;
    GameDatabase database;
    SystemConfig config;
    DisplayAdapter adapter;
    GraphicsDevice graphics;
    BgmPlayer music;
    SoundEffects sounds;
    EventManager events;
    Shop shop;
    GameWindowManager windows;
    // The battle field, the world view and the menus, with what they add to the event language.
    Subsystems subsystems;
    std::string title;
    KeyEventTable keyEvents;
    // What the event commands reach: the person rules over the database and the variables, and the
    // application's own operations.
    PasonRules pasonRules;
    GameAppControl control{*this};

    AppOptions options;
    SplashWindow* splash = nullptr;
    PlatformWindow window;
    int32_t mode = -1;
    InputState input{};
    bool initialised = false;
    bool active = true;
    bool fullScreen = false;
    bool noEx = false;
    bool windowLock = false;
    bool mirror = false;
    bool quit = false;
    int exitStatus = 0; // what Run returns: 1 when a replay could not go on
    double lastFrameTime = -1000.0;
    int64_t framesRun = 0;
    int64_t controlMessages = 0; // received from outside, valid or not
    ReplayPlayer replay;
    std::vector<std::string> pendingShots;
    std::vector<PlatformMessage> posted; // handled after the next burst of window messages
    // The screen shake's own sequence: a frame drawn more or less often never shifts the game's.
    LocalRandom shakeRandom;
};

// The game's title: the "name" of the root of "System/System.xml". An empty one is reported (the game
// cannot start without it).
std::string SystemFileTitle(const XmlNode& root);

// The one application object, or nullptr outside its lifetime.
GameApp* TheApp();

} // namespace banneret
