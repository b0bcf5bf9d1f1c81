#pragma once
// A button of the level-select screen: a level's button (tagged "Level Buttons", named by its
// number in three digits, "007") shows the level's state and coin record and opens the level; the
// buttons "Levels-Top-Right" and "Levels-Bottom-Right" go back to the title and to the first row.
// Every one acts on the release, and only when the pointer did not move at all since the press:
// any movement is a scroll of the page.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace frontend {

class LevelSelectButton final : public vel::Behaviour {
public:
    // Label colours (8-bit components over 255). Cleared deliberately matches unlocked.
    vel::Color levelUnlocked{191 / 255.0f, 75 / 255.0f, 57 / 255.0f, 1};
    vel::Color levelCleared{191 / 255.0f, 75 / 255.0f, 57 / 255.0f, 1};
    vel::Color levelLocked{179 / 255.0f, 156 / 255.0f, 123 / 255.0f, 1};
    vel::ClipRef clickSound;
    /// Screen pixels where the last press went down.
    vel::Vec3 clickPosition;
    /// The picture of an earned coin.
    vel::SpriteRef coinEnabled;

    static constexpr const char* kLevelButtonsTag = "Level Buttons";
    static constexpr const char* kBackToTitle = "Levels-Top-Right";
    static constexpr const char* kBackToTop = "Levels-Bottom-Right";
    /// A click on a level opens it this long after the release.
    static constexpr float kLoadDelay = 0.1f;
    /// Squared pixel distance from which a press and release count as a drag.
    static constexpr float kDragThreshold2 = 1e-10f;

    static void describe(vel::Describe<LevelSelectButton>& d) {
        d.field("clickSound", &LevelSelectButton::clickSound);
        d.field("coinEnabled", &LevelSelectButton::coinEnabled);
        d.operation("LoadLevel", &LevelSelectButton::LoadLevel);
    }

    void start() override;

    bool handlesPointer() const override { return true; }
    void onPointerDown() override;
    void onPointerUp() override;

    /// The level number in the button's name ("007" is 7); 0 when the name is not a number.
    int levelNumber() const;
    /// What a click does (a release with no movement since the press); the back key clicks
    /// "Levels-Top-Right" this way.
    void click();

private:
    void applyLevelLook();
    void LoadLevel();
};

}  // namespace frontend
