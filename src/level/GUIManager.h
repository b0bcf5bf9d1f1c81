#pragma once
// The buttons of the three in-level screens (intro, pause, clear), carried by each screen's root.
// Also decides when the rating prompt is due.
#include "platform/Component.h"
#include "platform/Refs.h"

namespace level {

class GUIManager final : public vel::Behaviour {
public:
    vel::SpriteRef playSprite;  // the start button at rest, put back by Replay
    vel::SpriteRef soundOn, soundOff;
    vel::SpriteRef musicOn, musicOff;
    vel::ObjectRef sound, music;  // the switches "Sound" and "Music", looked up whenever used
    vel::ClipRef clickSound;
    vel::TemplateRef coin1, coin2, coin3;

    static void describe(vel::Describe<GUIManager>& d);

    void start() override;
    /// On the pause screen, Esc or the back key resumes, as its Resume button does.
    void update() override;

    // Intro screen.
    void IntroPlay();
    void IntroMenu();
    void IntroClose();
    void IntroSound();
    void IntroMusic();
    // Pause screen.
    void PauseClickResume();
    void PauseClickReset();
    // Clear screen.
    void ClearClickRetry();
    void ClearClickReplay();
    void ClearClickNext();
    void ClearClickMenu();

    /// Due once 13 clears have been made in this run of the app, unless the player said never.
    static bool ratingPromptDue();
    static constexpr int kClearsBeforePrompt = 13;
    static constexpr float kLeaveDelay = 0.15f;

private:
    void LoadLevelsScene();
    void RestartLevel();
    void LoadNextLevel();

    void click();
    void openRatingPrompt();
    void keepTimeRunning();
    void showSwitch(vel::ObjectRef& ref, const char* name, const vel::SpriteRef& picture);

    int tempScenInt = 0;
};

}  // namespace level
