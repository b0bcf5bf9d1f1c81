#pragma once
// The control panel's three buttons: start/stop, pause and skip. One behaviour on each button;
// the object's name says which one it is.
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Refs.h"

namespace level {

class LevelButtons final : public vel::Behaviour {
public:
    vel::SpriteRef playSprite;
    vel::SpriteRef stopSprite;
    vel::TemplateRef coin1, coin2, coin3;
    vel::ClipRef clickSound;
    vel::TemplateRef canvasPause;

    static void describe(vel::Describe<LevelButtons>& d);

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;
    /// On the pause button: Esc or the back key during a run pauses, as a press on the button does.
    void update() override;

    /// The skip's confirmation dialog, as it stands.
    static constexpr const char* kSkipTitle = "Unlock Next Level";
    static constexpr const char* kSkipMessage =
        "Would you like to watch a Reward Video and unlock next level?\nYou can replay this level later.\n\n"
        "Internet connection is required.";
    static constexpr float kLoadDelay = 0.15f;

private:
    void StartStop();
    void Pause();
    void Skip();
    void RequestVideo();
    void PrepareNextLevel();
    void LoadNextLevel();
    void moveShelf(float dy);
    void showSprite(const vel::SpriteRef& sprite);

    std::string buttonName;
    // Where the first start of this visit fell between two physics steps (Engine::stepPhase).
    std::optional<double> firstStartPhase;
    int tempScenInt = 0;  // the level after this one, for the skip
};

}  // namespace level
